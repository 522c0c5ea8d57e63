// Tabulated data: the bracket search in a monotonic table, linear
// interpolation through a slope table, and the natural cubic spline through
// the samples with the quantities taken from it (integrals, derivatives at
// the samples, the first zero crossing).
//
// A table is xs (abscissas) and ys (values), count entries each. Its
// direction comes from the first pair alone: increasing when xs[0] < xs[1],
// decreasing otherwise; every later step must go the same way strictly, or
// the build routines store 5 "Argument must be monotonic (increasing or
// decreasing)". Points beyond either end use the end segment, so the end
// line or cubic extends the table.
//
// Spline tables b, c, d (count - 1 entries each): on segment i, with
// t = x - xs[i], S(x) = ys[i] + b[i] t + c[i] t^2 + d[i] t^3; the second
// derivative is 0 at both ends. Tables handed back by a build routine are
// heap blocks owned by the caller (heap::free). Errors go to the error word,
// which is never cleared: 3, 5, 36.
#pragma once

#include <cstdint>

// Bracket search over table[lo..hi]: the largest index k in [lo, hi - 1]
// with table[k] <= x, else lo (increasing table; hi <= lo gives lo). It
// can't check that the table is sorted. Called with lo = 0 and
// hi = count - 1 it gives the segment of x.
std::uint32_t searchAscending(double x, const double* table, std::uint32_t lo, std::uint32_t hi);
// The mirror for a decreasing table: the last k with table[k] >= x, else lo.
std::uint32_t searchDescending(double x, const double* table, std::uint32_t lo,
                               std::uint32_t hi);

// *slopes = count - 1 slopes (ys[i+1] - ys[i]) / (xs[i+1] - xs[i]). With
// fewer than two points nothing is built and *slopes is left as it is; a
// step that is not strictly monotonic (or is NaN) gives 5 and a null table;
// 36 when the table cannot be allocated.
void buildSlopeTable(const double* ys, const double* xs, std::uint32_t count, double** slopes,
                     int* err);

// out[j] = the linear interpolant at points[j]; out and points may be the
// same buffer. Sorted points cost a constant number of comparisons each.
// Does nothing with fewer than two points or without a slope table.
void interpolateLinearTable(const double* ys, const double* xs, std::uint32_t count,
                            const double* slopes, double* out, const double* points,
                            std::uint32_t pointCount);

// The natural cubic spline's tables. With fewer than two points nothing is
// built and the three pointers are nulled (no error). A step whose high
// 32-bit word does not carry the table's sign (so also a step below about
// 2^-1042 in size) or a NaN step gives 5; 36 on allocation failure. In both
// cases every table is freed and the pointers are nulled. The step divides
// the data, so abscissas much closer than the values' scale give large but
// finite coefficients; nothing checks the conditioning.
void buildNaturalSpline(const double* ys, const double* xs, std::uint32_t count, double** b,
                        double** c, double** d, int* err);

// out[j] = S(points[j]); out and points may be the same buffer. Does nothing
// with fewer than two points or without tables.
void evaluateSpline(const double* ys, const double* xs, std::uint32_t count, const double* b,
                    const double* c, const double* d, double* out, const double* points,
                    std::uint32_t pointCount);

// out[i] = integral of S from xs[0] to xs[i], in table order (negative steps
// for a decreasing table). One point gives 0, none writes nothing; nothing
// is written when the error word holds 5 or more after the spline is built.
void integrateSplineRunning(const double* ys, const double* xs, double* out, std::uint32_t count,
                            int* err);

// Integral of S from xs[0] to xs[count - 1]; 0 with fewer than two points or
// when the error word holds 5 or more after the build.
double integrateSplineTotal(const double* ys, const double* xs, std::uint32_t count, int* err);

// Integral of S from lower to upper over the part of that interval inside
// the table (the limits are clamped to the table's range: S is not
// extrapolated here); exchanged limits negate the result.
double integrateSplineBetween(const double* ys, const double* xs, std::uint32_t count,
                              double lower, double upper, int* err);

// out[i] = S'(xs[i]); one point gives 0, none writes nothing.
void differentiateSplineAtSamples(const double* ys, const double* xs, double* out,
                                  std::uint32_t count, int* err);

// The first x where the samples change sign: xs[0] when ys[0] is zero, xs[i]
// when |ys[i]| < 1e-15, else the spline's root in the first segment whose
// end values change sign, found by Brent's method to about 1e-15 plus two
// ulps of the offset in the segment. No sign change: 3 and 0; no
// convergence in 100 iterations: 3 and 0; a search that settles where the
// cubic is still above 5e-16 in size without a sign change: 3 and that x.
double findSplineZeroCrossing(const double* ys, const double* xs, std::uint32_t count, int* err);
