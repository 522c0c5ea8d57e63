// Operand checks of the operator ops and the choice of where their result
// goes: into the first operand when it is a temporary that can hold it,
// else into a pooled scalar temporary or a new record.
#include "interp/executor.h"
#include "values/qdata.h"

namespace {

constexpr int kString = 2;
constexpr int kBool = 3;

// Type codes are ordered: 4 and up are numbers, and among these the larger code is taken as the
// result type of a mixed operation.
bool numeric(const qVar* v) { return v->type >= 4; }

}  // namespace

// Each maker leaves 36 and answers null when the record cannot be had.
static qVar* shapedLike(int* err, const qVar* source, int type) {
    auto* r = new qVar;
    if (!r) {
        *err = 36;
        return nullptr;
    }
    r->makeShapedLike(source, type, err);
    // Codes up to 4 do not count as failures; the same limit decides throughout these helpers
    // whether work goes on.
    if (*err > 4) {
        delete r;
        return nullptr;
    }
    return r;
}

static qVar* shapedAsMax(int* err, const qVar* source, int type, const std::uint32_t* otherDims) {
    auto* r = new qVar;
    if (!r) {
        *err = 36;
        return nullptr;
    }
    r->makeShapedAsMax(source, type, otherDims, err);
    if (*err > 4) {
        delete r;
        return nullptr;
    }
    return r;
}

// The shape rules shared by the two-operand helpers: a null answer with no
// error means in place on a.
static qVar* shapeResult(qExecutor& ex, qVar* a, qVar* b, int type, bool promote) {
    // Only different counts of dimensions are refused with 8. Equal counts with different lengths
    // pass and get a record made from both sets of lengths.
    if (a->dimCount != 0 && b->dimCount != 0 && a->dimCount != b->dimCount) {
        ex.errorCode = 8;
        return nullptr;
    }
    // A scalar a cannot hold an array result, so even a temporary is passed over here.
    if (a->dimCount == 0 && b->dimCount != 0) return shapedLike(&ex.errorCode, b, type);
    if (a->dimCount != 0 && b->dimCount != 0 && qVar::shapeDiffers(a, b))
        return shapedAsMax(&ex.errorCode, a, type, b->dims);
    // Only a is ever reused, never b. A failed promotion also answers null, so callers must test
    // errorCode before they take null to mean in place.
    if (a->isTemporary()) {
        if (promote && a->type < type) a->promoteToComplex(&ex.errorCode);
        return nullptr;
    }
    return shapedLike(&ex.errorCode, a, type);
}

// 37 for a missing operand, 26 for an undefined one (a before b).
static bool present(qExecutor& ex, qVar* a, qVar* b) {
    // Cleared first, so that a name left by an earlier error is not reported with a new one.
    ex.errorName = nullptr;
    if (!a || !b) {
        ex.errorCode = 37;
        return false;
    }
    qVar* undefined = !a->value ? a : !b->value ? b : nullptr;
    if (undefined) {
        ex.errorCode = 26;
        ex.errorName = undefined->reportName();
        return false;
    }
    return true;
}

// Null means in place on a when errorCode is still 4 or less, and failure otherwise.
qVar* qExecutor::prepareArithmetic(qVar* a, qVar* b) {
    if (errorCode > 4 || !present(*this, a, b)) return nullptr;
    if (!numeric(a) || !numeric(b)) {
        errorCode = 25;
        errorName = (!numeric(a) ? a : b)->reportName();
        return nullptr;
    }
    const int t = a->type > b->type ? a->type : b->type;
    if (a->dimCount == 0 && b->dimCount == 0) {
        // A temporary scalar a is used as it stands when its type is wide enough. For a of type 4
        // and b of type 7 it is not, so a pooled scalar of type 7 is tried first; if the pool has
        // none, shapeResult promotes a temporary a or makes a new record.
        if (a->isTemporary() && b->type <= a->type) return nullptr;
        if (qVar* pooled = stack->takePooled(t)) return pooled;
    }
    return shapeResult(*this, a, b, t, true);
}

