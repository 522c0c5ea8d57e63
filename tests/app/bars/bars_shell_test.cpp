// The program bar, the status bar and the option groups inside the real
// shell: the bar's buttons as a table of run states, bar hidden or shown and
// the view shown; clicks, the last window, colour changes, the View
// commands with their check marks and the room the bars take, the menu
// hints, About, and the option groups through Exit and a new start.
#include <QApplication>
#include <QPalette>

#include <sstream>

#include "app/bars/splash.h"
#include "app/options/options.h"
#include "app/program/inputeditor.h"
#include "core/runtime/settings.h"
#include "document/body/docmodel.h"
#include "kit/controls/menu.h"
#include "kit/controls/statusline.h"
#include "kit/controls/tabcontrol.h"
#include "kit/controls/toolbar.h"
#include "kit/dialogs/formdialog.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/syscolors.h"
#include "kit/window/clipboard.h"
#include "kit/window/strip.h"
#include "tests/app/shell_fixture.h"
#include "text/editor/blockdisp.h"
#include "text/input/editor.h"

namespace {

using shelltest::ShellTest;

// The buttons by index, as the rows name them.
const char* const buttonNames[bar::count] = {
    "open", "save", "print",   "undo", "redo",  "cut",  "copy",    "paste", "find",
    "again", "replace", "replaceAgain", "run", "pause", "stop", "special", "whole", "help",
};

// Save, Print and Copy follow what the views hold (a selection, a printer);
// the rows leave them out.
bool decidedByViews(int index) { return index == bar::save || index == bar::print || index == bar::copy; }

std::string namesOf(const std::function<bool(int)>& on) {
    std::string s;
    for (int i = 0; i < bar::count; ++i) {
        if (decidedByViews(i) || !on(i)) continue;
        if (!s.empty()) s += ' ';
        s += buttonNames[i];
    }
    return s;
}

class BarsInShell : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
        program = assemble("demo.cvx", shelltest::sumProgram(10000000, false));
    }

    // The flags' enabled and pressed buttons.
    static std::string enabledFlags() { return namesOf([](int i) { return theProgBar->isEnabled(i); }); }
    static std::string pressedFlags() { return namesOf([](int i) { return theProgBar->isPressed(i); }); }
    // What the kit bar shows; "no bar" while there is none.
    static std::string enabledShown() {
        kit::ToolBar* k = theProgBar->kitBar();
        if (!k) return "no bar";
        return namesOf([k](int i) { return k->isEnabled(theProgBar->commandOf(i)); });
    }
    static std::string pressedShown() {
        kit::ToolBar* k = theProgBar->kitBar();
        if (!k) return "no bar";
        return namesOf([k](int i) { return k->isPressed(theProgBar->commandOf(i)); });
    }

    // Clicks a button of the shown bar as the mouse does.
    void click(int index) {
        kit::ToolBar* k = theProgBar->kitBar();
        ASSERT_NE(k, nullptr);
        const kit::Rect r = k->buttonRect(theProgBar->commandOf(index));
        const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        app().postMouseForTesting(*k, kit::MouseAction::press, x, y);
        app().postMouseForTesting(*k, kit::MouseAction::release, x, y);
        kittest::settle();
    }

    // The system colours change (one of them to `rgb`) and change back, as
    // the window system tells the frame.
    static void systemColoursChange(int index, std::uint32_t rgb) {
        kit::setSysColorForTesting(index, rgb);
        const QPalette before = QApplication::palette();
        QPalette changed = before;
        changed.setColor(QPalette::Button, QColor(0x33, 0x66, 0x99));
        QApplication::setPalette(changed);
        kittest::settle();
        QApplication::setPalette(before);
        kittest::settle();
        kit::clearSysColorsForTesting();
    }

    std::string settingsPath() const { return theSettings ? std::string(theSettings->iniPath) : std::string(); }

    std::string program;
};

// --- the bar's state machine ------------------------------------------------------------------

enum class View { input, document };

struct BarRow {
    const char* state;
    bool executing, paused, runRequested, pauseRequested, stopRequested;
    View view;
    const char* enabled;  // the buttons enabled, in index order (Save, Print, Copy left out)
    const char* pressed;
    const char* runText;
};

