// LU decomposition (Crout, implicit partial pivoting) of real and complex
// matrices in extended precision.
//
// Large matrices are factored by blocks of columns (panels): a panel is
// reduced column by column as in Crout's loop, using only the products of
// its own columns; then the rows of the panel are finished for the columns
// to its right, and everything below and to the right has the panel's
// products subtracted in one sweep of tiles (linalg_tiles.h), spread over
// the worker threads. Each element still receives the products of Crout's
// loop, in ascending k, each rounded to extended, and the pivot choice sees
// the same values, so the factors, the pivots and the parity are those of
// the unblocked loop bit for bit. What may be reordered: which element is
// worked on when, and by which thread; what may not: the order of k within
// one element, and the pivot search (a reduction with ties to the later
// row), which stays one loop on the calling thread.
//
// When a pivot is exactly zero the unblocked loop stops at once; the blocked
// one has by then already subtracted products from columns further right.
// Those columns are put back as the unblocked loop leaves them, and when
// that extra arithmetic raised a floating-point flag the unblocked loop
// would not have raised, the whole factorisation is redone unblocked, so the
// status check after the operation sees the same flags.
#include <algorithm>
#include <atomic>
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/runtime/fpstatus.h"
#include "values/numlib/linalg.h"
#include "values/numlib/linalg_tiles.h"
#include "values/numlib/linalg_work.h"

using namespace linalg_detail;

// Exact for all finite inputs up to the last bit of the extended result;
// infinite inputs give +infinity.
long double hypotScaled(double a, double b) {
    return scaledModulus<long double>(a, b);
}

namespace {

using L = long double;
using u32 = std::uint32_t;

// The widest panel (linalg_tuning.cpp keeps the tiling within it).
constexpr u32 kMaxPanel = kMaxLinalgPanel;

// Exchanges two rows of s extended numbers as bytes: moving them through
// the x87 would cost several times more, and bytes move every value as it
// is.
void swapRows(L* a, L* b, u32 s) {
    unsigned char buffer[1024];
    constexpr u32 chunk = sizeof buffer / sizeof(L);
    for (u32 j = 0; j < s; j += chunk) {
        const std::size_t bytes = std::size_t(std::min(chunk, s - j)) * sizeof(L);
        std::memcpy(buffer, a + j, bytes);
        std::memcpy(a + j, b + j, bytes);
        std::memcpy(b + j, buffer, bytes);
    }
}

// The pivot bookkeeping common to both kinds of factorisation.
struct Pivots {
    u32* index;
    std::int32_t* parity;
    L* scale;
    L minPivot = std::numeric_limits<L>::infinity();
    L maxPivot = 0;

    // Records the pivot magnitude of column j; false when it is zero.
    bool record(L piv) {
        if (piv < minPivot) minPivot = piv;
        if (piv > maxPivot) maxPivot = piv;
        return piv != 0;
    }
    bool singular() const { return minPivot / maxPivot < kSingularRatio; }
};

// The real factorisation: the row table, its source and the column copy.
struct RealLu {
    const double* const* a;
    L** lu;
    u32 s;
    L* col;
    Pivots p;

    // Copies a into the factors and takes each row's scale; false at a
    // zero row.
    bool copyAndScale() {
        for (u32 i = 0; i < s; ++i) {
            L big = 0;
            for (u32 j = 0; j < s; ++j) {
                lu[i][j] = a[i][j];
                L size = std::fabs(lu[i][j]);
                if (size > big) big = size;
            }
            if (big == 0) return false;  // a zero row
            p.scale[i] = 1 / big;
        }
        return true;
    }

    // Column j of Crout's loop over the rows from `from` on, whose products
    // of k < from are already subtracted (from = 0: the whole column). The
    // column is worked on in a contiguous copy, so the inner sums run along
    // rows. False when the pivot is zero.
    bool reduceColumn(u32 j, u32 from) {
        for (u32 i = from; i < s; ++i) col[i] = lu[i][j];
        for (u32 i = from; i < j; ++i) {
            L sum = col[i];
            for (u32 k = from; k < i; ++k) sum -= lu[i][k] * col[k];
            col[i] = sum;
        }
        for (u32 i = j; i < s; ++i) {
            L sum = col[i];
            for (u32 k = from; k < j; ++k) sum -= lu[i][k] * col[k];
            col[i] = sum;
        }
        for (u32 i = from; i < s; ++i) lu[i][j] = col[i];
        L big = 0;
        u32 imax = j;  // stays put if every candidate is NaN
        for (u32 i = j; i < s; ++i) {
            L dum = p.scale[i] * std::fabs(col[i]);
            if (dum >= big) {  // ties go to the later row
                big = dum;
                imax = i;
            }
        }
        if (imax != j) {
            swapRows(lu[imax], lu[j], s);
            *p.parity = -*p.parity;
            p.scale[imax] = p.scale[j];
        }
        p.index[j] = imax;
        if (!p.record(std::fabs(lu[j][j]))) return false;
        if (j + 1 < s) {
            L dum = 1 / lu[j][j];
            for (u32 i = j + 1; i < s; ++i) lu[i][j] *= dum;
        }
        return true;
    }

