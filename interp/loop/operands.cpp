// Operand checks of the operator ops and the choice of where their result
// goes: into the first operand when it is a temporary that can hold it,
// else into a pooled scalar temporary or a new record. The matrix power and
// the operands of the transforms and the parity built-ins, which share those
// checks, are here too.
#include <cmath>
#include <memory>

#include "core/runtime/errors.h"
#include "core/runtime/matherr.h"
#include "interp/builtins/builtins.h"
#include "interp/run/executor.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"

namespace {

bool numeric(const qVar* v) { return isNumericType(v->type); }

}  // namespace

// Each maker leaves 36 and answers null when the record cannot be had.
static qVar* shapedLike(int* err, const qVar* source, int type) {
    auto* r = new qVar;
    if (!r) {
        *err = errMemory;
        return nullptr;
    }
    r->makeShapedLike(source, type, err);
    // Only a hard error discards the record. A lesser status already sitting in the code does not
    // stop the result from being made.
    if (isHardError(*err)) {
        delete r;
        return nullptr;
    }
    return r;
}

// The second shape arrives as bare dims without a count, so callers come here only after finding
// that both operands have the same nonzero number of dimensions.
static qVar* shapedAsMax(int* err, const qVar* source, int type, const std::uint32_t* otherDims) {
    auto* r = new qVar;
    if (!r) {
        *err = errMemory;
        return nullptr;
    }
    r->makeShapedAsMax(source, type, otherDims, err);
    if (isHardError(*err)) {
        delete r;
        return nullptr;
    }
    return r;
}

// The shape rules shared by the two-operand helpers: a null answer with no
// error means in place on a.
static qVar* shapeResult(qExecutor& ex, qVar* a, qVar* b, int type, bool promote) {
    // Two arrays must have the same number of dimensions. A scalar, with a count of 0, goes with
    // any array. This failure also answers null, so a caller must look at the error code before it
    // writes into a.
    if (a->dimCount != 0 && b->dimCount != 0 && a->dimCount != b->dimCount) {
        ex.errorCode = errDimension;
        return nullptr;
    }
    // A scalar a cannot hold an array result, even when it is a temporary. A scalar with a vector
    // of 3 gives a new vector of 3.
    if (a->dimCount == 0 && b->dimCount != 0) return shapedLike(&ex.errorCode, b, type);
    // Differing lengths are no error here: vectors of 3 and 5 get a new record sized from both.
    // Only prepareCompoundAssign refuses such a pair.
    if (a->dimCount != 0 && b->dimCount != 0 && qVar::shapeDiffers(a, b))
        return shapedAsMax(&ex.errorCode, a, type, b->dims);
    // From here on a already has the shape of the result: b is a scalar or has the same lengths. A
    // temporary a is therefore reused, made complex first when b is of the higher type. That
    // promotion can fail, and the null answer then comes with an error.
    if (a->isTemporary()) {
        if (promote && a->type < type) a->promoteToComplex(&ex.errorCode);
        return nullptr;
    }
    return shapedLike(&ex.errorCode, a, type);
}

// 37 for a missing operand, 26 for an undefined one (a before b).
static bool present(qExecutor& ex, qVar* a, qVar* b) {
    // The name is cleared first, so that an error which names no operand is not reported with the
    // name left by an earlier one.
    ex.errorName = nullptr;
    if (!a || !b) {
        ex.errorCode = errStack;
        return false;
    }
    // Both pointers are known to be good here. When both operands are undefined, a is the one
    // reported.
    qVar* undefined = !a->value ? a : !b->value ? b : nullptr;
    if (undefined) {
        ex.errorCode = errUndefinedVariable;
        ex.errorName = undefined->reportName();
        return false;
    }
    return true;
}

