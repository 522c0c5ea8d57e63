// Closing program windows and the frame: the input file's question
// answered each way, a running program, a nested run, Close All refused by
// a window, Exit and the end of the session, and the menus and buttons
// after the last window went.
#include "core/runtime/settings.h"
#include "kit/dialogs/filedialog.h"
#include "tests/app/expected_texts.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

class Closing : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
        program = assemble("demo.cvx", shelltest::sumProgram(10000000, false));
    }
    qProgram* openChanged(const std::string& file) {
        qProgram* p = open(file);
        EXPECT_NE(p, nullptr);
        pasteInput(p->inputView(), {"first line", "second line"});
        return p;
    }
    // A program whose input file NAME.txt, its lines ending in `end`, is
    // changed and saved on closing, without a dialog; the old text is the
    // backup NAME~.txt.
    void savesNamedInputFile(const std::string& name, const std::string& end) {
        const std::string input = name + ".txt";
        shelltest::writeFile(path(input), "old\tfield" + end);
        const std::string named = assemble(name + ".cvx", "input \"" + input + "\"\n" + shelltest::sumProgram(10, false));
        openChanged(named);
        kit::ScriptedAnswerer boxes({kit::answer::yes});
        send(cmd::close);
        ASSERT_EQ(boxes.shown().size(), 1u);
        std::string text = expected::inputChangedNamed;
        text.replace(text.find("<input>"), 7, path(input));
        EXPECT_EQ(boxes.shown()[0].text, text);
        EXPECT_EQ(frame->programCount(), 0);
        EXPECT_EQ(shelltest::readFile(path(input)), "first line" + end + "second line" + end);
        EXPECT_EQ(shelltest::readFile(path(name + "~.txt")), "old\tfield" + end);
    }

    std::string program;
};

TEST_F(Closing, TheChangedInputFileIsSavedOnYes) {
    qProgram* p = openChanged(program);
    kit::ScriptedAnswerer boxes({kit::answer::yes});
    kit::ScriptedFileChooser chooser({{true, path("kept.txt"), 0}});
    send(cmd::close);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, expected::inputChangedUnnamed);
    EXPECT_EQ(boxes.shown()[0].caption, "Close");
    EXPECT_EQ(boxes.shown()[0].style & kit::mb::buttonMask, kit::mb::yesNoCancel);
    ASSERT_EQ(chooser.shown().size(), 1u);
    EXPECT_EQ(chooser.shown()[0].request.title, "Save Input File As");
    EXPECT_EQ(chooser.shown()[0].request.initialName, path("demo.txt"));
    EXPECT_EQ(frame->programCount(), 0);
    (void)p;
    // A new input file's lines end in LF.
    EXPECT_EQ(shelltest::readFile(path("kept.txt")), "first line\nsecond line\n");
}

TEST_F(Closing, ANamedInputFileIsSavedWithoutADialog) { savesNamedInputFile("crlf", "\r\n"); }

// The input file keeps the line ends it had.
TEST_F(Closing, AnLfInputFileIsSavedWithLf) { savesNamedInputFile("lf", "\n"); }

TEST_F(Closing, NoClosesWithoutSavingAndCancelKeepsTheWindow) {
    openChanged(program);
    {
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        send(cmd::close);
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(frame->programCount(), 1);
    }
    {
        // Yes, then the Save As dialog cancelled: the window stays.
        kit::ScriptedAnswerer boxes({kit::answer::yes});
        kit::ScriptedFileChooser chooser;
        send(cmd::close);
        EXPECT_EQ(chooser.shown().size(), 1u);
        EXPECT_EQ(frame->programCount(), 1);
    }
    {
        kit::ScriptedAnswerer boxes({kit::answer::no});
        send(cmd::close);
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(frame->programCount(), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(path("demo.txt")));
}

TEST_F(Closing, ARunningProgramAsksAndANestedRunRefuses) {
    qProgram* p = open(program);
    send(cmd::run);
    passes(2);
    ASSERT_TRUE(p->runState().executing);
    std::string running = expected::stillRunning;
    running.replace(running.find("<path>"), 6, program);
    {
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        send(cmd::close);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, running);
        EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
        EXPECT_EQ(frame->programCount(), 1);
    }
    {
        // Inside a library call: the interrupt is offered, the window stays.
        p->executor()->dllCallDepth = 1;
        kit::ScriptedAnswerer boxes({kit::answer::yes});
        send(cmd::close);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Cannot close - running process. Interrupt Process?");
        EXPECT_EQ(boxes.shown()[0].caption, "Close");
        EXPECT_EQ(p->executor()->interruptRequest, 1);
        EXPECT_EQ(frame->programCount(), 1);
        p->executor()->dllCallDepth = 0;
    }
    {
        kit::ScriptedAnswerer boxes({kit::answer::ok});
        send(cmd::close);
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(frame->programCount(), 0);
    }
}

TEST_F(Closing, CloseAllRefusedByTheSecondWindow) {
    qProgram* first = open(program);
    qProgram* second = openChanged(assemble("second.cvx", shelltest::sumProgram(5, false)));
    qProgram* third = open(assemble("third.cvx", shelltest::sumProgram(6, false)));
    ASSERT_TRUE(first && second && third);
    kit::ScriptedAnswerer boxes({kit::answer::cancel});
    send(cmd::closeAll);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Close All");
    EXPECT_EQ(frame->programs(), (std::vector<qProgram*>{second, third}));
    passes(2);
    // The program commands stay enabled.
    EXPECT_TRUE(theMenuBar->isItemEnabled(cmd::run));
    EXPECT_TRUE(theMenuBar->isItemEnabled(cmd::saveReportAs));
    EXPECT_TRUE(theProgBar->isEnabled(bar::stop));
}

