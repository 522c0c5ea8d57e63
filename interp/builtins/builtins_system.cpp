#include "builtins_system.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "builtin_support.h"
#include "core/runtime/errors.h"
#include "core/runtime/saturate.h"
#include "core/streams/workpath.h"
#include "core/text/messages.h"
#include "interp/run/executor.h"
#include "kit/controls/menu.h"
#include "kit/dialogs/filedialog.h"
#include "kit/system/application.h"
#include "kit/system/clock.h"
#include "kit/system/command.h"
#include "values/value/qdata.h"
#include "values/file/datafilebuf.h"
#include "values/typecodes.h"

namespace builtins {

namespace {

// The checks of a text operand (a defined string scalar): 26, 8 for a string
// with dimensions, 25 for another type; 0 when it passes.
int textCheck(const qVar* v) {
    if (!v->value) return errUndefinedVariable;
    if (v->type != kTypeString) return errType;
    return v->dimCount != 0 ? errDimension : 0;
}

// A new scalar temporary of the type with its value; null (and 36) when it
// cannot be made.
qVar* newScalar(qExecutor& ex, int type) {
    qVar* t = ex.newTemp(0);
    if (!t) return nullptr;
    t->makeWithShape(qVar::KIND_PLAIN, type, 0, nullptr, &ex.errorCode);
    if (!t->value) {
        if (!isHardError(ex.errorCode)) ex.errorCode = errMemory;
        delete t;
        return nullptr;
    }
    return t;
}

void pushNew(qExecutor& ex, qVar* t) {
    if (!ex.stack->push(t, &ex.errorCode)) delete t;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A folder name as written on Windows in the form of this system:
// backslashes become "/", and a drive letter is dropped, leaving the rest
// absolute.
qString portableFolder(const qString& text) {
    qString out = text;
    for (char& c : out)
        if (c == '\\') c = '/';
    if (out.size() >= 2 && isDriveLetter(out[0]) && out[1] == ':') {
        out.erase(0, 2);
        if (out.empty() || out[0] != '/') out.insert(out.begin(), '/');
    }
    return out;
}

const char* const weekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The first failed check of the operands, each given with the highest
// dimension count it may have (0 a scalar, 1 a vector, 2 exactly a
// table): 37 when one is missing, then 26, 25 (not a text) and 8 over the
// operands in the order given, naming the operand at fault. True when all
// pass.
struct Operand {
    const qVar* v;
    int type;
    int dims;
};
template <std::size_t N>
bool checkOperands(qExecutor& ex, const Operand (&ops)[N]) {
    ex.errorName = nullptr;
    for (const Operand& o : ops) {
        if (!o.v) {
            ex.errorCode = errStack;
            return false;
        }
    }
    const auto firstFailing = [&](auto fails) -> const qVar* {
        for (const Operand& o : ops)
            if (fails(o)) return o.v;
        return nullptr;
    };
    if (const qVar* v = firstFailing([](const Operand& o) { return !o.v->value; })) {
        fail(ex, errUndefinedVariable, v);
    } else if (const qVar* v = firstFailing([](const Operand& o) { return o.v->type != o.type; })) {
        fail(ex, errType, v);
    } else if (const qVar* v = firstFailing([](const Operand& o) {
                   return o.dims == 2 ? o.v->dimCount != 2 : o.v->dimCount > o.dims;
               })) {
        fail(ex, errDimension, v);
    } else {
        return true;
    }
    return false;
}

// The caption (below the top) and text (top) of a message box: 37 when one
// is missing, then 26, 25 and 8 naming the operand at fault. Nothing is
// popped.
void checkMessageArgs(qExecutor& ex) {
    checkOperands(ex, {Operand{ex.stack->top(), kTypeString, 0}, Operand{ex.stack->below(1), kTypeString, 0}});
}

const char* textOf(const qVar* v) { return v->value->getString().c_str(); }

// A coordinate of the menu: cut toward zero, held at the ends of the
// integer, NaN as 0.
int menuCoordinate(const qVar* v) { return truncateSaturated<std::int32_t>(v->value->getReal()); }

}  // namespace

void wait(qExecutor& ex) {
    if (ex.waiting == 1) {
        // An unsigned difference, right across the wrap of the clock.
        const std::uint32_t passed = kit::nowMs() - ex.waitStart;
        if (passed >= static_cast<std::uint32_t>(ex.waitLength)) {
            ex.waiting = 0;
            ex.advance = 1;
        }
        return;
    }
    qVar* x = ex.stack->top();
    if (!x) {
        if (!isHardError(ex.errorCode)) ex.errorCode = errStack;
        return;
    }
    if (!isHardError(ex.errorCode)) {
        ex.errorName = nullptr;
        if (!x->value) {
            fail(ex, errUndefinedVariable, x);
        } else if (x->type != kTypeReal) {
            fail(ex, errType, x);
        } else {
            // NaN and lengths of 0 or less do not wait; the longest wait is
            // 2^31 - 1 ms (about 24.8 days). Compared quietly, so that a NaN
            // leaves no invalid-operation flag behind.
            const long double ms = x->value->getReal() * static_cast<long double>(ex.waitTicksPerSecond);
            const std::int32_t length = std::isgreater(ms, 0.0L) ? truncateSaturated<std::int32_t>(ms) : 0;
            ex.waitLength = length;
            if (length > 0) {
                ex.waiting = 1;
                ex.advance = 0;
                ex.waitStart = kit::nowMs();
            }
        }
    }
    ex.stack->pop();
}

void clock(qExecutor& ex) {
    if (isHardError(ex.errorCode)) return;
    qVar* r = newScalar(ex, kTypeReal);
    if (!r) return;
    r->value->setReal(static_cast<double>(kit::nowMs()));
    pushNew(ex, r);
}

void dateTimeText(qExecutor& ex) {
    if (isHardError(ex.errorCode)) return;
    qVar* r = newScalar(ex, kTypeString);
    if (!r) return;
    const kit::LocalTime t = kit::localTime(kit::wallSeconds());
    char text[32];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d", weekdays[t.weekday % 7], months[(t.month + 11) % 12],
                  t.day, t.hour, t.minute, t.second);
    computeInto(r, [&] { r->value->setString(text); });
    pushNew(ex, r);
}

void systemCommand(qExecutor& ex) {
    qVar* x = ex.stack->top();
    if (!x) {
        if (!isHardError(ex.errorCode)) ex.errorCode = errStack;
        return;
    }
    qVar* r = !isHardError(ex.errorCode) ? newScalar(ex, kTypeReal) : nullptr;
    if (!r) {
        ex.stack->pop();
        return;
    }
    ex.errorName = nullptr;
    int status = -1;
    if (const int code = textCheck(x)) {
        fail(ex, code, x);
    } else {
        // Our data files buffer their output themselves: written out first,
        // so that the command finds them complete.
        qDataFileBuf::flushAllOpen();
        status = kit::runCommand(x->value->getString(), portableFolder(ex.workDir));
    }
    r->value->setReal(status);
    ex.replaceTop(r);
}

qString directoryFor(const qString& workDir, const qString& text) {
    qString path = portableFolder(text);
    if (path.empty() || path[0] != '/') {
        qString base = portableFolder(workDir);
        if (!base.empty() && base.back() != '/') base += '/';
        path.insert(0, base);
    }
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

void setDirectory(qExecutor& ex) {
    qVar* x = ex.stack->top();
    if (!isHardError(ex.errorCode)) {
        ex.errorName = nullptr;
        if (!x) {
            ex.errorCode = errStack;
        } else if (const int code = textCheck(x)) {
            fail(ex, code, x);
        } else if (x->value->getString().empty()) {
            ex.errorCode = errPathNotFound;
        } else {
            // The folder is only looked at: the process's current directory
            // stays, and data files are resolved against workDir. A folder
            // that cannot be entered is kept, so that later file operations
            // fail with their own codes.
            ex.workDir = directoryFor(ex.workDir, x->value->getString());
            if (!kit::canEnterFolder(ex.workDir)) ex.errorCode = errPathNotFound;
        }
    }
    ex.stack->pop();
}

void notice(qExecutor& ex, Notice kind) {
    if (!isHardError(ex.errorCode)) checkMessageArgs(ex);
    if (!isHardError(ex.errorCode)) {
        const char* text = textOf(ex.stack->top());
        const char* caption = textOf(ex.stack->below(1));
        switch (kind) {
            case Notice::information: qIMessage(text, caption); break;
            case Notice::warning: qEMessage(text, caption); break;
            case Notice::stop: qHMessage(text, caption); break;
        }
    }
    ex.stack->popN(2);
}

void question(qExecutor& ex, Question kind, bool wantAnswer) {
    qVar* r = !isHardError(ex.errorCode) && wantAnswer ? newScalar(ex, kTypeReal) : nullptr;
    if (isHardError(ex.errorCode) || (wantAnswer && !r)) {
        // Nothing is asked; the stack loses what a question would take, the
        // caption standing in for the answer where one is wanted.
        delete r;
        ex.stack->popN(wantAnswer ? 1 : 2);
        return;
    }
    checkMessageArgs(ex);
    double answer = 0;
    if (!isHardError(ex.errorCode)) {
        const char* text = textOf(ex.stack->top());
        const char* caption = textOf(ex.stack->below(1));
        switch (kind) {
            case Question::yesNo:
            case Question::yesNoCancel: {
                const int button = kind == Question::yesNo ? qYNMessage(text, caption).answer()
                                                           : qYNCMessage(text, caption).answer();
                answer = button == kit::answer::yes ? 1 : button == kit::answer::no ? -1 : 0;
                break;
            }
            case Question::okCancel:
                answer = qOKCMessage(text, caption).answer() == kit::answer::ok ? 1 : 0;
                break;
        }
    }
    ex.stack->pop();
    if (wantAnswer) {
        r->value->setReal(answer);
        ex.replaceTop(r);
    } else {
        ex.stack->pop();
    }
}

void popupMenu(qExecutor& ex) {
    const qVar* x = ex.stack->below(2);
    const qVar* y = ex.stack->below(1);
    const qVar* items = ex.stack->top();
    if (!isHardError(ex.errorCode) &&
        checkOperands(ex, {Operand{items, kTypeString, 1}, Operand{y, kTypeReal, 0}, Operand{x, kTypeReal, 0}})) {
        kit::Menu menu;
        // A single text is a menu of one item.
        const std::uint32_t count = items->dimCount == 0 ? 1 : items->dims[0];
        for (std::uint32_t i = 0; i < count; ++i)
            menu.appendItem(static_cast<int>(i),
                            items->dimCount == 0 ? items->value->getString() : items->value->getStringAt(i));
        const kit::Point at{menuCoordinate(x), menuCoordinate(y)};
        kit::Window* owner = ex.programWindow;
        if (!owner)
            if (kit::Application* app = kit::Application::instance()) owner = app->mainFrame();
        // The pick comes back here, not as a command: no other command can
        // be taken for it.
        ex.menuChoice = -1;
        const int pick = owner ? kit::trackPopupMenu(menu, *owner, at) : kit::trackPopupMenu(menu, at);
        ex.menuChoice = pick >= 0 && static_cast<std::uint32_t>(pick) < count ? pick + 1 : 0;
    }
    ex.stack->popN(3);
}

void pushMenuChoice(qExecutor& ex) {
    const int choice = ex.menuChoice < 0 ? 0 : ex.menuChoice;
    ex.menuChoice = 0;
    ex.menuChoiceValue.value->setReal(choice);
    ex.push(&ex.menuChoiceValue);
    ex.advance = 1;
}

void fileDialog(qExecutor& ex, bool save) {
    const qVar* title = ex.stack->below(2);
    const qVar* name = ex.stack->below(1);
    const qVar* filters = ex.stack->top();
    qVar* r = nullptr;
    if (!isHardError(ex.errorCode) &&
        checkOperands(ex, {Operand{filters, kTypeString, 2}, Operand{name, kTypeString, 0},
                           Operand{title, kTypeString, 0}})) {
        // The pattern is the second column: a table without one has no
        // filters to give.
        if (filters->dims[1] < 2)
            fail(ex, errDimension, filters);
        else
            r = newScalar(ex, kTypeString);
    }
    if (!r) {
        ex.stack->popN(3);
        return;
    }
    computeInto(r, [&] {
        kit::FileDialogRequest request;
        request.title = title->value->getString();
        // A name without a folder, or with a relative one, is taken in the
        // working directory, as data files are.
        request.initialName = resolveProgramPath(name->value->getString(), ex.workDir);
        for (std::uint32_t row = 0; row < filters->dims[0]; ++row) {
            const qData* texts = filters->value->getElementAt(row);
            if (!texts) break;
            request.filters.push_back(kit::FileFilter{texts->getStringAt(0), texts->getStringAt(1)});
        }
        const kit::FileChoice choice = save ? kit::saveFileDialog(request) : kit::openFileDialog(request);
        r->value->setString(choice.chosen ? choice.path : qString());
    });
    ex.stack->popN(3);
    pushNew(ex, r);
}

}  // namespace builtins
