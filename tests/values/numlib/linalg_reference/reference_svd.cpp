// Reference copy (see reference.h).
// Singular value decomposition (Householder bidiagonalisation, then implicit
// shift QR on the bidiagonal form) and the least-squares solvers built on it.
// Every intermediate is stored as f64; sums accumulate in extended precision.
#include <cmath>
#include <cstdint>

#include "values/numlib/linalg_reference/reference.h"
#include "values/numlib/linalg_reference/reference_work.h"

namespace linalg_reference {

using namespace detail;

namespace {

constexpr int kMaxSweeps = 100;

// |a| with the sign of b; a zero b counts as positive, -0.0 included.
double withSign(double a, double b) { return b >= 0 ? std::fabs(a) : -std::fabs(a); }

double hypotF64(double a, double b) { return static_cast<double>(hypotScaled(a, b)); }

// True when x is negligible beside the norm: adding it leaves the f64 norm
// unchanged.
bool negligible(double x, double anorm) { return std::fabs(x) + anorm == anorm; }

// Rotates columns i and j of an n-row table by (c, sn).
void rotateColumns(double** t, std::uint32_t rows, std::uint32_t i, std::uint32_t j, double c,
                   double sn) {
    for (std::uint32_t r = 0; r < rows; ++r) {
        double y = t[r][i], z = t[r][j];
        t[r][i] = y * c + z * sn;
        t[r][j] = z * c - y * sn;
    }
}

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
    using L = long double;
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
                for (std::uint32_t j = l; j < p; ++j) {
                    acc = 0;
                    for (std::uint32_t k = i; k < m; ++k) acc += L(a[k][i]) * a[k][j];
                    double fj = static_cast<double>(acc) / h;
                    for (std::uint32_t k = i; k < m; ++k) a[k][j] += fj * a[k][i];
                }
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
                for (std::uint32_t j = l; j < m; ++j) {
                    acc = 0;
                    for (std::uint32_t k = l; k < p; ++k) acc += L(a[j][k]) * a[i][k];
                    double tj = static_cast<double>(acc);
                    for (std::uint32_t k = l; k < p; ++k) a[j][k] += tj * rv1[k];
                }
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
                for (std::uint32_t j = l; j < p; ++j) {
                    L acc = 0;
                    for (std::uint32_t k = l; k < p; ++k) acc += L(a[i][k]) * v[k][j];
                    double t = static_cast<double>(acc);
                    for (std::uint32_t k = l; k < p; ++k) v[k][j] += t * v[k][i];
                }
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
            for (std::uint32_t j = l; j < p; ++j) {
                L acc = 0;
                for (std::uint32_t k = l; k < m; ++k) acc += L(a[k][i]) * a[k][j];
                double f = static_cast<double>(acc) * g / a[i][i];
                for (std::uint32_t k = i; k < m; ++k) a[k][j] += f * a[k][i];
            }
            for (std::uint32_t j = i; j < m; ++j) a[j][i] *= g;
        } else {
            for (std::uint32_t j = i; j < m; ++j) a[j][i] = 0;
        }
        a[i][i] += 1;
    }

    // Diagonalisation of the bidiagonal form, from the last value up.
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
                    rotateColumns(a, m, nm, i, c, sn);
                }
            }
            double z = w[k];
            if (split == k) {
                if (z < 0) {
                    w[k] = -z;
                    for (std::uint32_t r = 0; r < p; ++r) v[r][k] = -v[r][k];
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
                rotateColumns(v, p, j, i, c, sn);
                z = hypotF64(f, h);
                w[j] = z;
                if (z != 0) {
                    z = 1 / z;
                    c = f * z;
                    sn = h * z;
                }
                f = c * g + sn * y;
                x = c * y - sn * g;
                rotateColumns(a, m, j, i, c, sn);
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

}  // namespace linalg_reference
