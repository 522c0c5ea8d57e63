// How the numerical library reaches a function written in the running
// program. The interpreter supplies the evaluator; the library hands it
// batches of abscissae and stops at the first non-zero error code it stores
// (for instance 32 "User Break" when the user interrupts the run).
#pragma once

#include <cstdint>

class qFunctionEvaluator {
public:
    virtual ~qFunctionEvaluator() = default;
    // Replaces x[i] by f(x[i]) for i < count; stores a non-zero code into
    // *err when the program's function fails.
    virtual void evaluate(double* x, std::uint32_t count, int* err) = 0;
};
