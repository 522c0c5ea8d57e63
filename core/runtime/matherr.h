// Calls of the C library's real functions with the system's math-error rules.
//
// Values call the library's pow, exp, logarithms, trigonometric and
// hyperbolic functions, fmod and ldexp through these wrappers. An error of
// such a call is not left to the library's own reporting; it is classified:
//   overflow   the result becomes +-1.7976931348623157e308 (the largest
//              double, with the sign of the true result), mathErrorFlag = 1;
//   underflow  the result becomes 0, nothing is reported;
//   any other  (domain error, pole, loss of significance) the library's
//              result stands (a NaN for a domain error, an infinity at a
//              pole), mathErrorFlag = 4.
// Two results are the system's own: pow(0, 0) is 1 and counts as a domain
// error (flag 4); fmod(x, 0) is 0 and is no error.
//
// The floating-point status flags that a classified call raised are taken
// back before it returns, so an error is reported once, through the flag,
// and not a second time through the status check that follows an operation.
// Flags that were pending before the call stay pending. A call without error
// leaves its flags (inexact and the like) as the library raised them.
//
// The long-double forms (suffix l) follow the same rules, with the same
// overflow substitute: every long double is rounded to a double when it is
// stored, so the largest double is the largest result worth keeping.
//
// Single-threaded by design, as is all of the system's computation.
#pragma once

namespace mathcall {

// 0, or the code of the last classified error: 1 overflow, 4 any other.
// Built-ins clear it before an operation and copy it afterwards.
extern int mathErrorFlag;

void clearMathError();

// Copies a non-zero mathErrorFlag into *errorWord when the word holds no
// code yet. The word is never cleared.
void copyMathError(int* errorWord);

double pow(double x, double y);
double exp(double x);
double log(double x);
double log10(double x);
double log2(double x);
double exp2(double x);
double sqrt(double x);
double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double sinh(double x);
double cosh(double x);
double tanh(double x);
double fmod(double x, double y);
double ldexp(double x, int e);

long double powl(long double x, long double y);
long double expl(long double x);
long double logl(long double x);
long double log10l(long double x);
long double log2l(long double x);
long double exp2l(long double x);
long double sqrtl(long double x);
long double sinl(long double x);
long double cosl(long double x);
long double tanl(long double x);
long double asinl(long double x);
long double acosl(long double x);
long double atanl(long double x);
long double atan2l(long double y, long double x);
long double sinhl(long double x);
long double coshl(long double x);
long double tanhl(long double x);
long double fmodl(long double x, long double y);
long double ldexpl(long double x, int e);

}  // namespace mathcall
