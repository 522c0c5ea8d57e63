// Root, integral and derivative of a function written in the running
// program. The function is reached only through the evaluator, in batches:
// two points per call where two are needed together, up to 256 for the
// integral.
//
// Any non-zero code the evaluator reports (32 "User Break", 26, 37 ...)
// stops the routine at once and is left in the error word; the routine then
// returns what is said beside it. Codes already in the word when a routine
// starts do not stop it: each call of the evaluator is judged by the code it
// reports itself. Other errors: 3 "Not converging", 36 "Memory allocation
// failed". The error word is never cleared.
#pragma once

#include "values/numlib/evaluator.h"

// A root near x0: widens [x0 - tol, x0 + tol] outward (at most 100 steps,
// each 1.6 times the last, on the side with the smaller value) until the
// values change sign, then runs Brent's method (at most 100 iterations) to
// an interval of about tol plus two ulps of the root. A tolerance at or
// below 1e-15 (or NaN) counts as 1e-15. Without a sign change the search
// ends on some point with 3 when |f| there is above tol / 2; 3 and 0 when
// Brent does not converge; 0 on an evaluator error.
long double findRoot(qFunctionEvaluator& evaluator, double x0, double tol, int* err);

// The integral of f from a to b: trapezoid sums on halved steps (at most 16
// halvings, 2^17 + 1 points in all) with Simpson extrapolation, until two
// successive estimates differ by at most tol times the earlier one. The
// test is relative, so an integral that is zero up to rounding may not
// converge (3, with the last estimate). *fa holds f(a) on entry and f(b)
// on return, so successive intervals of a grid evaluate each point once.
// On an evaluator error the last completed estimate is returned (0 when
// there is none); 36 and 0 when the point buffer cannot be allocated.
double integrateFunction(qFunctionEvaluator& evaluator, double a, double b, double* fa,
                         double tol, int* err);

// f'(x) by Ridders' extrapolation of central differences, starting with the
// step max(|x|, 0.1) / 2 and halving; up to 64 restarts with ever smaller
// steps until the error estimate is at most 1e-6 of the result. A zero
// derivative is only accepted when the differences vanish exactly, so at an
// extremum of a function with rounding noise it may end with 3 and the best
// estimate. 36 and 0 when the tableau cannot be allocated.
double differentiateFunction(qFunctionEvaluator& evaluator, double x, int* err);
