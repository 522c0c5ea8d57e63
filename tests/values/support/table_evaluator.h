// A stand-in for the program function that the solvers evaluate: f comes
// from a std::function or from a table of exact points. It counts the calls
// and can store an error code at a chosen call, as the interpreter does when
// the function fails or the user interrupts the run.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "values/numlib/evaluator.h"

class qTableEvaluator : public qFunctionEvaluator {
public:
    explicit qTableEvaluator(std::function<double(double)> f);
    // f(x) is the table's entry for exactly x; a point outside the table
    // stores 26, as an undefined result of the program's function does.
    explicit qTableEvaluator(std::map<double, double> table);

    // At call number `call` (0-based) the evaluator stores `code` and leaves
    // the points as they were; later calls go on storing it.
    void failAtCall(std::uint32_t call, int code);

    void evaluate(double* x, std::uint32_t count, int* err) override;

    std::uint32_t calls() const { return calls_; }
    std::uint64_t points() const { return points_; }

private:
    std::function<double(double)> f_;
    std::map<double, double> table_;
    bool fromTable_ = false;
    std::uint32_t failCall_ = UINT32_MAX;
    int failCode_ = 0;
    std::uint32_t calls_ = 0;
    std::uint64_t points_ = 0;
};