// Unlike prepareArithmetic, the target need not be a temporary: null without an error means the
// result goes straight into it, after promotion if b has the wider type. A record comes back only
// when the target's shape cannot hold the result.
qVar* qExecutor::prepareArithmeticStore(qVar* target, qVar* b, bool strings) {
    if (errorCode > 4) return nullptr;
    errorName = nullptr;
    if (!b) {
        errorCode = 37;
        return nullptr;
    }
    if (!present(*this, target, b)) return nullptr;
    const bool fits = strings ? target->type == kString && b->type == kString : numeric(target) && numeric(b);
    if (!fits) {
        errorCode = 25;
        errorName = (strings ? (target->type != kString ? target : b) : (!numeric(target) ? target : b))->reportName();
        return nullptr;
    }
    const int t = target->type > b->type ? target->type : b->type;
    if (target->dimCount != 0 && b->dimCount != 0 && target->dimCount != b->dimCount) {
        errorCode = 8;
        return nullptr;
    }
    // A scalar target cannot take an array result in its own storage.
    if (target->dimCount == 0 && b->dimCount != 0) return shapedLike(&errorCode, b, t);
    if (target->dimCount != 0 && b->dimCount != 0 && qVar::shapeDiffers(target, b))
        return shapedAsMax(&errorCode, target, t, b->dims);
    if (!strings && target->type < t) target->promoteToComplex(&errorCode);
    return nullptr;
}

qVar* qExecutor::resultTemp(qVar* x, int wanted) {
    if (errorCode > 4) return nullptr;
    errorName = nullptr;
    if (!x) {
        errorCode = 37;
        return nullptr;
    }
    if (!x->value) {
        errorCode = 26;
        errorName = x->reportName();
        return nullptr;
    }
    if (!numeric(x)) {
        errorCode = 25;
        errorName = x->reportName();
        return nullptr;
    }
    // A wanted type of 0 or less asks for the type of x itself.
    if (wanted <= 0) wanted = x->type;
    // A temporary of a wider type is reused too: x of type 7 with 4 wanted stays type 7, so the
    // caller cannot count on the exact type when it works in place.
    if (x->isTemporary() && x->type >= wanted) return nullptr;
    if (x->dimCount == 0)
        if (qVar* pooled = stack->takePooled(wanted)) return pooled;
    return shapedLike(&errorCode, x, wanted);
}

// Pooled scalars are not tried for texts: the result goes into a temporary a whose shape fits,
// else into a new record.
qVar* qExecutor::prepareConcat(qVar* a, qVar* b) {
    if (errorCode > 4 || !present(*this, a, b)) return nullptr;
    if (a->type != kString || b->type != kString) {
        errorCode = 25;
        errorName = (a->type != kString ? a : b)->reportName();
        return nullptr;
    }
    return shapeResult(*this, a, b, kString, false);
}

// The result never goes into an operand, so null here is always a failure.
qVar* qExecutor::prepareComparison(qVar* a, qVar* b, bool ordered) {
    if (errorCode > 4 || !present(*this, a, b)) return nullptr;
    // Neither operand is wrong by itself, so no name is reported.
    if (!(numeric(a) && numeric(b)) && a->type != b->type) {
        errorCode = 25;
        return nullptr;
    }
    if (a->dimCount != 0 && b->dimCount != 0 && a->dimCount != b->dimCount) {
        errorCode = 8;
        return nullptr;
    }
    if (ordered && (a->type == 7 || b->type == 7)) {
        // Sorts an operand for ordering: 1 for real values, 2 for purely imaginary ones, 0 for a
        // mixture, which has no order. A type 7 operand holding only real values can thus be
        // ordered against type 4, while a purely imaginary one against a real one gives 6.
        auto sortOf = [](const qVar* v) {
            if (v->type != 7 || v->value->isReal(v->dims)) return 1;
            if (v->value->isImaginary(v->dims)) return 2;
            return 0;
        };
        const int sa = sortOf(a), sb = sortOf(b);
        if (sa == 0 || sb == 0) {
            errorCode = 6;
            errorName = (sa == 0 ? a : b)->reportName();
            return nullptr;
        }
        if (sa != sb) {
            errorCode = 6;
            return nullptr;
        }
    }
    // Two scalars need one truth value, which the pool can often supply without an allocation.
    if (a->dimCount == 0 && b->dimCount == 0) {
        if (qVar* pooled = stack->takePooled(kBool)) return pooled;
        return shapedLike(&errorCode, a, kBool);
    }
    if (a->dimCount == 0) return shapedLike(&errorCode, b, kBool);
    if (b->dimCount == 0) return shapedLike(&errorCode, a, kBool);
    return shapedAsMax(&errorCode, a, kBool, b->dims);
}

