// The substitutions that solve with LU factors: forward through L with the
// row exchanges, back through U. Each right-hand side is its own chain of
// operations, so many of them (the columns of an inverse) are substituted
// side by side, each exactly as alone.
#include <algorithm>
#include <cmath>

#include "values/numlib/linalg.h"
#include "values/numlib/linalg_work.h"

using namespace linalg_detail;

namespace linalg_detail {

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

}  // namespace linalg_detail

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

namespace {

// Right-hand sides substituted together by one task, at most.
constexpr std::uint32_t kMaxBlock = 256;

}  // namespace

namespace linalg_detail {

// Row i of the factors serves every right-hand side of the block while it
// is in cache; each side's own operations are luSubstitute's, in its order.
void luSubstituteBlock(long double* const* lu, const std::uint32_t* index, double* x,
                       std::uint32_t s, std::uint32_t count) {
    std::uint32_t first[kMaxBlock];  // where each side's sums start; s: not yet
    for (std::uint32_t c = 0; c < count; ++c) first[c] = s;
    for (std::uint32_t i = 0; i < s; ++i) {
        const std::uint32_t ip = index[i];
        const long double* row = lu[i];
        for (std::uint32_t c = 0; c < count; ++c) {
            double* b = x + std::size_t(c) * s;
            long double sum = b[ip];
            b[ip] = b[i];
            if (first[c] != s) {
                for (std::uint32_t j = first[c]; j < i; ++j) sum -= row[j] * b[j];
            } else if (sum != 0) {
                first[c] = i;
            }
            b[i] = static_cast<double>(sum);
        }
    }
    // The back pass, four sides at a time: one load of each factor serves
    // four independent sums.
    for (std::uint32_t i = s; i-- > 0;) {
        const long double* row = lu[i];
        std::uint32_t c = 0;
        for (; c + 4 <= count; c += 4) {
            double* b0 = x + std::size_t(c) * s;
            double* b1 = b0 + s;
            double* b2 = b1 + s;
            double* b3 = b2 + s;
            long double s0 = b0[i], s1 = b1[i], s2 = b2[i], s3 = b3[i];
            for (std::uint32_t j = i + 1; j < s; ++j) {
                const long double r = row[j];
                s0 -= r * b0[j];
                s1 -= r * b1[j];
                s2 -= r * b2[j];
                s3 -= r * b3[j];
            }
            b0[i] = static_cast<double>(s0 / row[i]);
            b1[i] = static_cast<double>(s1 / row[i]);
            b2[i] = static_cast<double>(s2 / row[i]);
            b3[i] = static_cast<double>(s3 / row[i]);
        }
        for (; c < count; ++c) {
            double* b = x + std::size_t(c) * s;
            long double sum = b[i];
            for (std::uint32_t j = i + 1; j < s; ++j) sum -= row[j] * b[j];
            b[i] = static_cast<double>(sum / row[i]);
        }
    }
}

void luSubstituteComplexBlock(long double* const* luRe, long double* const* luIm,
                              const std::uint32_t* index, double* xRe, double* xIm,
                              std::uint32_t s, std::uint32_t count) {
    std::uint32_t first[kMaxBlock];
    for (std::uint32_t c = 0; c < count; ++c) first[c] = s;
    for (std::uint32_t i = 0; i < s; ++i) {
        const std::uint32_t ip = index[i];
        const long double* rowRe = luRe[i];
        const long double* rowIm = luIm[i];
        for (std::uint32_t c = 0; c < count; ++c) {
            double* bRe = xRe + std::size_t(c) * s;
            double* bIm = xIm + std::size_t(c) * s;
            long double re = bRe[ip], im = bIm[ip];
            bRe[ip] = bRe[i];
            bIm[ip] = bIm[i];
            if (first[c] != s) {
                for (std::uint32_t j = first[c]; j < i; ++j) {
                    long double lr = rowRe[j], li = rowIm[j];
                    long double xr = bRe[j], xi = bIm[j];
                    re -= lr * xr - li * xi;
                    im -= lr * xi + li * xr;
                }
            } else if (re != 0 || im != 0) {
                first[c] = i;
            }
            bRe[i] = static_cast<double>(re);
            bIm[i] = static_cast<double>(im);
        }
    }
    for (std::uint32_t i = s; i-- > 0;) {
        const long double* rowRe = luRe[i];
        const long double* rowIm = luIm[i];
        for (std::uint32_t c = 0; c < count; ++c) {
            double* bRe = xRe + std::size_t(c) * s;
            double* bIm = xIm + std::size_t(c) * s;
            double re = bRe[i], im = bIm[i];
            for (std::uint32_t j = i + 1; j < s; ++j) {
                double ur = static_cast<double>(rowRe[j]), ui = static_cast<double>(rowIm[j]);
                double xr = bRe[j], xi = bIm[j];
                re -= ur * xr - ui * xi;
                im -= ur * xi + ui * xr;
            }
            divideScaled<double>(re, im, static_cast<double>(rowRe[i]),
                                 static_cast<double>(rowIm[i]), bRe[i], bIm[i]);
        }
    }
}

std::uint32_t substitutionBlock() {
    return std::min<std::uint32_t>(currentTiling().taskColumns, kMaxBlock);
}

}  // namespace linalg_detail
