// The three range constructors: 101 points between two ends, points a step
// apart, and a given number of points between two ends. Points are computed
// in extended precision and stored as doubles; a complex range treats its
// imaginary parts by the same rule as its real parts.
#include <cmath>

#include "core/runtime/heap.h"
#include "values/typecodes.h"
#include "values/value/qdata.h"
#include "var.h"
#include "varfail.h"

namespace {

constexpr std::uint32_t kLinearPoints = 101;

// Checks the top `count` stack entries, top first; on failure reports it
// and answers false.
bool checkOperands(qExStack& stack, int count, int* err, const char** name) {
    for (int k = 0; k < count; ++k) {
        const qVar* operand = stack.below(k);
        int code = 0;
        if (!operand)
            code = errStack;
        else if (!operand->value)
            code = errUndefinedVariable;
        else if (operand->dimCount != 0)
            code = errDimension;
        else if (!isNumericType(operand->type))
            code = errType;
        if (code) {
            varfail::report(err, name, code, operand);
            return false;
        }
    }
    return true;
}

int commonType(const qVar* a, const qVar* b) { return a->type == b->type ? int{a->type} : int{kTypeComplex}; }

// The one-entry list and the zero vector of `points` points of the
// record's type; false when either could not be made.
bool makeVector(qVar* result, std::uint32_t points, int* err) {
    result->dimCount = 1;
    result->dims = heap::allocArray<std::uint32_t>(1);
    if (!result->dims) {
        valueerror::store(err, errMemory);
        return false;
    }
    result->dims[0] = points;
    result->createValue(err);
    return result->value != nullptr;
}

using PartOf = long double (*)(const qData*);
long double realOf(const qData* v) { return v->getReal(); }
long double imagOf(const qData* v) { return v->getImag(); }

// Sets the real (imag false) or imaginary parts of the vector.
void setPart(qData* value, bool imag, std::uint32_t i, long double x) {
    const double d = static_cast<double>(x);
    if (imag)
        value->setImagAt(i, &d);
    else
        value->setRealAt(i, &d);
}

// The number of steps from start to end by step (the step turned toward
// the end): 0 for a zero step or a step away from the end. NaN for spans
// and steps that give no count.
long double stepCount(long double span, long double* step) {
    // Compared quietly: a NaN end or step makes a NaN count (one point)
    // and must not leave the invalid-operation flag for the next
    // operation's check.
    if (std::isless(span, 0.0L) && std::isgreater(*step, 0.0L)) *step = -*step;
    if (*step == 0.0L || (std::isgreaterequal(span, 0.0L) && std::isless(*step, 0.0L))) return 0.0L;
    const double quotient = static_cast<double>(span) / static_cast<double>(*step);
    return std::floor(0.05L + quotient);
}

}  // namespace

// --- linear ------------------------------------------------------------------------------------

void qVar::buildRange(qVar* result, qExStack& stack, int* err, const char** name) {
    if (!valueerror::stops(err) && checkOperands(stack, 2, err, name)) {
        const qVar* b = stack.below(0);
        const qVar* a = stack.below(1);
        result->kind = KIND_PLAIN;
        result->type = static_cast<std::uint8_t>(commonType(a, b));
        result->dimCount = 1;
        fillLinearRange(result, a, b, err);
    }
    stack.popN(2);
}

void qVar::fillLinearRange(qVar* result, const qVar* a, const qVar* b, int* err) {
    if (valueerror::stops(err)) return;
    if (!makeVector(result, kLinearPoints, err)) return;
    const long double f = 1.0L / (kLinearPoints - 1);
    const int parts = result->type == kTypeComplex ? 2 : 1;
    for (int part = 0; part < parts; ++part) {
        const PartOf of = part == 0 ? realOf : imagOf;
        const long double from = of(a->value);
        const long double to = of(b->value);
        for (std::uint32_t i = 0; i < kLinearPoints; ++i) {
            const long double x =
                from == to ? from : (from * f) * (kLinearPoints - 1 - i) + (to * f) * static_cast<long double>(i);
            setPart(result->value, part == 1, i, x);
        }
    }
}

// --- stepped -----------------------------------------------------------------------------------

