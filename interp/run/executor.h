// The interpreter state of one running program and its run loop. The
// program window owns one executor, prepares a run with init() and calls
// run() from its idle task; run() executes ops in time slices and answers
// at statement boundaries with a result and a status (see run()).
#pragma once

#include <cstdint>

#include "core/runtime/errors.h"
#include "core/runtime/fpstatus.h"
#include "frames.h"
#include "interp/run/dllstate.h"
#include "kit/system/clock.h"
#include "values/runsettings.h"
#include "values/var/var.h"

class qExFunction;
class qExModule;
class qExOpList;
class qInputText;
class qOutputTarget;
class qBackFunc;
struct qDllCallWork;
struct qDllParamDesc;
namespace kit {
class Window;
}

// A word of the executor's state that its quiet statement boundaries
// depend on: anyone reads it, only the executor's setter writes it.
template <class T>
class qBoundaryWord {
public:
    operator T() const { return value_; }

private:
    friend class qExecutor;
    T value_{};
};

// Whether the executor has the action of an op code (the others store 35).
bool qExecutorHasAction(int code);

class qExecutor : public qRunSettings {
public:
    // Statuses that run() writes.
    enum : int {
        statusSliceOver = 0,  // or the frame's line-report flag (0 or 1)
        statusYieldPoint = 2,
        statusEnd = 3,
        statusBreakLine = 4,
        statusPause = 5,
        statusTab0 = 7,
        statusTab1 = 8,
    };
    // Results of run() besides 0 and minus an error code.
    enum : int { resultSuspended = 1, resultDialogOpen = 2, resultDialogDone = 3 };
    // A library's error (a negative code in the error word) comes back from
    // run() as its code minus this, so that minus the result lies above it.
    static constexpr int dllErrorBase = 9999;
    // The error word of a library error whose text the library gave (or of
    // a code outside the table): run() answers -(dllErrorBase + 1).
    static constexpr int dllTextError = -1;

    // Length of a time slice: 62.5 ms, of which the deadline keeps whole
    // milliseconds.
    static constexpr int sliceMs = 62;

    // The program window's Draft and Report, and the address of its pointer
    // to the input-file view (null, or a null pointer: no input text).
    qExecutor(qOutputTarget* draft, qOutputTarget* report, qInputText** inputView);
    ~qExecutor();
    qExecutor(const qExecutor&) = delete;
    qExecutor& operator=(const qExecutor&) = delete;

    void reset() { resetSettings(); }
    void resetSettings();
    // Prepares a run of the program. Refused (false, nothing changed) while
    // a user-library call or a nested run is in progress (in any executor).
    bool init(qExModule* main, const qString& workingDirectory);

    // Runs ops until the slice is over, a suspending op, the end of the
    // program or an error; see the statuses and results above. An
    // allocation that fails in an op ends the run with 36, as every op
    // that finds no memory ends it.
    int run(int lineReportMode, int* status);

    // The most bytes the recursion copies of the program's procedures may
    // hold (defaultRecursionBudget() at construction): a recursive call
    // that would need more fails as a call without memory, with 36. One
    // figure bounds their frames and all they hold alike.
    void setRecursionBudget(const RecursionBudget& budget) { frames_.setCopyBudget(budget); }
    void setRecursionBudget(std::size_t bytes) { frames_.setCopyBudget(bytes); }
    // All the copies may hold, and of that their frames and scalar records.
    std::size_t recursionBudget() const { return frames_.copyBudget(); }
    std::size_t recursionFrameBudget() const { return frames_.frameBudget(); }
    // The bytes the recursion copies hold now.
    std::size_t recursionBytes() const { return frames_.copyBytes(); }
    // Recursion copies that held this much at some time give the heap's
    // free memory back to the system when the frames are unwound.
    static constexpr std::size_t giveBackAfter = std::size_t{32} << 20;

