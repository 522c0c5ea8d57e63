// Questions about a value (dimension count, size) and its reductions:
// extremes, searches, sorting, sums, products, means, variances and the
// standard deviation. Indices handed to the program count from the index
// origin.
#include <cmath>
#include <cstdint>

#include "builtin_support.h"
#include "builtins.h"
#include "core/runtime/errors.h"
#include "core/runtime/matherr.h"
#include "values/real/qreal.h"
#include "values/typecodes.h"

namespace builtins {
namespace {

// A real scalar temporary holding x: a recycled one when the pool has it.
qVar* realScalar(qExecutor& ex, double x) {
    qVar* r = ex.stack->takePooled(kTypeReal);
    if (!r) r = newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 0, nullptr);
    if (r) r->value->setReal(x);
    return r;
}

// Undefined or missing operand of a query: 37, 26.
bool queryOperand(qExecutor& ex, const qVar* x) { return gateOpen(ex) && allPresent(ex, {x}) && allDefined(ex, {x}); }

// The largest or smallest element, as a new scalar of the operand's type;
// null after a failed check (6 for complex values, 29 for an empty vector).
qVar* extreme(qExecutor& ex, qVar* x, bool largest) {
    if (!(queryOperand(ex, x) && passes(ex, x->type > kTypeReal ? errComplexIllegal : 0, x) &&
          passes(ex, x->dimCount == 1 && x->dims[0] == 0 ? errArrayEmpty : 0, x)))
        return nullptr;
    qVar* r = newRecord(ex, qVar::KIND_PLAIN, x->type, 0, nullptr);
    if (!r) return nullptr;
    r->value->assignFrom(x->value, x->dims, nullptr, 0);
    if (largest)
        x->value->maxInto(x->dims, r->value);
    else
        x->value->minInto(x->dims, r->value);
    return r;
}

// Every element of a real result, leaf by leaf.
template <class Visit>
void forEachReal(qData* v, const std::uint32_t* dims, int dimCount, Visit visit) {
    if (dimCount == 0) {
        double x = static_cast<double>(v->getReal());
        visit(x);
        v->setReal(x);
    } else if (dimCount == 1) {
        double* p = v->getRealBuffer();
        if (p)
            for (std::uint32_t i = 0; i < dims[0]; ++i) visit(p[i]);
    } else {
        for (std::uint32_t i = 0; i < dims[0]; ++i)
            if (qData* row = v->getElementAt(i)) forEachReal(row, dims + 1, dimCount - 1, visit);
    }
}

// Divides a scalar by the count, both parts of a complex one.
void divideScalar(qVar* r, double count) {
    r->value->setReal(static_cast<double>(r->value->getReal()) / count);
    if (r->type == kTypeComplex) r->value->setImag(static_cast<double>(r->value->getImag()) / count);
}

// The sum of a whole value divided by its element count.
qVar* meanOf(qExecutor& ex, const qVar* x) {
    qVar* m = newRecord(ex, qVar::KIND_PLAIN, x->type, 0, nullptr);
    if (!m) return nullptr;
    x->value->sumInto(x->dims, m->value);
    divideScalar(m, static_cast<double>(elementCount(x->dimCount, x->dims)));
    return m;
}

void reduce(qExecutor& ex, int flag, bool product) {
    qVar* source = nullptr;
    qVar* dimArg = nullptr;
    int dimension = 0;
    int along = flag;
    qVar* r = prepareReduction(ex, &source, &dimArg, &dimension, &along);
    if (r) {
        if (!along) {
            if (product) {
                r->value->setReal(1.0);
                source->value->productInto(source->dims, r->value);
            } else {
                source->value->sumInto(source->dims, r->value);
            }
        } else {
            const int d = source->type == kTypeComplex ? -dimension : dimension;
            const auto depth = static_cast<std::uint32_t>(source->dimCount);
            if (product)
                source->value->productAlongFrom(depth, source->dims, r->value, r->dims, d, &ex.errorCode);
            else
                source->value->sumAlongFrom(depth, source->dims, r->value, r->dims, d, &ex.errorCode);
        }
    }
    if (flag) ex.stack->pop();
    if (r) {
        if (isHardError(ex.errorCode))
            delete r;
        else
            ex.replaceTop(r);
    }
    ex.checkFpuStatus();
}

}  // namespace

void dimensionCount(qExecutor& ex) {
    qVar* x = ex.stack->top();
    if (!queryOperand(ex, x)) return;
    if (qVar* r = realScalar(ex, x->dimCount)) ex.replaceTop(r);
}

void size(qExecutor& ex) {
    qVar* x = ex.stack->top();
    if (!queryOperand(ex, x)) return;
    qVar* r = nullptr;
    if (x->dimCount <= 1) {
        r = realScalar(ex, x->dimCount == 0 ? 1.0 : static_cast<double>(x->dims[0]));
    } else {
        const auto count = static_cast<std::uint32_t>(x->dimCount);
        r = newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 1, &count);
        for (std::uint32_t k = 0; r && k < count; ++k) {
            const double extent = x->dims[k];
            r->value->setRealAt(k, &extent);
        }
    }
    if (r) ex.replaceTop(r);
}