void qVar::buildSteppedRange(qVar* result, qExStack& stack, int* err, const char** name) {
    if (!valueerror::stops(err) && checkOperands(stack, 3, err, name)) {
        const qVar* step = stack.below(0);
        const qVar* end = stack.below(1);
        const qVar* start = stack.below(2);
        result->kind = KIND_PLAIN;
        const bool same = start->type == end->type && end->type == step->type;
        result->type = static_cast<std::uint8_t>(same ? int{start->type} : int{kTypeComplex});
        result->dimCount = 1;
        fillSteppedRange(result, start, end, step, err);
    }
    stack.popN(3);
}

void qVar::fillSteppedRange(qVar* result, const qVar* start, const qVar* end, const qVar* step, int* err) {
    if (valueerror::stops(err)) return;
    long double realStep = step->value->getReal();
    const long double realSteps = stepCount(end->value->getReal() - start->value->getReal(), &realStep);
    // NaN ends or steps give the single point start.
    const bool realFinite = realSteps == realSteps;
    if (realFinite && realSteps > kMaxElements) {
        result->dimCount = 1;
        valueerror::store(err, errCapacityExceeded);
        return;
    }
    const std::uint32_t realCount = realFinite ? static_cast<std::uint32_t>(realSteps) + 1 : 1;
    std::uint32_t count = realCount;

    const bool complex = result->type == kTypeComplex;
    long double imagStep = 0.0L;
    std::uint32_t imagCount = 1;
    if (complex) {
        imagStep = step->value->getImag();
        const long double imagSteps = stepCount(end->value->getImag() - start->value->getImag(), &imagStep);
        // An estimate too large for a variable (or none at all) only means
        // that the imaginary parts do not set the length.
        if (imagSteps == imagSteps && imagSteps < kMaxElements) imagCount = static_cast<std::uint32_t>(imagSteps) + 1;
        if (imagCount >= 2 && (realCount == 1 || imagCount < realCount)) count = imagCount;
    }

    if (!makeVector(result, count, err)) return;
    if (realCount == 1) realStep = 0.0L;
    if (imagCount == 1) imagStep = 0.0L;
    const int parts = complex ? 2 : 1;
    for (int part = 0; part < parts; ++part) {
        const long double first = part == 0 ? start->value->getReal() : start->value->getImag();
        const long double by = part == 0 ? realStep : imagStep;
        long double x = first;
        for (std::uint32_t i = 0; i < count; ++i) {
            setPart(result->value, part == 1, i, by == 0.0L ? first : x);
            x += by;
        }
    }
}

// --- counted -----------------------------------------------------------------------------------

void qVar::buildCountedRange(qVar* result, qExStack& stack, int* err, const char** name) {
    if (!valueerror::stops(err) && checkOperands(stack, 3, err, name)) {
        const qVar* count = stack.below(0);
        const qVar* end = stack.below(1);
        const qVar* start = stack.below(2);
        long double c = count->value->getReal();
        if (std::islessequal(c, 0.0L)) c = 1.0L;  // quiet: NaN is refused below
        if (count->type > kTypeReal || !(std::floor(c) == c)) {
            varfail::report(err, name, errType, count);
        } else {
            result->kind = KIND_PLAIN;
            result->type = static_cast<std::uint8_t>(commonType(start, end));
            result->dimCount = 1;
            fillCountedRange(result, start, end, count, err);
        }
    }
    stack.popN(3);
}

void qVar::fillCountedRange(qVar* result, const qVar* start, const qVar* end, const qVar* count, int* err) {
    if (valueerror::stops(err)) return;
    long double p = std::floor(count->value->getReal());
    if (!std::isgreaterequal(p, 1.0L)) p = 1.0L;
    if (p > kMaxElements) {
        result->dimCount = 1;
        valueerror::store(err, errCapacityExceeded);
        return;
    }
    const auto points = static_cast<std::uint32_t>(p);
    if (!makeVector(result, points, err)) return;
    const std::uint32_t m = points - 1;
    const long double f = m > 0 ? 1.0L / m : 0.0L;
    const int parts = result->type == kTypeComplex ? 2 : 1;
    for (int part = 0; part < parts; ++part) {
        const PartOf of = part == 0 ? realOf : imagOf;
        const long double from = of(start->value);
        const long double to = of(end->value);
        for (std::uint32_t i = 0; i <= m; ++i) {
            const long double x = (m == 0 || from == to)
                                      ? from
                                      : static_cast<long double>(m - i) * (from * f) + (to * f) * static_cast<long double>(i);
            setPart(result->value, part == 1, i, x);
        }
    }
}
