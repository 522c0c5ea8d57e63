// Start-up: the command line, the programs reopened from the last exit in
// their order, the splash kept on top by a timer while the frame works
// beneath it, the frame's placement; the help window; the bars' switches.
#include "app/bars/splash.h"
#include "app/files/pictures.h"
#include "app/options/options.h"
#include "core/runtime/settings.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/helpviewer.h"
#include "kit/draw/screen.h"
#include "kit/system/system.h"
#include "kit/system/timer.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

class StartUp : public ShellTest {
protected:
    std::string program(const std::string& name) { return assemble(name, shelltest::sumProgram(5, false)); }
    // Ends the frame as Exit does: the windows are remembered, the settings
    // written.
    void exitFrame() {
        kit::ScriptedAnswerer boxes;
        ASSERT_TRUE(frame->exit());
        frame.reset();
        kittest::settle();
    }
    std::vector<std::string> openPaths() const {
        std::vector<std::string> paths;
        for (qProgram* p : frame->programs()) paths.push_back(p->programFileName().full);
        return paths;
    }
};

TEST_F(StartUp, TheCommandLineFileOpensWithoutItsQuotes) {
    const std::string file = program("demo.cvx");
    startFrame("\"" + file + "\"");
    EXPECT_EQ(frame->commandLineFile(), file);
    EXPECT_EQ(openPaths(), std::vector<std::string>{file});
    EXPECT_EQ(frame->activeProgram(), frame->programs()[0]);
    // The Open dialog starts in the program's folder.
    EXPECT_EQ(frame->openFolder(), dir + "/");
    // A relative name becomes absolute at once.
    std::filesystem::current_path(dir);
    startFrame("demo.cvx");
    EXPECT_EQ(openPaths(), std::vector<std::string>{file});
}

// A command line that has no Windows-1252 form opens nothing in its
// place: a box names it by its real bytes, and the file whose name holds
// '?' where its characters were (the code page's stand-in) is neither
// opened nor listed, and stays as it was. The same for a relative name in
// a current folder without such a form. The remembered programs open as
// without a file.
TEST_F(StartUp, ACommandLineWithoutAWindows1252FormIsRefusedByItsBytes) {
    const std::string remembered = program("remembered.cvx");
    startFrame();
    open(remembered);
    exitFrame();
    std::filesystem::create_directories(path("??"));
    const struct {
        const char* situation;
        std::string argument;  // as the file system has it
        std::string shown;     // as the box names it
        std::string decoy;     // what the '?' stand-in names
    } cases[] = {
        {"bytes that are no UTF-8", path("a\xFF" "b.cvx"), path("a\\xFFb.cvx"), path("a?b.cvx")},
        {"Greek", path("\xCE\xA9.cvx"), path("\\xCE\\xA9.cvx"), path("?.cvx")},
        {"Japanese", path("\xE6\x97\xA5\xE6\x9C\xAC.cvx"), path("\\xE6\\x97\\xA5\\xE6\\x9C\\xAC.cvx"),
         path("??.cvx")},
        {"a relative name in such a folder", "a.cvx", path("\\xE6\\x97\\xA5\\xE6\\x9C\\xAC/a.cvx"),
         path("??") + "/a.cvx"},
    };
    const std::filesystem::path japanese = std::filesystem::path(dir) / "\xE6\x97\xA5\xE6\x9C\xAC";
    std::filesystem::create_directories(japanese);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        program("decoy.cvx");
        std::filesystem::rename(path("decoy.cvx"), c.decoy);
        const std::string bytes = shelltest::readFile(c.decoy);
        const auto modified = std::filesystem::last_write_time(c.decoy);
        std::string argument = c.argument;
        char* argv[] = {const_cast<char*>("pelmor"), argument.data()};
        const CommandLine line = commandLineOf(2, argv);
        if (argument == "a.cvx") {
            EXPECT_EQ(line.text, "a.cvx");
            EXPECT_TRUE(line.unnamable.empty());
            std::filesystem::current_path(japanese);
        } else {
            EXPECT_TRUE(line.text.empty());
            EXPECT_EQ(line.unnamable, c.argument);
        }
        kit::ScriptedAnswerer boxes;
        startFrame(line.text, line.unnamable);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "The name\n" + c.shown + "\nhas characters outside the Windows-1252 set and cannot be used.");
        EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
        EXPECT_EQ(openPaths(), std::vector<std::string>{remembered});
        EXPECT_FALSE(frame->activeProgram()->isMinimised());
        for (int i = 0; i < theSettings->lastFiles.count(); ++i) EXPECT_NE(theSettings->lastFiles.at(i), c.decoy);
        exitFrame();
        EXPECT_EQ(shelltest::readFile(c.decoy), bytes);
        EXPECT_EQ(std::filesystem::last_write_time(c.decoy), modified);
        std::filesystem::current_path(dir);
    }
}