// Answers the record that is to receive the result, or null. Null without a hard error tells the
// caller to compute into a. Null with one means that nothing may be computed.
qVar* qExecutor::prepareArithmetic(qVar* a, qVar* b) {
    if (isHardError(errorCode) || !present(*this, a, b)) return nullptr;
    if (!numeric(a) || !numeric(b)) {
        errorCode = errType;
        errorName = (!numeric(a) ? a : b)->reportName();
        return nullptr;
    }
    // The numeric type codes rise from real to complex, so the larger code is the type that can
    // hold both operands.
    const int t = a->type > b->type ? a->type : b->type;
    if (a->dimCount == 0 && b->dimCount == 0) {
        // Two scalars with a temporary a need no record if a's type is wide enough. For a real
        // temporary a and a complex b this test fails: a pooled complex scalar is tried next, and
        // if the pool gives none, shapeResult promotes a in place.
        if (a->isTemporary() && b->type <= a->type) return nullptr;
        if (qVar* pooled = stack->takePooled(t)) return pooled;
    }
    return shapeResult(*this, a, b, t, true);
}

// Here the first operand is the variable that is assigned to, so it is reused whether or not it is
// a temporary, and the pool is not asked. Null without a hard error means the target takes the
// result itself; a record means the result has another shape than the target.
qVar* qExecutor::prepareArithmeticStore(qVar* target, qVar* b, bool strings) {
    if (isHardError(errorCode)) return nullptr;
    errorName = nullptr;
    if (!b) {
        errorCode = errStack;
        return nullptr;
    }
    if (!present(*this, target, b)) return nullptr;
    // Both operands must be strings or both numeric, as the flag says; a number with a string
    // fails either way. The error names the target if it is of the wrong type, else b.
    const bool fits = strings ? target->type == kTypeString && b->type == kTypeString : numeric(target) && numeric(b);
    if (!fits) {
        errorCode = errType;
        errorName = (strings ? (target->type != kTypeString ? target : b) : (!numeric(target) ? target : b))->reportName();
        return nullptr;
    }
    const int t = target->type > b->type ? target->type : b->type;
    if (target->dimCount != 0 && b->dimCount != 0 && target->dimCount != b->dimCount) {
        errorCode = errDimension;
        return nullptr;
    }
    // The target grows when b is an array: a scalar target with a vector of 4 gets a new vector of
    // 4. An array target with a scalar b keeps its shape and falls through to the end.
    if (target->dimCount == 0 && b->dimCount != 0) return shapedLike(&errorCode, b, t);
    if (target->dimCount != 0 && b->dimCount != 0 && qVar::shapeDiffers(target, b))
        return shapedAsMax(&errorCode, target, t, b->dims);
    // The target's shape fits, so only its type may be too narrow. A real target with a complex b
    // is made complex in place, before the caller computes into it.
    if (!strings && target->type < t) target->promoteToComplex(&errorCode);
    return nullptr;
}

// The one-operand counterpart of prepareArithmetic: null without a hard error means that x itself
// receives the result.
qVar* qExecutor::resultTemp(qVar* x, int wanted) {
    if (isHardError(errorCode)) return nullptr;
    errorName = nullptr;
    if (!x) {
        errorCode = errStack;
        return nullptr;
    }
    if (!x->value) {
        errorCode = errUndefinedVariable;
        errorName = x->reportName();
        return nullptr;
    }
    if (!numeric(x)) {
        errorCode = errType;
        errorName = x->reportName();
        return nullptr;
    }
    // A wanted type of 0 or less asks for a result of x's own type.
    if (wanted <= 0) wanted = x->type;
    // A temporary of a higher type than wanted is also reused, and its type is not changed here. A
    // complex temporary with a real result wanted answers null and is still marked complex.
    if (x->isTemporary() && x->type >= wanted) return nullptr;
    if (x->dimCount == 0)
        if (qVar* pooled = stack->takePooled(wanted)) return pooled;
    return shapedLike(&errorCode, x, wanted);
}