    // Rows [p0, p1) finished for columns [c0, c1): U = L^-1 times what is
    // there, each element's products in ascending k. Four columns at a
    // time, their finished values copied aside, so the four sums stay in
    // registers and one load of L serves them all.
    void solveBlockRow(u32 p0, u32 p1, u32 c0, u32 c1) {
        L u[4][kMaxPanel];
        u32 j = c0;
        for (; j + 4 <= c1; j += 4) {
            for (u32 i = p0; i < p1; ++i) {
                const L* li = lu[i];
                L s0 = li[j], s1 = li[j + 1], s2 = li[j + 2], s3 = li[j + 3];
                for (u32 k = p0; k < i; ++k) {
                    const L l = li[k];
                    s0 -= l * u[0][k - p0];
                    s1 -= l * u[1][k - p0];
                    s2 -= l * u[2][k - p0];
                    s3 -= l * u[3][k - p0];
                }
                u[0][i - p0] = s0;
                u[1][i - p0] = s1;
                u[2][i - p0] = s2;
                u[3][i - p0] = s3;
            }
            for (u32 i = p0; i < p1; ++i)
                for (u32 q = 0; q < 4; ++q) lu[i][j + q] = u[q][i - p0];
        }
        for (; j < c1; ++j) {
            for (u32 i = p0 + 1; i < p1; ++i) {
                L sum = lu[i][j];
                for (u32 k = p0; k < i; ++k) sum -= lu[i][k] * lu[k][j];
                lu[i][j] = sum;
            }
        }
    }

    static std::size_t packed(u32 count, u32 depth) { return packedSize(count, depth); }
    bool packL(u32 r0, u32 count, u32 p0, u32 depth, double* out) {
        return packRows(lu, r0, count, p0, depth, out);
    }
    bool packU(u32 c0, u32 count, u32 p0, u32 depth, double* out) {
        return packColumns(lu, c0, count, p0, depth, out);
    }
    void subtract(u32 first, u32 r0, u32 r1, u32 c0, u32 c1, const double* pl,
                  const double* pu, u32 depth) {
        subtractPacked(lu, first, r0, r1, c0, c1, pl, pu, depth);
    }
    void subtractUnpacked(u32 r0, u32 r1, u32 c0, u32 c1, u32 p0, u32 depth) {
        subtractPlain(lu, r0, r1, c0, c1, p0, depth);
    }
    // Row i's columns from c on as the unblocked loop has them: the source
    // row that the exchanges brought here, untouched.
    void restoreRow(u32 i, u32 source, u32 c) {
        for (u32 j = c; j < s; ++j) lu[i][j] = a[source][j];
    }
};

struct ComplexLu {
    const double* const* aRe;
    const double* const* aIm;
    L** re;
    L** im;
    u32 s;
    L* colRe;
    L* colIm;
    Pivots p;

    bool copyAndScale() {
        for (u32 i = 0; i < s; ++i) {
            L big = 0;
            for (u32 j = 0; j < s; ++j) {
                re[i][j] = aRe[i][j];
                im[i][j] = aIm[i][j];
                L size = scaledModulus(re[i][j], im[i][j]);
                if (size > big) big = size;
            }
            if (big == 0) return false;
            p.scale[i] = 1 / big;
        }
        return true;
    }

    // Element i of the current column minus L[i][k] * U[k][j] over
    // k in [from, n), in extended complex arithmetic.
    void eliminate(u32 i, u32 from, u32 n) {
        L r = colRe[i], m = colIm[i];
        for (u32 k = from; k < n; ++k) {
            L lr = re[i][k], li = im[i][k];
            L ur = colRe[k], ui = colIm[k];
            r -= lr * ur - li * ui;
            m -= lr * ui + li * ur;
        }
        colRe[i] = r;
        colIm[i] = m;
    }

