// The program window: the MDI child of one opened file, a compiled program
// (.cvx, or .cvp read the same way) or a stand-alone Report or Draft
// document (.rep, .drf). A program window holds the program's Report and
// Draft, its input file, the tabs that switch between the three views, the
// module tree with the compiled code, and the executor that runs the
// program in time slices from an idle task. A document window holds one
// document and nothing else.
//
// The window's parts by concern: program.cpp (opening, views, window
// events, titles), program_run.cpp (run control), program_commands.cpp
// (commands, menu states, the close check), program_files.cpp (saving and
// the input file).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "app/base/bases.h"
#include "app/files/progfileheader.h"
#include "core/streams/filename.h"
#include "core/text/qstring.h"
#include "kit/system/idle_tasks.h"

namespace kit {
class TabControl;
}
class qDocView;
class qExecutor;
class qInputText;
class qInputView;
class qProgramTree;

class qProgram : public qMDIChildFrame {
public:
    // Open-status bits: set while the constructor runs, and the failures.
    static constexpr std::uint32_t statusOpening = 0x4000;
    static constexpr std::uint32_t statusNoTree = 0x02;
    static constexpr std::uint32_t statusNoViews = 0x04;
    static constexpr std::uint32_t statusNoExecutor = 0x10;
    static constexpr std::uint32_t statusNoNames = 0x20;
    static constexpr std::uint32_t statusProgramBody = 0x40;
    static constexpr std::uint32_t statusDocumentBody = 0x80;

    // The command id of the tab control (its changes arrive as commands).
    static constexpr int tabControlId = 100;
    // Tab ids.
    static constexpr int inputTab = -2;
    static constexpr int reportTab = 0;
    static constexpr int draftTab = 1;

    // Save As kinds.
    static constexpr int saveKindReport = 2;
    static constexpr int saveKindDraft = 3;
    static constexpr int saveKindInput = 7;

    // Opens the file: an absolute path (or an empty name, which fails). The
    // window is complete when openStatus() is 0; otherwise it has shown why
    // (unless quiet and the file is missing) and the caller deletes it.
    qProgram(qMDIAppFrame& frame, const qString& fileName, int untitledNumber, bool quiet);
    ~qProgram() override;

    std::uint32_t openStatus() const { return openStatus_; }
    bool isDocumentOnly() const { return documentOnly_; }
    int untitledNumber() const { return untitledNumber_; }
    const qFileName& programFileName() const { return programName_; }
    const qFileName& reportFileName() const { return reportName_; }
    const qFileName& draftFileName() const { return draftName_; }
    const qFileName& inputFileName() const { return inputName_; }
    // The PDF a print to file proposes: the file's name with ".pdf", in
    // its folder.
    qString printFileProposal() const;
    qProgFileHeader& header() { return header_; }

    // --- window events and the frame's calls ---
    bool command(int id, int notification) override;
    // The close check; true when the window may close.
    bool closeCheck(const char* caption);
    // Menu states when a menu opens; 1. The program bar's buttons follow
    // the menu items of their commands.
    int updateMenus();
    // The same whenever the view in front or the run state changes, while
    // this is the active window (the menu and the bar are its then).
    void refreshCommandStates();
    // This window is the one in front: its activation was heard and the
    // frame's active child is this one (a change that must not move the
    // activation may make another child current for a moment).
    bool isWindowInFront() const;
    bool isInFront(const kit::Window& view) const override;
    // Another program window became active.
    void deactivateViews();
    // Minimised without activation.
    void minimize();
    // The program's folder with its trailing separator.
    qString getDirectory() const;
    // The program's path joins the programs reopened at the next start.
    void rememberForRestart();
    void refreshPageGeometry();
    void repaintDocuments();
    void applyColorOptions();
    void resetDocumentFonts();
    void applyEditorOptions();
    void applyDocumentOptions();

    // --- run control ---
    void run();
    bool startRun();
    void pause();
    void endRun(bool force);
    bool confirmCloseRunning();
    void setRunIdle(bool on);
    int runSlice();
    void updateRunUi();
    void updateViewButtons(kit::Window* view);
    void refreshBoundObjects();
    void refreshDocuments();
    void updateInputStatus();
    void clearInputStatus();
    void showVersionError();
    void showRunError(const char* prefix, const char* text);
    void showFatalError(const char* text);
    void showDllError(const char* text);
    void showErrorAtLine(int code);
    bool checkNotRunning(const char* action);
    bool isRunIdle() const;

