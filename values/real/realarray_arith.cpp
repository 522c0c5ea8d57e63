// The real array's arithmetic with the rules for operands of different
// lengths, its sign and domain tests, comparisons, reductions, searching,
// sorting, the factorial and the vector-matrix products.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/runtime/matherr.h"
#include "realarray.h"
#include "realarray_loops.h"
#include "realfunctions.h"
#include "values/arraystore.h"
#include "values/signword.h"
#include "values/value/finiterange.h"

using arraystore::countOf;
using realloop::stored;

namespace {

using LD = long double;

// The tails of the from forms: what an element becomes where one operand
// is missing. A missing element counts as zero.
constexpr auto copied = [](LD x) { return x; };
constexpr auto negated = [](LD y) { return -y; };
constexpr auto zero = [](LD) { return 0.0L; };

// Row i of a matrix operand, or null when the value has no such row.
const double* rowOf(const qData* matrix, std::uint32_t i) {
    const qData* row = matrix->getElementAt(i);
    return row ? row->getRealBuffer() : nullptr;
}

}  // namespace

// --- arithmetic -----------------------------------------------------------------------------

void qRealArray::addInPlace(const qData* other, const std::uint32_t* dims) {
    realloop::binaryInPlace(buffer_, other, countOf(dims), [](LD x, LD y) { return x + y; });
}
void qRealArray::addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    realloop::binaryFrom(buffer_, a, b, dimsA, dimsB, [](LD x, LD y) { return x + y; }, copied, copied);
}

void qRealArray::subtractInPlace(const qData* other, const std::uint32_t* dims) {
    realloop::binaryInPlace(buffer_, other, countOf(dims), [](LD x, LD y) { return x - y; });
}
void qRealArray::subtractFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                              const std::uint32_t* dimsB) {
    realloop::binaryFrom(buffer_, a, b, dimsA, dimsB, [](LD x, LD y) { return x - y; }, copied, negated);
}

void qRealArray::multiplyInPlace(const qData* other, const std::uint32_t* dims) {
    realloop::binaryInPlace(buffer_, other, countOf(dims), [](LD x, LD y) { return x * y; });
}
void qRealArray::multiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                              const std::uint32_t* dimsB) {
    realloop::binaryFrom(buffer_, a, b, dimsA, dimsB, [](LD x, LD y) { return x * y; }, zero, zero);
}

void qRealArray::divideInPlace(const qData* other, const std::uint32_t* dims) {
    realloop::binaryInPlace(buffer_, other, countOf(dims), [](LD x, LD y) { return x / y; });
}
void qRealArray::divideFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                            const std::uint32_t* dimsB) {
    // A dividend without its divisor is divided by zero: infinities, or NaN
    // for 0, with the division-by-zero status for the interpreter's check.
    realloop::binaryFrom(
        buffer_, a, b, dimsA, dimsB, [](LD x, LD y) { return x / y; }, [](LD x) { return x / 0.0L; }, zero);
}

void qRealArray::divideByZeroFrom(const qData* src, const std::uint32_t* dims) {
    realloop::mapFrom(buffer_, src, countOf(dims), [](LD x) { return x / 0.0L; });
}

namespace {
LD fmodOf(LD x, LD y) { return mathcall::fmod(stored(x), stored(y)); }
LD powOf(LD x, LD y) { return mathcall::pow(stored(x), stored(y)); }
// A base without its exponent is raised to 0: 1, through pow where the
// base is a zero (pow(0, 0) counts as a domain error).
LD powToZero(LD x) { return signword::isMagnitudeZero(stored(x)) ? powOf(x, 0.0L) : 1.0L; }
}  // namespace

void qRealArray::modInPlace(const qData* other, const std::uint32_t* dims) {
    realloop::binaryInPlace(buffer_, other, countOf(dims), fmodOf);
}
void qRealArray::modFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    realloop::binaryFrom(buffer_, a, b, dimsA, dimsB, fmodOf, zero, zero);
}

void qRealArray::powerInPlace(const qData* other, const std::uint32_t* dims) {
    realloop::binaryInPlace(buffer_, other, countOf(dims), powOf);
}
void qRealArray::powerFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                           const std::uint32_t* dimsB) {
    if (dimsA != nullptr && dimsB == nullptr && b->getReal() == 0.0L) {
        realloop::mapFrom(buffer_, a, dimsA[0], powToZero);
        return;
    }
    realloop::binaryFrom(buffer_, a, b, dimsA, dimsB, powOf, powToZero, zero);
}