    void unwindFrames();
    // Ends every frame above `stop` (every frame when null) as an error
    // ends them, and makes `stop` current; see unwindFrames.
    void unwindTo(qFrame* stop);
    static const char* errorText(int code, const char* dllText = nullptr);
    const char* errorTextOf(int code) const { return errorText(code, dllErrorText); }
    // The text of the error the run ended on: errorTextOf(), and after it,
    // for a 37, the limit that was met when one was (latchedDetail).
    std::string latchedErrorText(int code) const;
    static bool isFatalError(int code) { return ::isFatalError(code); }
    static bool isDllError(int code) { return code > dllErrorBase; }
    // Reads the floating-point status after an operation and turns a raised
    // overflow, division by zero or invalid flag into its code (stored when
    // the error word is empty) and clears the status; answers the code
    // taken. Flags that give no code are left alone.
    unsigned checkFpuStatus() { return fpu::codeFlagRaised() ? takeFpuStatus() : 0; }

    // The program window's message for a pause or end at an error:
    // "Error at line " (or "Fatal Error at line ", "DLL Error at line "),
    // the 1-based line, ": ", the error's text, the offending name in
    // parentheses when there is one, and three blanks; a user break is its
    // text and the blanks alone.
    std::string errorMessage(int code) const;

    // --- state --------------------------------------------------------------
    int ok = 0;
    int waiting = 0;
    int advance = 1;
    int latchedLine = -1;
    int outputPending = 0;
    int callbackYieldDue = 0;
    int stopOnError = 1;
    int interruptRequest = 0;
    const char* latchedName = nullptr;
    // Why a 37 was raised when the code alone does not say it: the text of
    // a limit, stored with the code where the limit is met and latched as
    // the run ends on it (null for every other error).
    const char* errorDetail = nullptr;
    const char* latchedDetail = nullptr;
    const char* dllErrorText = nullptr;
    void* latchedOwner = nullptr;

    // The latched error code, the yield due at the next boundary and the
    // end of the current slice (0: none yet). A quiet boundary depends on
    // them, so they are written only through their setters, which make the
    // next boundary take the full test.
    qBoundaryWord<int> latchedCode;
    qBoundaryWord<int> yieldDue;
    qBoundaryWord<std::uint32_t> deadline;
    void setLatchedCode(int code) {
        latchedCode.value_ = code;
        sliceEnd_.endQuietSteps();
    }
    void setYieldDue(int due) {
        yieldDue.value_ = due;
        sliceEnd_.endQuietSteps();
    }
    void setDeadline(std::uint32_t at) {
        deadline.value_ = at;
        sliceEnd_.endQuietSteps();
    }
    std::uint32_t waitStart = 0;  // the program clock when the wait began
    int waitLength = 0, waitTicksPerSecond = 1000;

    // The program window: the owner of the program's popup menus, whose
    // client coordinates a menu choice names (null: the main frame).
    kit::Window* programWindow = nullptr;
    // The pick of the last menu choice: the item's number from 1; 0 when
    // the menu was dismissed; -1 while the menu is open.
    int menuChoice = 0;