// The settings hold the system's own names, each the file it was written
// for; only a relative one (written by hand) in a current folder without a
// Windows-1252 form cannot be named. As a program to reopen it is passed
// over as a missing one is; chosen among the recent files it is refused by
// its bytes. Neither opens the file the stand-in '?' names.
TEST_F(StartUp, SettingsEntriesThatCannotBeNamedOpenNoOtherFile) {
    const std::filesystem::path japanese = std::filesystem::path(dir) / "\xE6\x97\xA5\xE6\x9C\xAC";
    std::filesystem::create_directories(japanese);
    std::filesystem::create_directories(path("??"));
    program("a.cvx");
    std::filesystem::rename(path("a.cvx"), path("??") + "/a.cvx");
    shelltest::writeFile(kit::configFolder() + "/Pelmor.ini", "[lastfiles]\r\na.cvx\r\n[programs]\r\na.cvx\r\n");
    std::filesystem::current_path(japanese);
    kit::ScriptedAnswerer boxes;
    startFrame();
    EXPECT_EQ(frame->programCount(), 0);
    EXPECT_TRUE(boxes.shown().empty());
    frame->openRecentFile(cmd::firstRecentFile);
    EXPECT_EQ(frame->programCount(), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "The name\n" + path("\\xE6\\x97\\xA5\\xE6\\x9C\\xAC/a.cvx") +
                                         "\nhas characters outside the Windows-1252 set and cannot be used.");
    std::filesystem::current_path(dir);
}

TEST_F(StartUp, NothingRememberedAndNoCommandLineLeavesAnEmptyFrameSilently) {
    kit::ScriptedAnswerer boxes;
    startFrame();
    EXPECT_EQ(frame->programCount(), 0);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(frame->isVisible());
    // The Open dialog starts in Samples beside the executable.
    EXPECT_EQ(frame->openFolder(), theSettings->progDir + "Samples/");
    // The program commands wait greyed.
    EXPECT_FALSE(theMenuBar->isItemEnabled(cmd::run));
    EXPECT_TRUE(theMenuBar->isItemEnabled(cmd::open));
}

TEST_F(StartUp, TheProgramsOfTheLastExitOpenAgainTheActiveOneLast) {
    const std::string a = program("a.cvx"), b = program("b.cvx");
    startFrame();
    open(b);
    open(a);
    ASSERT_EQ(frame->activeProgram()->programFileName().full, a);
    exitFrame();
    startFrame();
    EXPECT_EQ(openPaths(), (std::vector<std::string>{b, a}));
    EXPECT_EQ(frame->activeProgram()->programFileName().full, a);
    // The Open dialog starts in the active program's folder.
    EXPECT_EQ(frame->openFolder(), dir + "/");
}

TEST_F(StartUp, WithACommandLineTheRememberedOnesOpenMinimisedAndTheFileLast) {
    const std::string a = program("a.cvx"), c = program("c.cvx");
    startFrame();
    open(c);
    open(a);
    exitFrame();
    // c was remembered too: it is passed over and opened as the command
    // line's file, last and in front.
    startFrame(c);
    EXPECT_EQ(openPaths(), (std::vector<std::string>{a, c}));
    qProgram* first = frame->programs()[0];
    qProgram* last = frame->programs()[1];
    EXPECT_TRUE(first->isMinimised());
    EXPECT_FALSE(last->isMinimised());
    EXPECT_EQ(frame->activeProgram(), last);
    EXPECT_EQ(last->placedRect().left, 0);
    EXPECT_EQ(last->placedRect().top, 0);
    // Paths are compared exactly: a name in other letters is another file.
    exitFrame();
    const std::string upper = dir + "/C.cvx";
    std::filesystem::copy_file(c, upper);
    startFrame(upper);
    EXPECT_EQ(openPaths(), (std::vector<std::string>{a, c, upper}));
}