// Run enabled unless executing or a run is requested; Pause unless paused
// or a run is requested; Stop always. Run down while executing or
// requested, Pause down while paused or a pause is requested. The input
// view: Undo, Redo, Cut and Paste as its editor offers them (here nothing
// to undo, no selection and an empty clipboard: off), Find, Find again on,
// Replace and Replace again only while nothing runs, is paused or
// requested, Special characters and Whole page off. A document: the editing buttons and Replace off, Find
// on, Special characters and Whole page unless the program executes. Open
// and Help stay on.
const BarRow barRows[] = {
    {"idle", false, false, false, false, false, View::input,
     "open find again replace replaceAgain run pause stop help", "", ""},
    {"idle", false, false, false, false, false, View::document,
     "open find again run pause stop special whole help", "", ""},
    {"executing", true, false, false, false, false, View::input,
     "open find again pause stop help", "run", "Running"},
    {"executing", true, false, false, false, false, View::document, "open find again pause stop help", "run",
     "Running"},
    {"executing, pause requested", true, false, false, true, false, View::input,
     "open find again pause stop help", "run", "Pausing"},
    {"executing, pause requested", true, false, false, true, false, View::document,
     "open find again pause stop help", "run", "Pausing"},
    {"executing, stop requested", true, false, false, false, true, View::input,
     "open find again pause stop help", "run", "Stopping"},
    {"executing, stop requested", true, false, false, false, true, View::document,
     "open find again pause stop help", "run", "Stopping"},
    {"paused", false, true, false, false, false, View::input, "open find again run stop help",
     "pause", "Pause"},
    {"paused", false, true, false, false, false, View::document,
     "open find again run stop special whole help", "pause", "Pause"},
    {"paused, stop requested", false, true, false, false, true, View::input,
     "open find again run stop help", "pause", "Pause"},
    {"paused, stop requested", false, true, false, false, true, View::document,
     "open find again run stop special whole help", "pause", "Pause"},
    {"starting (paused, run requested)", false, true, true, false, false, View::input,
     "open find again stop help", "run", "Running"},
    {"starting (paused, run requested)", false, true, true, false, false, View::document,
     "open find again stop special whole help", "run", "Running"},
    {"idle, run requested", false, false, true, false, false, View::input,
     "open find again stop help", "run", "Running"},
    {"idle, run requested", false, false, true, false, false, View::document,
     "open find again stop special whole help", "run", "Running"},
    {"idle, pause requested", false, false, false, true, false, View::input,
     "open find again run pause stop help", "pause", "Pausing"},
    {"idle, pause requested", false, false, false, true, false, View::document,
     "open find again run pause stop special whole help", "pause", "Pausing"},
    {"idle, stop requested", false, false, false, false, true, View::input,
     "open find again run pause stop help", "", "Stopping"},
    {"idle, stop requested", false, false, false, false, true, View::document,
     "open find again run pause stop special whole help", "", "Stopping"},
};

TEST_F(BarsInShell, TheBarFollowsTheRunStateAndTheViewHiddenOrShown) {
    kit::MemoryClipboard clip;
    kit::ScopedClipboard use(clip);
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    const kit::Rect withBar = frame->mdiClientRect();
    for (const bool hiddenMeanwhile : {false, true}) {
        for (const BarRow& row : barRows) {
            SCOPED_TRACE(std::string(row.state) + (row.view == View::input ? ", input" : ", document") +
                         (hiddenMeanwhile ? ", bar hidden meanwhile" : ", bar shown"));
            // From an idle window, as the end of a run leaves it.
            p->runStateForTesting() = qProgram::RunState{};
            p->updateRunUi();
            if (hiddenMeanwhile) {
                send(cmd::viewProgramBar);
                ASSERT_EQ(theProgBar->kitBar(), nullptr);
            }
            qProgram::RunState& s = p->runStateForTesting();
            s.executing = row.executing;
            s.paused = row.paused;
            s.runRequested = row.runRequested;
            s.pauseRequested = row.pauseRequested;
            s.stopRequested = row.stopRequested;
            s.requestPending = row.runRequested || row.pauseRequested || row.stopRequested;
            p->updateRunUi();
            // The view is shown anew, so it sets its buttons for this state.
            const int tab = row.view == View::input ? qProgram::inputTab : qProgram::reportTab;
            p->tabs()->selectTab(tab == qProgram::inputTab ? qProgram::draftTab : qProgram::inputTab);
            kittest::settle();
            p->tabs()->selectTab(tab);
            kittest::settle();

            EXPECT_EQ(enabledFlags(), row.enabled);
            EXPECT_EQ(pressedFlags(), row.pressed);
            EXPECT_EQ(theStatusBar->itemText(qProgStatusBar::runState), row.runText);
            EXPECT_EQ(theStatusBar->shownText(qProgStatusBar::runState), row.runText);
            if (hiddenMeanwhile) {
                EXPECT_EQ(enabledShown(), "no bar");
                EXPECT_EQ(frame->mdiClientRect().top, withBar.top - theProgBar->height());
                send(cmd::viewProgramBar);
            }
            // The bar shows exactly what the flags hold.
            EXPECT_EQ(enabledShown(), row.enabled);
            EXPECT_EQ(pressedShown(), row.pressed);
            EXPECT_EQ(frame->mdiClientRect(), withBar);
        }
    }
    p->runStateForTesting() = qProgram::RunState{};
}

