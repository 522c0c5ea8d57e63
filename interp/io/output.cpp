// The print ops and the graph and table ops: values formatted with the
// program's text settings and handed to the output target.
#include "output.h"

#include <sstream>

#include "core/runtime/errors.h"
#include "interp/run/executor.h"
#include "values/value/qdata.h"
#include "values/file/streamnumber.h"

// Returns 1 when the op may go on and print. It returns 0 in a call-back frame, where nothing else
// changes, and when the Draft is busy; only then is *result written, and advance = 0 keeps the run
// on this op so that it is dispatched again.
int qExecutor::outputOp(int* result) {
    if (inCallbackFrame()) return 0;  // operands stay until the frame ends
    if (draft) {
        draft->enterOutputOp();
        if (draft->busy()) {
            draft->markUrgent();
            advance = 0;
            *result = resultSuspended;
            return 0;
        }
    }
    advance = 1;
    outputPending = 1;
    return 1;
}

int qExecutor::printText(int k, int mode) {
    if (isHardError(errorCode)) {
        stack->popN(k);
        return 0;
    }
    errorName = nullptr;
    std::ostringstream out;
    streamnumber::setClassicFlags(out, streamnumber::classicFlags(out) | formatFlags);
    out.precision(precision);
    // From the deepest operand to the top, so values print in the order they were pushed.
    for (int i = k - 1; i >= 0; --i) {
        qVar* v = stack->below(i);
        if (!v) {
            errorCode = errStack;
            break;
        }
        if (!v->value) {
            // The first undefined operand sets the code and name; later ones leave both alone, and
            // the remaining values still print.
            if (!isHardError(errorCode)) {
                errorCode = errUndefinedVariable;
                errorName = v->reportName();
            }
            continue;
        }
        if (v->value->isValid()) v->formatToStream(out, &fieldWidth, &zeroThreshold);
    }
    if (mode >= 1) out.put('\n');
    if (mode == 2) out.put('\f');
    stack->popN(k);
    if (draft) {
        const std::string text = out.str();
        // The whole text: the Draft continues a text that outgrows a
        // paragraph in new paragraphs.
        draft->insertText(text.data(), text.size());
    }
    return 0;
}

void qExecutor::insertGraphOrTable(int k, int width) {
    const int entries = width * (k > 0 ? k : 0);
    if (isHardError(errorCode)) {
        stack->popN(entries);
        return;
    }
    // With k = 2 and width = 4 the top index must be at least 7.
    if (k > 0 && (stack->topIndex() < entries - 1 || stack->below(entries - 1) == nullptr)) {
        errorCode = errStack;
        stack->popN(entries);
        return;
    }
    // Surplus groups come off the top, so the 16 pushed first remain: k = 18 with width 4 pops 8
    // entries.
    if (k > qOutputTarget::maxTraces) {
        stack->popN(width * (k - qOutputTarget::maxTraces));
        k = qOutputTarget::maxTraces;
    }
    qVar* tables[4][qOutputTarget::maxTraces] = {};
    // For k = 2 and width 4, tables[0][0] is below(7), the deepest entry, and tables[3][1] is the
    // top.
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < width; ++j) tables[j][i] = stack->below((k - 1 - i) * width + (width - 1 - j));
    if (draft && k > 0) {
        if (width == 4)
            draft->insertGraph(tables, k);
        else
            draft->insertTable(tables, k);
    }
    stack->popN(width * k);
}