namespace {
template <class Op>
void scalarWithArray(double* out, const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                     std::uint32_t length, Op op) {
    const LD s = scalarSrc->getRealAt(k);
    realloop::mapFrom(out, arraySrc, length, [&](LD x) { return op(s, x); });
}
}  // namespace

void qRealArray::scalarPlusArrayFrom(const qData* s, std::uint32_t k, const qData* a, std::uint32_t n) {
    scalarWithArray(buffer_, s, k, a, n, [](LD v, LD x) { return x + v; });
}
void qRealArray::scalarMinusArrayFrom(const qData* s, std::uint32_t k, const qData* a, std::uint32_t n) {
    scalarWithArray(buffer_, s, k, a, n, [](LD v, LD x) { return v - x; });
}
void qRealArray::scalarTimesArrayFrom(const qData* s, std::uint32_t k, const qData* a, std::uint32_t n) {
    scalarWithArray(buffer_, s, k, a, n, [](LD v, LD x) { return x * v; });
}
void qRealArray::scalarOverArrayFrom(const qData* s, std::uint32_t k, const qData* a, std::uint32_t n) {
    scalarWithArray(buffer_, s, k, a, n, [](LD v, LD x) { return v / x; });
}
void qRealArray::scalarPowArrayFrom(const qData* s, std::uint32_t k, const qData* a, std::uint32_t n) {
    scalarWithArray(buffer_, s, k, a, n, powOf);
}

void qRealArray::negateInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) buffer_[i] = -buffer_[i];
}
void qRealArray::negateFrom(const qData* src, const std::uint32_t* dims) {
    realloop::mapFrom(buffer_, src, countOf(dims), [](LD x) { return -x; });
}

void qRealArray::factorialInPlace(const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        bool ok = true;
        const LD r = realfn::factorial(buffer_[i], err, &ok);
        buffer_[i] = ok ? stored(r) : 0.0;
    }
}
void qRealArray::factorialFrom(const qData* src, const std::uint32_t* dims, int* err) {
    realloop::mapFrom(buffer_, src, countOf(dims), [err](LD x) {
        bool ok = true;
        const LD r = realfn::factorial(stored(x), err, &ok);
        return ok ? r : 0.0L;
    });
}

void qRealArray::matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                    const std::uint32_t* dimsB, int dimCountA) {
    // The interpreter matches the sizes. Should they differ all the same,
    // the shorter side ends the sum (a missing element counts as zero) and
    // a missing row gives zeros, so nothing is read beyond an operand.
    if (dimCountA == 1) {
        // Row k of b adds a[k] times its elements to every column sum, so
        // each sum still takes its products in index order.
        const std::uint32_t inner = std::min(dimsA[0], dimsB[0]), cols = dimsB[1];
        double* sums = buffer_;
        for (std::uint32_t j = 0; j < cols; ++j) sums[j] = 0.0;
        realloop::withReader(a, [&](auto x) {
            for (std::uint32_t k = 0; k < inner; ++k) {
                const double* row = rowOf(b, k);
                if (row == nullptr) continue;
                const long double xk = x(k);
                for (std::uint32_t j = 0; j < cols; ++j) sums[j] = stored(sums[j] + xk * row[j]);
            }
        });
        return;
    }
    const std::uint32_t rows = dimsA[0], inner = std::min(dimsA[1], dimsB[0]);
    realloop::withReader(b, [&](auto y) {
        for (std::uint32_t i = 0; i < rows; ++i) {
            const double* row = rowOf(a, i);
            double sum = 0.0;
            for (std::uint32_t k = 0; row && k < inner; ++k) sum = stored(sum + row[k] * y(k));
            buffer_[i] = sum;
        }
    });
}

// --- sign tests and domain tests ---------------------------------------------------------------

int qRealArray::isPositiveAt(std::uint32_t i) const { return signword::isPositive(buffer_[i]); }
int qRealArray::isNonNegativeAt(std::uint32_t i) const { return signword::isNonNegative(buffer_[i]); }
int qRealArray::isNegativeAt(std::uint32_t i) const { return signword::isNegative(buffer_[i]); }
int qRealArray::isNonPositiveAt(std::uint32_t i) const { return signword::isNonPositive(buffer_[i]); }
int qRealArray::isZeroAt(std::uint32_t i) const { return signword::isZero(buffer_[i]); }
int qRealArray::isNonZeroAt(std::uint32_t i) const { return signword::isNonZero(buffer_[i]); }

