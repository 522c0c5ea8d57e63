// Dense linear algebra on row tables: LU decomposition with implicit partial
// pivoting (real and complex) behind solve, inverse and determinant, and the
// singular value decomposition behind least squares.
//
// A matrix is a row table: one pointer per row, every size passed by the
// caller; a complex matrix is two tables of the same shape (real parts,
// imaginary parts). The routines know nothing of values or shapes.
//
// Large matrices are factored by blocks and their work spread over the
// worker threads (core/runtime/workers.h); every result, error code and
// floating-point flag is the same bit for bit as that of the plain loops on
// one thread, whatever the number of threads and the tiling
// (linalg_tuning.h). The calling thread takes its share and the call returns
// only when all the work is done, so to its caller a routine is still one
// plain call (an op of a program's run stays one op).
//
// Errors go to the error word, which is never cleared (except by the real
// determinant, see there): 24 "Singular matrix", 36 "Memory allocation
// failed", 3 "Not converging". Work memory comes from the heap per call and
// is freed on every path out; when an allocation fails nothing is computed
// and the outputs are left as they were. The memory of the blocked loops
// (packed tiles, logs) and the worker threads are the exception: without
// them the plain loops do the work on the calling thread, with the same
// results.
#pragma once

#include <cstdint>

// sqrt(a^2 + b^2) without overflow or underflow of the squares.
long double hypotScaled(double a, double b);

// --- LU family --------------------------------------------------------------

// Crout's LU of the s x s matrix `a` (left unchanged) in extended precision
// into `lu` (s rows of s long doubles, caller-owned): L below the diagonal
// (unit diagonal not stored), U on and above it, of the row-permuted matrix.
// index[j] is the row exchanged with row j at step j; *parity is +1 or -1.
// Stores 24 for a zero row, a zero pivot, or a smallest pivot below 2^-52
// times the largest; 36 when the scale vector cannot be allocated.
void luDecompose(const double* const* a, long double** lu, std::uint32_t* index,
                 std::uint32_t s, std::int32_t* parity, int* err);

// The same for a complex matrix; element sizes are moduli.
void luDecomposeComplex(const double* const* aRe, const double* const* aIm,
                        long double** luRe, long double** luIm, std::uint32_t* index,
                        std::uint32_t s, std::int32_t* parity, int* err);

// Replaces b by the solution of A x = b, given the complex LU factors and
// permutation of A from luDecomposeComplex. Allocates nothing.
void luSubstituteComplex(long double* const* luRe, long double* const* luIm,
                         const std::uint32_t* index, double* bRe, double* bIm,
                         std::uint32_t s);

// b becomes x with A x = b; on any error b is left unchanged.
void solveLinear(const double* const* a, double* b, std::uint32_t s, int* err);

void solveLinearComplex(const double* const* aRe, const double* const* aIm,
                        double* bRe, double* bIm, std::uint32_t s, int* err);

// Real matrix, complex right-hand side: one decomposition, two substitutions.
void solveLinearRealComplex(const double* const* a, double* bRe, double* bIm,
                            std::uint32_t s, int* err);

// dst = inverse of src; src and dst may be the same rows. On any error dst is
// left unchanged.
void invertMatrix(const double* const* src, double** dst, std::uint32_t s, int* err);

void invertMatrixComplex(const double* const* srcRe, const double* const* srcIm,
                         double** dstRe, double** dstIm, std::uint32_t s, int* err);

// *result = det(a). Orders 1 to 3 use the explicit formulas; from order 4 a
// singular matrix gives 0 and no error (36 stays an error, with 0). Order 0
// stores nothing and reports nothing.
void matrixDeterminant(const double* const* a, double* result, std::uint32_t s, int* err);

// Complex determinant; a singular matrix gives 0 + 0i together with 24, and
// order 0 reports 24.
void matrixDeterminantComplex(const double* const* aRe, const double* const* aIm,
                              double* resultRe, double* resultIm, std::uint32_t s,
                              int* err);

// --- SVD family -------------------------------------------------------------

// A = U diag(w) V^T for the m x p matrix `a`, which is overwritten by U
// (m x p); v gets p x p, w gets p values, all >= 0 and unsorted. Stores 3
// when one singular value has not converged after 100 QR sweeps (the
// outputs then hold the partial state).
void svdDecompose(double** a, double** v, double* w, std::uint32_t m, std::uint32_t p,
                  int* err);

// x = V diag(1/w) U^T b, a term with w[j] = 0 contributing nothing.
void svdSubstitute(const double* const* u, const double* const* v, const double* w,
                   const double* b, double* x, std::uint32_t m, std::uint32_t p, int* err);

// Least-squares (minimum-norm) solution x (p values) of a x = b (m values);
// `a` is destroyed. Singular values below 2^-52 times the largest are
// dropped; when that happens with m >= p, 24 is stored and x still holds the
// edited solution. On 3 or 36, x is left unchanged; p = 0 does nothing.
void svdSolve(double** a, const double* b, double* x, std::uint32_t m, std::uint32_t p,
              int* err);

// As svdSolve, but `a` is kept (the routine works on a copy).
void svdSolveKeep(const double* const* a, const double* b, double* x, std::uint32_t m,
                  std::uint32_t p, int* err);
