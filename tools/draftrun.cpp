/*
 * Reads and links a program file, then runs it into a Draft one slice per idle pass. open() makes
 * the program tree and the executor, start() binds the Draft to them and queues the task, and
 * slice() moves the run from waiting through executing to over. The end of the program, a break
 * line and a run-time error all close the run through finish(), which undoes what resume() set on
 * the Draft.
 */
#include "tools/draftrun.h"

#include "core/text/messages.h"
#include "document/editor/doceditor.h"
#include "interp/libraries/dllbind.h"
#include "interp/run/executor.h"
#include "interp/run/frames.h"
#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "kit/system/application.h"
#include "app/files/progfile.h"

namespace tools {

namespace {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

constexpr int kOutputError = 23;

}  // namespace

DraftRun::DraftRun(qDocEditor& draft) : draft_(draft) {}

DraftRun::~DraftRun() {
    // The idle task calls slice() on this object, so it has to be taken off the application's list
    // before the members go; task_ is 0 when the run has already ended by itself.
    if (task_)
        if (kit::Application* app = kit::Application::instance()) app->removeIdleTask(task_);
    if (executor_) draft_.setExecutor(nullptr, nullptr);
}

bool DraftRun::open(const std::string& path) {
    tree_ = std::make_unique<qProgramTree>(path);
    const progfile::OpenedFile opened = progfile::readProgramFile(*tree_);
    if (!opened.headerRead) {
        failure_ = "Cannot read the program file " + path;
        if (!opened.refusal.empty()) failure_ += ": " + opened.refusal;
        return false;
    }
    if (!opened.bodyRead || !tree_->code()) {
        failure_ = tree_->failureText.empty() ? std::string(treemessages::noCode) : tree_->failureText;
        return false;
    }
    // The binder is a static of qExModule, so it is put back before the link's result is looked
    // at, on success and failure alike.
    const qExModule::DllBinder previous = qExModule::dllBinder;
    qExModule::dllBinder = &bindUserLibraries;
    qString message;
    const bool linked = tree_->linkForRun(message);
    qExModule::dllBinder = previous;
    if (!linked) {
        failure_ = message.empty() ? std::string("The program cannot be linked") : message;
        return false;
    }
    folder_ = folderOf(path);
    draftOffset_ = opened.draftOffset;
    executor_ = std::make_unique<qExecutor>(&draft_, nullptr, nullptr);
    return true;
}

void DraftRun::start() {
    // Does nothing without an executor or while a run is on; a finished run may be started again.
    if (!executor_ || running()) return;
    executor_->init(tree_->code(), folder_);
    draft_.setExecutor(executor_.get(), tree_->code());
    draft_.bindObjects();
    slices_ = waits_ = 0;
    finalStatus_.clear();
    state_ = State::waiting;
    if (kit::Application* app = kit::Application::instance())
        task_ = app->addIdleTask([this] {
            if (slice()) return 0;
            task_ = 0;
            return 1;
        });
}

void DraftRun::resume() {
    executor_->setYieldDue(0);
    draft_.setCaretEnabled(false);
    draft_.beginProgramOutput();
    state_ = State::executing;
}

void DraftRun::finish(const std::string& status) {
    finalStatus_ = status;
    state_ = State::over;
    draft_.endProgramOutput();
    draft_.setCaretEnabled(true);
    draft_.refreshProgramObjects();
}

void DraftRun::reportError(int code) {
    // The output error is raised here, after the slice: it names the line
    // the program stands at.
    if (code == kOutputError) {
        executor_->latchedLine = executor_->frame ? executor_->frame->line : -1;
        executor_->latchedName = nullptr;
    }
    // The text is made before the frames are unwound and the latched name is cleared, while the
    // place of the error still stands.
    const std::string text = executor_->errorMessage(code);
    qEMessage(text.c_str(), qDocEditor::messageCaption);
    if (!qExecutor::isDllError(code) && !qExecutor::isFatalError(code)) executor_->unwindFrames();
    executor_->latchedName = nullptr;
    executor_->dllErrorText = nullptr;
    finish(text);
}

bool DraftRun::slice() {
    if (state_ == State::over) return false;
    if (state_ == State::waiting) {
        // The run starts once the Draft has finished its own work.
        if (draft_.isBusy()) {
            draft_.setUrgent();
            ++waits_;
            return true;
        }
        resume();
    }
    int status = 0;
    int r = executor_->run(0, &status);
    ++slices_;
    lastResult_ = r;
    // Leaves before outputPending is read, so a slice's output stays marked until a later slice
    // answers 1 or less.
    if (r > 1) return true;  // a modal dialog of the program is open or closed
    if (executor_->outputPending) {
        // An error the slice itself raised (r below 0) is kept; with r at 0 or 1 a refused output
        // becomes -23, which the test below hands to reportError().
        if ((draft_.outputFailed || draft_.layoutFailed) && r >= 0) r = -kOutputError;
        executor_->outputPending = 0;
    }
    if (r == 1) return true;
    if (r < 0) {
        reportError(-r);
        return false;
    }
    if (status == qExecutor::statusEnd) {
        finish("End of program");
        return false;
    }
    if (status == qExecutor::statusBreakLine) {
        finish("Paused at a break line");
        return false;
    }
    return true;
}

}  // namespace tools
