// The functions on complex numbers that every complex value uses. A number
// is a pair of doubles (real part, imaginary part); each kernel takes its
// operands by value and returns a new pair, and none keeps state.
//
// Most kernels are the standard library's complex functions under the names
// below. Our own are the scaled division, the reciprocal and the inverse
// hyperbolic functions: they work in extended precision and round each part
// of the result to double once, when it is returned.
//
// Nothing here reports an error. Overflow, division by zero and invalid
// operations stay in the floating-point status for the interpreter's check
// after the operation; an infinite or NaN operand simply propagates.
#pragma once

#include <complex>

using qComplexPair = std::complex<double>;

// (a.re b.re - a.im b.im, a.im b.re + a.re b.im), in extended precision.
qComplexPair complexMultiply(qComplexPair a, qComplexPair b);

// a / b by the scaled method: the larger of |b.re| and |b.im| divides the
// other, so no square of the divisor is formed and (1e300 + 1e300i) /
// (1e300 + 1e300i) is 1. A zero divisor gives NaN parts and raises only the
// invalid-operation flag (0/0 is formed first), not division by zero.
qComplexPair complexDivide(qComplexPair a, qComplexPair b);
// The standard library's complex division; only the inverse hyperbolic
// kernels use it.
qComplexPair complexDivideUnscaled(qComplexPair a, qComplexPair b);
// 1/w = (u/D, -v/D) with D = u*u + v*v kept in extended precision.
qComplexPair complexReciprocal(qComplexPair w);

// sqrt(x*x + y*y).
double complexModulus(qComplexPair z);
// The argument in [-pi, pi]; 0 for a zero of either sign (the library would
// answer pi for -0 + 0i). The sign of a zero imaginary part picks the side
// of the negative real axis: (-1, +0) gives pi, (-1, -0) gives -pi.
double complexArg(qComplexPair z);

qComplexPair complexExp(qComplexPair z);
// (ln |z|, complexArg(z)), the principal logarithm; ln(0) is -infinity with
// the division-by-zero flag.
qComplexPair complexLog(qComplexPair z);
// complexLog(z) times log10(e) in both parts.
qComplexPair complexLog10(qComplexPair z);
// The principal root: the real part is never negative.
qComplexPair complexSqrt(qComplexPair z);
// z to the power p; 0 when z is 0 and p > 0.
qComplexPair complexPowReal(qComplexPair z, double p);
// exp(w log z); 0 when z is 0 and w.re > 0.
qComplexPair complexPowComplex(qComplexPair z, qComplexPair w);

qComplexPair complexSin(qComplexPair z);
qComplexPair complexCos(qComplexPair z);
qComplexPair complexTan(qComplexPair z);
qComplexPair complexSinh(qComplexPair z);
qComplexPair complexCosh(qComplexPair z);
qComplexPair complexTanh(qComplexPair z);
qComplexPair complexAsin(qComplexPair z);
qComplexPair complexAcos(qComplexPair z);
qComplexPair complexAtan(qComplexPair z);

// The logarithm forms of the inverse hyperbolic functions, with their own
// branch cuts (they are not the library's):
//   asinh z = -log(sqrt(z^2 + 1) - z)
//   acosh z = -log(z - sqrt(z^2 - 1))
//   atanh z = -1/2 log((1 - z) / (1 + z))
//   acoth z =  1/2 log((z + 1) / (z - 1))
// Where the difference inside the first two cancels (large |z| on the side
// where the root and z nearly agree), the same value is taken as the
// logarithm of the sum instead, since (root - z)(root + z) = 1: that keeps
// the digits without moving a cut. Only the sign of a zero imaginary part
// of the result can differ there from the difference form.
qComplexPair complexAsinh(qComplexPair z);
qComplexPair complexAcosh(qComplexPair z);
qComplexPair complexAtanh(qComplexPair z);
qComplexPair complexAcoth(qComplexPair z);
