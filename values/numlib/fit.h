// Least-squares fits: a straight line, a linear combination of basis
// functions whose values the caller supplies, and a Chebyshev series (with
// its conversion to ordinary powers of x).
//
// sigmas, when not null, are the standard deviations of the ys: each point
// is weighted by 1 / sigma^2 (a zero sigma gives infinities that the
// caller's floating-point check reports). The basis and Chebyshev fits solve
// through svdSolve, so a rank-deficient fit gets the minimum-norm solution
// with 24 "Singular matrix" when there are at least as many points as
// coefficients; 3 when the decomposition does not converge; 36 when work
// memory cannot be allocated (nothing written then). The error word is never
// cleared.
#pragma once

#include <cstdint>

// result = [a, b] of the line y = a + b x, sums in extended precision. It
// can't report a degenerate fit (fewer than two distinct xs): the slope is
// then NaN.
void fitStraightLine(const double* xs, const double* ys, const double* sigmas,
                     std::uint32_t count, double* result);

// Coefficients of the combination of basis functions whose values at point
// i are design[i][0 .. coefCount - 1]. The design rows are overwritten.
// With no points or no coefficients nothing is written.
void fitBasis(double** design, std::uint32_t coefCount, const double* ys, const double* sigmas,
              std::uint32_t count, double* coefficients, int* err);

// Coefficients c of sum c[k] T_k(t), t = x mapped linearly from
// [min x, max x] onto [-1, 1] (full c[0], no halving); with toPower set, the
// coefficients of 1, x, x^2 ... instead. Power coefficients lose accuracy
// quickly as the degree grows or the data sit far from 0: fit in Chebyshev
// form where that matters. When every x is the same the mapping is only a
// shift (t = 0 everywhere) and a fit of two or more terms is singular.
void fitChebyshev(bool toPower, const double* xs, const double* ys, const double* sigmas,
                  std::uint32_t count, double* coefficients, std::uint32_t coefCount, int* err);

// Turns the coefficients of a Chebyshev series in t = (x - mid) * scale into
// the power coefficients of 1, x, x^2 ... in place. 36 leaves c unchanged.
void chebyshevToPower(double* c, std::uint32_t count, int* err, double scale, double mid);