    qExModule* mainModule = nullptr;
    qOutputTarget* draft = nullptr;
    qOutputTarget* report = nullptr;
    // The address of the program window's input-file view pointer, read at
    // each input op: the view may come and go between runs.
    qInputText** owner = nullptr;
    // The program's input text, or null when the window has none.
    qInputText* inputText() const { return owner ? *owner : nullptr; }
    qExModule* module = nullptr;
    qFrame* frame = nullptr;
    qExOpList* opList = nullptr;
    qExStack* stack = nullptr;
    qIndexStack* indexStack = nullptr;
    qFrame* varFrame = nullptr;
    qVar** vars = nullptr;
    int varsCount = 0;  // entries of the selected table
    std::int16_t op = 0, operand = 0;
    qExModule* calleeModule = nullptr;
    std::int16_t calleeIndex = 0;
    int dllCallDepth = 0;  // library calls of this executor in progress
    // Nested runs of this executor in progress (call-backs and evaluated
    // expressions): run() then leaves a fatal error to the nested run.
    int nestedRuns = 0;
    // The deepest that nested runs may nest: each takes the machine stack
    // of a run loop and of what called it, so one more (a recursion through
    // evaluated expressions, say) fails with 37 "Stack error" before it
    // starts, as a library call nested too deep does.
    static constexpr int maxNestedRuns = 64;
    // What a 37 at that depth, or at the library calls' own (as deep), says
    // after the table's text.
    static const char* const nestedTooDeep;
    qDllCallState dll;
    // Ops fetched since construction (the runner reports the dispatch rate).
    std::uint64_t opCount = 0;
    // Ops refused for naming a variable outside the selected table.
    std::uint32_t variableRangeFaults = 0;
    // The arithmetic, comparison, assignment and jump ops compute real
    // scalars on a fast path of their own, and the internal code below is
    // entered only from those: off, every op takes its general action (the
    // tests and `cvrun --general` compare the two ways, which compute the
    // same). Read as a run starts.
    bool fastPaths = true;
    // Straight runs of real-scalar statements go by the bodies' internal
    // code (interp/module/fastcode.h) while the fast paths are on; tests turn it
    // off to compare it with the op-by-op fast paths and the general path,
    // and a build configured with PELMOR_INTERNAL_CODE=OFF starts with it
    // off, so that whole runs can be compared.
    bool internalCode = true;

    qVar constTrue, constFalse, constPi, constE, constLargest, errorValue, menuChoiceValue;

    // --- used by the op actions ---------------------------------------------------
    void selectFrame(qFrame* f) {
        frame = varFrame = f;
        vars = f ? f->vars : nullptr;
        varsCount = f ? f->varCount() : 0;
        stack = f ? f->stack : nullptr;
        indexStack = f ? f->indexStack : nullptr;
        opList = f ? f->opList : nullptr;
    }
    bool inCallbackFrame() const { return frame && frame->callbackMark != 0; }
    // A library call is in progress, or a function runs nested in an op.
    bool isInNestedRun() const { return dllCallDepth > 0 || inCallbackFrame(); }

