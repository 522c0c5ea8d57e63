// Two matrix operations that talk to the windowing side: reading a picture's
// pixel colours into a real matrix, and the diffraction integral, a long
// quadruple sum that keeps the windows alive and can be interrupted with
// Escape.
#include <algorithm>
#include <cmath>

#include "core/runtime/heap.h"
#include "core/text/messages.h"
#include "dataarray.h"
#include "kit/draw/bitmap.h"
#include "kit/system/application.h"

void qDataArray::readImageFrom(const kit::Bitmap& bitmap, int* err) {
    if (bitmap.isEmpty()) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    // The caller made this matrix with the picture's height and width.
    const std::uint32_t height = std::min(static_cast<std::uint32_t>(bitmap.height()), slotCount_);
    for (std::uint32_t y = 0; y < height; ++y) {
        const qData* row = rowAt(y);
        double* entries = row ? row->getRealBuffer() : nullptr;
        if (!entries) continue;
        for (int x = 0; x < bitmap.width(); ++x) {
            std::uint32_t rgb = kit::Bitmap::kBackground;
            if (!bitmap.pixel(x, static_cast<int>(y), &rgb)) rgb = kit::Bitmap::kBackground;
            const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
            entries[x] = static_cast<double>(r * 65536u + g * 256u + b);
        }
    }
}

namespace {

// The working storage of the integral, all from the system heap and freed
// however the computation ends. Sizes are products of two 32-bit counts,
// taken in 64 bits so that nothing wraps.
struct DiffractionWork {
    double** fieldRe = nullptr;
    double** fieldIm = nullptr;
    double** outRe = nullptr;
    double** outIm = nullptr;
    double* wy = nullptr;
    double* wx = nullptr;
    double* w = nullptr;
    double* wIm = nullptr;
    double* a = nullptr;
    double* b = nullptr;

    ~DiffractionWork() {
        for (void* p : {static_cast<void*>(fieldRe), static_cast<void*>(fieldIm), static_cast<void*>(outRe),
                        static_cast<void*>(outIm), static_cast<void*>(wy), static_cast<void*>(wx),
                        static_cast<void*>(w), static_cast<void*>(wIm), static_cast<void*>(a),
                        static_cast<void*>(b)})
            heap::free(p);
    }
};

template <class T>
T* allocCount(std::uint64_t count) {
    return heap::allocArray<T>(static_cast<std::size_t>(std::max<std::uint64_t>(count, 1)), false);
}

// The trapezoid weights of a grid of n points: half of the step on each
// side of a point; a single point weighs 1.
void trapezoidWeights(const double* grid, std::uint32_t n, double* weights) {
    if (n < 2) {
        weights[0] = 1.0;
        return;
    }
    weights[0] = (grid[1] - grid[0]) * 0.5;
    weights[n - 1] = (grid[n - 1] - grid[n - 2]) * 0.5;
    for (std::uint32_t i = 1; i + 1 < n; ++i) weights[i] = (grid[i] - grid[i - 1]) * 0.5 + (grid[i + 1] - grid[i]) * 0.5;
}

// Lets the windows paint and the mouse work between two output rows; true
// when the user pressed Escape and confirmed the interruption.
bool userBreaks() {
    kit::Application* application = kit::Application::instance();
    if (!application || !application->pumpEvents()) return false;
    const qYNMessage question("Interrupt Process?", "Pelmor");
    return question.answer() == kit::answer::yes;
}

}  // namespace

