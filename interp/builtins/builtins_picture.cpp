// The element-wise tests for odd and even integers, and the reading of a
// picture file into a real matrix of pixel colours.
#include <cstdint>

#include "builtin_support.h"
#include "builtins.h"
#include "core/runtime/errors.h"
#include "core/streams/workpath.h"
#include "kit/draw/bitmap.h"
#include "values/typecodes.h"

namespace builtins {
namespace {

void parity(qExecutor& ex, bool odd) {
    qVar* x = ex.stack->top();
    if (gateOpen(ex) && allPresent(ex, {x}) && allDefined(ex, {x}) && passes(ex, isNumeric(x) ? 0 : errType, x)) {
        qVar* r = prepareOddEven(ex, x);
        if (!isHardError(ex.errorCode) && r) {
            if (odd)
                r->value->isOddFrom(x->value, r->dims);
            else
                r->value->isEvenFrom(x->value, r->dims);
            ex.replaceTop(r);
        } else {
            delete r;
        }
    }
    finishMath(ex);
}

}  // namespace

void isOdd(qExecutor& ex) { parity(ex, true); }
void isEven(qExecutor& ex) { parity(ex, false); }

void readBitmap(qExecutor& ex) {
    qVar* f = ex.stack->top();
    if (!(gateOpen(ex) && allPresent(ex, {f}) && allDefined(ex, {f}) && passes(ex, f->type != kTypeString ? errType : 0, f) &&
          passes(ex, f->dimCount != 0 ? errDimension : 0, f)))
        return;
    const qString name = f->value->getString();
    if (!passes(ex, name.empty() ? errFileOpen : 0, f)) return;
    // The name is resolved against the program's working directory, as
    // data files are; the process's own directory is left alone.
    kit::Bitmap picture;
    const bool read = picture.load(resolveProgramPath(name, ex.workDir));
    if (!passes(ex, read && picture.width() >= 1 && picture.height() >= 1 ? 0 : errFileOpen, f)) return;
    const std::uint32_t dims[2] = {static_cast<std::uint32_t>(picture.height()),
                                   static_cast<std::uint32_t>(picture.width())};
    if (!sizeFits(ex, elementCount(2, dims), sizeof(double), f)) return;
    qVar* r = newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 2, dims);
    if (!r) return;
    r->value->readImageFrom(picture, &ex.errorCode);
    if (isHardError(ex.errorCode))
        delete r;
    else
        ex.replaceTop(r);
}

}  // namespace builtins
