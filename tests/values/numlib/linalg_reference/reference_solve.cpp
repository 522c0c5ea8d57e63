// Reference copy (see reference.h).
// Linear solve, inverse and determinant on top of the LU decompositions.
// Each routine acts on the outcome of its own decomposition, not on a code
// the error word may already hold; on any failure the outputs stay as they
// were (the determinants excepted, see there).
#include "values/numlib/linalg_reference/reference.h"
#include "values/numlib/linalg_reference/reference_work.h"

namespace linalg_reference {

using namespace detail;

namespace {

// The work a real decomposition needs: the permutation and the LU rows.
struct RealLu {
    explicit RealLu(std::uint32_t s) : index(s), lu(s, s) {}
    bool allocated() const { return index && lu; }
    WorkVector<std::uint32_t> index;
    WorkRows<long double> lu;
    std::int32_t parity = 1;
};

struct ComplexLu {
    explicit ComplexLu(std::uint32_t s) : index(s), re(s, s), im(s, s) {}
    bool allocated() const { return index && re && im; }
    WorkVector<std::uint32_t> index;
    WorkRows<long double> re;
    WorkRows<long double> im;
    std::int32_t parity = 1;
};

// Decomposes into `work`; returns 0 or the code the decomposition stored.
int decompose(const double* const* a, RealLu& work, std::uint32_t s) {
    int code = 0;
    luDecompose(a, work.lu.get(), work.index.get(), s, &work.parity, &code);
    return code;
}

int decompose(const double* const* aRe, const double* const* aIm, ComplexLu& work,
              std::uint32_t s) {
    int code = 0;
    luDecomposeComplex(aRe, aIm, work.re.get(), work.im.get(), work.index.get(), s,
                       &work.parity, &code);
    return code;
}

}  // namespace

// It can't tell a singular matrix from one whose condition exceeds ~2^52:
// both give 24 and leave b unchanged.
void solveLinear(const double* const* a, double* b, std::uint32_t s, int* err) {
    RealLu work(s);
    if (!work.allocated()) {
        *err = kNoMemory;
        return;
    }
    if (int code = decompose(a, work, s)) {
        *err = code;
        return;
    }
    luSubstitute(work.lu.get(), work.index.get(), b, s);
}

void solveLinearComplex(const double* const* aRe, const double* const* aIm,
                        double* bRe, double* bIm, std::uint32_t s, int* err) {
    ComplexLu work(s);
    if (!work.allocated()) {
        *err = kNoMemory;
        return;
    }
    if (int code = decompose(aRe, aIm, work, s)) {
        *err = code;
        return;
    }
    luSubstituteComplex(work.re.get(), work.im.get(), work.index.get(), bRe, bIm, s);
}

// A real matrix is linear over the reals, so the real and imaginary parts of
// b are solved separately with the same factors.
void solveLinearRealComplex(const double* const* a, double* bRe, double* bIm,
                            std::uint32_t s, int* err) {
    RealLu work(s);
    if (!work.allocated()) {
        *err = kNoMemory;
        return;
    }
    if (int code = decompose(a, work, s)) {
        *err = code;
        return;
    }
    luSubstitute(work.lu.get(), work.index.get(), bRe, s);
    luSubstitute(work.lu.get(), work.index.get(), bIm, s);
}

// The decomposition copies src before dst is written, so the two may be the
// same rows.
void invertMatrix(const double* const* src, double** dst, std::uint32_t s, int* err) {
    RealLu work(s);
    WorkVector<double> column(s);
    if (!work.allocated() || !column) {
        *err = kNoMemory;
        return;
    }
    if (int code = decompose(src, work, s)) {
        *err = code;
        return;
    }
    for (std::uint32_t j = 0; j < s; ++j) {
        for (std::uint32_t i = 0; i < s; ++i) column[i] = 0;
        column[j] = 1;
        luSubstitute(work.lu.get(), work.index.get(), column.get(), s);
        for (std::uint32_t i = 0; i < s; ++i) dst[i][j] = column[i];
    }
}

void invertMatrixComplex(const double* const* srcRe, const double* const* srcIm,
                         double** dstRe, double** dstIm, std::uint32_t s, int* err) {
    ComplexLu work(s);
    WorkVector<double> columnRe(s), columnIm(s);
    if (!work.allocated() || !columnRe || !columnIm) {
        *err = kNoMemory;
        return;
    }
    if (int code = decompose(srcRe, srcIm, work, s)) {
        *err = code;
        return;
    }
    for (std::uint32_t j = 0; j < s; ++j) {
        for (std::uint32_t i = 0; i < s; ++i) columnRe[i] = columnIm[i] = 0;
        columnRe[j] = 1;
        luSubstituteComplex(work.re.get(), work.im.get(), work.index.get(), columnRe.get(),
                            columnIm.get(), s);
        for (std::uint32_t i = 0; i < s; ++i) {
            dstRe[i][j] = columnRe[i];
            dstIm[i][j] = columnIm[i];
        }
    }
}

// Orders 1 to 3 are exact formulas with no singularity test (so [[1, 2],
// [2, 4]] gives exactly 0); from order 4 a singular matrix, by the LU's
// relative pivot test, gives 0 and no error.
void matrixDeterminant(const double* const* a, double* result, std::uint32_t s, int* err) {
    switch (s) {
    case 0:
        return;
    case 1:
        *result = a[0][0];
        return;
    case 2: {
        long double p = static_cast<long double>(a[0][0]) * a[1][1];
        long double q = static_cast<long double>(a[0][1]) * a[1][0];
        *result = static_cast<double>(p - q);
        return;
    }
    case 3: {
        using L = long double;
        L d = L(a[0][0]) * (L(a[1][1]) * a[2][2] - L(a[1][2]) * a[2][1]) +
              L(a[0][1]) * (L(a[1][2]) * a[2][0] - L(a[1][0]) * a[2][2]) +
              L(a[0][2]) * (L(a[1][0]) * a[2][1] - L(a[1][1]) * a[2][0]);
        *result = static_cast<double>(d);
        return;
    }
    default:
        break;
    }
    RealLu work(s);
    if (!work.allocated()) {
        *err = kNoMemory;
        return;
    }
    if (int code = decompose(a, work, s)) {
        *result = 0;
        if (code != kSingular) *err = code;
        return;
    }
    long double d = work.parity;
    for (std::uint32_t i = 0; i < s; ++i) d *= work.lu[i][i];
    *result = static_cast<double>(d);
}

// Unlike the real form, a singular matrix (or order 0) reports 24.
void matrixDeterminantComplex(const double* const* aRe, const double* const* aIm,
                              double* resultRe, double* resultIm, std::uint32_t s,
                              int* err) {
    if (s == 0) {
        *err = kSingular;
        return;
    }
    if (s == 1) {
        *resultRe = aRe[0][0];
        *resultIm = aIm[0][0];
        return;
    }
    ComplexLu work(s);
    if (!work.allocated()) {
        *err = kNoMemory;
        return;
    }
    if (int code = decompose(aRe, aIm, work, s)) {
        *resultRe = 0;
        *resultIm = 0;
        *err = code;
        return;
    }
    double re = work.parity, im = 0;
    for (std::uint32_t i = 0; i < s; ++i) {
        double dr = static_cast<double>(work.re[i][i]);
        double di = static_cast<double>(work.im[i][i]);
        double t = re * dr - im * di;
        im = re * di + im * dr;
        re = t;
    }
    *resultRe = re;
    *resultIm = im;
}

}  // namespace linalg_reference
