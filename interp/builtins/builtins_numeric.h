// The numerical analysis built-ins: roots, integrals and derivatives of
// tabulated data (through the cubic spline of the table) and of a function
// the program writes inline as an expression, which the value engine's
// routines evaluate through nested runs (qExecutor::evalUserFunction).
//
// Tables are real vectors of at least two points, the abscissae strictly
// monotonic (5 naming X when not). The expression forms compute on real
// values only: a complex operand gives 6. A tolerance that is omitted, 0 or
// below (or not a number) is 1e-6.
#pragma once

class qExecutor;

namespace builtins {

// DATA_ROOT: Y, X -> the first abscissa where the data change sign
// (3 when they never do).
void findDataRoot(qExecutor& ex);
// FIND_ROOT: X0, optional T -> a root near each start value, X0's shape.
void findRoot(qExecutor& ex);
// INTEGRATE_DATA / DIFFERENTIATE_DATA: Y, X -> the running integral from
// the first abscissa, or the derivative at each abscissa (Y may be
// complex).
void integrateData(qExecutor& ex);
void differentiateData(qExecutor& ex);
// INTEGRATE_FUNCTION_ARRAY: grid G, optional T -> the running integral of
// the expression over G (0 first).
void integrateFunctionArray(qExecutor& ex);
// INTEGRATE_DATA_RANGE: Y, X [, L, U when withLimits] -> the integral over
// the whole table, or from L to U.
void integrateDataRange(qExecutor& ex, bool withLimits);
// INTEGRATE_FUNCTION: A, B, optional T -> the integral from each A to the
// matching B (A and B of the same dimension count).
void integrateFunction(qExecutor& ex);
// DIFFERENTIATE_FUNCTION: X -> the derivative of the expression at each X.
void differentiateFunction(qExecutor& ex);

}  // namespace builtins