// The value looked for must be a scalar, whereas b may have any shape. The answer is a single
// truth value, so shaping the fallback record like a is enough, and null is always a failure.
qVar* qExecutor::prepareContains(qVar* a, qVar* b) {
    if (errorCode > 4 || !present(*this, a, b)) return nullptr;
    if (!(numeric(a) && numeric(b)) && a->type != b->type) {
        errorCode = 25;
        return nullptr;
    }
    if (a->dimCount != 0) {
        errorCode = 8;
        return nullptr;
    }
    if (qVar* pooled = stack->takePooled(kBool)) return pooled;
    return shapedLike(&errorCode, a, kBool);
}

qVar* qExecutor::prepareLogical(qVar* a, qVar* b) {
    if (errorCode > 4 || !present(*this, a, b)) return nullptr;
    if (a->type != kBool || b->type != kBool) {
        errorCode = 25;
        errorName = (a->type != kBool ? a : b)->reportName();
        return nullptr;
    }
    if (a->dimCount == 0 && b->dimCount == 0) {
        // Both operands are booleans by now, so a temporary a already has the right type and
        // shape.
        if (a->isTemporary()) return nullptr;
        if (qVar* pooled = stack->takePooled(kBool)) return pooled;
    }
    return shapeResult(*this, a, b, kBool, false);
}

qVar* qExecutor::prepareNot(qVar* x) {
    if (errorCode > 4) return nullptr;
    errorName = nullptr;
    if (!x) {
        errorCode = 37;
        return nullptr;
    }
    if (!x->value) {
        errorCode = 26;
        errorName = x->reportName();
        return nullptr;
    }
    if (x->type != kBool) {
        errorCode = 25;
        errorName = x->reportName();
        return nullptr;
    }
    if (x->isTemporary()) return nullptr;
    return shapedLike(&errorCode, x, kBool);
}

// The branches tell the cases apart by comparing counts of dimensions alone, so the caller must
// have made sure that both operands are numeric vectors or matrices. The result always gets its
// own record, because the elements of both operands are still needed while it is filled.
qVar* qExecutor::prepareMatrixProduct(qVar* a, qVar* b) {
    if (errorCode > 4 || !present(*this, a, b)) return nullptr;
    const int t = a->type > b->type ? a->type : b->type;
    const std::uint32_t* da = a->dims;
    const std::uint32_t* db = b->dims;
    bool fits;
    int kind = qVar::KIND_MATRIX, count;
    std::uint32_t dims[2] = {0, 0};
    // The inner lengths must agree and the outer ones remain: 2 x 3 times a vector of 3 gives a
    // vector of 2, a vector of 2 times 2 x 4 gives a vector of 4, and 2 x 3 times 3 x 4 gives 2 x
    // 4. Two vectors of equal length give a scalar.
    if (a->dimCount > b->dimCount) {  // matrix times vector
        fits = da[1] == db[0];
        count = 1;
        dims[0] = da[0];
    } else if (a->dimCount < b->dimCount) {  // vector times matrix
        fits = da[0] == db[0];
        count = 1;
        dims[0] = db[1];
    } else if (a->dimCount == 1) {  // dot product
        fits = da[0] == db[0];
        count = 0;
        kind = qVar::KIND_PLAIN;
    } else {
        fits = da[1] == db[0];
        count = 2;
        dims[0] = da[0];
        dims[1] = db[1];
    }
    if (!fits) {
        errorCode = 18;
        return nullptr;
    }
    auto* r = new qVar;
    if (!r) {
        errorCode = 36;
        return nullptr;
    }
    r->makeWithShape(kind, t, count, count ? dims : nullptr, &errorCode);
    if (errorCode > 4) {
        delete r;
        return nullptr;
    }
    return r;
}

