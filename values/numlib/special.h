// Special functions on plain f64 buffers: the gamma function and its
// logarithm (real and complex), the error function, and the Bessel functions
// of the first and second kind of integer order.
//
// Every element is computed on its own in extended precision and stored as
// f64; an output buffer may be its input buffer. The routines allocate
// nothing and store no error code: overflow, division by zero and invalid
// operations show only as infinities, NaNs and floating-point status flags,
// which the interpreter's status check turns into errors. Domain tests
// (negative factorials, non-integer orders ...) are the calling value's.
#pragma once

#include <complex>
#include <cstdint>

// --- gamma ------------------------------------------------------------------

// out[i] = Gamma(xs[i]); relative error 5e-16 near 1, growing with x to
// 3e-14 near 170 (the error of the Lanczos set itself); the reflection below
// 1 keeps that accuracy up to the poles. Poles (0, -1, -2 ...) give
// +infinity without a status flag; above about 171.6 the result overflows to
// +infinity with the overflow flag.
void gammaReal(const double* xs, double* out, std::uint32_t count);

// out[i] = ln Gamma(xs[i]); absolute error about 1e-15 near the zeros at 1
// and 2. Poles give +infinity; where Gamma is negative (x in (-1, 0),
// (-3, -2) ...) the result is NaN with the invalid-operation flag.
void lnGammaReal(const double* xs, double* out, std::uint32_t count);

// Gamma(z + 1) and ln Gamma(z + 1) by the Lanczos sum in complex f64; meant
// for Re z >= 0 (the array forms reflect the left half-plane onto it).
std::complex<double> gammaShiftedComplex(std::complex<double> z);
std::complex<double> lnGammaShiftedComplex(std::complex<double> z);

// Gamma of each complex element (re[i], im[i]). There is no pole test: at 0,
// -1, -2 ... the division by zero gives infinities or NaNs with the
// zero-divide flag.
void gammaComplexArray(const double* re, const double* im, double* outRe, double* outIm,
                       std::uint32_t count);

// ln Gamma of each complex element. The imaginary part is the sum of the
// arguments of the logarithms taken, not reduced to (-pi, pi]: it may differ
// from the principal branch by a multiple of 2 pi.
void lnGammaComplexArray(const double* re, const double* im, double* outRe, double* outIm,
                         std::uint32_t count);

// --- error function ---------------------------------------------------------

// out[i] = erf(xs[i]); relative error about 1e-15. A series below |x| = 2, a
// continued fraction of erfc up to |x| = sqrt(35), then exactly +-1. -0.0
// gives +0.0.
void errorFunction(const double* xs, double* out, std::uint32_t count);

// --- Bessel functions -------------------------------------------------------

// J0, J1, Y0, Y1 at x: rational functions below 8 (absolute error about
// 1e-17), the Hankel expansion from 8 on. Y0 and Y1 are meant for x > 0
// (besselYn screens the rest).
long double besselJ0(double x);
long double besselJ1(double x);
long double besselY0(double x);
long double besselY1(double x);

// out[i] = J_order(xs[i]): upward recurrence where order < |x|, Miller's
// downward recurrence otherwise. A negative order is taken as
// J_-n = (-1)^n J_n.
void besselJn(int order, const double* xs, double* out, std::uint32_t count);

// out[i] = Y_order(xs[i]) by upward recurrence from Y0 and Y1 (stable for
// Y). Zero, negative arguments and the smallest positive subnormals give
// -infinity. A negative order is taken as Y_-n = (-1)^n Y_n.
void besselYn(int order, const double* xs, double* out, std::uint32_t count);

// Two entries with the Bessel routines' arguments that compute nothing: they
// return at once and leave out untouched.
void reservedOrderFunctionA(int order, const double* xs, double* out, std::uint32_t count);
void reservedOrderFunctionB(int order, const double* xs, double* out, std::uint32_t count);
