// Radix-2 complex FFT: bit reversal, then Danielson-Lanczos stages whose
// twiddle factors come from the trigonometric recurrence, one new sine per
// stage. The butterflies and the recurrence run in extended precision; the
// data are stored back as f64.
#include "values/numlib/fft.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"

namespace {

constexpr long double kPi = 3.14159265358979323846264338327950288L;

// Longest vector (real and imaginary parts together 512 KB) transformed in
// the classic loop order.
constexpr std::uint32_t kCacheFriendlyLength = 1u << 15;

bool isPowerOfTwo(std::uint64_t n) { return n != 0 && (n & (n - 1)) == 0; }

// The twiddle factor of one stage: starts at 1 and turns by theta per step
// via w <- w + w (wpr + i wpi), wpr = -2 sin^2(theta/2), wpi = sin(theta),
// which keeps its accuracy where cos(theta) - 1 would cancel.
struct Twiddle {
    long double wr = 1, wi = 0;
    long double wpr;
    double wpi;
    void advance() {
        long double t = wpi * wi;
        wi = wi * wpr + wi + wr * wpi;
        wr = wr * wpr + (wr - t);
    }
};

// theta = pi dir for the first stage, halved from stage to stage; the sine of
// one stage's half angle is the next stage's sin(theta), so each stage costs
// one new sine.
class StageAngles {
public:
    explicit StageAngles(int direction)
        : arg_(direction < 0 ? -kPi : kPi), wpi_(static_cast<double>(sinl(arg_))) {}
    Twiddle next() {
        arg_ *= 0.5L;
        double wtemp = static_cast<double>(sinl(arg_));
        Twiddle t;
        t.wpr = -2.0L * wtemp * wtemp;
        t.wpi = wpi_;
        wpi_ = wtemp;
        return t;
    }

private:
    long double arg_;
    double wpi_;
};

inline void butterfly(double& ar, double& ai, double& br, double& bi, const Twiddle& w) {
    long double tr = w.wr * br - w.wi * bi;
    long double ti = w.wr * bi + w.wi * br;
    br = static_cast<double>(ar - tr);
    bi = static_cast<double>(ai - ti);
    ar = static_cast<double>(ar + tr);
    ai = static_cast<double>(ai + ti);
}

void swapRows(double* a, double* b, double* buffer, std::uint32_t l) {
    std::memcpy(buffer, a, l * sizeof(double));
    std::memcpy(a, b, l * sizeof(double));
    std::memcpy(b, buffer, l * sizeof(double));
}

}  // namespace

bool fftLengthAccepted(std::uint64_t length, bool acceptOne) {
    return isPowerOfTwo(length) && (acceptOne || length != 1);
}

bool fftRadix2(std::uint32_t m, double* re, double* im, int direction) {
    if (m <= 1) return true;
    if (!isPowerOfTwo(m)) return false;
    std::uint32_t j = m / 2;
    for (std::uint32_t i = 1; i + 1 < m; ++i) {
        if (i < j) {
            std::swap(re[i], re[j]);
            std::swap(im[i], im[j]);
        }
        std::uint32_t bit = m / 2;
        while (bit > 0 && bit <= j) {
            j -= bit;
            bit /= 2;
        }
        j += bit;
    }
    // Two orders of the same butterflies with the same twiddles. While the
    // data fit in the cache: k outer, one twiddle step per k. Beyond that,
    // block by block, each block running the recurrence afresh, so that the
    // data stream through the cache once per stage.
    StageAngles angles(direction);
    for (std::uint32_t mmax = 1; mmax < m; mmax *= 2) {
        const std::uint32_t istep = 2 * mmax;
        const Twiddle start = angles.next();
        if (m <= kCacheFriendlyLength) {
            Twiddle w = start;
            for (std::uint32_t k = 0; k < mmax; ++k) {
                for (std::uint32_t i = k; i < m; i += istep)
                    butterfly(re[i], im[i], re[i + mmax], im[i + mmax], w);
                w.advance();
            }
            continue;
        }
        for (std::uint32_t block = 0; block < m; block += istep) {
            Twiddle w = start;
            double *ar = re + block, *ai = im + block;
            double *br = ar + mmax, *bi = ai + mmax;
            for (std::uint32_t k = 0; k < mmax; ++k) {
                butterfly(ar[k], ai[k], br[k], bi[k], w);
                w.advance();
            }
        }
    }
    return true;
}