qVar* qExecutor::prepareConcat(qVar* a, qVar* b) {
    if (isHardError(errorCode) || !present(*this, a, b)) return nullptr;
    if (a->type != kTypeString || b->type != kTypeString) {
        errorCode = errType;
        errorName = (a->type != kTypeString ? a : b)->reportName();
        return nullptr;
    }
    // Both types are already known to be strings, so there is nothing to promote. Scalars take
    // this way too, without asking the pool.
    return shapeResult(*this, a, b, kTypeString, false);
}

// The operands are never reused for the result. Every success answers a boolean record, so unlike
// in prepareArithmetic a null answer here always means failure.
qVar* qExecutor::prepareComparison(qVar* a, qVar* b, bool ordered) {
    if (isHardError(errorCode) || !present(*this, a, b)) return nullptr;
    // Numbers of different types may be compared; all else needs equal types. No name is given,
    // since neither operand is wrong by itself.
    if (!(numeric(a) && numeric(b)) && a->type != b->type) {
        errorCode = errType;
        return nullptr;
    }
    if (a->dimCount != 0 && b->dimCount != 0 && a->dimCount != b->dimCount) {
        errorCode = errDimension;
        return nullptr;
    }
    // Complex numbers have no order, but real values can be ordered among themselves, and so can
    // purely imaginary ones. Tests for equality skip this block and take any complex values.
    if (ordered && (a->type == kTypeComplex || b->type == kTypeComplex)) {
        auto sortOf = [](const qVar* v) {
            // Sort 1 is real, 2 purely imaginary, 0 neither. An operand that is not complex counts
            // as real without a look at its value. The real test comes first, so a complex zero is
            // of sort 1 and cannot be ordered against 2i.
            if (v->type != kTypeComplex || v->value->isReal(v->dims)) return 1;
            if (v->value->isImaginary(v->dims)) return 2;
            return 0;
        };
        const int sa = sortOf(a), sb = sortOf(b);
        if (sa == 0 || sb == 0) {
            errorCode = errComplexIllegal;
            errorName = (sa == 0 ? a : b)->reportName();
            return nullptr;
        }
        // Each operand could be ordered by itself, but not with the other: 3 against 2i gives
        // sorts 1 and 2. The error therefore names neither.
        if (sa != sb) {
            errorCode = errComplexIllegal;
            return nullptr;
        }
    }
    if (a->dimCount == 0 && b->dimCount == 0) {
        if (qVar* pooled = stack->takePooled(kTypeBool)) return pooled;
        return shapedLike(&errorCode, a, kTypeBool);
    }
    if (a->dimCount == 0) return shapedLike(&errorCode, b, kTypeBool);
    if (b->dimCount == 0) return shapedLike(&errorCode, a, kTypeBool);
    // Both are arrays with equal dimension counts here, which the bare dims of b rely on.
    return shapedAsMax(&errorCode, a, kTypeBool, b->dims);
}

qVar* qExecutor::prepareContains(qVar* a, qVar* b) {
    if (isHardError(errorCode) || !present(*this, a, b)) return nullptr;
    if (!(numeric(a) && numeric(b)) && a->type != b->type) {
        errorCode = errType;
        return nullptr;
    }
    // The value looked for must be a scalar, while b may have any shape. The answer is one
    // boolean, not one for each element of b.
    if (a->dimCount != 0) {
        errorCode = errDimension;
        return nullptr;
    }
    if (qVar* pooled = stack->takePooled(kTypeBool)) return pooled;
    return shapedLike(&errorCode, a, kTypeBool);
}

qVar* qExecutor::prepareLogical(qVar* a, qVar* b) {
    if (isHardError(errorCode) || !present(*this, a, b)) return nullptr;
    if (a->type != kTypeBool || b->type != kTypeBool) {
        errorCode = errType;
        errorName = (a->type != kTypeBool ? a : b)->reportName();
        return nullptr;
    }
    if (a->dimCount == 0 && b->dimCount == 0) {
        // Both types are boolean by now, so a temporary scalar a can take the result with no test
        // of b's type.
        if (a->isTemporary()) return nullptr;
        if (qVar* pooled = stack->takePooled(kTypeBool)) return pooled;
    }
    return shapeResult(*this, a, b, kTypeBool, false);
}