TEST_F(StartUp, AFailingCommandLineFileIsTriedQuietlyOnceMoreOnlyAfterRememberedOnes) {
    const std::string a = program("a.cvx");
    startFrame();
    open(a);
    exitFrame();
    std::filesystem::remove(a);
    {
        // Remembered, none opened: the file is tried aloud, then quietly.
        kit::ScriptedAnswerer boxes;
        startFrame(path("missing.cvx"));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Unable to open missing.cvx: File not found.\n[4000]   ");
        EXPECT_EQ(frame->programCount(), 0);
        exitFrame();
    }
    {
        // Nothing remembered now: the file is tried once, quietly.
        kit::ScriptedAnswerer boxes;
        startFrame(path("missing.cvx"));
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(frame->programCount(), 0);
    }
}

TEST_F(StartUp, AMissingCommandLineFileLeavesTheLastActiveProgramInChargeOfBarAndMenus) {
    const std::string a = program("a.cvx"), b = program("b.cvx");
    startFrame();
    open(b);
    open(a);
    exitFrame();
    kit::ScriptedAnswerer boxes;
    startFrame(path("missing.cvx"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    ASSERT_EQ(frame->programCount(), 2);
    // The program active at the last exit, minimised, is the active one,
    // and the bar offers its run commands as the Run menu does.
    qProgram* active = frame->activeProgram();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(active->programFileName().full, a);
    EXPECT_TRUE(active->isMinimised());
    theMenuBar->menuOfItem(cmd::run)->announceOpening();
    for (int b : {bar::run, bar::pause, bar::stop}) {
        const int id = theProgBar->commandOf(b);
        EXPECT_TRUE(theMenuBar->isItemEnabled(id)) << id;
        EXPECT_EQ(theProgBar->isEnabled(b), theMenuBar->isItemEnabled(id)) << id;
    }
    // F9 runs it (the sum of 1 to 5).
    app().postKeyForTesting(kit::vk::f1 + 8, 0);
    kittest::settle();
    runToRest(*active);
    EXPECT_EQ(real(*active, "s"), 15.0);
    EXPECT_TRUE(theProgBar->isEnabled(bar::run));
}

TEST_F(StartUp, TheSplashStaysASecondAboveTheReadyFrame) {
    const std::string file = program("demo.cvx");
    // A test clock that stands still: a start-up that waited on it would
    // never come back.
    kit::ManualClock still(5000);
    kit::ScopedClock use(still);
    startFrame(file);
    qLogoDlg* splash = frame->splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    // The splash picture in the screen's middle.
    const kit::Size screen = kit::screenSize();
    const int w = kSplashWidth, h = kSplashHeight;
    EXPECT_EQ(splash->windowRect(),
              (kit::Rect{(screen.width - w) / 2, (screen.height - h) / 2, (screen.width - w) / 2 + w, (screen.height - h) / 2 + h}));
    // Beneath it the frame is up and the program open.
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->programCount(), 1);
    EXPECT_EQ(still.now(), 5000u);
    still.advance(999);
    kit::runDueTimers();
    EXPECT_NE(frame->splash(), nullptr);
    still.advance(1);
    kit::runDueTimers();
    EXPECT_EQ(frame->splash(), nullptr);
}

// A window manager gives the frame its size (maximises it) only after it
// showed, when the program windows of the start were placed already: they
// follow the frame's size while the splash shows, and stay as they are
// after it went.
TEST_F(StartUp, TheWindowsOfTheStartFollowTheFramesLateSizeWhileTheSplashShows) {
    const std::string file = program("demo.cvx");
    shelltest::writeFile(kit::configFolder() + "/Pelmor.ini", "[desktop]\r\n1 0 1 0 0 0 0 640 480 0\r\n");
    kit::ManualClock still(5000);
    kit::ScopedClock use(still);
    startFrame(file);
    ASSERT_NE(frame->splash(), nullptr);
    qProgram* p = frame->activeProgram();
    ASSERT_NE(p, nullptr);
    auto placedFor = [&] {
        const kit::Rect client = frame->mdiClientRect();
        return kit::Rect{0, 0, client.width() - 60, client.height() - 60};
    };
    EXPECT_EQ(p->placedRect(), placedFor());
    frame->move(0, 0, 900, 700);
    kittest::settle();
    EXPECT_EQ(p->placedRect(), placedFor());
    EXPECT_EQ(p->placedRect().width(), frame->mdiClientRect().width() - 60);
    // The splash goes: the frame's later sizes are the user's business.
    still.advance(1000);
    kit::runDueTimers();
    ASSERT_EQ(frame->splash(), nullptr);
    const kit::Rect kept = p->placedRect();
    frame->move(0, 0, 700, 500);
    kittest::settle();
    EXPECT_EQ(p->placedRect(), kept);
}

TEST_F(StartUp, TheFrameOpensMaximisedAndRemembersItsNormalPlace) {
    startFrame();
    EXPECT_TRUE(frame->isMaximised());
    EXPECT_EQ(theDesktopOptions->frameMaximised, 1);
    frame->show(kit::showcmd::restore);
    kittest::settle();
    frame->move(30, 40, 500, 400);
    kittest::settle();
    EXPECT_EQ(theDesktopOptions->frameMaximised, 0);
    // Its contents, without the decorations round them.
    const kit::Rect r = frame->contentRect();
    EXPECT_NE(r, frame->windowRect());
    EXPECT_EQ(theDesktopOptions->frameLeft, r.left);
    EXPECT_EQ(theDesktopOptions->frameTop, r.top);
    EXPECT_EQ(theDesktopOptions->frameRight, r.right);
    EXPECT_EQ(theDesktopOptions->frameBottom, r.bottom);
}

TEST_F(StartUp, TheBarsAreSwitchedByTheirCommandsWithCheckMarks) {
    startFrame();
    EXPECT_TRUE(theProgBar->created());
    EXPECT_TRUE(theStatusBar->created());
    send(cmd::viewProgramBar);
    EXPECT_EQ(theDesktopOptions->programBarShown, 0);
    EXPECT_FALSE(theProgBar->created());
    EXPECT_FALSE(theMenuBar->isItemChecked(cmd::viewProgramBar));
    send(cmd::viewStatusBar);
    EXPECT_FALSE(theStatusBar->created());
    send(cmd::viewProgramBar);
    EXPECT_TRUE(theProgBar->created());
    EXPECT_TRUE(theMenuBar->isItemChecked(cmd::viewProgramBar));
    // Hidden, the bar keeps its buttons' states.
    EXPECT_TRUE(theProgBar->isEnabled(bar::open));
}

// --- help ----------------------------------------------------------------------------

class Help : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        std::filesystem::copy_file(PELMOR_TEST_DATA "/../../app/help/pelmor-help.html", path("pelmor-help.html"));
        startFrame();
        frame->helpFile().setPath(dir + "/");
    }
};

