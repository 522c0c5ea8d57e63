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

// --- interpolation, fits and transforms -------------------------------------
// Values at the points P (top) of the table Y, X below: linear, or the
// natural cubic spline.
void interpolate(qExecutor& ex, bool spline);
// Least-squares fits; an omitted sigma operand is a null entry.
void lineFit(qExecutor& ex);                     // X, Y, S -> (intercept, slope)
void chebyshevFit(qExecutor& ex, int toPowers);  // G, X, Y, S -> G + 1 coefficients
void basisFit(qExecutor& ex);                    // B, Y, S -> one per column of B
// Polynomial with coefficients C (lowest power first) at the points P.
void polyEval(qExecutor& ex);
// Exchange of the halves of every dimension, or of dimension D (top); form
// 1 changes the variable and pushes nothing.
void swapHalves(qExecutor& ex, int form);
void swapHalvesAlong(qExecutor& ex, int form);
// Complex Fourier transforms over every dimension or along dimension D
// (top); the op's operand is the centring flag.
void complexFft(qExecutor& ex, int direction, int form);
void complexFftAlong(qExecutor& ex, int direction, int form);

// --- matrices and arrays ------------------------------------------------------
void transpose(qExecutor& ex);
void determinant(qExecutor& ex);
void inverseMatrix(qExecutor& ex);
void trace(qExecutor& ex);
// The real identity matrix whose last index is the operand.
void identityMatrix(qExecutor& ex);
void solveLinear(qExecutor& ex);     // M, R -> x with M x = R
void leastSquares(qExecutor& ex);    // M, R -> least-squares x
void singularValues(qExecutor& ex);  // M -> U, V and w stacked in rows
void interleaveComplex(qExecutor& ex, int form);
void deinterleaveComplex(qExecutor& ex, int form);
// F, Z, W, X, Y, U, V -> the diffracted field at the points (U, V).
void diffractionIntegral(qExecutor& ex);

// --- strings ------------------------------------------------------------------------
void stringLength(qExecutor& ex);
void setStringLength(qExecutor& ex);  // statement: S, L
void upperCase(qExecutor& ex);
void lowerCase(qExecutor& ex);
void findString(qExecutor& ex);                     // T, P -> positions from 0, -1 when absent
void substring(qExecutor& ex, bool hasCount);       // S, B [, C]
void insertString(qExecutor& ex);                   // statement: S, B, T
void deleteSubstring(qExecutor& ex, bool hasCount); // statement: S, B [, C]
void stringToNumber(qExecutor& ex);
void numberToString(qExecutor& ex);

// --- parity and pictures -----------------------------------------------------------
void isOdd(qExecutor& ex);
void isEven(qExecutor& ex);
// The picture file named by the top operand (relative to the program's
// working directory) as a real matrix of R * 65536 + G * 256 + B per pixel.
void readBitmap(qExecutor& ex);

// --- value queries and reductions --------------------------------------------------
void dimensionCount(qExecutor& ex);
void size(qExecutor& ex);
void maximum(qExecutor& ex);
void minimum(qExecutor& ex);
// Mode 0: the index of the value below in the array on top; otherwise the
// indices of the true elements of the mask on top.
void find(qExecutor& ex, int mode);
void maxMinIndex(qExecutor& ex, bool largest);
void sort(qExecutor& ex);
// along non-zero: a dimension argument on top.
void sum(qExecutor& ex, int along);
void product(qExecutor& ex, int along);
void mean(qExecutor& ex);
void meanByOperand(qExecutor& ex);
void variance(qExecutor& ex);
void varianceByOperand(qExecutor& ex);
// The square root of the variance (k: the op's dimension flag).
void stdDev(qExecutor& ex, int along);
// The square root of the top entry; a real operand with a negative element
// gives a complex result.
void squareRootTop(qExecutor& ex);

// Operand preparations of the reductions. The source of a sum or product
// and, with *along set, the dimension argument on top (cleared again for a
// source of fewer than two dimensions, the reduction then being over the
// whole value); the result record, or null.
qVar* prepareReduction(qExecutor& ex, qVar** source, qVar** dimArg, int* dimension, int* along);
// The index result of a value search (value below, array on top): a real
// scalar for a vector, a real vector of one index per dimension otherwise.
qVar* prepareFind(qExecutor& ex, qVar* value, qVar* array);
// A string operand's result: null when it is a temporary (worked in place),
// else a new string record shaped like it.
qVar* prepareStringResult(qExecutor& ex, qVar* x);

}  // namespace builtins