void maximum(qExecutor& ex) {
    if (qVar* r = extreme(ex, ex.stack->top(), true)) ex.replaceTop(r);
}

void minimum(qExecutor& ex) {
    if (qVar* r = extreme(ex, ex.stack->top(), false)) ex.replaceTop(r);
}

void find(qExecutor& ex, int mode) {
    if (mode == 0) {
        qVar* value = ex.stack->below(1);
        qVar* array = ex.stack->top();
        if (qVar* r = prepareFind(ex, value, array)) {
            const double base = ex.indexBase;
            if (array->dimCount == 1) {
                r->value->setReal(array->value->indexOf(array->dims, value->value) + base);
            } else {
                std::uint32_t at[qVar::kMaxDimensions] = {};
                array->value->indexOfInto(array->dims, value->value, at);
                for (int k = 0; k < array->dimCount; ++k) {
                    const double index = at[k] + base;
                    r->value->setRealAt(static_cast<std::uint32_t>(k), &index);
                }
            }
            ex.replaceBelowTop(r);
        }
        ex.stack->pop();
        return;
    }
    qVar* mask = ex.stack->top();
    if (!(queryOperand(ex, mask) && passes(ex, mask->type != kTypeBool ? errType : 0, mask) &&
          passes(ex, mask->dimCount != 1 ? errDimension : 0, mask)))
        return;
    // Made as long as the mask (at least one element), then cut to the
    // number of true elements, which may be none.
    const std::uint32_t length = mask->dims[0] ? mask->dims[0] : 1;
    qVar* r = newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 1, &length);
    if (!r) return;
    r->dims[0] = mask->dims[0];
    r->value->findTrueFrom(r->dims, mask->value);
    if (double* p = r->value->getRealBuffer())
        for (std::uint32_t i = 0; i < r->dims[0]; ++i) p[i] += ex.indexBase;
    ex.replaceTop(r);
}

void maxMinIndex(qExecutor& ex, bool largest) {
    qVar* x = ex.stack->top();
    if (!(queryOperand(ex, x) && passes(ex, x->type > kTypeReal ? errComplexIllegal : 0, x) && passes(ex, x->dimCount == 0 ? errDimension : 0, x)))
        return;
    if (x->dimCount == 1) {
        if (!passes(ex, x->dims[0] == 0 ? errArrayEmpty : 0, x)) return;
        const std::uint32_t at = largest ? x->value->indexOfMax(x->dims) : x->value->indexOfMin(x->dims);
        if (qVar* r = realScalar(ex, at + static_cast<double>(ex.indexBase))) ex.replaceTop(r);
        return;
    }
    // The first element equal to the extreme, found by the value search:
    // the extreme goes below the array, as the search wants them.
    qVar* m = extreme(ex, x, largest);
    if (!m) return;
    if (!ex.stack->push(m, &ex.errorCode)) {
        delete m;
        return;
    }
    qVar* top = detachTop(*ex.stack);
    qVar* below = detachTop(*ex.stack);
    ex.stack->push(top, &ex.errorCode);
    ex.stack->push(below, &ex.errorCode);
    find(ex, 0);
}

void sort(qExecutor& ex) {
    qVar* x = ex.stack->top();
    if (!isHardError(ex.errorCode) && !x) {
        ex.errorCode = errStack;
        return;
    }
    qVar* r = nullptr;
    if (x && x->type == kTypeString) {
        r = prepareStringResult(ex, x);
    } else if (x && x->type == kTypeBool) {
        r = ex.prepareNot(x);
    } else {
        r = ex.resultTemp(x, 0);
        // Complex numbers have no order to sort by.
        if (!isHardError(ex.errorCode) && x->type == kTypeComplex) fail(ex, errComplexIllegal, x);
    }
    if (!isHardError(ex.errorCode) && x->dimCount <= 1) {
        if (!r) {
            x->value->sortInPlace(x->dims);
        } else {
            // A scalar is sorted as it is.
            computeInto(r, [&] {
                if (x->dimCount == 0)
                    r->value->assignFrom(x->value, nullptr, nullptr, 0);
                else
                    r->value->sortFrom(x->value, r->dims);
            });
            ex.replaceTop(r);
        }
        return;
    }
    delete r;
    if (!isHardError(ex.errorCode)) fail(ex, errDimension, x);  // matrices are not sorted
}

void sum(qExecutor& ex, int along) { reduce(ex, along, false); }
void product(qExecutor& ex, int along) { reduce(ex, along, true); }

void mean(qExecutor& ex) {
    qVar* x = ex.stack->top();
    if (queryOperand(ex, x) && passes(ex, isNumeric(x) ? 0 : errType, x) && x->dimCount != 0) {
        // An empty array gives 0 / 0: code 4 from the status check.
        if (qVar* m = meanOf(ex, x)) ex.replaceTop(m);
    }
    ex.checkFpuStatus();
}

