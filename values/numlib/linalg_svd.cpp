// Singular value decomposition (Householder bidiagonalisation, then implicit
// shift QR on the bidiagonal form) and the least-squares solvers built on it.
// Every intermediate is stored as f64; sums accumulate in extended precision.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "values/numlib/linalg.h"
#include "values/numlib/linalg_work.h"

using namespace linalg_detail;

namespace {

constexpr int kMaxSweeps = 100;

// |a| with the sign of b; a zero b counts as positive, -0.0 included.
double withSign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

double hypotF64(double a, double b) { return static_cast<double>(hypotScaled(a, b)); }

// True when x is negligible beside the norm: adding it leaves the f64 norm
// unchanged.
bool negligible(double x, double anorm) { return std::fabs(x) + anorm == anorm; }

using L = long double;
using u32 = std::uint32_t;

// Columns one task of a Householder update works on, at most.
constexpr u32 kColumnBlock = 64;

// The column form of a Householder update, for the columns j in
// [first, last) of `rows`: t_j = the sum over k in [k0, k1) of x(k) times
// rows[k][j], accumulated in extended precision in ascending k; f_j =
// factor(t_j); then rows[k][j] += f_j * y(k) for k in [u0, u1). Each column
// is its own chain of operations and reads only x and y, which the update
// leaves alone, so blocks of columns go to different threads, and a block
// walks the rows (not down the columns), keeping its sums side by side.
template <class X, class Y, class Factor>
void updateColumns(double** rows, u32 first, u32 last, u32 k0, u32 k1, u32 u0, u32 u1, X x,
                   Y y, Factor factor) {
    if (first >= last) return;
    const u32 blocks = (last - first + kColumnBlock - 1) / kColumnBlock;
    const double pairs = 2.0 * (last - first) * (k1 - k0);
    forEachTask(blocks, pairs, [&](std::size_t b) {
        const u32 j0 = first + u32(b) * kColumnBlock;
        const u32 j1 = std::min(last, j0 + kColumnBlock);
        double f[kColumnBlock];
        // Four sums at a time stay in registers down the rows.
        u32 j = j0;
        for (; j + 4 <= j1; j += 4) {
            L s0 = 0, s1 = 0, s2 = 0, s3 = 0;
            for (u32 k = k0; k < k1; ++k) {
                const L xk = x(k);
                const double* row = rows[k] + j;
                s0 += xk * row[0];
                s1 += xk * row[1];
                s2 += xk * row[2];
                s3 += xk * row[3];
            }
            f[j - j0] = factor(s0);
            f[j - j0 + 1] = factor(s1);
            f[j - j0 + 2] = factor(s2);
            f[j - j0 + 3] = factor(s3);
        }
        for (; j < j1; ++j) {
            L sum = 0;
            for (u32 k = k0; k < k1; ++k) sum += x(k) * rows[k][j];
            f[j - j0] = factor(sum);
        }
        for (u32 k = u0; k < u1; ++k) {
            const double yk = y(k);
            double* row = rows[k];
            for (u32 j = j0; j < j1; ++j) row[j] += f[j - j0] * yk;
        }
    });
}

// Rows handed to one task when rotations or row updates are spread out.
constexpr u32 kRowBlock = 16;

// A plane rotation of columns i and j of a table; i == j stands for the
// negation of column i.
struct Rotation {
    u32 i, j;
    double c, sn;
};

// One rotation of one row, as the rotation of the whole columns does it.
inline void rotate(double* row, const Rotation& r) {
    if (r.i == r.j) {
        row[r.i] = -row[r.i];
        return;
    }
    double y = row[r.i], z = row[r.j];
    row[r.i] = y * r.c + z * r.sn;
    row[r.j] = z * r.c - y * r.sn;
}

// The rotations of the diagonalisation, kept and applied later in their
// order. The rotation angles come from the diagonal and superdiagonal only,
// never from U or V, so nothing waits for them; applied row by row, each
// element still receives its rotations in the order they were made, and
// blocks of rows go to different threads. Without its memory (or for small
// tables) each rotation is applied at once, to the whole columns.
class RotationLog {
public:
    RotationLog(double** table, u32 rows, std::size_t capacity)
        : table_(table), rows_(rows), ops_(capacity), capacity_(ops_ ? capacity : 0) {}
    ~RotationLog() { flush(); }
    RotationLog(const RotationLog&) = delete;
    RotationLog& operator=(const RotationLog&) = delete;