qVar* qExecutor::prepareNot(qVar* x) {
    if (isHardError(errorCode)) return nullptr;
    errorName = nullptr;
    if (!x) {
        errorCode = errStack;
        return nullptr;
    }
    if (!x->value) {
        errorCode = errUndefinedVariable;
        errorName = x->reportName();
        return nullptr;
    }
    if (x->type != kTypeBool) {
        errorCode = errType;
        errorName = x->reportName();
        return nullptr;
    }
    // A temporary of any shape is negated in place, for the result has the same type and shape.
    // Only a named operand costs a new record.
    if (x->isTemporary()) return nullptr;
    return shapedLike(&errorCode, x, kTypeBool);
}

// The product always gets a record of its own: its shape mostly differs from the operands', and
// their elements are read again for later elements of the result. Null therefore always means
// failure.
qVar* qExecutor::prepareMatrixProduct(qVar* a, qVar* b) {
    if (isHardError(errorCode) || !present(*this, a, b)) return nullptr;
    // The kind alone does not promise a vector or matrix: a scalar or a
    // deeper array marked as one has no product to compute.
    for (qVar* v : {a, b}) {
        if (v->dimCount < 1 || v->dimCount > 2) {
            errorCode = errDimension;
            errorName = v->reportName();
            return nullptr;
        }
    }
    const int t = a->type > b->type ? a->type : b->type;
    const std::uint32_t* da = a->dims;
    const std::uint32_t* db = b->dims;
    bool fits;
    int kind = qVar::KIND_MATRIX, count;
    std::uint32_t dims[2] = {0, 0};
    // The counts are 1 or 2 here, so a larger count for a means a matrix and a vector. A 2 by 3
    // matrix takes a vector of 3 and gives a vector of 2.
    if (a->dimCount > b->dimCount) {  // matrix times vector
        fits = da[1] == db[0];
        count = 1;
        dims[0] = da[0];
    } else if (a->dimCount < b->dimCount) {  // vector times matrix
        // The vector stands as a row: a vector of 2 times a 2 by 3 matrix gives a vector of 3.
        fits = da[0] == db[0];
        count = 1;
        dims[0] = db[1];
    } else if (a->dimCount == 1) {  // dot product
        // Two vectors of equal length give a scalar, so the record has no dimensions and is not
        // marked as a matrix.
        fits = da[0] == db[0];
        count = 0;
        kind = qVar::KIND_PLAIN;
    } else {
        // The inner lengths must agree: 2 by 3 times 3 by 4 gives 2 by 4.
        fits = da[1] == db[0];
        count = 2;
        dims[0] = da[0];
        dims[1] = db[1];
    }
    if (!fits) {
        errorCode = errLengthMismatch;
        return nullptr;
    }
    auto* r = new qVar;
    if (!r) {
        errorCode = errMemory;
        return nullptr;
    }
    r->makeWithShape(kind, t, count, count ? dims : nullptr, &errorCode);
    if (isHardError(errorCode)) {
        delete r;
        return nullptr;
    }
    return r;
}

// Answers whether the operation can go ahead in element itself. No other record is offered,
// because the result must fit back into the place the element was taken from.
bool qExecutor::prepareCompoundAssign(qVar* element, qVar* b, bool strings) {
    if (isHardError(errorCode)) return false;
    errorName = nullptr;
    if (!b) {
        errorCode = errStack;
        return false;
    }
    if (!present(*this, element, b)) return false;
    const bool fits = strings ? element->type == kTypeString && b->type == kTypeString : numeric(element) && numeric(b);
    if (!fits) {
        errorCode = errType;
        errorName = (strings ? (element->type != kTypeString ? element : b) : (!numeric(element) ? element : b))->reportName();
        return false;
    }
    // A scalar b goes with any element. An array b must match in count and in every length, so a
    // scalar element with a vector b is refused here, though prepareArithmeticStore would let its
    // target grow.
    if (b->dimCount != 0) {
        if (b->dimCount != element->dimCount) {
            errorCode = errDimension;
            return false;
        }
        if (qVar::shapeDiffers(element, b)) {
            errorCode = errLengthMismatch;
            return false;
        }
    }
    if (!strings && element->type < b->type) element->promoteToComplex(&errorCode);
    return !isHardError(errorCode);
}

