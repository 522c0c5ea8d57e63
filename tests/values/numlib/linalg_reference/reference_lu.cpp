// Reference copy (see reference.h).
// LU decomposition (Crout, implicit partial pivoting) of real and complex
// matrices in extended precision, and the substitutions that solve with the
// factors.
#include <algorithm>
#include <cmath>
#include <limits>

#include "values/numlib/linalg_reference/reference.h"
#include "values/numlib/linalg_reference/reference_work.h"

namespace linalg_reference {

using namespace detail;

// Exact for all finite inputs up to the last bit of the extended result;
// infinite inputs give +infinity.
long double hypotScaled(double a, double b) {
    return scaledModulus<long double>(a, b);
}

// Row scaling makes the pivot choice independent of how the rows are scaled;
// the singularity test is relative (smallest pivot against the largest), so it
// cannot tell a singular matrix from one whose condition exceeds about 2^52.
void luDecompose(const double* const* a, long double** lu, std::uint32_t* index,
                 std::uint32_t s, std::int32_t* parity, int* err) {
    WorkVector<long double> scale(s);
    // A contiguous copy of the column being reduced, so the inner sums run
    // along rows instead of striding down a column of the row table.
    WorkVector<long double> col(s);
    if (!scale || !col) {
        *err = kNoMemory;
        return;
    }
    *parity = 1;

    for (std::uint32_t i = 0; i < s; ++i) {
        long double big = 0;
        for (std::uint32_t j = 0; j < s; ++j) {
            lu[i][j] = a[i][j];
            long double size = std::fabs(lu[i][j]);
            if (size > big) big = size;
        }
        if (big == 0) {  // a zero row
            *err = kSingular;
            return;
        }
        scale[i] = 1 / big;
    }

    long double minPivot = std::numeric_limits<long double>::infinity();
    long double maxPivot = 0;
    for (std::uint32_t j = 0; j < s; ++j) {
        for (std::uint32_t i = 0; i < s; ++i) col[i] = lu[i][j];
        for (std::uint32_t i = 0; i < j; ++i) {
            long double sum = col[i];
            for (std::uint32_t k = 0; k < i; ++k) sum -= lu[i][k] * col[k];
            col[i] = sum;
        }
        for (std::uint32_t i = j; i < s; ++i) {
            long double sum = col[i];
            for (std::uint32_t k = 0; k < j; ++k) sum -= lu[i][k] * col[k];
            col[i] = sum;
        }
        for (std::uint32_t i = 0; i < s; ++i) lu[i][j] = col[i];
        long double big = 0;
        std::uint32_t imax = j;  // stays put if every candidate is NaN
        for (std::uint32_t i = j; i < s; ++i) {
            long double dum = scale[i] * std::fabs(col[i]);
            if (dum >= big) {  // ties go to the later row
                big = dum;
                imax = i;
            }
        }
        if (imax != j) {
            std::swap_ranges(lu[imax], lu[imax] + s, lu[j]);
            *parity = -*parity;
            scale[imax] = scale[j];
        }
        index[j] = imax;

        long double piv = std::fabs(lu[j][j]);
        if (piv < minPivot) minPivot = piv;
        if (piv > maxPivot) maxPivot = piv;
        if (piv == 0) {
            *err = kSingular;
            return;
        }
        if (j + 1 < s) {
            long double dum = 1 / lu[j][j];
            for (std::uint32_t i = j + 1; i < s; ++i) lu[i][j] *= dum;
        }
    }
    if (minPivot / maxPivot < kSingularRatio) *err = kSingular;
}

// As luDecompose, with element sizes measured by the scaled modulus.
void luDecomposeComplex(const double* const* aRe, const double* const* aIm,
                        long double** luRe, long double** luIm, std::uint32_t* index,
                        std::uint32_t s, std::int32_t* parity, int* err) {
    WorkVector<long double> scale(s);
    WorkVector<long double> colRe(s), colIm(s);
    if (!scale || !colRe || !colIm) {
        *err = kNoMemory;
        return;
    }
    *parity = 1;

    for (std::uint32_t i = 0; i < s; ++i) {
        long double big = 0;
        for (std::uint32_t j = 0; j < s; ++j) {
            luRe[i][j] = aRe[i][j];
            luIm[i][j] = aIm[i][j];
            long double size = scaledModulus(luRe[i][j], luIm[i][j]);
            if (size > big) big = size;
        }
        if (big == 0) {
            *err = kSingular;
            return;
        }
        scale[i] = 1 / big;
    }

    // Element i of the current column minus L[i][k] * U[k][j] over k < n, in
    // extended complex arithmetic.
    auto eliminate = [&](std::uint32_t i, std::uint32_t n) {
        long double re = colRe[i], im = colIm[i];
        for (std::uint32_t k = 0; k < n; ++k) {
            long double lr = luRe[i][k], li = luIm[i][k];
            long double ur = colRe[k], ui = colIm[k];
            re -= lr * ur - li * ui;
            im -= lr * ui + li * ur;
        }
        colRe[i] = re;
        colIm[i] = im;
    };

    long double minPivot = std::numeric_limits<long double>::infinity();
    long double maxPivot = 0;
    for (std::uint32_t j = 0; j < s; ++j) {
        for (std::uint32_t i = 0; i < s; ++i) {
            colRe[i] = luRe[i][j];
            colIm[i] = luIm[i][j];
        }
        for (std::uint32_t i = 0; i < j; ++i) eliminate(i, i);
        for (std::uint32_t i = j; i < s; ++i) eliminate(i, j);
        for (std::uint32_t i = 0; i < s; ++i) {
            luRe[i][j] = colRe[i];
            luIm[i][j] = colIm[i];
        }
        long double big = 0;
        std::uint32_t imax = j;
        for (std::uint32_t i = j; i < s; ++i) {
            long double dum = scale[i] * scaledModulus(colRe[i], colIm[i]);
            if (dum >= big) {
                big = dum;
                imax = i;
            }
        }
        if (imax != j) {
            std::swap_ranges(luRe[imax], luRe[imax] + s, luRe[j]);
            std::swap_ranges(luIm[imax], luIm[imax] + s, luIm[j]);
            *parity = -*parity;
            scale[imax] = scale[j];
        }
        index[j] = imax;

        long double piv = scaledModulus(luRe[j][j], luIm[j][j]);
        if (piv < minPivot) minPivot = piv;
        if (piv > maxPivot) maxPivot = piv;
        if (piv == 0) {
            *err = kSingular;
            return;
        }
        if (j + 1 < s) {
            long double dr, di;
            divideScaled<long double>(1, 0, luRe[j][j], luIm[j][j], dr, di);
            for (std::uint32_t i = j + 1; i < s; ++i) {
                long double r = luRe[i][j], m = luIm[i][j];
                luRe[i][j] = r * dr - m * di;
                luIm[i][j] = r * di + m * dr;
            }
        }
    }
    if (minPivot / maxPivot < kSingularRatio) *err = kSingular;
}

namespace detail {

void luSubstitute(long double* const* lu, const std::uint32_t* index, double* b,
                  std::uint32_t s) {
    bool started = false;
    std::uint32_t ii = 0;
    for (std::uint32_t i = 0; i < s; ++i) {
        std::uint32_t ip = index[i];
        long double sum = b[ip];
        b[ip] = b[i];
        if (started) {
            for (std::uint32_t j = ii; j < i; ++j) sum -= lu[i][j] * b[j];
        } else if (sum != 0) {
            started = true;
            ii = i;
        }
        b[i] = static_cast<double>(sum);
    }
    for (std::uint32_t i = s; i-- > 0;) {
        long double sum = b[i];
        for (std::uint32_t j = i + 1; j < s; ++j) sum -= lu[i][j] * b[j];
        b[i] = static_cast<double>(sum / lu[i][i]);
    }
}

}  // namespace detail

// The forward pass sums in extended precision; the back pass works in f64
// with the factors rounded to f64, so the result is good to a few units of
// f64 rounding times the condition of the matrix, not better.
void luSubstituteComplex(long double* const* luRe, long double* const* luIm,
                         const std::uint32_t* index, double* bRe, double* bIm,
                         std::uint32_t s) {
    bool started = false;
    std::uint32_t ii = 0;
    for (std::uint32_t i = 0; i < s; ++i) {
        std::uint32_t ip = index[i];
        long double re = bRe[ip], im = bIm[ip];
        bRe[ip] = bRe[i];
        bIm[ip] = bIm[i];
        if (started) {
            for (std::uint32_t j = ii; j < i; ++j) {
                long double lr = luRe[i][j], li = luIm[i][j];
                long double xr = bRe[j], xi = bIm[j];
                re -= lr * xr - li * xi;
                im -= lr * xi + li * xr;
            }
        } else if (re != 0 || im != 0) {
            started = true;
            ii = i;
        }
        bRe[i] = static_cast<double>(re);
        bIm[i] = static_cast<double>(im);
    }
    for (std::uint32_t i = s; i-- > 0;) {
        double re = bRe[i], im = bIm[i];
        for (std::uint32_t j = i + 1; j < s; ++j) {
            double ur = static_cast<double>(luRe[i][j]), ui = static_cast<double>(luIm[i][j]);
            double xr = bRe[j], xi = bIm[j];
            re -= ur * xr - ui * xi;
            im -= ur * xi + ui * xr;
        }
        divideScaled<double>(re, im, static_cast<double>(luRe[i][i]),
                             static_cast<double>(luIm[i][i]), bRe[i], bIm[i]);
    }
}

}  // namespace linalg_reference