namespace {
template <class Test>
int anyOf(const double* p, const std::uint32_t* dims, Test test) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i)
        if (test(p[i])) return 1;
    return 0;
}
}  // namespace

int qRealArray::anyNegative(const std::uint32_t* dims) const {
    return anyOf(buffer_, dims, signword::arrayCountsNegative);
}
int qRealArray::anyNonPositive(const std::uint32_t* dims) const {
    return anyOf(buffer_, dims, signword::isNonPositive);
}
// The "outside" tests are the complements of the "inside" ones per element,
// so a NaN counts as outside [-1, 1].
int qRealArray::anyAbsAboveOne(const std::uint32_t* dims) const {
    return anyOf(buffer_, dims, [](double x) { return !(-1.0 <= x && x <= 1.0); });
}
int qRealArray::anyAbsAtLeastOne(const std::uint32_t* dims) const {
    return anyOf(buffer_, dims, [](double x) { return !(-1.0 < x && x < 1.0); });
}
int qRealArray::anyAbsBelowOne(const std::uint32_t* dims) const {
    return anyOf(buffer_, dims, [](double x) { return -1.0 < x && x < 1.0; });
}
int qRealArray::anyAbsAtMostOne(const std::uint32_t* dims) const {
    return anyOf(buffer_, dims, [](double x) { return -1.0 <= x && x <= 1.0; });
}

// --- comparisons ------------------------------------------------------------------------------------

// The ordered tests compare quietly (a NaN raises no invalid flag, see
// qReal).
int qRealArray::isGreater(const qData* o) const { return std::isgreater(buffer_[0], o->getReal()); }
int qRealArray::isGreaterAt(const qData* o, std::uint32_t i) const {
    return std::isgreater(buffer_[i], o->getRealAt(i));
}
int qRealArray::isGreaterOrEqual(const qData* o) const { return std::isgreaterequal(buffer_[0], o->getReal()); }
int qRealArray::isGreaterOrEqualAt(const qData* o, std::uint32_t i) const {
    return std::isgreaterequal(buffer_[i], o->getRealAt(i));
}
int qRealArray::isLess(const qData* o) const { return std::isless(buffer_[0], o->getReal()); }
int qRealArray::isLessAt(const qData* o, std::uint32_t i) const { return std::isless(buffer_[i], o->getRealAt(i)); }
int qRealArray::isLessOrEqual(const qData* o) const { return std::islessequal(buffer_[0], o->getReal()); }
int qRealArray::isLessOrEqualAt(const qData* o, std::uint32_t i) const {
    return std::islessequal(buffer_[i], o->getRealAt(i));
}
int qRealArray::isEqual(const qData* o) const { return buffer_[0] == o->getReal(); }
int qRealArray::isEqualAt(const qData* o, std::uint32_t i) const { return buffer_[i] == o->getRealAt(i); }
int qRealArray::isNotEqual(const qData* o) const { return buffer_[0] != o->getReal(); }
int qRealArray::isNotEqualAt(const qData* o, std::uint32_t i) const { return buffer_[i] != o->getRealAt(i); }

int qRealArray::containsValue(const qData* value, const std::uint32_t* dims) const {
    const long double v = value->getReal();
    return anyOf(buffer_, dims, [v](double x) { return x == v; });
}

// --- reductions ---------------------------------------------------------------------------------------

void qRealArray::maxInto(const std::uint32_t* dims, qData* result) const {
    double m = stored(result->getReal());
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i)
        if (std::isless(m, buffer_[i])) m = buffer_[i];
    result->setReal(m);
}

void qRealArray::minInto(const std::uint32_t* dims, qData* result) const {
    double m = stored(result->getReal());
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i)
        if (std::isless(buffer_[i], m)) m = buffer_[i];
    result->setReal(m);
}

void qRealArray::sumInto(const std::uint32_t* dims, qData* result) const {
    long double sum = result->getReal();
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) sum += buffer_[i];
    result->setReal(stored(sum));
}

void qRealArray::productInto(const std::uint32_t* dims, qData* result) const {
    long double product = result->getReal();
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) product *= buffer_[i];
    result->setReal(stored(product));
}

