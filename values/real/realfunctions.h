// The element functions of real values, one number at a time: every real
// class applies these, so a scalar and an array element give the same bits.
//
// Each takes the stored f64 and returns the result in extended precision;
// the caller rounds it to f64 once, when it stores it. Faults are left to
// the floating-point status (infinities, NaNs and the processor's flags),
// which the interpreter checks after the operation; the functions that are
// the C runtime's go through the math-error wrappers instead (core/runtime/matherr.h).
// Domains are not checked here: the interpreter refuses arguments
// beforehand through the values' domain tests.
#pragma once

#include <cstdint>

namespace realfn {

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;
inline constexpr double kPiDouble = 3.141592653589793;
inline constexpr double kHalfPiDouble = 1.5707963267948966;

// Halves away from zero, on the side that `negative` says: a value whose
// high word, unsigned, is above 0x80000000 counts as negative in place (so
// -0.0 rounds as a positive zero), a source's number when it is below 0.0.
// A step of exactly 1.0 rounds to an integer; other steps to a multiple of
// the step, including steps of 0, which give infinities or NaNs.
long double roundToStep(double x, double step, bool negative);
// The in-place rule: negative by the high word.
long double roundToStep(double x, double step);
long double floorToStep(double x, double step);
long double ceilToStep(double x, double step);
long double truncToStep(double x, double step);

long double sqrt(double x);
long double ln(double x);
long double log10(double x);
long double sin(double x);
long double cos(double x);
long double tan(double x);
long double cot(double x);
long double sec(double x);
long double csc(double x);
long double asin(double x);
long double acos(double x);
long double atan(double x);
// Both signs of zero decide the quadrant: atan2(+0, -1) = pi,
// atan2(-0, -1) = -pi, atan2(-1, 0) = -pi/2.
long double atan2(double y, double x);
// pi/2 at either zero, else atan(1/x): negative for negative x.
long double acot(double x);
long double sinh(double x);
long double cosh(double x);
long double tanh(double x);
long double coth(double x);
long double sech(double x);
long double csch(double x);
// The logarithm forms of the inverse hyperbolic functions, arranged so that
// nothing cancels: accurate near 0 and for the largest doubles alike.
// Outside their domains they give what the plain logarithm forms give:
// acosh of x < 1 and atanh of |x| > 1 a NaN (invalid operation), atanh(+-1)
// and acoth(+-1) an infinity (division by zero).
long double asinh(double x);
long double acosh(double x);
long double atanh(double x);
long double acoth(double x);
long double exp(double x);

// x times a draw r of the runtime's 15-bit generator over its largest
// value: a number between 0 and x, both included.
long double random(double x);

// The factorial with its limits: 1 for either zero (and what counts as
// zero by the high word), gamma(x + 1) for a non-integer, 4 for a negative
// integer, 1 above 170 (both leaving *ok false and the result 0), exact
// integer products up to 12 and an extended-precision product above.
long double factorial(double x, int* err, bool* ok);

}  // namespace realfn