    void add(u32 i, u32 j, double c, double sn) {
        const Rotation r{i, j, c, sn};
        if (capacity_ == 0) {
            for (u32 row = 0; row < rows_; ++row) rotate(table_[row], r);
            return;
        }
        ops_[size_++] = r;
        if (size_ == capacity_) flush();
    }
    void negate(u32 i) { add(i, i, 0, 0); }

    void flush() {
        if (size_ == 0) return;
        const u32 blocks = (rows_ + kRowBlock - 1) / kRowBlock;
        forEachTask(blocks, 3.0 * rows_ * size_, [&](std::size_t b) {
            const u32 r0 = u32(b) * kRowBlock;
            const u32 count = std::min(rows_, r0 + kRowBlock) - r0;
            double* row[kRowBlock];
            for (u32 r = 0; r < count; ++r) row[r] = table_[r0 + r];
            // The rows are independent chains: one rotation goes through
            // all of them before the next, which keeps the processor busy
            // while each row waits for its previous rotation.
            for (std::size_t n = 0; n < size_; ++n) {
                const Rotation op = ops_[n];
                if (op.i == op.j) {
                    for (u32 r = 0; r < count; ++r) row[r][op.i] = -row[r][op.i];
                    continue;
                }
                for (u32 r = 0; r < count; ++r) {
                    double* p = row[r];
                    const double y = p[op.i], z = p[op.j];
                    p[op.i] = y * op.c + z * op.sn;
                    p[op.j] = z * op.c - y * op.sn;
                }
            }
        });
        size_ = 0;
    }

private:
    double** table_;
    u32 rows_;
    WorkVector<Rotation> ops_;
    std::size_t capacity_;
    std::size_t size_ = 0;
};

// Rotations kept per table before they are applied.
constexpr std::size_t kLogCapacity = 1 << 14;

}  // namespace