    bool reduceColumn(u32 j, u32 from) {
        for (u32 i = from; i < s; ++i) {
            colRe[i] = re[i][j];
            colIm[i] = im[i][j];
        }
        for (u32 i = from; i < j; ++i) eliminate(i, from, i);
        for (u32 i = j; i < s; ++i) eliminate(i, from, j);
        for (u32 i = from; i < s; ++i) {
            re[i][j] = colRe[i];
            im[i][j] = colIm[i];
        }
        L big = 0;
        u32 imax = j;
        for (u32 i = j; i < s; ++i) {
            L dum = p.scale[i] * scaledModulus(colRe[i], colIm[i]);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (imax != j) {
            swapRows(re[imax], re[j], s);
            swapRows(im[imax], im[j], s);
            *p.parity = -*p.parity;
            p.scale[imax] = p.scale[j];
        }
        p.index[j] = imax;
        if (!p.record(scaledModulus(re[j][j], im[j][j]))) return false;
        if (j + 1 < s) {
            L dr, di;
            divideScaled<L>(1, 0, re[j][j], im[j][j], dr, di);
            for (u32 i = j + 1; i < s; ++i) {
                L r = re[i][j], m = im[i][j];
                re[i][j] = r * dr - m * di;
                im[i][j] = r * di + m * dr;
            }
        }
        return true;
    }

    void solveBlockRow(u32 p0, u32 p1, u32 c0, u32 c1) {
        for (u32 i = p0 + 1; i < p1; ++i) {
            L* ri = re[i];
            L* mi = im[i];
            for (u32 k = p0; k < i; ++k) {
                const L lr = ri[k], li = mi[k];
                const L* ur = re[k];
                const L* ui = im[k];
                for (u32 j = c0; j < c1; ++j) {
                    ri[j] -= lr * ur[j] - li * ui[j];
                    mi[j] -= lr * ui[j] + li * ur[j];
                }
            }
        }
    }

    static std::size_t packed(u32 count, u32 depth) { return packedComplexSize(count, depth); }
    bool packL(u32 r0, u32 count, u32 p0, u32 depth, double* out) {
        return packComplexRows(re, im, r0, count, p0, depth, out);
    }
    bool packU(u32 c0, u32 count, u32 p0, u32 depth, double* out) {
        return packComplexColumns(re, im, c0, count, p0, depth, out);
    }
    void subtract(u32 first, u32 r0, u32 r1, u32 c0, u32 c1, const double* pl,
                  const double* pu, u32 depth) {
        subtractPackedComplex(re, im, first, r0, r1, c0, c1, pl, pu, depth);
    }
    void subtractUnpacked(u32 r0, u32 r1, u32 c0, u32 c1, u32 p0, u32 depth) {
        subtractPlainComplex(re, im, r0, r1, c0, c1, p0, depth);
    }
    void restoreRow(u32 i, u32 source, u32 c) {
        for (u32 j = c; j < s; ++j) {
            re[i][j] = aRe[source][j];
            im[i][j] = aIm[source][j];
        }
    }
};

// Crout's loop, column by column; the column of a zero pivot, or s.
template <class F>
u32 factorUnblocked(F& f) {
    for (u32 j = 0; j < f.s; ++j)
        if (!f.reduceColumn(j, 0)) return j;
    return f.s;
}

// The work memory of the blocked loop: the packed strips of one panel and
// the row permutation for putting columns back after a zero pivot.
template <class F>
struct BlockedWork {
    BlockedWork(u32 s, u32 panel)
        : left(F::packed(s, panel)), top(F::packed(s, panel)), origin(s) {}
    explicit operator bool() const { return left && top && origin; }
    WorkVector<double> left, top;
    WorkVector<u32> origin;
};

// Rows [p0, p1) finished for columns [p1, end), and the products of
// columns [p0, p1) subtracted from rows [p1, s) of columns [p1, end): the
// panel's update of what lies to its right.
template <class F>
void updateRight(F& f, BlockedWork<F>& work, const LinalgTiling& t, u32 p0, u32 p1, u32 end) {
    const u32 s = f.s, depth = p1 - p0;
    const u32 rows = s - p1, cols = end - p1;
    const u32 colTasks = (cols + t.taskColumns - 1) / t.taskColumns;
    const u32 rowTasks = (rows + t.taskRows - 1) / t.taskRows;
    double* left = work.left.get();
    double* top = work.top.get();
    // The block row, then both sides packed; a task writes only its own
    // columns of the block row or its own strip of the packed L.
    std::atomic<bool> packed{true};
    forEachTask(colTasks + rowTasks, 0.5 * depth * depth * cols + double(rows) * depth,
                [&](std::size_t task) {
                    if (task < colTasks) {
                        const u32 c0 = p1 + u32(task) * t.taskColumns;
                        const u32 c1 = std::min(end, c0 + t.taskColumns);
                        f.solveBlockRow(p0, p1, c0, c1);
                        if (!f.packU(c0, c1 - c0, p0, depth, top + F::packed(c0 - p1, depth)))
                            packed = false;
                    } else {
                        const u32 r0 = p1 + u32(task - colTasks) * t.taskRows;
                        const u32 r1 = std::min(s, r0 + t.taskRows);
                        if (!f.packL(r0, r1 - r0, p0, depth, left + F::packed(r0 - p1, depth)))
                            packed = false;
                    }
                });
    // The tiles below: each task owns its rows x columns.
    const bool fast = packed;
    forEachTask(std::size_t(rowTasks) * colTasks, double(rows) * cols * depth,
                [&](std::size_t task) {
                    const u32 r0 = p1 + u32(task / colTasks) * t.taskRows;
                    const u32 c0 = p1 + u32(task % colTasks) * t.taskColumns;
                    const u32 r1 = std::min(s, r0 + t.taskRows);
                    const u32 c1 = std::min(end, c0 + t.taskColumns);
                    if (fast)
                        f.subtract(p1, r0, r1, c0, c1, left, top, depth);
                    else
                        f.subtractUnpacked(r0, r1, c0, c1, p0, depth);
                });
}

// Factors columns [c0, c1), whose products of k < c0 are already
// subtracted, in panels of `width`: each panel by narrower panels (or
// column by column), then its update of the columns up to c1. The column
// of a zero pivot, or c1.
template <class F>
u32 factorColumns(F& f, BlockedWork<F>& work, const LinalgTiling& t, u32 c0, u32 c1,
                  u32 width) {
    for (u32 p0 = c0, p1; p0 < c1; p0 = p1) {
        p1 = std::min(c1, p0 + width);
        if (width > t.innerPanel && p1 - p0 > t.innerPanel) {
            const u32 failed = factorColumns(f, work, t, p0, p1, t.innerPanel);
            if (failed != p1) return failed;
        } else {
            for (u32 j = p0; j < p1; ++j)
                if (!f.reduceColumn(j, p0)) return j;
        }
        if (p1 < c1) updateRight(f, work, t, p0, p1, c1);
    }
    return c1;
}

// Factors f; false at a zero row or a zero pivot (24), with the factors,
// pivots and parity the unblocked loop leaves.
template <class F>
bool factor(F& f) {
    *f.p.parity = 1;
    const LinalgTiling t = currentTiling();
    if (f.s < t.blockedFrom || f.s <= t.panel) return f.copyAndScale() && factorUnblocked(f) == f.s;
    BlockedWork<F> work(f.s, t.panel);
    if (!work) return f.copyAndScale() && factorUnblocked(f) == f.s;

    std::fexcept_t entry;
    std::fegetexceptflag(&entry, FE_ALL_EXCEPT);
    const int entryCodes = std::fetestexcept(fpu::codeFlags);
    if (!f.copyAndScale()) return false;
    const u32 failed = factorColumns(f, work, t, 0, f.s, t.panel);
    if (failed == f.s) return true;

    if (std::fetestexcept(fpu::codeFlags) & ~entryCodes) {
        std::fesetexceptflag(&entry, FE_ALL_EXCEPT);
        *f.p.parity = 1;
        f.p = Pivots{f.p.index, f.p.parity, f.p.scale};
        f.copyAndScale();
        factorUnblocked(f);
        return false;
    }
    u32* origin = work.origin.get();
    for (u32 i = 0; i < f.s; ++i) origin[i] = i;
    for (u32 j = 0; j <= failed; ++j) std::swap(origin[j], origin[f.p.index[j]]);
    for (u32 i = 0; i < f.s; ++i) f.restoreRow(i, origin[i], failed + 1);
    return false;
}

}  // namespace

// Row scaling makes the pivot choice independent of how the rows are scaled;
// the singularity test is relative (smallest pivot against the largest), so it
// cannot tell a singular matrix from one whose condition exceeds about 2^52.
void luDecompose(const double* const* a, long double** lu, std::uint32_t* index,
                 std::uint32_t s, std::int32_t* parity, int* err) {
    WorkVector<L> scale(s);
    WorkVector<L> col(s);
    if (!scale || !col) {
        *err = kNoMemory;
        return;
    }
    RealLu f{a, lu, s, col.get(), {index, parity, scale.get()}};
    if (!factor(f) || f.p.singular()) *err = kSingular;
}

// As luDecompose, with element sizes measured by the scaled modulus.
void luDecomposeComplex(const double* const* aRe, const double* const* aIm,
                        long double** luRe, long double** luIm, std::uint32_t* index,
                        std::uint32_t s, std::int32_t* parity, int* err) {
    WorkVector<L> scale(s);
    WorkVector<L> colRe(s), colIm(s);
    if (!scale || !colRe || !colIm) {
        *err = kNoMemory;
        return;
    }
    ComplexLu f{aRe, aIm, luRe, luIm, s, colRe.get(), colIm.get(), {index, parity, scale.get()}};
    if (!factor(f) || f.p.singular()) *err = kSingular;
}
