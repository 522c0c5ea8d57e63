// The inner product kernel of the blocked LU: C -= A B over a block of the
// factors, for real and complex extended-precision matrices.
//
// Loading an 80-bit number from memory is several times slower on current
// processors than loading a double and adding another to it, so the
// operands are packed as pairs of doubles (hi, lo) whose exact sum is the
// extended value: the kernel rebuilds each operand exactly and then does the
// very operations of the unblocked loop (the product rounded to extended,
// subtracted from the element in extended), so every element gets the same
// result bit for bit. A value that has no such pair (an infinity, a NaN, a
// magnitude beyond the doubles) makes its block take the plain loop over
// the row table instead, with the same operations.
//
// Operands are packed by pairs of rows of A and pairs of columns of B, so a
// 2 x 2 tile of C keeps its four sums in registers for the whole of k.
// Internal to the numerical library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace linalg_detail {

// Doubles a packed strip takes: `count` rows (or columns) over `depth` k.
inline std::size_t packedSize(std::uint32_t count, std::uint32_t depth) {
    return std::size_t(count) * depth * 2;
}

// Packs rows [r0, r0 + count) x columns [k0, k0 + depth) of `t` (the A
// side). False when some value has no exact pair; raises no floating-point
// flag that stands for an error.
bool packRows(long double* const* t, std::uint32_t r0, std::uint32_t count, std::uint32_t k0,
              std::uint32_t depth, double* out);
// Packs columns [c0, c0 + count) of rows [k0, k0 + depth) (the B side).
bool packColumns(long double* const* t, std::uint32_t c0, std::uint32_t count,
                 std::uint32_t k0, std::uint32_t depth, double* out);

// c[i][j] -= sum over k of A[i][k] * B[k][j], k ascending, each product and
// difference rounded to extended, for rows [r0, r1) and columns [c0, c1).
// A and B are packed from row `first` and column `first` on (the packed
// strips' origin); r0 - first and c0 - first are even.
void subtractPacked(long double* const* c, std::uint32_t first, std::uint32_t r0,
                    std::uint32_t r1, std::uint32_t c0, std::uint32_t c1, const double* a,
                    const double* b, std::uint32_t depth);

// The same straight from the row table: A is columns [k0, k0 + depth) of
// the rows, B rows [k0, k0 + depth) of the columns.
void subtractPlain(long double* const* t, std::uint32_t r0, std::uint32_t r1,
                   std::uint32_t c0, std::uint32_t c1, std::uint32_t k0, std::uint32_t depth);

// Complex forms: each element packed as its real pair and imaginary pair.
// The element update is re -= lr*ur - li*ui; im -= lr*ui + li*ur.
inline std::size_t packedComplexSize(std::uint32_t count, std::uint32_t depth) {
    return std::size_t(count) * depth * 4;
}
bool packComplexRows(long double* const* re, long double* const* im, std::uint32_t r0,
                     std::uint32_t count, std::uint32_t k0, std::uint32_t depth, double* out);
bool packComplexColumns(long double* const* re, long double* const* im, std::uint32_t c0,
                        std::uint32_t count, std::uint32_t k0, std::uint32_t depth,
                        double* out);
void subtractPackedComplex(long double* const* re, long double* const* im,
                           std::uint32_t first, std::uint32_t r0, std::uint32_t r1,
                           std::uint32_t c0, std::uint32_t c1, const double* a,
                           const double* b, std::uint32_t depth);
void subtractPlainComplex(long double* const* re, long double* const* im, std::uint32_t r0,
                          std::uint32_t r1, std::uint32_t c0, std::uint32_t c1,
                          std::uint32_t k0, std::uint32_t depth);

}  // namespace linalg_detail