// Takes the indexed part of the variable into a working copy, applies the operator to it with the
// top of the stack, and stores it back. With 5 in the element and 3 on the stack, '+' makes the
// copy 8 and then stores 8.
void qExecutor::compoundAssignElement(char op) {
    qVar* target = vars ? vars[operand] : nullptr;
    qIndexFrame* f = indexStack->top();
    const bool strings = op == '&';
    if (!f) {
        if (!isHardError(errorCode)) errorCode = errIndex;
    } else if (!isHardError(errorCode)) {
        // The working copy goes however the op ends, a text that finds no
        // memory among the ways.
        const std::unique_ptr<qVar> copy(new qVar);
        qVar* t = copy.get();
        if (!t) {
            errorCode = errMemory;
        } else {
            // An error raised here is not tested at once: prepareCompoundAssign answers false on a
            // hard error, so nothing is computed or stored.
            qVar::extractSubArray(t, target, f, indexBase, &errorCode, &errorName);
            qVar* b = stack->top();
            if (prepareCompoundAssign(t, b, strings)) {
                // The copy was made complex by prepareCompoundAssign; the variable must follow
                // before the copy is stored into it. Adding 2i to one element of a real array thus
                // makes the whole array complex.
                if (!strings && target->type < b->type) target->promoteToComplex(&errorCode);
                if (!isHardError(errorCode)) {
                    switch (op) {
                        case '+':
                        case '&': t->value->addInPlace(b->value, t->dims); break;
                        case '-': t->value->subtractInPlace(b->value, t->dims); break;
                        case '*': t->value->multiplyInPlace(b->value, t->dims); break;
                        default: t->value->divideInPlace(b->value, t->dims); break;
                    }
                }
                // A failed operation is not stored, so the variable's elements keep their values.
                if (!isHardError(errorCode)) qVar::storeSubArray(target, t, f, indexBase, &errorCode, &errorName);
            }
        }
    }
    // The index frame and the operand are removed on the error paths too, so the stacks stay in
    // step for whatever runs next.
    if (f) indexStack->popFrame(*stack);
    stack->pop();
    if (!strings) checkFpuStatus();
}

qVar* qExecutor::prepareOuter(qVar* a, qVar* b) {
    if (isHardError(errorCode) || !present(*this, a, b)) return nullptr;
    if (!numeric(a) || !numeric(b)) {
        errorCode = errType;
        errorName = (!numeric(a) ? a : b)->reportName();
        return nullptr;
    }
    if (a->dimCount > 1 || b->dimCount > 1) {
        errorCode = errDimension;
        errorName = (a->dimCount > 1 ? a : b)->reportName();
        return nullptr;
    }
    const int t = a->type > b->type ? a->type : b->type;
    std::uint32_t dims[2] = {0, 0};
    // Each count is 0 or 1, so the sum is the dimension count of the result. Vectors of 3 and 4
    // give 3 by 4, a scalar and a vector of 4 give a vector of 4, and two scalars give a scalar.
    const int count = a->dimCount + b->dimCount;
    if (count == 2) {
        dims[0] = a->dims[0];
        dims[1] = b->dims[0];
    } else if (count == 1) {
        dims[0] = a->dimCount ? a->dims[0] : b->dims[0];
    }
    auto* r = new qVar;
    if (!r) {
        errorCode = errMemory;
        return nullptr;
    }
    // The kind follows a alone, even when a is a scalar and b the array; a kind of 0 becomes
    // plain.
    r->makeWithShape(a->kind ? a->kind : qVar::KIND_PLAIN, t, count, count ? dims : nullptr, &errorCode);
    if (isHardError(errorCode)) {
        delete r;
        return nullptr;
    }
    return r;
}