// Checks b against an extracted piece of a variable. The piece has to go back where it came from,
// so its shape must not change: b is a scalar or matches it exactly. Different lengths, which
// prepareArithmetic accepts, give 18 here.
bool qExecutor::prepareCompoundAssign(qVar* element, qVar* b, bool strings) {
    if (errorCode > 4) return false;
    errorName = nullptr;
    if (!b) {
        errorCode = 37;
        return false;
    }
    if (!present(*this, element, b)) return false;
    const bool fits = strings ? element->type == kString && b->type == kString : numeric(element) && numeric(b);
    if (!fits) {
        errorCode = 25;
        errorName = (strings ? (element->type != kString ? element : b) : (!numeric(element) ? element : b))->reportName();
        return false;
    }
    if (b->dimCount != 0) {
        if (b->dimCount != element->dimCount) {
            errorCode = 8;
            return false;
        }
        if (qVar::shapeDiffers(element, b)) {
            errorCode = 18;
            return false;
        }
    }
    if (!strings && element->type < b->type) element->promoteToComplex(&errorCode);
    return errorCode <= 4;
}

// Takes a copy of the indexed part, changes the copy and stores it back. The index frame on top
// says which part, and b is the top operand.
void qExecutor::compoundAssignElement(char op) {
    qVar* target = vars ? vars[operand] : nullptr;
    qIndexFrame* f = indexStack->top();
    const bool strings = op == '&';
    if (!f) {
        if (errorCode <= 4) errorCode = 34;
    } else if (errorCode <= 4) {
        auto* t = new qVar;
        if (!t) {
            errorCode = 36;
        } else {
            // An error in here needs no test of its own: prepareCompoundAssign refuses to start
            // when errorCode is above 4.
            qVar::extractSubArray(t, target, f, indexBase, &errorCode, &errorName);
            qVar* b = stack->top();
            if (prepareCompoundAssign(t, b, strings)) {
                // The copy was promoted by the check above; the variable must follow before the
                // wider values are stored into it. Doing this after the checks leaves its type
                // alone when b is refused.
                if (!strings && target->type < b->type) target->promoteToComplex(&errorCode);
                if (errorCode <= 4) {
                    switch (op) {
                        case '+':
                        case '&': t->value->addInPlace(b->value, t->dims); break;
                        case '-': t->value->subtractInPlace(b->value, t->dims); break;
                        case '*': t->value->multiplyInPlace(b->value, t->dims); break;
                        default: t->value->divideInPlace(b->value, t->dims); break;
                    }
                }
                if (errorCode <= 4) qVar::storeSubArray(target, t, f, indexBase, &errorCode, &errorName);
            }
            delete t;
        }
    }
    // Frame and operand are removed on the failing paths too, so both stacks stay balanced. This
    // comes last because the store still needs the indices and the operation reads b.
    if (f) indexStack->popFrame(*stack);
    stack->pop();
    if (!strings) checkFpuStatus();
}

// Takes scalars and vectors only and never works in place, so null is always a failure.
qVar* qExecutor::prepareOuter(qVar* a, qVar* b) {
    if (errorCode > 4 || !present(*this, a, b)) return nullptr;
    if (!numeric(a) || !numeric(b)) {
        errorCode = 25;
        errorName = (!numeric(a) ? a : b)->reportName();
        return nullptr;
    }
    if (a->dimCount > 1 || b->dimCount > 1) {
        errorCode = 8;
        errorName = (a->dimCount > 1 ? a : b)->reportName();
        return nullptr;
    }
    const int t = a->type > b->type ? a->type : b->type;
    std::uint32_t dims[2] = {0, 0};
    // The counts of dimensions add up: vectors of 3 and 4 give 3 x 4, a vector and a scalar give a
    // vector, and two scalars give a scalar.
    const int count = a->dimCount + b->dimCount;
    if (count == 2) {
        dims[0] = a->dims[0];
        dims[1] = b->dims[0];
    } else if (count == 1) {
        dims[0] = a->dimCount ? a->dims[0] : b->dims[0];
    }
    auto* r = new qVar;
    if (!r) {
        errorCode = 36;
        return nullptr;
    }
    // The result takes over the kind of a, or the plain kind when a has none set.
    r->makeWithShape(a->kind ? a->kind : qVar::KIND_PLAIN, t, count, count ? dims : nullptr, &errorCode);
    if (errorCode > 4) {
        delete r;
        return nullptr;
    }
    return r;
}