    // Nested runs (interp/libraries/nested.cpp). runCallback runs procedure k of m
    // (following its binding) from the current op to its return, taking
    // its arguments from the current frame's operand stack and leaving its
    // result there; it answers 0 or the error that ended it, after which
    // the frames are as they were. evalUserFunction evaluates the current
    // frame's entered expression at the m points x (the numerical library's
    // evaluator), replacing them by the values; a failure is stored in
    // *error. Both keep the windows alive every 250 ms and end with 32
    // "User Break" when the user asks for it through interruptPrompt.
    int runCallback(qExModule* m, int k);
    void evalUserFunction(double* x, std::uint32_t m, int* error);
    // Only while a library call or a nested run is in progress: with a
    // text, asks the text and " Interrupt Process?" (yes or no) under the
    // caption, and the answer becomes the interrupt request; without one the
    // request is made at once. Answers the request; otherwise 0, asking
    // nothing.
    int interruptPrompt(const char* text, const char* caption);
    // The call-back entry (interp/libraries/callbacks.cpp): converts the C arguments
    // into the description's argument variables, runs procedure `target`
    // of m and writes back what the library passed by address. 0 with the
    // function's result on top of the operand stack, or the error code
    // with the stack as it was.
    int dllCallback(qBackFunc& desc, qExModule* m, int target, void** args);
    void push(qVar* v) { stack->push(v, &errorCode); }
    // Pops the operand and, when it is a temporary, deletes it rather than
    // pooling it (a result took its place).
    void replaceBelowTop(qVar* result);
    void replaceTop(qVar* result);
    qVar* newTemp(int type);
    int errorExit(int* status);
    int statementBoundary(int* status, bool yieldPoint);
    // A statement boundary at which nothing is due: no latched error, no
    // yield, the deadline watched and not near yet (an unwatched one counts
    // as near); one boundary in `sampleEvery` is not quiet either, so that
    // the clock is sampled in case the deadline's watcher is late. The
    // answer is kept as the deadline's count of quiet steps: the full test
    // of statementBoundary allows sampleEvery - 1 of them when it finds
    // quietCanHold() and the deadline not near, and the setters above, the
    // deadline's watcher and every arming end them.
    bool boundaryIsQuiet() { return sliceEnd_.quietStep(); }
    // The same count for a run that keeps it in a register: its boundaries
    // are quiet while the stop word reads 0 and the count stays at or above
    // 0, and it gives back what is left when it ends.
    const volatile std::sig_atomic_t* quietStopWord() const { return sliceEnd_.stopWord(); }
    std::int32_t quietBoundariesLeft() const { return sliceEnd_.quietStepsLeft(); }
    void keepQuietBoundaries(std::int32_t n) { sliceEnd_.keepQuietSteps(n); }
    // What a quiet boundary needs beside its deadline's flag and the
    // sampling count.
    bool quietCanHold() const {
        return latchedCode == 0 && yieldDue == 0 && sliceEnd_.at() == deadline && deadline != 0;
    }
    static constexpr std::int32_t sampleEvery = 256;
    // The end of the full test: the boundaries up to the next sample are
    // quiet when nothing is due (and the deadline not near).
    void allowQuietBoundaries() {
        if (quietCanHold()) sliceEnd_.allowQuietSteps(sampleEvery - 1);
    }
    void latchPending();
    int callProcedure(int k, int* status, bool* returned);
    // CALL's fast path. callee() answers the template of procedure k of
    // the current module when the fast path can call it (no latched error
    // that stops the run, a program procedure of this module whose record
    // is made), else null and the op is left to callProcedure. callAndBind()
    // then makes the call as callProcedure makes it and, when the callee's
    // first op binds its arguments, that op too (fetched and done as the run
    // loop would): -1 leaves the op to callProcedure (no spare copy for a
    // recursive call), otherwise the number of ops taken beside the CALL (0
    // or 1). Any error is left in the error word.
    // A call site (null: none) keeps the record it found while no binding
    // changes. With `pushed`, the arguments are the records the pushes
    // before the CALL would push (the callee's binding takes exactly as many)
    // and are bound from there.
    [[gnu::always_inline]] inline qTemplateFrame* callee(int k, qCallSite* site);
    [[gnu::always_inline]] inline int callAndBind(qTemplateFrame* t, qVar* const* pushed = nullptr);
    // Whether the current frame may call into a recursion copy, `passing`
    // arguments on its stack (qFrameTable::admitCallFrom); every way of
    // making such a call (a copy entered, or a call the fast paths make
    // without it) asks first, so that all end alike at the budget.
    [[gnu::always_inline]] bool admitsRecursiveCall(int passing) { return frames_.admitCallFrom(frame, passing); }
    // The line-report flag that a frame entered now takes.
    std::uint8_t entryLineReportFlag() const { return lineReportMode_ != 0 ? 1 : 0; }
    // The call of procedure k of the current module (following its
    // binding): its frame entered, or null with an error in the word (or a
    // library procedure called).
    qFrame* enterProcedure(int k);
    // Frame f of a procedure of m becomes current, called from the current
    // one.
    [[gnu::always_inline]] inline void enter(qFrame* f, qExModule* m);
    // The frame for a call of procedure k of m (record p): its first
    // activation, or a recursion copy when that one is running; null with
    // 35 or 36 in errorCode.
    qFrame* activate(qExModule* m, int k, qExFunction* p);
    void bindArguments(int k);
    int returnFromFunction(int* status, bool* leaveRun);
    // The second half of a return: the frame ends and its caller becomes
    // current, with the result record (or none) pushed on its stack.
    int leaveFunction(qVar* result, int* status, bool* leaveRun);
    // The same, answering the frame's call-back mark (below 0: the frame
    // ended a nested run, which the run loop is to leave).
    [[gnu::always_inline]] inline int leaveFrame(qVar* result);
    int endBody(int* status, bool* leaveRun);
    // BREAK_LINE: status 4; a LINE op that follows is taken at once and its
    // line becomes the frame's. Answers 0, or minus a latched code that
    // stops the run (stopOnError 1) when the LINE was taken.
    int stepLine(int* status);
    // Pattern D, shared by the ops whose routine shows a modal dialog (the
    // file dialogs, the input dialog). `show` checks the operands, shows the
    // dialog and returns when the user has closed it. While it is open the
    // program window's idle passes go on calling run(), which dispatches the
    // same op again (advance 0): such a call answers resultDialogOpen at
    // once and shows nothing. Once the dialog has closed the op is over and
    // run() answers resultDialogDone. Inside a call-back frame the op does
    // nothing. True when run() is to return *answer.
    bool modalDialog(void (*show)(qExecutor& ex, void* context), void* context, int* answer);
    int printText(int k, int mode);
    void insertGraphOrTable(int k, int width);
    int outputOp(int* result);

