// The built-in functions of the language that the run loop calls for their
// op codes. Each takes its operands from the executor's operand stack,
// reports through errorCode / errorName and leaves its result on the stack
// in place of its operands.
#pragma once

class qExecutor;
class qVar;

namespace builtins {

// The one-operand elementary functions. Where a real argument lies outside
// the real domain (a negative logarithm argument, |x| > 1 for asin ...) the
// result is complex; a named variable is never changed.
void ln(qExecutor& ex);
void log10(qExecutor& ex);
void sin(qExecutor& ex);
void cos(qExecutor& ex);
void tan(qExecutor& ex);
void cot(qExecutor& ex);
void asin(qExecutor& ex);
void acos(qExecutor& ex);
void atan(qExecutor& ex);
void acot(qExecutor& ex);
void sinh(qExecutor& ex);
void cosh(qExecutor& ex);
void tanh(qExecutor& ex);
void coth(qExecutor& ex);
void asinh(qExecutor& ex);
void acosh(qExecutor& ex);
void atanh(qExecutor& ex);
void acoth(qExecutor& ex);
void sec(qExecutor& ex);
void csc(qExecutor& ex);
void sech(qExecutor& ex);
void csch(qExecutor& ex);
void exp(qExecutor& ex);
void erf(qExecutor& ex);  // real arguments only
void gamma(qExecutor& ex);
void lnGamma(qExecutor& ex);
// x times a uniform pseudo-random number, element by element.
void random(qExecutor& ex);

// atan2(y, x) with y below the top and x on the top.
void atan2(qExecutor& ex);

// Seeds the generator the random values draw from: selector 0 from the
// millisecond clock (the stack is untouched), 1 from the top operand.
void randomize(qExecutor& ex, int selector);

// Integer-order Bessel functions, the order below the top and x on the top.
void besselJ(qExecutor& ex);
void besselY(qExecutor& ex);

// The power of a square matrix (a below the top, of kind 3) to an integral
// scalar exponent b on the top: the result replaces a, b is popped; a
// failure leaves a. Power 0 is the real identity, a negative power the
// inverse's power.
void matrixPower(qExecutor& ex);

// Operand preparations of the transform and parity built-ins (the common
// checks first: 37 missing, 26 undefined).

// True when the length of dimension d (1-based; 0: every dimension) is a
// power of two of at least 2.
bool isPowerOfTwoShape(int d, const qVar* v);
// A numeric operand with dimensions whose every length is a power of two
// (8, 17 otherwise, with its name): a complex deep copy when it is a named
// variable and noCopy is false, else null after making it complex in place.
qVar* prepareComplexFft(qExecutor& ex, qVar* x, bool noCopy);
// The same along dimension *d, read from the real scalar dimArg (1 to the
// operand's dimension count).
qVar* prepareComplexFftAlong(qExecutor& ex, qVar* x, qVar* dimArg, int* d, bool noCopy);
// A boolean record of the operand's shape (pooled for a scalar); a complex
// operand must be all real (6).
qVar* prepareOddEven(qExecutor& ex, qVar* x);

}  // namespace builtins
