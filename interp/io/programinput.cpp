#include "programinput.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <sstream>

#include "core/runtime/errors.h"
#include "core/runtime/saturate.h"
#include "interp/builtins/builtin_support.h"
#include "interp/run/executor.h"
#include "output.h"
#include "values/value/qdata.h"
#include "values/file/inputreader.h"
#include "values/file/inputtext.h"
#include "values/file/scanners.h"
#include "values/string/str.h"
#include "values/typecodes.h"

namespace builtins {

namespace {

// The program's input text; without one, 10 naming "Input" unless a code
// above 4 stands already.
qInputText* inputTextOf(qExecutor& ex) {
    qInputText* text = ex.inputText();
    if (!text && !isHardError(ex.errorCode)) {
        ex.errorCode = errFileOpen;
        ex.errorName = inputName;
    }
    return text;
}

// An undefined target gets a zero value of the type, scalar (count 0) or a
// vector of count elements; false (and 36) when it cannot be made.
bool giveValue(qExecutor& ex, qVar* target, int type, std::uint32_t count) {
    qVar* made = ex.newTemp(0);
    if (!made) return false;
    made->makeWithShape(qVar::KIND_PLAIN, type, count > 0 ? 1 : 0, &count, &ex.errorCode);
    if (!made->value) {
        if (!isHardError(ex.errorCode)) ex.errorCode = errMemory;
        delete made;
        return false;
    }
    target->moveFrom(made);
    delete made;
    return true;
}

int typeOrReal(const qVar* v) { return v->type ? v->type : static_cast<int>(kTypeReal); }

// The text a defined scalar shows in its dialog: formatted with the run's
// precision and flags, one character wide, and no small magnitude written
// as 0 (a threshold above 0.9 turns the zeroing off).
qString initialText(const qExecutor& ex, const qVar* target) {
    if (!target->value || target->dimCount != 0) return {};
    qStr text;
    const double noZeroing = 1.0;
    target->value->formatIntoText(target->dims, &text, ex.precision, 1, static_cast<int>(ex.formatFlags),
                                  &noZeroing);
    return text.getString();
}

// The checks of one pair of the input dialog: the target (a scalar or a
// vector, possibly undefined), then its prompt (a defined text scalar).
bool checkPair(qExecutor& ex, const qVar* target, const qVar* prompt) {
    if (!target) {
        ex.errorCode = errStack;
    } else if (target->dimCount > 1) {
        fail(ex, errDimension, target);
    } else if (!prompt) {
        ex.errorCode = errStack;
    } else if (!prompt->value) {
        fail(ex, errUndefinedVariable, prompt);
    } else if (prompt->type != kTypeString) {
        fail(ex, errType, prompt);
    } else if (prompt->dimCount != 0) {
        fail(ex, errDimension, prompt);
    } else {
        return true;
    }
    return false;
}

// Asks for the value of one target; false when the op ends here.
bool askFor(qExecutor& ex, qVar* target, const qVar* prompt) {
    qString typed;
    try {
        const qInpDlg dialog(nullptr, prompt->value->getString(), initialText(ex, target));
        if (!dialog.confirmed()) {
            ex.errorCode = errUserBreak;
            return false;
        }
        typed = dialog.text();
    } catch (const std::bad_alloc&) {
        ex.errorCode = errMemory;
        return false;
    }
    if (!target->value) {
        const int numbers = countInputNumbers(typed);
        if (!giveValue(ex, target, typeOrReal(target), numbers > 1 ? static_cast<std::uint32_t>(numbers) : 0))
            return false;
    }
    if (isHardError(ex.errorCode)) {
        ex.errorName = target->reportName();
        return false;
    }
    target->parseFromString(typed.c_str());
    return true;
}

// A whole-number operand of INPUT_SET_POSITION: 37, 26, 8, 25, then 11 for
// a number with a fraction; the code (0 when it passes).
int positionCheck(const qVar* v) {
    if (!v) return errStack;
    if (!v->value) return errUndefinedVariable;
    if (v->dimCount != 0) return errDimension;
    if (v->type != kTypeReal) return errType;
    const long double x = v->value->getReal();
    return std::floor(x) == x ? 0 : errFilePosition;
}

}  // namespace

int countInputNumbers(const qString& text) {
    std::istringstream in(text);
    int count = 0;
    double x = 0.0;
    while (skipToNextNumber(in) && readNumber(in, &x)) ++count;
    return count;
}

void inputDialog(qExecutor& ex, int k) {
    const int entries = 2 * std::max(k, 0);
    if (isHardError(ex.errorCode)) {
        ex.stack->popN(entries);
        return;
    }
    ex.errorName = nullptr;
    // Pair i (from the deepest) has its prompt below its target.
    const auto targetOf = [&](int i) { return ex.stack->below(entries - 2 - 2 * i); };
    const auto promptOf = [&](int i) { return ex.stack->below(entries - 1 - 2 * i); };
    bool checked = true;
    for (int i = k - 1; i >= 0 && checked; --i) checked = checkPair(ex, targetOf(i), promptOf(i));
    for (int i = 0; i < k && checked; ++i)
        if (!askFor(ex, targetOf(i), promptOf(i))) break;
    // The documents show again where the dialogs covered them.
    for (qOutputTarget* document : {ex.draft, ex.report})
        if (document) document->updateWindow();
    ex.stack->popN(entries);
}

void setInputPosition(qExecutor& ex) {
    qInputText* text = inputTextOf(ex);
    std::int32_t at[2] = {0, 0};
    bool move = false;
    if (text && !isHardError(ex.errorCode)) {
        ex.errorName = nullptr;
        const qVar* operands[2] = {ex.stack->below(1), ex.stack->top()};
        move = true;
        for (int i = 0; i < 2 && move; ++i) {
            if (const int code = positionCheck(operands[i])) {
                fail(ex, code, operands[i]);
                move = false;
            } else {
                // Counted from 1 by the program, from 0 by the text; far
                // positions are held at the ends of the text's numbers.
                at[i] = truncateSaturated<std::int32_t>(operands[i]->value->getReal() - 1.0L);
            }
        }
    }
    ex.stack->popN(2);
    if (move) text->seekInput(at[0], at[1]);
}

void readInputNumber(qExecutor& ex) {
    const int k = ex.listCount;
    qInputText* text = inputTextOf(ex);
    if (text && !isHardError(ex.errorCode)) {
        ex.errorName = nullptr;
        qInputReader& reader = text->inputReader();
        for (int i = 0; i < k; ++i) {
            qVar* target = ex.stack->below(k - 1 - i);
            if (!target) {
                ex.errorCode = errStack;
                break;
            }
            if (!target->value && !giveValue(ex, target, typeOrReal(target), 0)) break;
            target->value->readFromInput(target->dims, &reader);
            target->markChanged();
            if (reader.endOfInput()) {
                fail(ex, errFileRead, target);
                break;
            }
        }
    }
    ex.stack->popN(k);
}

void readInputValues(qExecutor& ex) {
    const int k = ex.listCount;
    qInputText* text = inputTextOf(ex);
    if (!text || isHardError(ex.errorCode)) {
        ex.stack->popN(k);
        return;
    }
    ex.errorName = nullptr;
    const auto target = [&](int i) { return ex.stack->below(k - 1 - i); };  // i = 0: the deepest
    std::uint32_t rows = 1;
    bool anyArray = false;
    for (int i = k - 1; i >= 0; --i) {
        const qVar* t = target(i);
        if (!t) {
            ex.errorCode = errStack;
        } else if (!t->value) {
            fail(ex, errUndefinedVariable, t);
        } else if (t->dimCount > 2) {
            fail(ex, errDimension, t);
        } else {
            if (t->dimCount > 0) {
                rows = anyArray ? std::max(rows, t->dims[0]) : t->dims[0];
                anyArray = true;
            }
            continue;
        }
        ex.stack->popN(k);
        return;
    }
    for (int i = 0; i < k; ++i) target(i)->markChanged();

    qInputReader& reader = text->inputReader();
    // 12 naming the target when the reading ran out; true when it did.
    const auto ranOut = [&](const qVar* t) {
        if (!reader.endOfInput()) return false;
        fail(ex, errFileRead, t);
        return true;
    };
    bool failed = false;
    for (std::uint32_t r = 0; r < rows && !failed; ++r) {
        for (int i = 0; i < k && !failed; ++i) {
            qVar* t = target(i);
            const std::uint32_t length = t->dimCount == 0 ? 1 : t->dims[0];
            if (r >= length) {
                failed = ranOut(t);
            } else if (t->dimCount < 2) {
                t->value->readElementFromInput(r, &reader);
                reader.skipInputBlanks(0);
                failed = ranOut(t);
            } else {
                // A matrix row reads across the line; when the line ends
                // first, the targets after it wait for the next row.
                qData* row = t->value->getElementAt(r);
                bool lineEnded = false;
                for (std::uint32_t c = 0; row && c < t->dims[1] && !lineEnded; ++c) {
                    row->readElementFromInput(c, &reader);
                    reader.skipInputBlanks(0);
                    lineEnded = text->atLineEnd();
                }
                if (lineEnded) break;
                failed = ranOut(t);
            }
        }
        if (failed) break;
        reader.nextInputLine();
        if (text->atLastLineEnd()) break;
    }
    ex.stack->popN(k);
}

void readInputLine(qExecutor& ex) {
    qInputText* text = inputTextOf(ex);
    if (!text || isHardError(ex.errorCode)) {
        ex.stack->pop();
        return;
    }
    if (ex.stack->empty()) {
        ex.errorCode = errStack;
        return;
    }
    ex.errorName = nullptr;
    qInputReader& reader = text->inputReader();
    qVar* target = ex.stack->top();
    if (!target) {
        reader.nextInputLine();
    } else {
        if (!target->value)
            giveValue(ex, target, kTypeString, 0);
        else if (target->type != kTypeString)
            fail(ex, errType, target);
        if (!isHardError(ex.errorCode)) {
            target->value->readStringFromInput(target->dims, &reader);
            target->markChanged();
            if (reader.endOfInput()) fail(ex, errFileRead, target);
        }
    }
    ex.stack->pop();
}

bool inputAtEnd(qExecutor& ex) {
    qInputText* text = inputTextOf(ex);
    return text && text->atLastLineEnd();
}

}  // namespace builtins