// Checks of the matrix power; the result record is a square matrix of a's
// size, real for the exponent 0 (the identity) and of a's type otherwise.
static qVar* prepareMatrixPower(qExecutor& ex, qVar* a, qVar* b) {
    if (isHardError(ex.errorCode) || !present(ex, a, b)) return nullptr;
    auto fail = [&ex](int code, const char* name) {
        ex.errorCode = code;
        ex.errorName = name;
        return nullptr;
    };
    if (a->dimCount != 2 || a->dims[0] != a->dims[1]) return fail(errNotSquare, a->reportName());
    if (!numeric(a)) return fail(errType, a->reportName());
    if (b->dimCount != 0) return fail(errDimension, b->reportName());
    if (!numeric(b)) return fail(errType, b->reportName());
    // Only the real part is read here. The test below looks at the imaginary part, so 2+0i is a
    // valid exponent and 2+1i is not.
    const long double p = b->value->getReal();
    // A literal exponent has no name of its own.
    const char* exponentName = b->reportName() ? b->reportName() : "power";
    // The power is counted in a 32-bit integer: a whole number beyond that
    // (1e300) is no power that can be computed, and is refused like a
    // fraction. NaN fails the test of the fraction, which raises no status
    // flag of its own.
    if ((b->type == kTypeComplex && !b->value->isReal(b->dims)) || std::floor(p) != p ||
        !(p >= -2147483648.0L && p <= 2147483647.0L))
        return fail(errNotInteger, exponentName);
    auto* r = new qVar;
    if (!r) return fail(errMemory, nullptr);
    r->makeWithShape(qVar::KIND_MATRIX, p == 0 ? static_cast<int>(kTypeReal) : a->type, 2, a->dims, &ex.errorCode);
    if (isHardError(ex.errorCode)) {
        delete r;
        return nullptr;
    }
    return r;
}

void builtins::matrixPower(qExecutor& ex) {
    mathcall::clearMathError();
    qVar* a = ex.stack->below(1);
    qVar* b = ex.stack->top();
    qVar* r = prepareMatrixPower(ex, a, b);
    if (r) {
        // a's type is passed separately because r may differ from it: for the exponent 0, r is
        // real even when a is complex.
        r->value->matrixPowerFrom(a->value, b->value, a->dims, a->type, &ex.errorCode);
        // A singular matrix has no negative power: a stays as it was.
        if (isHardError(ex.errorCode))
            delete r;
        else
            ex.replaceBelowTop(r);
    }
    // The exponent goes on every path, which leaves the result on top, or a after a failure.
    ex.stack->pop();
    mathcall::copyMathError(&ex.errorCode);
    ex.checkFpuStatus();
}

// --- transform and parity operands ---------------------------------------------------------

static bool powerOfTwo(std::uint32_t n) { return n >= 2 && (n & (n - 1)) == 0; }

bool builtins::isPowerOfTwoShape(int d, const qVar* v) {
    if (!v || v->dimCount <= 0) return false;
    // d counts from 1, and 0 asks for all dimensions. A 3 by 8 matrix passes for d = 2 but fails
    // for 0, since 3 & 2 is 2. A length of 1 is refused as well, and so is a d out of range.
    if (d != 0) return d >= 1 && d <= v->dimCount && powerOfTwo(v->dims[d - 1]);
    for (int i = 0; i < v->dimCount; ++i)
        if (!powerOfTwo(v->dims[i])) return false;
    return true;
}