TEST_F(Help, ContentsSearchAndQuit) {
    kit::HelpViewer& viewer = frame->helpFile().viewer();
    EXPECT_EQ(frame->helpFile().path(), path("pelmor-help.html"));
    send(cmd::helpContents);
    EXPECT_TRUE(viewer.isOpen());
    EXPECT_EQ(viewer.path(), path("pelmor-help.html"));
    EXPECT_EQ(viewer.anchor(), "");
    EXPECT_EQ(viewer.title(), "Pelmor Help");
    send(cmd::helpSearch);
    EXPECT_EQ(viewer.anchor(), "index");
    // F1 is Contents.
    send(cmd::helpSearch);
    app().postKeyForTesting(kit::vk::f1);
    kittest::settle();
    EXPECT_EQ(viewer.anchor(), "");
    // Exit closes it.
    kit::ScriptedAnswerer boxes;
    frame->exit();
    EXPECT_FALSE(viewer.isOpen());
}

TEST_F(Help, AMissingFileIsSaid) {
    frame->helpFile().setPath(dir + "/nothing/");
    kit::ScriptedAnswerer boxes;
    send(cmd::helpContents);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Help file " + dir + "/nothing/pelmor-help.html not found.   ");
    EXPECT_EQ(boxes.shown()[0].caption, "Help");
    EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconInformation);
    EXPECT_FALSE(frame->helpFile().viewer().isOpen());
}

TEST_F(Help, KeysOfTheTableReachTheirCommands) {
    // Ctrl+O is Open.
    kit::ScriptedFileChooser chooser;
    app().postKeyForTesting('O', kit::mod::ctrl);
    kittest::settle();
    ASSERT_EQ(chooser.shown().size(), 1u);
    EXPECT_EQ(chooser.shown()[0].request.title, "Open");
    EXPECT_EQ(chooser.shown()[0].request.initialName, theSettings->progDir + "Samples/*.cvx;*.cvp");
    EXPECT_EQ(chooser.shown()[0].request.filters.size(), 5u);
    EXPECT_EQ(chooser.shown()[0].request.defaultExtension, ".cvp");
    // Ctrl+F is Find, refused while no program is open.
    app().postKeyForTesting('F', kit::mod::ctrl);
    kittest::settle();
    EXPECT_EQ(chooser.shown().size(), 1u);
}

}  // namespace