    // --- files ---
    void showOpenError(const char* reason);
    void updateTitle() override;
    int saveReport();
    int saveDraft();
    int saveInputFile();
    int saveAs(int kind);
    int openInputFile();
    int loadInputFile();

    // --- the run state ---
    struct RunState {
        bool executing = false;
        bool paused = false;
        bool publishedExecuting = false;
        bool publishedPaused = false;
        bool requestPending = false;
        bool runRequested = false;
        bool pauseRequested = false;
        bool stopRequested = false;
        bool reportHasNoBoundObjects = false;
        bool idleInstalled = false;
        bool relinkNeeded = true;
    };
    const RunState& runState() const { return run_; }
    int currentLine() const { return currentLine_; }
    bool isActive() const { return active_; }
    bool hasCode() const;

    // The parts, for the frame and for tests (null when the window has none).
    qDocView* report() const { return report_.get(); }
    qDocView* draft() const { return draft_.get(); }
    qDocView* currentDocument() const { return current_; }
    qInputView* inputView() const { return input_.get(); }
    kit::TabControl* tabs() const { return tabs_.get(); }
    qExecutor* executor() const { return executor_.get(); }
    qProgramTree* tree() const { return tree_.get(); }

    // Tests put their own slice in place of the executor's, and set the run
    // state as a table row gives it.
    std::function<int(int* status)> sliceForTesting;
    RunState& runStateForTesting() { return run_; }

protected:
    void sizeChanged(int width, int height) override;
    void focusChanged(bool gained) override;
    bool closeRequested() override;
    void activationChanged(kit::ChildWindow* activated, kit::ChildWindow* deactivated) override;
    void setActiveView(kit::Window* view) override;

private:
    // Opening.
    bool openFile(bool quiet);
    bool openProgramBody(struct OpenedParts& parts);
    bool openDocumentBody(struct OpenedParts& parts);
    void layOut();
    // Window events.
    void mdiActivate(bool active);
    void resendActivation();
    void tabChanged();
    void showView(kit::Window& view);
    bool inputIsActiveView() const;
    kit::Window* inputWindow() const;
    kit::Window* currentWindow() const;
    // The view the Edit, Search, View and Print commands go to: the one
    // with the keyboard focus, else the one in front of the active window
    // (the focus may be on the tab strip, the frame or nowhere of ours).
    kit::Window* commandView() const;
    bool inputIsCommandView() const;
    bool documentIsCommandView() const;
    // Run control.
    bool busy();
    void recordRequest(bool& request);
    void actOnStatus(int status);
    void handleError(int code, int status);
    void updateCurrentLineFromFrame();
    void pressAndRelease(int button);
    // Commands.
    void inputFileCommand(int id);
    void printCommand();
    bool documentCommand(int id);
    // Files.
    int writeDocument(qDocView& document, const qFileName& target, const char* caption);
    // Loads the file into the input view in place of its text. A file that
    // cannot be opened or is no ordinary file is refused before anything
    // changes: the view keeps its text, its undo steps and whether it was
    // modified. A file that fails while it loads leaves the view empty.
    // Either way a box names the file and the reason.
    enum class InputLoad { loaded, refused, failed };
    InputLoad loadInputText(const qString& path);

    qMDIAppFrame& frame_;
    std::uint32_t openStatus_ = statusOpening;
    bool active_ = true;
    bool documentOnly_ = false;
    std::uint32_t importFlag_ = 0;
    RunState run_;
    int untitledNumber_ = 0;
    int fileVersion_ = 0;
    int currentLine_ = -1;
    int status_ = 0;
    qProgFileHeader header_;
    qFileName programName_{".cvp"};
    qFileName reportName_{".rep"};
    qFileName draftName_{".drf"};
    qFileName inputName_;
    std::unique_ptr<kit::TabControl> tabs_;
    std::unique_ptr<qDocView> report_;
    std::unique_ptr<qDocView> draft_;
    std::unique_ptr<qInputView> input_;
    qDocView* current_ = nullptr;
    std::unique_ptr<qProgramTree> tree_;
    std::unique_ptr<qExecutor> executor_;
    kit::IdleTaskId idleTask_ = 0;
    // The input editor reference the executor reads input through.
    qInputText* inputForExecutor_ = nullptr;
};

// The PDF a print to file proposes for a view of `owner` (a program
// window's proposal; "*.pdf" in any other window).
qString printFileProposal(const qMDIChildFrame& owner);