    // User-library calls (interp/libraries/dllcall.cpp): the call of a library
    // procedure by CALL, and the unload statement (k = 0: every library;
    // otherwise the one named on the stack).
    void callDll(qExFunction* p);
    void builtinUnloadDll(int k);
    // The run ends as a library error with this text (a copy is kept).
    void setDllError(const char* text);
    // The steps of a library call. Each answers 0 or the error code it
    // stored; i and the depth move over the descriptors and operands a
    // structure takes (interp/libraries/dllstruct.cpp).
    int prepareDllArgument(qDllCallWork& w, int* i);
    int dllArgumentAddress(qDllCallWork& w, const qDllParamDesc& d, qVar*& v, bool inStructure, void** address);
    int packDllStructure(qDllCallWork& w, int* i);
    void unpackDllStructure(qDllCallWork& w, int* i, int* depth);
    void finishDllArguments(qDllCallWork& w, bool called);
    void readDllVariable(qExFunction& p);
    void writeDllVariable(qExFunction& p);

    // The operator helpers (interp/loop/operands.cpp): checks of the operands
    // and where the result goes (null: in place on the first operand).
    qVar* prepareArithmetic(qVar* a, qVar* b);
    qVar* prepareArithmeticStore(qVar* target, qVar* b, bool strings);
    qVar* resultTemp(qVar* x, int wanted);
    qVar* prepareConcat(qVar* a, qVar* b);
    qVar* prepareComparison(qVar* a, qVar* b, bool ordered);
    qVar* prepareContains(qVar* a, qVar* b);
    qVar* prepareLogical(qVar* a, qVar* b);
    qVar* prepareNot(qVar* x);
    qVar* prepareMatrixProduct(qVar* a, qVar* b);
    // A new record for a[i] op b[j]: a matrix for two vectors, else the
    // shape of the vector operand (a scalar for two scalars).
    qVar* prepareOuter(qVar* a, qVar* b);
    // The element copy takes b: checks, and the copy made complex when b is.
    bool prepareCompoundAssign(qVar* element, qVar* b, bool strings);
    // The part of the operand's variable that the top index frame selects
    // becomes itself op b ('+', '-', '*', '/'; '&' concatenates texts).
    void compoundAssignElement(char op);

private:
    int runOps(int lineReportMode, int* status);
    void buildConstants();
    unsigned takeFpuStatus();

    // The end of the current slice, watched for the clock in use: the
    // statement boundaries read the clock only once it is near.
    kit::Deadline sliceEnd_;
    // The floating-point status holds no flag that stands for a code, as
    // far as the run loop knows (see interp/loop/fastpaths.inc).
    bool fpStatusClean_ = false;

    // The loop of a nested run: runs slices until `done` answers true, an
    // error (its code) or an interrupt (32).
    template <class Done>
    int nestedLoop(Done done);
    void nestedSlice();
    // Keeps the windows alive once a nested slice is over; false when the
    // user asked to interrupt.
    bool nestedYield();

    qFrameTable frames_;
    int lineReportMode_ = 0;
    friend struct qDispatch;
};