// Works for any shape (m < p included: the extra singular values are 0).
// The values are unsorted; one that has not converged after 100 QR sweeps
// gives 3 and leaves the partial state in a, v and w.
void svdDecompose(double** a, double** v, double* w, std::uint32_t m, std::uint32_t p,
                  int* err) {
    WorkVector<double> rv1(p);
    if (!rv1) {
        *err = kNoMemory;
        return;
    }
    double g = 0, scale = 0, anorm = 0;
    std::uint32_t l = 0;

    // Householder reduction to bidiagonal form: w the diagonal, rv1 the
    // superdiagonal (rv1[0] = 0).
    for (std::uint32_t i = 0; i < p; ++i) {
        l = i + 1;
        rv1[i] = scale * g;
        g = scale = 0;
        if (i < m) {
            L acc = 0;
            for (std::uint32_t k = i; k < m; ++k) acc += std::fabs(a[k][i]);
            scale = static_cast<double>(acc);
            if (scale != 0) {
                acc = 0;
                for (std::uint32_t k = i; k < m; ++k) {
                    a[k][i] /= scale;
                    acc += L(a[k][i]) * a[k][i];
                }
                double t = static_cast<double>(acc);
                double f = a[i][i];
                g = -withSign(std::sqrt(t), f);
                double h = f * g - t;
                a[i][i] = f - g;
                updateColumns(
                    a, l, p, i, m, i, m, [&](u32 k) { return L(a[k][i]); },
                    [&](u32 k) { return a[k][i]; },
                    [&](L sum) { return static_cast<double>(sum) / h; });
                for (std::uint32_t k = i; k < m; ++k) a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = scale = 0;
        if (i < m && l < p) {
            L acc = 0;
            for (std::uint32_t k = l; k < p; ++k) acc += std::fabs(a[i][k]);
            scale = static_cast<double>(acc);
            if (scale != 0) {
                acc = 0;
                for (std::uint32_t k = l; k < p; ++k) {
                    a[i][k] /= scale;
                    acc += L(a[i][k]) * a[i][k];
                }
                double t = static_cast<double>(acc);
                double f = a[i][l];
                g = -withSign(std::sqrt(t), f);
                double h = f * g - t;
                a[i][l] = f - g;
                for (std::uint32_t k = l; k < p; ++k) rv1[k] = a[i][k] / h;
                // Each row j is its own chain, reading only row i and rv1.
                const u32 rowBlocks = (m - l + kRowBlock - 1) / kRowBlock;
                forEachTask(rowBlocks, 2.0 * (m - l) * (p - l), [&](std::size_t b) {
                    const u32 j0 = l + u32(b) * kRowBlock;
                    const u32 j1 = std::min(m, j0 + kRowBlock);
                    const double* ai = a[i];
                    u32 j = j0;
                    for (; j + 4 <= j1; j += 4) {  // four sums side by side
                        const double *r0 = a[j], *r1 = a[j + 1], *r2 = a[j + 2], *r3 = a[j + 3];
                        L s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                        for (u32 k = l; k < p; ++k) {
                            s0 += L(r0[k]) * ai[k];
                            s1 += L(r1[k]) * ai[k];
                            s2 += L(r2[k]) * ai[k];
                            s3 += L(r3[k]) * ai[k];
                        }
                        const double t[4] = {static_cast<double>(s0), static_cast<double>(s1),
                                             static_cast<double>(s2), static_cast<double>(s3)};
                        for (u32 q = 0; q < 4; ++q)
                            for (u32 k = l; k < p; ++k) a[j + q][k] += t[q] * rv1[k];
                    }
                    for (; j < j1; ++j) {
                        L sum = 0;
                        for (u32 k = l; k < p; ++k) sum += L(a[j][k]) * ai[k];
                        double tj = static_cast<double>(sum);
                        for (u32 k = l; k < p; ++k) a[j][k] += tj * rv1[k];
                    }
                });
                for (std::uint32_t k = l; k < p; ++k) a[i][k] *= scale;
            }
        }
        double size = std::fabs(w[i]) + std::fabs(rv1[i]);
        if (size > anorm) anorm = size;
    }

    // Right-hand transformations into V.
    for (std::uint32_t i = p; i-- > 0;) {
        if (i + 1 < p) {
            if (g != 0) {
                for (std::uint32_t j = l; j < p; ++j) v[j][i] = a[i][j] / (a[i][l] * g);
                updateColumns(
                    v, l, p, l, p, l, p, [&](u32 k) { return L(a[i][k]); },
                    [&](u32 k) { return v[k][i]; },
                    [](L sum) { return static_cast<double>(sum); });
            }
            for (std::uint32_t j = l; j < p; ++j) v[i][j] = v[j][i] = 0;
        }
        v[i][i] = 1;
        g = rv1[i];
        l = i;
    }

    // Left-hand transformations into A, which becomes U.
    for (std::uint32_t i = (m < p ? m : p); i-- > 0;) {
        l = i + 1;
        g = w[i];
        for (std::uint32_t j = l; j < p; ++j) a[i][j] = 0;
        if (g != 0) {
            g = 1 / g;
            updateColumns(
                a, l, p, l, m, i, m, [&](u32 k) { return L(a[k][i]); },
                [&](u32 k) { return a[k][i]; },
                [&](L sum) { return static_cast<double>(sum) * g / a[i][i]; });
            for (std::uint32_t j = i; j < m; ++j) a[j][i] *= g;
        } else {
            for (std::uint32_t j = i; j < m; ++j) a[j][i] = 0;
        }
        a[i][i] += 1;
    }

    // Diagonalisation of the bidiagonal form, from the last value up. The
    // rotations of U and V wait in their logs (applied when a log fills and
    // when the logs go out of scope, before the routine returns).
    const bool large = std::max(m, p) >= currentTiling().blockedFrom;
    RotationLog rotateU(a, m, large ? kLogCapacity : 0);
    RotationLog rotateV(v, p, large ? kLogCapacity : 0);
    for (std::uint32_t k = p; k-- > 0;) {
        for (int sweeps = 0;; ++sweeps) {
            // Split where a superdiagonal element (or a diagonal one, which is
            // then cancelled first) is negligible.
            std::uint32_t split = k;
            bool cancel = false;
            for (;; --split) {
                if (split == 0 || negligible(rv1[split], anorm)) break;
                if (negligible(w[split - 1], anorm)) {
                    cancel = true;
                    break;
                }
            }
            if (cancel) {
                std::uint32_t nm = split - 1;
                double c = 0, sn = 1;
                for (std::uint32_t i = split; i <= k; ++i) {
                    double f = sn * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (negligible(f, anorm)) break;
                    double gi = w[i];
                    double h = hypotF64(f, gi);
                    w[i] = h;
                    h = 1 / h;
                    c = gi * h;
                    sn = -f * h;
                    rotateU.add(nm, i, c, sn);
                }
            }
            double z = w[k];
            if (split == k) {
                if (z < 0) {
                    w[k] = -z;
                    rotateV.negate(k);
                }
                break;
            }
            if (sweeps == kMaxSweeps) {
                *err = kNotConverging;
                return;
            }

            // One QR sweep, shifted by the eigenvalue of the bottom 2 x 2
            // minor that is closer to its last element.
            std::uint32_t nm = k - 1;
            double x = w[split];
            double y = w[nm];
            g = rv1[nm];
            double h = rv1[k];
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) * 0.5 / (h * y);
            g = hypotF64(f, 1.0);
            f = ((x - z) * (x + z) + h * (y / (f + withSign(g, f)) - h)) / x;
            double c = 1, sn = 1;
            for (std::uint32_t j = split; j <= nm; ++j) {
                std::uint32_t i = j + 1;
                g = rv1[i];
                y = w[i];
                h = sn * g;
                g = c * g;
                z = hypotF64(f, h);
                rv1[j] = z;
                c = f / z;
                sn = h / z;
                f = x * c + g * sn;
                g = g * c - x * sn;
                h = y * sn;
                y = y * c;
                rotateV.add(j, i, c, sn);
                z = hypotF64(f, h);
                w[j] = z;
                if (z != 0) {
                    z = 1 / z;
                    c = f * z;
                    sn = h * z;
                }
                f = c * g + sn * y;
                x = c * y - sn * g;
                rotateU.add(j, i, c, sn);
            }
            rv1[split] = 0;
            rv1[k] = f;
            w[k] = x;
        }
    }
}

// Terms with w[j] = 0 are left out, which gives the minimum-norm solution
// once the caller has zeroed the negligible values.
void svdSubstitute(const double* const* u, const double* const* v, const double* w,
                   const double* b, double* x, std::uint32_t m, std::uint32_t p, int* err) {
    WorkVector<double> tmp(p);
    if (!tmp) {
        *err = kNoMemory;
        return;
    }
    using L = long double;
    for (std::uint32_t j = 0; j < p; ++j) {
        if (w[j] != 0) {
            L acc = 0;
            for (std::uint32_t i = 0; i < m; ++i) acc += L(u[i][j]) * b[i];
            tmp[j] = static_cast<double>(acc) / w[j];
        } else {
            tmp[j] = 0;
        }
    }
    for (std::uint32_t j = 0; j < p; ++j) {
        L acc = 0;
        for (std::uint32_t k = 0; k < p; ++k) acc += L(v[j][k]) * tmp[k];
        x[j] = static_cast<double>(acc);
    }
}

// Singular values below 2^-52 times the largest are treated as zero: that
// rank deficiency is reported as 24 when m >= p (the minimum-norm solution is
// still written), and silently when m < p, where it is the normal case.
void svdSolve(double** a, const double* b, double* x, std::uint32_t m, std::uint32_t p,
              int* err) {
    if (p == 0) return;  // nothing to solve for
    WorkVector<double> w(p);
    WorkRows<double> v(p, p);
    if (!w || !v) {
        *err = kNoMemory;
        return;
    }
    int code = 0;
    svdDecompose(a, v.get(), w.get(), m, p, &code);
    if (code) {
        *err = code;
        return;
    }
    double wmax = w[0], wmin = w[0];
    for (std::uint32_t j = 1; j < p; ++j) {
        if (w[j] > wmax) wmax = w[j];
        if (w[j] < wmin) wmin = w[j];
    }
    double ratio = wmax == 0 ? 0 : wmin / wmax;
    bool deficient = ratio < kSingularRatio;
    if (deficient) {
        double threshold = kSingularRatio * wmax;
        for (std::uint32_t j = 0; j < p; ++j)
            if (w[j] < threshold) w[j] = 0;
    }
    int substituteCode = 0;
    svdSubstitute(a, v.get(), w.get(), b, x, m, p, &substituteCode);
    if (substituteCode) {
        *err = substituteCode;
        return;
    }
    if (deficient && m >= p) *err = kSingular;
}

void svdSolveKeep(const double* const* a, const double* b, double* x, std::uint32_t m,
                  std::uint32_t p, int* err) {
    WorkRows<double> copy(m, p);
    if (!copy) {
        *err = kNoMemory;
        return;
    }
    for (std::uint32_t i = 0; i < m; ++i)
        for (std::uint32_t j = 0; j < p; ++j) copy[i][j] = a[i][j];
    svdSolve(copy.get(), b, x, m, p, err);
}