namespace {
// The first index whose element wins against every earlier one under
// `better`; NaNs never win, and an array of NaNs answers 0.
template <class Better>
std::uint32_t indexOfBest(const double* p, std::uint32_t n, Better better) {
    std::uint32_t best = 0;
    while (best < n && std::isnan(p[best])) ++best;
    if (best == n) return 0;
    for (std::uint32_t i = best + 1; i < n; ++i)
        if (better(p[i], p[best])) best = i;
    return best;
}
}  // namespace

std::uint32_t qRealArray::indexOfMax(const std::uint32_t* dims) const {
    return indexOfBest(buffer_, countOf(dims), [](double x, double m) { return std::isless(m, x); });
}

std::uint32_t qRealArray::indexOfMin(const std::uint32_t* dims) const {
    return indexOfBest(buffer_, countOf(dims), [](double x, double m) { return std::isless(x, m); });
}

void qRealArray::minMax(const std::uint32_t* dims, double* min, double* max) const {
    const std::uint32_t n = countOf(dims);
    qFiniteRange range;
    for (std::uint32_t i = 0; i < n; ++i) range.add(buffer_[i]);
    range.store(min, max);
}

void qRealArray::minMaxWithErrors(const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorsDims,
                                  double* min, double* max) const {
    const std::uint32_t n = countOf(dims);
    if (n == 0) return;
    const double* e = errorsDims ? errors->getRealBuffer() : nullptr;
    const double e0 = e ? e[0] : stored(errors->getReal());
    qFiniteRange range;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double ei =
            errorsDims == nullptr || i == 0 ? e0 : (i < errorsDims[0] ? (e ? e[i] : stored(errors->getRealAt(i))) : 0.0);
        const double v = buffer_[i] - 0.5 * ei;
        range.addPoint(buffer_[i], v, v + ei);
    }
    range.store(min, max);
}

// --- searching and sorting -------------------------------------------------------------------------------

std::uint32_t qRealArray::indexOf(const std::uint32_t* dims, const qData* value) const {
    const std::uint32_t n = countOf(dims);
    const long double v = stored(value->getReal());
    if (v == 0.0L) {
        for (std::uint32_t i = 0; i < n; ++i)
            if (signword::isMagnitudeZero(buffer_[i])) return i;
        return n;
    }
    // Equal within one unit of the last place at 1.0, relative to v. An
    // infinite or NaN v matches nothing (the relative difference is NaN),
    // answered before the arithmetic, which would raise the invalid flag;
    // the test compares quietly, so a search leaves no flag behind.
    if (!std::isfinite(v)) return n;
    for (std::uint32_t i = 0; i < n; ++i)
        if (std::isless(std::fabs((buffer_[i] - v) / v), 2.220446049250313e-16L)) return i;
    return n;
}

void qRealArray::indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const {
    *out = indexOf(dims, value);
}

void qRealArray::sortInPlace(const std::uint32_t* dims) {
    // Ascending, NaNs after every number and -0.0 before +0.0, so that the
    // order is a strict one and the result the same on every run. The NaNs
    // are set apart first, so the sort itself compares plain numbers.
    double* first = buffer_;
    double* numbersEnd = std::partition(first, first + countOf(dims), [](double x) { return !std::isnan(x); });
    std::sort(first, numbersEnd);
    // The zeros now lie together, in no particular order of their signs.
    double* zeros = std::lower_bound(first, numbersEnd, 0.0);
    double* zerosEnd = std::upper_bound(zeros, numbersEnd, 0.0);
    const auto negative = std::count_if(zeros, zerosEnd, [](double x) { return std::signbit(x); });
    std::fill(zeros, zeros + negative, -0.0);
    std::fill(zeros + negative, zerosEnd, 0.0);
}

void qRealArray::sortFrom(const qData* src, const std::uint32_t* dims) {
    assignFrom(src, dims, nullptr, 0);
    sortInPlace(dims);
}

void qRealArray::findTrueFrom(std::uint32_t* dims, const qData* mask) {
    const std::uint8_t* bytes = mask ? mask->getBoolBuffer() : nullptr;
    if (bytes == nullptr) return;
    const std::uint32_t n = dims[0];
    std::uint32_t k = 0;
    for (std::uint32_t i = 0; i < n; ++i)
        if (bytes[i] != 0) buffer_[k++] = static_cast<double>(i);
    if (k < n) {
        void* p = buffer_;
        int ignored = 0;  // a shrink stands whatever the heap answers
        arraystore::resizeElements(&p, &room_, sizeof(double), n, std::max<std::uint32_t>(k, 1), &ignored);
        buffer_ = static_cast<double*>(p);
        dims[0] = k;
    }
}