TEST_F(BarsInShell, PressingTwiceChangesNothingAndADisabledClickSendsNothing) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    p->tabs()->selectTab(qProgram::reportTab);
    kittest::settle();
    kit::ToolBar& k = *theProgBar->kitBar();

    theProgBar->setButtonPressed(bar::pause, true);
    const std::string flags = pressedFlags();
    theProgBar->setButtonPressed(bar::pause, true);
    EXPECT_EQ(pressedFlags(), flags);
    EXPECT_TRUE(k.isPressed(cmd::pause));
    theProgBar->setButtonPressed(bar::pause, false);
    EXPECT_FALSE(theProgBar->isPressed(bar::pause));
    EXPECT_FALSE(k.isPressed(cmd::pause));

    // The document has the focus; Undo is off there, Find on. Find and
    // Find Again reach the document, whose dialogs are cancelled.
    shelltest::ProbeView& report = probe(p->report());
    kit::ScriptedDialogs dialogs([](const kit::ShownDialog&) { return std::vector<kit::DialogStep>{{{}, {}, 2}}; });
    kit::ScriptedAnswerer boxes;
    report.window().setFocus();
    kittest::settle();
    ASSERT_FALSE(theProgBar->isEnabled(bar::undo));
    ASSERT_TRUE(theProgBar->isEnabled(bar::find));
    const int before = report.commandCount;
    click(bar::undo);
    EXPECT_EQ(report.commandCount, before);
    click(bar::find);
    EXPECT_EQ(report.commandCount, before + 1);
    // The bar did not keep the focus: the next click reaches the document too.
    EXPECT_TRUE(report.window().hasFocus());
    click(bar::findAgain);
    EXPECT_EQ(report.commandCount, before + 2);

    // Run pressed on the bar latches until the command says otherwise: the
    // program runs, and the button stays down.
    click(bar::run);
    EXPECT_TRUE(p->runState().executing || p->runState().runRequested);
    EXPECT_TRUE(k.isPressed(cmd::run));
    EXPECT_FALSE(k.isEnabled(cmd::run));
    kit::ScriptedAnswerer closing({kit::answer::ok});
    frame->closeAll("Close All", false);
}

TEST_F(BarsInShell, AfterTheLastWindowOnlyOpenAndHelpAndNoStatusTexts) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    send(cmd::run);
    passes(2);
    ASSERT_TRUE(p->runState().executing);
    ASSERT_EQ(theStatusBar->shownText(qProgStatusBar::runState), "Running");
    {
        kit::ScriptedAnswerer boxes({kit::answer::ok});
        frame->closeAll("Close All", false);
    }
    passes(1);
    ASSERT_EQ(frame->programCount(), 0);
    const auto allButtons = [](const std::function<bool(int)>& on) {
        std::string s;
        for (int i = 0; i < bar::count; ++i)
            if (on(i)) s += std::string(s.empty() ? "" : " ") + buttonNames[i];
        return s;
    };
    EXPECT_EQ(allButtons([](int i) { return theProgBar->isEnabled(i); }), "open help");
    EXPECT_EQ(allButtons([](int i) { return theProgBar->isPressed(i); }), "");
    kit::ToolBar* k = theProgBar->kitBar();
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(allButtons([k](int i) { return k->isEnabled(theProgBar->commandOf(i)); }), "open help");
    EXPECT_EQ(allButtons([k](int i) { return k->isPressed(theProgBar->commandOf(i)); }), "");
    for (int i = 0; i < qProgStatusBar::itemCount; ++i) EXPECT_EQ(theStatusBar->shownText(i), "") << i;
}

