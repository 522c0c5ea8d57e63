// Packing into exact double pairs and the tile loops of C -= A B (see
// linalg_tiles.h). On x86-64 the 2 x 2 real tile is written for the x87
// directly: the compiler spills its four sums to memory, which costs more
// than the arithmetic. Every other tile is plain C++ with the same
// operations.
#include "values/numlib/linalg_tiles.h"

#include <cfloat>
#include <cmath>

namespace linalg_detail {

namespace {

using L = long double;

// x as hi + lo, both doubles, exactly; false when there is no such pair.
// Only finite values within the doubles' range are converted, so no
// overflow or invalid flag is raised (inexact and underflow may be).
bool split(L x, double* out) {
    if (!std::isfinite(x) || std::fabs(x) > L(DBL_MAX)) return false;
    const double hi = static_cast<double>(x);
    const L rest = x - hi;
    double lo = static_cast<double>(rest);
    if (lo == 0) lo = std::copysign(0.0, hi);  // -0.0 is -0.0 + -0.0
    if (L(hi) + lo != x) return false;
    out[0] = hi;
    out[1] = lo;
    return true;
}

inline L join(const double* p) { return L(p[0]) + p[1]; }

// One tile of R rows and C columns; the packed strips hold R rows (C
// columns) per k.
template <int R, int C>
void tile(long double* const* c, std::uint32_t row, std::uint32_t col, const double* a,
          const double* b, std::uint32_t depth) {
    L acc[R][C];
    for (int r = 0; r < R; ++r)
        for (int q = 0; q < C; ++q) acc[r][q] = c[row + r][col + q];
    for (std::uint32_t k = 0; k < depth; ++k) {
        L x[R], y[C];
        for (int r = 0; r < R; ++r) x[r] = join(a + (std::size_t(k) * R + r) * 2);
        for (int q = 0; q < C; ++q) y[q] = join(b + (std::size_t(k) * C + q) * 2);
        for (int r = 0; r < R; ++r)
            for (int q = 0; q < C; ++q) acc[r][q] -= x[r] * y[q];
    }
    for (int r = 0; r < R; ++r)
        for (int q = 0; q < C; ++q) c[row + r][col + q] = acc[r][q];
}

#if defined(__x86_64__)
// The 2 x 2 tile with its four sums on the x87 stack: c00 c01 c10 c11 in
// st0..st3 between iterations. Per k: rebuild a0 and b0, subtract a0*b0
// from c00; rebuild a1, subtract a1*b0 from c10; rebuild b1, subtract a1*b1
// from c11 and a0*b1 from c01. Each product is one fmul of the two rebuilt
// operands and each update one fsub, as in the C++ tile. (In AT&T syntax
// "fsubrp %st, %st(i)" is st(i) = st(i) - st(0).)
template <>
void tile<2, 2>(long double* const* c, std::uint32_t row, std::uint32_t col, const double* a,
                const double* b, std::uint32_t depth) {
    L* c0 = c[row] + col;
    L* c1 = c[row + 1] + col;
    std::size_t k = depth;
    asm volatile(
        "fldt 16(%[c1])\n\t"
        "fldt 0(%[c1])\n\t"
        "fldt 16(%[c0])\n\t"
        "fldt 0(%[c0])\n\t"
        "test %[k], %[k]\n\t"
        "jz 2f\n\t"
        "1:\n\t"
        "fldl 0(%[a])\n\t"
        "faddl 8(%[a])\n\t"
        "fldl 0(%[b])\n\t"
        "faddl 8(%[b])\n\t"
        "fld %%st(1)\n\t"
        "fmul %%st(1), %%st\n\t"
        "fsubrp %%st, %%st(3)\n\t"
        "fldl 16(%[a])\n\t"
        "faddl 24(%[a])\n\t"
        "fld %%st(1)\n\t"
        "fmul %%st(1), %%st\n\t"
        "fsubrp %%st, %%st(6)\n\t"
        "fstp %%st(1)\n\t"
        "fldl 16(%[b])\n\t"
        "faddl 24(%[b])\n\t"
        "fmul %%st, %%st(1)\n\t"
        "fxch %%st(1)\n\t"
        "fsubrp %%st, %%st(6)\n\t"
        "fmulp %%st, %%st(1)\n\t"
        "fsubrp %%st, %%st(2)\n\t"
        "add $32, %[a]\n\t"
        "add $32, %[b]\n\t"
        "dec %[k]\n\t"
        "jnz 1b\n\t"
        "2:\n\t"
        "fstpt 0(%[c0])\n\t"
        "fstpt 16(%[c0])\n\t"
        "fstpt 0(%[c1])\n\t"
        "fstpt 16(%[c1])\n\t"
        : [a] "+r"(a), [b] "+r"(b), [k] "+r"(k)
        : [c0] "r"(c0), [c1] "r"(c1)
        : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}
#endif

// Packs `count` strips (rows or columns, by pairs) of `depth` values each;
// at(i, k) is value k of strip i.
template <class At>
bool packPairs(std::uint32_t count, std::uint32_t depth, At at, double* out) {
    std::uint32_t i = 0;
    for (; i + 1 < count; i += 2) {
        double* p = out + packedSize(i, depth);
        for (std::uint32_t k = 0; k < depth; ++k, p += 4)
            if (!split(at(i, k), p) || !split(at(i + 1, k), p + 2)) return false;
    }
    if (i < count) {
        double* p = out + packedSize(i, depth);
        for (std::uint32_t k = 0; k < depth; ++k, p += 2)
            if (!split(at(i, k), p)) return false;
    }
    return true;
}

}  // namespace

bool packRows(long double* const* t, std::uint32_t r0, std::uint32_t count, std::uint32_t k0,
              std::uint32_t depth, double* out) {
    return packPairs(
        count, depth, [&](std::uint32_t i, std::uint32_t k) { return t[r0 + i][k0 + k]; }, out);
}

bool packColumns(long double* const* t, std::uint32_t c0, std::uint32_t count,
                 std::uint32_t k0, std::uint32_t depth, double* out) {
    return packPairs(
        count, depth, [&](std::uint32_t i, std::uint32_t k) { return t[k0 + k][c0 + i]; }, out);
}

void subtractPacked(long double* const* c, std::uint32_t first, std::uint32_t r0,
                    std::uint32_t r1, std::uint32_t c0, std::uint32_t c1, const double* a,
                    const double* b, std::uint32_t depth) {
    for (std::uint32_t col = c0; col < c1; col += 2) {
        const double* bs = b + packedSize(col - first, depth);
        const bool pair = col + 1 < c1;
        for (std::uint32_t row = r0; row < r1; row += 2) {
            const double* as = a + packedSize(row - first, depth);
            if (row + 1 < r1) {
                if (pair) tile<2, 2>(c, row, col, as, bs, depth);
                else tile<2, 1>(c, row, col, as, bs, depth);
            } else {
                if (pair) tile<1, 2>(c, row, col, as, bs, depth);
                else tile<1, 1>(c, row, col, as, bs, depth);
            }
        }
    }
}

// Row by row, k by k, along the row: each element still receives its
// products in ascending k.
void subtractPlain(long double* const* t, std::uint32_t r0, std::uint32_t r1,
                   std::uint32_t c0, std::uint32_t c1, std::uint32_t k0, std::uint32_t depth) {
    for (std::uint32_t i = r0; i < r1; ++i) {
        L* ci = t[i];
        for (std::uint32_t k = k0; k < k0 + depth; ++k) {
            const L l = ci[k];
            const L* uk = t[k];
            for (std::uint32_t j = c0; j < c1; ++j) ci[j] -= l * uk[j];
        }
    }
}

// --- complex ----------------------------------------------------------------

namespace {

// Complex strips are packed one row (column) at a time: per k the real
// part's pair, then the imaginary part's.
template <class At>
bool packComplex(std::uint32_t count, std::uint32_t depth, At at, double* out) {
    for (std::uint32_t i = 0; i < count; ++i) {
        double* p = out + packedComplexSize(i, depth);
        for (std::uint32_t k = 0; k < depth; ++k, p += 4) {
            L re, im;
            at(i, k, re, im);
            if (!split(re, p) || !split(im, p + 2)) return false;
        }
    }
    return true;
}

// One element. The order inside each update is the unblocked loop's: the
// real product difference, then its subtraction; the imaginary product
// sum, then its subtraction.
#if !defined(__x86_64__)
void complexTile(long double* const* re, long double* const* im, std::uint32_t row,
                 std::uint32_t col, const double* a, const double* b, std::uint32_t depth) {
    L accRe = re[row][col], accIm = im[row][col];
    for (std::uint32_t k = 0; k < depth; ++k) {
        const L lr = join(a + std::size_t(k) * 4), li = join(a + std::size_t(k) * 4 + 2);
        const L ur = join(b + std::size_t(k) * 4), ui = join(b + std::size_t(k) * 4 + 2);
        accRe -= lr * ur - li * ui;
        accIm -= lr * ui + li * ur;
    }
    re[row][col] = accRe;
    im[row][col] = accIm;
}
#endif

#if defined(__x86_64__)
// The same with its two sums on the x87 stack (re in st0, im in st1 between
// iterations): per k the four parts are rebuilt, then re -= lr*ur - li*ui;
// im -= lr*ui + li*ur (the stack order of the operands of a product or a
// sum does not change its result).
void complexTile(long double* const* re, long double* const* im, std::uint32_t row,
                    std::uint32_t col, const double* a, const double* b, std::uint32_t depth) {
    L* cr = re[row] + col;
    L* ci = im[row] + col;
    std::size_t k = depth;
    asm volatile(
        "fldt (%[ci])\n\t"
        "fldt (%[cr])\n\t"
        "test %[k], %[k]\n\t"
        "jz 2f\n\t"
        "1:\n\t"
        "fldl 0(%[b])\n\t"
        "faddl 8(%[b])\n\t"          // ur
        "fldl 16(%[b])\n\t"
        "faddl 24(%[b])\n\t"         // ui ur
        "fldl 0(%[a])\n\t"
        "faddl 8(%[a])\n\t"          // lr ui ur
        "fldl 16(%[a])\n\t"
        "faddl 24(%[a])\n\t"         // li lr ui ur re im
        "fld %%st(1)\n\t"
        "fmul %%st(4), %%st\n\t"     // lr*ur li lr ui ur re im
        "fld %%st(1)\n\t"
        "fmul %%st(4), %%st\n\t"     // li*ui lr*ur li lr ui ur re im
        "fsubrp %%st, %%st(1)\n\t"   // lr*ur-li*ui li lr ui ur re im
        "fsubrp %%st, %%st(5)\n\t"   // li lr ui ur re' im
        "fmulp %%st, %%st(3)\n\t"    // lr ui li*ur re' im
        "fmulp %%st, %%st(1)\n\t"    // lr*ui li*ur re' im
        "faddp %%st, %%st(1)\n\t"    // lr*ui+li*ur re' im
        "fsubrp %%st, %%st(2)\n\t"   // re' im'
        "add $32, %[a]\n\t"
        "add $32, %[b]\n\t"
        "dec %[k]\n\t"
        "jnz 1b\n\t"
        "2:\n\t"
        "fstpt (%[cr])\n\t"
        "fstpt (%[ci])\n\t"
        : [a] "+r"(a), [b] "+r"(b), [k] "+r"(k)
        : [cr] "r"(cr), [ci] "r"(ci)
        : "memory", "cc", "st", "st(1)", "st(2)", "st(3)", "st(4)", "st(5)", "st(6)", "st(7)");
}
#endif

}  // namespace

bool packComplexRows(long double* const* re, long double* const* im, std::uint32_t r0,
                     std::uint32_t count, std::uint32_t k0, std::uint32_t depth, double* out) {
    return packComplex(
        count, depth,
        [&](std::uint32_t i, std::uint32_t k, L& r, L& m) {
            r = re[r0 + i][k0 + k];
            m = im[r0 + i][k0 + k];
        },
        out);
}

bool packComplexColumns(long double* const* re, long double* const* im, std::uint32_t c0,
                        std::uint32_t count, std::uint32_t k0, std::uint32_t depth,
                        double* out) {
    return packComplex(
        count, depth,
        [&](std::uint32_t i, std::uint32_t k, L& r, L& m) {
            r = re[k0 + k][c0 + i];
            m = im[k0 + k][c0 + i];
        },
        out);
}

void subtractPackedComplex(long double* const* re, long double* const* im,
                           std::uint32_t first, std::uint32_t r0, std::uint32_t r1,
                           std::uint32_t c0, std::uint32_t c1, const double* a,
                           const double* b, std::uint32_t depth) {
    for (std::uint32_t col = c0; col < c1; ++col) {
        const double* bs = b + packedComplexSize(col - first, depth);
        for (std::uint32_t row = r0; row < r1; ++row)
            complexTile(re, im, row, col, a + packedComplexSize(row - first, depth), bs, depth);
    }
}

void subtractPlainComplex(long double* const* re, long double* const* im, std::uint32_t r0,
                          std::uint32_t r1, std::uint32_t c0, std::uint32_t c1,
                          std::uint32_t k0, std::uint32_t depth) {
    for (std::uint32_t i = r0; i < r1; ++i) {
        L* ri = re[i];
        L* mi = im[i];
        for (std::uint32_t k = k0; k < k0 + depth; ++k) {
            const L lr = ri[k], li = mi[k];
            const L* ur = re[k];
            const L* ui = im[k];
            for (std::uint32_t j = c0; j < c1; ++j) {
                ri[j] -= lr * ur[j] - li * ui[j];
                mi[j] -= lr * ui[j] + li * ur[j];
            }
        }
    }
}

}  // namespace linalg_detail