void meanByOperand(qExecutor& ex) {
    qVar* x = ex.stack->below(1);
    qVar* d = ex.stack->top();
    if (!(gateOpen(ex) && allPresent(ex, {x}) && allDefined(ex, {x}))) {
        ex.stack->pop();
        return;
    }
    if (x->dimCount < 2) {
        ex.stack->pop();
        mean(ex);
        return;
    }
    // The count of the dimension summed over; the sum checks the argument
    // itself, so a default here only chooses the divisor.
    int k = 1;
    if (d && d->value) {
        const long double v = std::trunc(d->value->getReal());
        if (std::isgreaterequal(v, 1.0L) && std::islessequal(v, static_cast<long double>(x->dimCount)))
            k = static_cast<int>(v);
    }
    const std::uint32_t count = x->dims[k - 1];
    reduce(ex, 1, false);
    if (count > 1 && !isHardError(ex.errorCode)) {
        qVar* s = ex.stack->top();
        const qReal divisor(static_cast<double>(count));
        s->value->divideInPlace(&divisor, s->dims);
    }
    ex.checkFpuStatus();
}

void variance(qExecutor& ex) {
    qVar* x = ex.stack->top();
    if (queryOperand(ex, x) && passes(ex, isNumeric(x) ? 0 : errType, x)) {
        qVar* v = newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 0, nullptr);
        if (v && x->dimCount != 0) {
            // The mean deviation squared: the deviations in place on a
            // temporary, else on a copy; their squared magnitudes in place
            // for real values, into a real record for complex ones.
            qVar* m = meanOf(ex, x);
            qVar* dev = !m ? nullptr : x->isTemporary() ? x : x->clone(&ex.errorCode);
            qVar* squares = nullptr;
            if (dev) {
                dev->value->subtractInPlace(m->value, dev->dims);
                if (dev->type == kTypeComplex) {
                    squares = newShapedLike(ex, dev, kTypeReal);
                    if (squares) squares->value->absSquaredFrom(dev->value, dev->dims);
                } else {
                    dev->value->absSquaredInPlace(dev->dims);
                    squares = dev;
                }
            }
            if (squares) {
                squares->value->sumInto(squares->dims, v->value);
                divideScalar(v, static_cast<double>(elementCount(x->dimCount, x->dims)));
            }
            if (squares != dev) delete squares;
            if (dev != x) delete dev;
            delete m;
        }
        if (v && isHardError(ex.errorCode)) {
            delete v;
            v = nullptr;
        }
        if (v) ex.replaceTop(v);
    }
    ex.checkFpuStatus();
}

void varianceByOperand(qExecutor& ex) {
    qVar* x = ex.stack->below(1);
    qVar* d = ex.stack->top();
    if (!(gateOpen(ex) && allPresent(ex, {x}))) {
        ex.stack->pop();
        return;
    }
    if (x->dimCount < 2) {
        ex.stack->pop();
        variance(ex);
        return;
    }
    if (!(allDefined(ex, {x}) && passes(ex, isNumeric(x) ? 0 : errType, x))) {
        ex.stack->pop();
        return;
    }
    // mean(|x|^2) - |mean(x)|^2 along the dimension, both means taken by
    // the mean along a dimension.
    qVar* dimension = realScalar(ex, d && d->value ? static_cast<double>(d->value->getReal()) : 1.0);
    qVar* squares = dimension ? newShapedLike(ex, x, kTypeReal) : nullptr;
    if (!squares) {
        delete dimension;
        ex.stack->pop();
        return;
    }
    squares->value->absSquaredFrom(x->value, x->dims);
    meanByOperand(ex);
    qVar* meanSquared = nullptr;
    if (!isHardError(ex.errorCode)) {
        qVar* m = ex.stack->top();
        meanSquared = newShapedLike(ex, m, kTypeReal);
        if (meanSquared) meanSquared->value->absSquaredFrom(m->value, m->dims);
    }
    if (!meanSquared) {
        delete squares;
        delete dimension;
        ex.checkFpuStatus();
        return;
    }
    ex.stack->pop();
    ex.stack->push(squares, &ex.errorCode);
    ex.stack->push(dimension, &ex.errorCode);
    meanByOperand(ex);
    if (!isHardError(ex.errorCode)) {
        qVar* v = ex.stack->top();
        v->value->subtractInPlace(meanSquared->value, v->dims);
        // The difference of two rounded means can fall just below 0 where
        // the data are constant; a variance is never negative.
        forEachReal(v->value, v->dims, v->dimCount, [](double& e) {
            if (e < 0) e = 0;
        });
    }
    delete meanSquared;
    ex.checkFpuStatus();
}

void stdDev(qExecutor& ex, int along) {
    if (along)
        varianceByOperand(ex);
    else
        variance(ex);
    mathcall::clearMathError();
    squareRootTop(ex);
}

}  // namespace builtins