TEST_F(BarsInShell, ASystemColourChangeKeepsStatesAndToolTips) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    p->tabs()->selectTab(qProgram::inputTab);
    kittest::settle();
    theProgBar->setButtonPressed(bar::pause, true);
    theStatusBar->setMessage("Editor");
    theStatusBar->showModified(true);
    const std::string enabled = enabledShown(), pressed = pressedShown();
    std::vector<std::string> texts;
    for (int i = 0; i < qProgStatusBar::itemCount; ++i) texts.push_back(theStatusBar->shownText(i));

    systemColoursChange(kit::syscolor::buttonFace, 0x336699);

    EXPECT_EQ(enabledShown(), enabled);
    EXPECT_EQ(pressedShown(), pressed);
    EXPECT_TRUE(theProgBar->isPressed(bar::pause));
    for (const qCommandInfo& row : commandTable())
        if (row.bar.slot > 0) {
            EXPECT_EQ(theProgBar->kitBar()->toolTip(row.id), row.bar.tip) << row.id;
        }
    for (int i = 0; i < qProgStatusBar::itemCount; ++i) EXPECT_EQ(theStatusBar->shownText(i), texts[i]) << i;
    EXPECT_EQ(theStatusBar->shownText(qProgStatusBar::message), "Editor");
    EXPECT_EQ(theStatusBar->shownText(qProgStatusBar::modified), "Modified");
    kit::ScriptedAnswerer closing({kit::answer::ok});
    frame->closeAll("Close All", false);
}

// --- the View commands, hints and About ----------------------------------------------------------

TEST_F(BarsInShell, TheViewCommandsToggleTheBarsWithTheirCheckMarksAndTheirRoom) {
    const kit::Rect both = frame->mdiClientRect();
    const int barHeight = theProgBar->stripHeight();
    const int statusHeight = theStatusBar->stripHeight();
    EXPECT_EQ(barHeight, 25);
    EXPECT_GT(statusHeight, 0);
    theMenuBar->announceOpening();
    EXPECT_TRUE(theMenuBar->isItemChecked(cmd::viewProgramBar));
    EXPECT_TRUE(theMenuBar->isItemChecked(cmd::viewStatusBar));

    send(cmd::viewProgramBar);
    EXPECT_EQ(theDesktopOptions->programBarShown, 0);
    EXPECT_FALSE(theMenuBar->isItemChecked(cmd::viewProgramBar));
    EXPECT_EQ(theProgBar->kitBar(), nullptr);
    EXPECT_EQ(frame->mdiClientRect().top, both.top - barHeight);
    EXPECT_EQ(frame->mdiClientRect().bottom, both.bottom);

    send(cmd::viewStatusBar);
    EXPECT_EQ(theDesktopOptions->statusBarShown, 0);
    EXPECT_FALSE(theMenuBar->isItemChecked(cmd::viewStatusBar));
    EXPECT_EQ(theStatusBar->line(), nullptr);
    EXPECT_EQ(frame->mdiClientRect().bottom, both.bottom + statusHeight);

    // Hidden, the status bar keeps what it is told.
    theStatusBar->showModified(true);
    send(cmd::viewStatusBar);
    send(cmd::viewProgramBar);
    EXPECT_TRUE(theMenuBar->isItemChecked(cmd::viewProgramBar));
    EXPECT_TRUE(theMenuBar->isItemChecked(cmd::viewStatusBar));
    EXPECT_EQ(frame->mdiClientRect(), both);
    EXPECT_EQ(theStatusBar->shownText(qProgStatusBar::modified), "Modified");
    EXPECT_EQ(enabledShown(), "open help");
}

TEST_F(BarsInShell, MenuHintsComeFromTheCommandTable) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    {
        kit::ScriptedAnswerer closing({kit::answer::ok});
        frame->closeAll("Close All", true);
    }
    // The closed program is a recent file now.
    ASSERT_TRUE(theMenuBar->hasItem(cmd::firstRecentFile));
    theStatusBar->setMessage("Document saved");
    ASSERT_TRUE(kit::highlightMenuItemForTesting(*theMenuBar, cmd::firstRecentFile));
    EXPECT_EQ(theStatusBar->shownText(qProgStatusBar::message), "Open this program");
    kit::highlightMenuItemForTesting(*theMenuBar, cmd::viewStatusBar);
    EXPECT_EQ(theStatusBar->shownText(qProgStatusBar::message), "Show the Status bar (turn off to hide)");
    kit::highlightMenuItemForTesting(*theMenuBar, cmd::about);
    EXPECT_EQ(theStatusBar->shownText(qProgStatusBar::message),
              "Show version number, web site, and e-mail addresses");
    kit::closeMenuForTesting(*theMenuBar);
    kittest::settle();
    EXPECT_EQ(theStatusBar->shownText(qProgStatusBar::message), "Document saved");
}

