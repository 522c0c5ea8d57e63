// A program run into a Draft, driven as the program window drives one: the
// run's slices in the application's idle passes, the Draft non-interactive
// and taking program output between the start and the end of the run, a
// busy Draft first given the urgent flag and waited for, the Draft's
// output-failure flags turned into error 23 after a slice that printed, and
// a run-time error shown in a message box ("Error at line 3: Output error"
// and three blanks). The viewer and the end-to-end tests use it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kit/system/idle_tasks.h"

class qDocEditor;
class qExecutor;
class qProgramTree;

namespace tools {

class DraftRun {
public:
    explicit DraftRun(qDocEditor& draft);
    ~DraftRun();
    DraftRun(const DraftRun&) = delete;
    DraftRun& operator=(const DraftRun&) = delete;

    // Opens and links the program file; false with failure() set.
    bool open(const std::string& path);
    // Starts the run: its slices run in the idle passes from now on (with no
    // application, nothing runs until slice() is called).
    void start();
    // One pass of the run's idle task; false once the run is over.
    bool slice();
    bool running() const { return state_ != State::over; }

    const std::string& failure() const { return failure_; }
    // Where the program file holds its Draft's body (after open()).
    std::uint32_t draftOffset() const { return draftOffset_; }
    // "End of program", or the text of the error that ended the run.
    const std::string& finalStatus() const { return finalStatus_; }
    // Slices run, and passes that found the Draft busy before the start.
    int slices() const { return slices_; }
    int waits() const { return waits_; }
    // The last answer of the run loop.
    int lastResult() const { return lastResult_; }
    qExecutor& executor() { return *executor_; }
    qProgramTree& tree() { return *tree_; }

private:
    enum class State { waiting, executing, over };
    void resume();
    void finish(const std::string& status);
    void reportError(int code);

    qDocEditor& draft_;
    std::unique_ptr<qProgramTree> tree_;
    std::unique_ptr<qExecutor> executor_;
    std::string folder_;
    std::string failure_;
    std::string finalStatus_;
    State state_ = State::over;
    kit::IdleTaskId task_ = 0;
    int slices_ = 0;
    int waits_ = 0;
    int lastResult_ = 0;
    std::uint32_t draftOffset_ = 0;
};

}  // namespace tools
