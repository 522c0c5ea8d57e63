// The main frame: the application's one MDI frame and the owner of start-up
// and shut-down. Its constructor shows the splash, makes the application's
// services, places itself as it was left, reopens the programs that were
// open at the last exit and opens the file named on the command line. It
// dispatches the frame's commands (Open, Close All, Exit, the option, view,
// Window and Help commands), keeps the list of program windows, greys the
// program commands when none is open and passes system events on. Its
// destructor writes the settings through destroyAppGlobals.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/base/bases.h"
#include "core/text/qstring.h"
#include "kit/system/idle_tasks.h"
#include "kit/system/timer.h"

class qLogoDlg;
class qProgram;

class qMain : public qMDIAppFrame {
public:
    static constexpr const char* title = "Pelmor - Corvane Executor";
    // The splash stays this long, above the frame, from its appearance.
    static constexpr int splashMs = 1000;

    // The start-up. `commandLine` is the program's arguments as one text;
    // double quotes at its ends are removed. `unnamable`, when given, is the
    // file-system bytes of a command line that has no Windows-1252 form (as
    // commandLineOf gives them): nothing opens for it and a box says why.
    // So does a relative name in a current folder that has none.
    explicit qMain(const std::string& commandLine, const std::string& unnamable = {});
    ~qMain() override;

    // What createAppGlobals answered (0: the frame is running).
    std::uint32_t initStatus() const { return initStatus_; }
    const qString& commandLineFile() const { return commandLine_; }

    // Opens a file in a new program window. True when it opened, and when
    // nothing was tried (memory very low, or the menus wait for their
    // update); false when the window failed (it showed why and is gone), and
    // when the name made absolute has no Windows-1252 form (a box says so
    // unless `quiet`).
    bool openProgram(const qString& name, bool minimised, bool quiet);
    // Closes every program window; false when one refused (those closed
    // before stay closed). With `remember` the windows are recorded for the
    // next start, the active one first.
    bool closeAll(const char* caption, bool remember);
    // Exit: everything closed and remembered, then the application quits.
    bool exit();

    qProgram* activeProgram() const;
    int programCount() const { return static_cast<int>(programs_.size()); }
    const std::vector<qProgram*>& programs() const { return programs_; }
    int nextUntitledNumber() const;

    void requestUIUpdate();
    void setIdleHandler(bool on);
    int idleUpdate();
    void doPendingUIUpdate();
    void disableProgramCommands();
    bool uiUpdatePending() const { return uiUpdatePending_; }

    bool command(int id, int notification) override;
    void setActiveChild(qMDIChildFrame* child) override;
    void childClosed(qMDIChildFrame* child) override;

    void showOpenDialog();
    void openRecentFile(int id);
    void menuOpening(kit::Menu& menu);
    void setupPrinter();
    // The printer's page changed: the program windows take it on the next
    // idle pass.
    void notePrinterChanged();

    qHelpFile& helpFile() { return help_; }
    const qString& openFolder() const { return openFolder_; }
    // The splash, while it is shown.
    qLogoDlg* splash() const { return splash_.get(); }
    int cascadeX() const { return cascadeX_; }
    int cascadeY() const { return cascadeY_; }

protected:
    void sizeChanged(int width, int height) override;
    void moved() override;
    bool closeRequested() override;
    void fontsChanged() override;
    void colorsChanged() override;
    bool queryEndSession() override;

private:
    void startUp();
    void placeFromOptions();
    void reopenPrograms();
    // The box that refuses a name with no Windows-1252 form, by its bytes.
    void refuseName(const std::string& unnamable);
    void recordFrame();
    bool checkMemory();
    bool isProgram(const qMDIChildFrame* child) const;
    void removeProgram(qProgram* program);
    void quitApplication();
    // The windows placed at start-up follow the frame's size while it
    // settles (see startPlaces_).
    void placeStartWindows();

    std::uint32_t initStatus_ = 0;
    qString commandLine_;
    // The command line's own bytes when it cannot be named (see the
    // constructor).
    std::string unnamableCommandLine_;
    qProgram* activeProgram_ = nullptr;
    int cascadeX_ = 0;
    int cascadeY_ = 0;
    std::vector<qProgram*> programs_;
    bool idleInstalled_ = false;
    bool uiUpdatePending_ = false;
    bool printerChanged_ = false;
    kit::IdleTaskId idleTask_ = 0;
    qHelpFile help_;
    qString openFolder_;
    qString openExtension_;
    bool openedBefore_ = false;
    std::unique_ptr<qLogoDlg> splash_;
    kit::TimerId splashTimer_ = 0;
    // The program windows opened while the splash shows, each with the
    // place it was given and its cascade offset. A window manager sizes the
    // frame (maximises it) after it showed, when these windows were placed
    // already: until the splash goes, each one still where it was put is
    // placed again in the client area's new size.
    struct StartPlace {
        qProgram* program;
        kit::Rect place;
        int offset;
    };
    std::vector<StartPlace> startPlaces_;
};

// The program's arguments as the one command line: its text
// (Windows-1252), or, when an argument has no Windows-1252 form (bytes that
// are no UTF-8, characters the code page lacks), no text and the
// arguments' own bytes, by which the frame names what it refuses. A '?' in
// place of those characters is an ordinary character of a file name: it
// would open another file.
struct CommandLine {
    std::string text;
    std::string unnamable;
};
CommandLine commandLineOf(int argc, char** argv);

// The application's start: the frame for the command line, then the
// message loop until Exit. Answers the exit status.
int appMain(const CommandLine& commandLine);