TEST_F(BarsInShell, AboutIsTheAboutDialog) {
    kit::ScriptedDialogs script;
    script.push(kit::DialogStep{{}, {}, 2});
    send(cmd::about);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].caption, "About Pelmor");
    EXPECT_EQ(script.shown()[0].texts.at(1), "OK");
}

TEST_F(BarsInShell, TheOptionCommandsGiveTheGroupsToEveryProgramWindow) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    qEditor& editor = dynamic_cast<qInputEditorView&>(*p->inputView()).editor();

    // A 20-point face for the input editors: the editor takes the font, and
    // the glyph strip is made again for its larger cells.
    std::unique_ptr<kit::Display> screen = kit::RasterDisplay::screenInfo();
    theEditorOptions->readLine("Liberation Mono,20 0 0 11 3 0 25", *screen);
    ASSERT_EQ(theEditorOptions->size, 20);
    send(cmd::editorOptions);
    EXPECT_EQ(editor.font, theEditorOptions->regularFont);
    EXPECT_EQ(editor.lineHeight, theEditorOptions->charHeight);
    ASSERT_NE(theBlockDisp, nullptr);
    EXPECT_EQ(theBlockDisp->cellWidth(), editor.charWidth);
    EXPECT_EQ(theBlockDisp->cellHeight(), editor.lineHeight);

    // A custom text colour for documents: the Report's colour table takes it.
    theDocumentOptions->readLine("1 0 0 0 1 1 1 1 0 17 0 8 10 20 30 25");
    send(cmd::documentOptions);
    const qColorEntry* text = p->report()->model().docInfo.colorTable.entry(0);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->sameRgb(10, 20, 30));

    // A system colour change puts the automatic colours back.
    systemColoursChange(kit::syscolor::windowText, 0x000000);
    EXPECT_EQ(theDocumentOptions->textIndex, 0);
    EXPECT_TRUE(p->report()->model().docInfo.colorTable.entry(0)->sameRgb(0, 0, 0));
    kit::ScriptedAnswerer closing({kit::answer::ok});
    frame->closeAll("Close All", false);
}

// --- the option groups through Exit and a new start -------------------------------------------------

TEST_F(BarsInShell, OptionGroupsSurviveExitAndANewStart) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    send(cmd::viewStatusBar);
    // A custom document colour, as a future dialog would set it.
    theDocumentOptions->readLine("1 0 0 0 1 1 1 1 1 17 0 8 10 20 30 25");
    const std::string ini = settingsPath();
    ASSERT_FALSE(ini.empty());
    {
        kit::ScriptedAnswerer boxes;
        ASSERT_TRUE(frame->exit());
    }
    const std::string desktop = theDesktopOptions->formatLine();
    EXPECT_EQ(desktop.substr(0, 6), "1 0 0 ");
    frame.reset();
    kittest::settle();

    const std::string written = shelltest::readFile(ini);
    std::istringstream in(written);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 10u) << written;
    const std::vector<std::string> expectedTail = {
        "[programs]\r", program + "\r", "[desktop]\r", desktop + "\r", "[editor]\r", "Default,10 0 0 11 3 0 25\r",
        "[document]\r", "1 0 0 0 1 1 1 1 1 17 0 8 10 20 30 25\r"};
    EXPECT_EQ(lines[0], "[lastfiles]\r");
    EXPECT_EQ(std::vector<std::string>(lines.end() - 8, lines.end()), expectedTail) << written;

    // A new start takes them back: the status bar stays hidden, the program
    // reopens, new documents get the custom text colour.
    startFrame();
    EXPECT_EQ(theDesktopOptions->statusBarShown, 0);
    EXPECT_EQ(theStatusBar->line(), nullptr);
    EXPECT_NE(theProgBar->kitBar(), nullptr);
    EXPECT_EQ(theDocumentOptions->textColor, 0x0A141Eu);
    EXPECT_EQ(theDocumentOptions->units, 1);
    EXPECT_EQ(theDesktopOptions->formatLine(), desktop);
    EXPECT_EQ(frame->programCount(), 1);
}

}  // namespace