void fftRowsAlong(std::uint32_t rowCount, std::uint32_t e, std::uint32_t l, std::uint32_t nprev,
                  double* const* reRows, double* const* imRows, int direction, int* err) {
    if (!isPowerOfTwo(e)) {
        *err = errNotPowerOfTwo;
        return;
    }
    const std::uint64_t ip2 = std::uint64_t(e) * nprev;
    if (ip2 == 0 || rowCount % ip2 != 0) {
        *err = errLengthMismatch;
        return;
    }
    if (e == 1 || l == 0) return;
    const std::uint64_t nrem = rowCount / ip2;

    double* buffer = heap::allocArray<double>(l, false);
    if (!buffer) {
        *err = errMemory;
        return;
    }
    // Bit reversal over the index of the dimension, in steps of nprev rows.
    std::uint64_t i2rev = ip2 / 2;
    for (std::uint64_t i2 = nprev; i2 < ip2 - nprev; i2 += nprev) {
        if (i2 < i2rev) {
            for (std::uint64_t b = 0; b < nrem; ++b) {
                for (std::uint64_t r = 0; r < nprev; ++r) {
                    std::uint64_t k1 = b * ip2 + i2 + r, k2 = b * ip2 + i2rev + r;
                    swapRows(reRows[k1], reRows[k2], buffer, l);
                    swapRows(imRows[k1], imRows[k2], buffer, l);
                }
            }
        }
        std::uint64_t ibit = ip2 / 2;
        while (ibit >= nprev && i2rev + nprev > ibit) {
            i2rev -= ibit;
            ibit /= 2;
        }
        i2rev += ibit;
    }
    heap::free(buffer);

    StageAngles angles(direction);
    for (std::uint64_t ifp1 = nprev; ifp1 < ip2; ifp1 *= 2) {
        const std::uint64_t ifp2 = 2 * ifp1;
        Twiddle w = angles.next();
        for (std::uint64_t i3 = 0; i3 < ifp1; i3 += nprev) {
            for (std::uint64_t i1 = i3; i1 < ip2; i1 += ifp2) {
                for (std::uint64_t b = 0; b < nrem; ++b) {
                    for (std::uint64_t r = 0; r < nprev; ++r) {
                        std::uint64_t k1 = b * ip2 + i1 + r, k2 = k1 + ifp1;
                        double *ar = reRows[k1], *ai = imRows[k1];
                        double *br = reRows[k2], *bi = imRows[k2];
                        for (std::uint32_t p = 0; p < l; ++p) butterfly(ar[p], ai[p], br[p], bi[p], w);
                    }
                }
            }
            w.advance();
        }
    }
}

void fftAlongDimension(std::uint32_t k, std::uint32_t rowCount, std::uint32_t dimCount,
                       const std::uint32_t* extents, double* const* reRows,
                       double* const* imRows, int direction, int* err) {
    if (k < 1 || k > dimCount) {
        *err = errDimension;
        return;
    }
    // The row count must be the product of the outer extents, or the passes
    // would reach rows that are not there.
    std::uint64_t rows = 1;
    for (std::uint32_t d = 0; d + 1 < dimCount && rows <= rowCount; ++d) rows *= extents[d];
    if (rows != rowCount) {
        *err = errLengthMismatch;
        return;
    }
    if (rowCount == 0) return;
    const std::uint32_t l = extents[dimCount - 1];
    if (k == dimCount) {
        if (!isPowerOfTwo(l)) {
            *err = errNotPowerOfTwo;
            return;
        }
        for (std::uint32_t r = 0; r < rowCount; ++r) fftRadix2(l, reRows[r], imRows[r], direction);
        return;
    }
    std::uint64_t nprev = 1;
    for (std::uint32_t d = k; d + 1 < dimCount; ++d) nprev *= extents[d];
    fftRowsAlong(rowCount, extents[k - 1], l, static_cast<std::uint32_t>(nprev), reRows, imRows,
                 direction, err);
}

void fftAllDimensions(std::uint32_t rowCount, std::uint32_t dimCount, const std::uint32_t* extents,
                      double* const* reRows, double* const* imRows, int direction, int* err) {
    // Refuse a bad extent before any dimension is transformed, so a refusal
    // never leaves the data half transformed.
    for (std::uint32_t d = 0; d < dimCount; ++d) {
        if (!isPowerOfTwo(extents[d])) {
            *err = errNotPowerOfTwo;
            return;
        }
    }
    for (std::uint32_t k = 1; k <= dimCount; ++k) {
        fftAlongDimension(k, rowCount, dimCount, extents, reRows, imRows, direction, err);
        // Codes 1 to 4 (a word set before the call) let the transform go on.
        if (isHardError(*err)) return;
    }
}
