// The string built-ins: lengths, case, search, parts, editing in place and
// the conversions between numbers and texts, element by element. Positions
// count from 0 whatever the index origin; the value engine clamps them.
#include <cmath>
#include <cstdint>

#include "builtin_support.h"
#include "builtins.h"
#include "core/runtime/errors.h"
#include "values/typecodes.h"

namespace builtins {
namespace {

// A position or count operand: a scalar for every element, or an array of
// the string operand's dimension count (8 naming it otherwise).
bool fitsStrings(qExecutor& ex, const qVar* s, const qVar* arg) {
    return passes(ex, arg->dimCount != 0 && arg->dimCount != s->dimCount ? errDimension : 0, arg);
}

// One operand, one result shaped like it: 37, 26, then 25 when the operand
// is not of the wanted kind (a string, or a number for the formatting).
template <class Compute>
void oneOperand(qExecutor& ex, bool wantsString, int resultType, Compute compute) {
    qVar* s = ex.stack->top();
    if (!(gateOpen(ex) && allPresent(ex, {s}) && allDefined(ex, {s}) &&
          passes(ex, (wantsString ? s->type == kTypeString : isNumeric(s)) ? 0 : errType, s)))
        return;
    qVar* r = newShapedLike(ex, s, resultType);
    if (!r) return;
    computeInto(r, [&] { compute(r, s); });
    ex.replaceTop(r);
}

// The checks of the part operations (S, B and with a count C on top): the
// count first, then the text and the position.
bool partOperands(qExecutor& ex, const qVar* s, const qVar* b, const qVar* c, bool hasCount) {
    if (hasCount && !(allPresent(ex, {c}) && allDefined(ex, {c}) && passes(ex, c->type != kTypeReal ? errType : 0, c)))
        return false;
    return allPresent(ex, {s, b}) && allDefined(ex, {s, b}) && passes(ex, s->type != kTypeString ? errType : 0, s) &&
           passes(ex, b->type != kTypeReal ? errType : 0, b) && fitsStrings(ex, s, b) && (!hasCount || fitsStrings(ex, s, c));
}

// The largest of the lengths asked for, visiting every element of a value
// of any dimension count; NaN comes back as NaN.
long double largestLength(const qData* v, const std::uint32_t* dims, int dimCount) {
    if (dimCount == 0) return v->getReal();
    long double largest = 0;
    for (std::uint32_t i = 0; i < dims[0]; ++i) {
        const long double x = dimCount == 1 ? v->getRealAt(i) : largestLength(v->getElementAt(i), dims + 1, dimCount - 1);
        if (std::isnan(x)) return x;
        if (x > largest) largest = x;
    }
    return largest;
}

}  // namespace

void stringLength(qExecutor& ex) {
    oneOperand(ex, true, kTypeReal, [](qVar* r, const qVar* s) { r->value->stringLengthsFrom(s->value, r->dims); });
}

void upperCase(qExecutor& ex) {
    oneOperand(ex, true, kTypeString, [](qVar* r, const qVar* s) { r->value->toUpperFrom(s->value, r->dims); });
}

void lowerCase(qExecutor& ex) {
    oneOperand(ex, true, kTypeString, [](qVar* r, const qVar* s) { r->value->toLowerFrom(s->value, r->dims); });
}

void stringToNumber(qExecutor& ex) {
    oneOperand(ex, true, kTypeReal, [](qVar* r, const qVar* s) { r->value->parseFrom(s->value, r->dims); });
}

void numberToString(qExecutor& ex) {
    oneOperand(ex, false, kTypeString, [](qVar* r, const qVar* x) { x->value->formatInto(r->value, x->dims); });
}

void setStringLength(qExecutor& ex) {
    qVar* s = ex.stack->below(1);
    qVar* l = ex.stack->top();
    if (gateOpen(ex) && allPresent(ex, {s, l}) && allDefined(ex, {s, l}) &&
        passes(ex, s->type != kTypeString ? errType : 0, s) && passes(ex, l->type != kTypeReal ? errType : 0, l)) {
        // The lengths are sizes the program asks for: each within the
        // engine's limit, all of them within the memory there is.
        const long double longest = largestLength(l->value, l->dims, l->dimCount);
        if (passes(ex, std::islessequal(longest, static_cast<long double>(qVar::kMaxElements)) ? 0 : errCapacityExceeded, l) &&
            sizeFits(ex, longest > 0 ? longest * elementCount(s->dimCount, s->dims) : 0, 1, l)) {
            s->value->setTextLength(l->value, s->dims, l->dims);
            s->markChanged();
        }
    }
    ex.stack->popN(2);
}

void findString(qExecutor& ex) {
    qVar* t = ex.stack->below(1);
    qVar* p = ex.stack->top();
    if (gateOpen(ex) && allPresent(ex, {t, p}) && allDefined(ex, {t, p}) &&
        passes(ex, t->type != kTypeString ? errType : 0, t) && passes(ex, p->type != kTypeString ? errType : 0, p) &&
        fitsStrings(ex, t, p)) {
        if (qVar* r = newShapedLike(ex, t, kTypeReal)) {
            computeInto(r, [&] { r->value->findSubstringFrom(t->value, p->value, t->dims, p->dims); });
            ex.replaceBelowTop(r);
        }
    }
    ex.stack->pop();
}

void substring(qExecutor& ex, bool hasCount) {
    const int n = hasCount ? 3 : 2;
    qVar* s = ex.stack->below(n - 1);
    qVar* b = ex.stack->below(n - 2);
    qVar* c = hasCount ? ex.stack->top() : nullptr;
    qVar* r = nullptr;
    if (gateOpen(ex) && partOperands(ex, s, b, c, hasCount)) {
        r = newShapedLike(ex, s, kTypeString);
        if (r)
            computeInto(r, [&] {
                r->value->substringFrom(s->value, b->value, c ? c->value : nullptr, s->dims, b->dims,
                                        c ? c->dims : nullptr);
            });
    }
    ex.stack->popN(n - 1);
    if (r) ex.replaceTop(r);
}

void insertString(qExecutor& ex) {
    qVar* s = ex.stack->below(2);
    qVar* b = ex.stack->below(1);
    qVar* t = ex.stack->top();
    if (gateOpen(ex) && allPresent(ex, {s, b, t}) && allDefined(ex, {s, b, t}) &&
        passes(ex, s->type != kTypeString ? errType : 0, s) && passes(ex, b->type != kTypeReal ? errType : 0, b) &&
        passes(ex, t->type != kTypeString ? errType : 0, t) && fitsStrings(ex, s, b) && fitsStrings(ex, s, t)) {
        s->value->insertText(b->value, t->value, s->dims, b->dims, t->dims);
        s->markChanged();
    }
    ex.stack->popN(3);
}

void deleteSubstring(qExecutor& ex, bool hasCount) {
    const int n = hasCount ? 3 : 2;
    qVar* s = ex.stack->below(n - 1);
    qVar* b = ex.stack->below(n - 2);
    qVar* c = hasCount ? ex.stack->top() : nullptr;
    if (gateOpen(ex) && partOperands(ex, s, b, c, hasCount)) {
        s->value->deleteText(b->value, c ? c->value : nullptr, s->dims, b->dims, c ? c->dims : nullptr);
        s->markChanged();
    }
    ex.stack->popN(n);
}

}  // namespace builtins