void qDataArray::diffractionIntegralFrom(const std::uint32_t* resultDims, const qData* field,
                                         const std::uint32_t* fieldDims, const qData* z, const qData* wavelength,
                                         const qData* xs, const qData* ys, const qData* xo, const qData* yo,
                                         int* err) {
    // A code that stops computing is kept as it is: the integral then does
    // nothing rather than hide the earlier error under its own.
    if (valueerror::stops(err)) return;
    const std::uint32_t rowsK = resultDims[0], colsL = resultDims[1];
    const std::uint32_t rowsP = fieldDims[0], colsQ = fieldDims[1];
    const double* xsBuf = xs->getRealBuffer();
    const double* ysBuf = ys->getRealBuffer();
    const double* xoBuf = xo->getRealBuffer();
    const double* yoBuf = yo->getRealBuffer();
    if (!xsBuf || !ysBuf || !xoBuf || !yoBuf || rowsOf(resultDims) != rowsK || rowsP == 0 || colsQ == 0) {
        valueerror::store(err, valueerror::kInternalError);
        return;
    }
    const qData* fieldRow0 = operandRow(field, 0);
    const bool complexField = fieldRow0 && fieldRow0->getImagBuffer() != nullptr;

    DiffractionWork work;
    work.fieldRe = allocCount<double*>(rowsP);
    work.fieldIm = complexField ? allocCount<double*>(rowsP) : nullptr;
    work.outRe = allocCount<double*>(rowsK);
    work.outIm = allocCount<double*>(rowsK);
    work.wy = allocCount<double>(rowsP);
    work.wx = allocCount<double>(colsQ);
    work.w = allocCount<double>(std::uint64_t{rowsP} * colsQ);
    work.wIm = complexField ? allocCount<double>(std::uint64_t{rowsP} * colsQ) : nullptr;
    work.a = allocCount<double>(std::uint64_t{rowsK} * rowsP);
    work.b = allocCount<double>(std::uint64_t{colsL} * colsQ);
    if (!work.fieldRe || (complexField && !work.fieldIm) || !work.outRe || !work.outIm || !work.wy || !work.wx ||
        !work.w || (complexField && !work.wIm) || !work.a || !work.b) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    for (std::uint32_t i = 0; i < rowsP; ++i) {
        const qData* row = operandRow(field, i);
        work.fieldRe[i] = row ? row->getRealBuffer() : nullptr;
        if (complexField) work.fieldIm[i] = row ? row->getImagBuffer() : nullptr;
        if (!work.fieldRe[i] || (complexField && !work.fieldIm[i])) {
            valueerror::store(err, valueerror::kInternalError);
            return;
        }
    }
    for (std::uint32_t k = 0; k < rowsK; ++k) {
        const qData* row = rowAt(k);
        work.outRe[k] = row ? row->getRealBuffer() : nullptr;
        work.outIm[k] = row ? row->getImagBuffer() : nullptr;
        if (!work.outRe[k] || !work.outIm[k]) {
            valueerror::store(err, valueerror::kInternalError);
            return;
        }
    }

    trapezoidWeights(ysBuf, rowsP, work.wy);
    trapezoidWeights(xsBuf, colsQ, work.wx);
    for (std::uint32_t i = 0; i < rowsP; ++i) {
        for (std::uint32_t j = 0; j < colsQ; ++j) {
            const long double weight = static_cast<long double>(work.wy[i]) * work.wx[j];
            const std::uint64_t at = std::uint64_t{i} * colsQ + j;
            work.w[at] = static_cast<double>(weight * work.fieldRe[i][j]);
            if (complexField) work.wIm[at] = static_cast<double>(weight * work.fieldIm[i][j]);
        }
    }

    const double lambda = static_cast<double>(wavelength->getReal());
    const double distance = static_cast<double>(z->getReal());
    // kk is kw^2 with kw = 2 pi / lambda; the distances below are scaled by
    // it, so the inner loop's t is (kw r)^2.
    const long double kw = 6.283185307179586L * (1.0L / lambda);
    const long double kk = kw * kw;
    const long double gain = (1.0L / lambda) * distance * kk;
    for (std::uint32_t k = 0; k < rowsK; ++k) {
        std::fill_n(work.outRe[k], colsL, 0.0);
        std::fill_n(work.outIm[k], colsL, 0.0);
        for (std::uint32_t i = 0; i < rowsP; ++i) {
            const long double dy = static_cast<long double>(ysBuf[i]) - yoBuf[k];
            work.a[std::uint64_t{k} * rowsP + i] = static_cast<double>((dy * dy + static_cast<long double>(distance) * distance) * kk);
        }
    }
    for (std::uint32_t l = 0; l < colsL; ++l) {
        for (std::uint32_t j = 0; j < colsQ; ++j) {
            const long double dx = static_cast<long double>(xsBuf[j]) - xoBuf[l];
            work.b[std::uint64_t{l} * colsQ + j] = static_cast<double>(dx * dx * kk);
        }
    }

    for (std::uint32_t k = 0; k < rowsK; ++k) {
        const double* aRow = work.a + std::uint64_t{k} * rowsP;
        for (std::uint32_t l = 0; l < colsL; ++l) {
            const double* bRow = work.b + std::uint64_t{l} * colsQ;
            long double re = 0.0L, im = 0.0L;
            for (std::uint32_t i = 0; i < rowsP; ++i) {
                const double* wRow = work.w + std::uint64_t{i} * colsQ;
                const double* wImRow = complexField ? work.wIm + std::uint64_t{i} * colsQ : nullptr;
                for (std::uint32_t j = 0; j < colsQ; ++j) {
                    const long double t = static_cast<long double>(aRow[i]) + bRow[j];
                    const long double q = std::sqrt(t);
                    const long double f = 1.0L / t;
                    const long double c = std::cos(q) * f;
                    const long double s = std::sin(q) * f;
                    if (wImRow) {
                        im += wRow[j] * c - wImRow[j] * s;
                        re += wRow[j] * s + wImRow[j] * c;
                    } else {
                        im += c * wRow[j];
                        re += s * wRow[j];
                    }
                }
            }
            work.outRe[k][l] = static_cast<double>(re * gain);
            work.outIm[k][l] = static_cast<double>(im * -gain);
        }
        if (userBreaks()) {
            valueerror::store(err, valueerror::kUserBreak);
            return;
        }
    }
}