// A complex copy of a named operand, or the operand itself made complex.
static qVar* complexWorkingCopy(qExecutor& ex, qVar* x, bool noCopy) {
    // A record is answered only when a copy was made. Null without a hard error means x itself is
    // now complex and will be overwritten; with noCopy that holds for a named variable too.
    if (!x->isTemporary() && !noCopy) {
        qVar* c = x->clone(&ex.errorCode);
        if (!c) return nullptr;
        if (!isHardError(ex.errorCode) && c->type < kTypeComplex) c->promoteToComplex(&ex.errorCode);
        if (isHardError(ex.errorCode)) {
            delete c;
            return nullptr;
        }
        return c;
    }
    if (x->type < kTypeComplex) x->promoteToComplex(&ex.errorCode);
    return nullptr;
}

qVar* builtins::prepareComplexFft(qExecutor& ex, qVar* x, bool noCopy) {
    if (isHardError(ex.errorCode)) return nullptr;
    ex.errorName = nullptr;
    // The order matters: each test relies on the ones before it, as the value may be looked at
    // only once x is known to exist. The first failure decides the code.
    int code = !x ? errStack : !x->value ? errUndefinedVariable : !numeric(x) ? errType : x->dimCount == 0 ? errDimension : !isPowerOfTwoShape(0, x) ? errNotPowerOfTwo : 0;
    if (code) {
        ex.errorCode = code;
        if (x) ex.errorName = x->reportName();
        return nullptr;
    }
    return complexWorkingCopy(ex, x, noCopy);
}

qVar* builtins::prepareComplexFftAlong(qExecutor& ex, qVar* x, qVar* dimArg, int* d, bool noCopy) {
    if (isHardError(ex.errorCode)) return nullptr;
    ex.errorName = nullptr;
    auto fail = [&ex](int code, const qVar* v) {
        ex.errorCode = code;
        ex.errorName = v ? v->reportName() : nullptr;
        return nullptr;
    };
    if (!x || !dimArg) return fail(errStack, nullptr);
    if (!x->value) return fail(errUndefinedVariable, x);
    if (!dimArg->value) return fail(errUndefinedVariable, dimArg);
    if (!numeric(x)) return fail(errType, x);
    // The type itself must be real: a complex dimension number is refused even if its imaginary
    // part is zero.
    if (dimArg->type != kTypeReal) return fail(errType, dimArg);
    if (x->dimCount == 0) return fail(errDimension, x);
    if (dimArg->dimCount != 0) return fail(errDimension, dimArg);
    const long double v = dimArg->value->getReal();
    // NaN fails the first test, which raises no status flag of its own.
    if (std::floor(v) != v || !(v >= 1 && v <= x->dimCount)) return fail(errDimension, dimArg);
    *d = static_cast<int>(v);
    // Only the chosen dimension has to be a power of two. d is already written by now, so a caller
    // must not take a set d as a sign of success.
    if (!isPowerOfTwoShape(*d, x)) return fail(errNotPowerOfTwo, x);
    return complexWorkingCopy(ex, x, noCopy);
}

qVar* builtins::prepareOddEven(qExecutor& ex, qVar* x) {
    if (isHardError(ex.errorCode)) return nullptr;
    ex.errorName = nullptr;
    if (!x) {
        ex.errorCode = errStack;
        return nullptr;
    }
    if (!x->value) {
        ex.errorCode = errUndefinedVariable;
        ex.errorName = x->reportName();
        return nullptr;
    }
    if (!numeric(x)) {
        ex.errorCode = errType;
        return nullptr;
    }
    // A complex operand is accepted as long as its value is real, since parity has no meaning for
    // an imaginary part.
    if (x->type == kTypeComplex && !x->value->isReal(x->dims)) {
        ex.errorCode = errComplexIllegal;
        ex.errorName = x->reportName();
        return nullptr;
    }
    // The result is boolean while x is numeric, so x is never reused, temporary or not, and null
    // always means failure.
    if (x->dimCount == 0)
        if (qVar* pooled = ex.stack->takePooled(kTypeBool)) return pooled;
    return shapedLike(&ex.errorCode, x, kTypeBool);
}