TEST_F(Closing, AfterTheLastWindowOnlyOpenExitAndTheRecentFilesAreEnabled) {
    open(program);
    open(assemble("other.cvx", shelltest::sumProgram(5, false)));
    EXPECT_TRUE(theMenuBar->isItemEnabled(cmd::run));
    send(cmd::closeAll);
    EXPECT_EQ(frame->programCount(), 0);
    // The update comes with the next idle pass.
    EXPECT_TRUE(frame->uiUpdatePending());
    passes(1);
    EXPECT_FALSE(frame->uiUpdatePending());
    std::vector<int> enabled;
    for (const qCommandInfo& row : commandTable())
        if (row.id != 0 && row.id != cmd::firstRecentFile && theMenuBar->hasItem(row.id) &&
            theMenuBar->isItemEnabled(row.id))
            enabled.push_back(row.id);
    EXPECT_EQ(enabled, (std::vector<int>{cmd::open, cmd::printerSetup, cmd::exit, cmd::viewProgramBar, cmd::viewStatusBar,
                                         cmd::helpContents, cmd::about}));
    EXPECT_TRUE(theMenuBar->isItemEnabled(cmd::firstRecentFile));
    EXPECT_TRUE(theMenuBar->isItemEnabled(cmd::firstRecentFile + 1));
    std::vector<int> buttons;
    for (int b = 0; b < bar::count; ++b)
        if (theProgBar->isEnabled(b)) buttons.push_back(b);
    EXPECT_EQ(buttons, (std::vector<int>{bar::open, bar::help}));
    for (int b = 0; b < bar::count; ++b) EXPECT_FALSE(theProgBar->isPressed(b));
    for (int i = 0; i < qProgStatusBar::itemCount; ++i) {
        if (i != qProgStatusBar::mode) {
            EXPECT_EQ(theStatusBar->itemText(i), "") << i;
        }
    }
    EXPECT_EQ(theSearchMenu->itemId(theSearchMenu->itemCount() - 1), cmd::goToLine);
}

TEST_F(Closing, TheNextWindowStaysMaximisedWhenAMaximisedOneCloses) {
    // Ctrl+F4, File > Close and the window's close box: each time the
    // window active before it comes up maximised in its place.
    std::vector<qProgram*> windows;
    for (int i = 0; i < 4; ++i) {
        windows.push_back(open(assemble("m" + std::to_string(i) + ".cvx", shelltest::sumProgram(5, false))));
        ASSERT_NE(windows.back(), nullptr);
    }
    windows.back()->show(kit::showcmd::maximised);
    kittest::settle();
    enum class Way { key, menu, closeBox };
    for (Way way : {Way::key, Way::menu, Way::closeBox}) {
        SCOPED_TRACE(static_cast<int>(way));
        qProgram* closing = frame->activeProgram();
        ASSERT_NE(closing, nullptr);
        ASSERT_TRUE(closing->isMaximised());
        switch (way) {
            case Way::key: app().postKeyForTesting(kit::vk::f1 + 3, kit::mod::ctrl); break;
            case Way::menu: send(cmd::close); break;
            case Way::closeBox: closing->close(); break;
        }
        kittest::settle();
        windows.pop_back();
        ASSERT_EQ(frame->programs(), windows);
        qProgram* next = frame->activeProgram();
        EXPECT_EQ(next, windows.back());
        EXPECT_TRUE(next->isMaximised());
        EXPECT_TRUE(next->isActive());
    }
}

TEST_F(Closing, WindowsOpenAtCascadingOffsetsAndTheWindowCommandsArrangeThem) {
    std::vector<kit::Point> corners;
    for (int i = 0; i < 5; ++i) {
        qProgram* p = open(assemble("p" + std::to_string(i) + ".cvx", shelltest::sumProgram(5, false)));
        ASSERT_NE(p, nullptr);
        corners.push_back({p->placedRect().left, p->placedRect().top});
    }
    EXPECT_EQ(corners, (std::vector<kit::Point>{{0, 0}, {20, 20}, {40, 40}, {60, 60}, {0, 0}}));
    const kit::Rect client = frame->mdiClientRect();
    EXPECT_EQ(frame->programs()[0]->placedRect().width(), client.width() - 60);
    send(cmd::cascade);
    std::vector<int> tops;
    for (qProgram* p : frame->programs()) tops.push_back(p->placedRect().top);
    std::sort(tops.begin(), tops.end());
    for (std::size_t i = 1; i < tops.size(); ++i) EXPECT_EQ(tops[i] - tops[i - 1], frame->cascadeStep());
    send(cmd::minimizeAll);
    for (qProgram* p : frame->programs()) EXPECT_TRUE(p->isMinimised());
    send(cmd::arrangeIcons);
    for (qProgram* p : frame->programs()) EXPECT_TRUE(p->isMinimised());
}

TEST_F(Closing, TheSessionEndsAsExitUnlessAWindowRefuses) {
    openChanged(program);
    {
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        EXPECT_FALSE(app().sessionEnding());
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "Exit");
        EXPECT_EQ(frame->programCount(), 1);
    }
    {
        kit::ScriptedAnswerer boxes({kit::answer::no});
        EXPECT_TRUE(app().sessionEnding());
        EXPECT_EQ(frame->programCount(), 0);
        // Exit remembered the window for the next start.
        EXPECT_EQ(theSettings->lastPrograms.count, 1);
        EXPECT_EQ(theSettings->lastPrograms.paths[0], program);
    }
}

}  // namespace
