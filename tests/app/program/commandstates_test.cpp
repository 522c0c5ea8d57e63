// What the menus and the program bar offer while a program prints, pauses
// and stops, with the keyboard focus in the view in front or elsewhere: the
// menu items and the buttons of the same commands agree at every moment,
// opening a menu changes nothing, and nothing is offered that would do
// nothing. The status bar's page count follows the Draft while it fills.
#include "kit/controls/tabcontrol.h"
#include "kit/window/clipboard.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

enum class State { idle, executing, paused, stopped };
enum class View { report, draft, input };

const char* nameOf(State s) {
    switch (s) {
        case State::idle: return "idle";
        case State::executing: return "executing";
        case State::paused: return "paused";
        case State::stopped: return "stopped";
    }
    return "";
}

class CommandStates : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
        // A long run that prints a line per step: the Draft fills pages.
        program = assemble("printing.cvx", shelltest::sumProgram(1000000, true));
    }

    void bringTo(qProgram& p, State s) {
        switch (s) {
            case State::idle: break;
            case State::executing:
                send(cmd::run);
                passes(40);
                break;
            case State::paused:
                send(cmd::run);
                passes(40);
                send(cmd::pause);
                break;
            case State::stopped: {
                send(cmd::run);
                passes(40);
                kit::ScriptedAnswerer boxes({kit::answer::yes});
                send(cmd::stop);
                break;
            }
        }
        kittest::settle();
        ASSERT_EQ(p.runState().executing, s == State::executing);
        ASSERT_EQ(p.runState().paused, s == State::paused);
    }

    // The bar's enabled buttons and the menu's enabled items of the same
    // commands, as one text each ("8201 8204 ..."), read as they stand.
    std::string barState() const {
        std::string text;
        for (int b = 0; b < bar::count; ++b)
            if (theProgBar->isEnabled(b)) text += std::to_string(theProgBar->commandOf(b)) + " ";
        return text;
    }
    std::string menuState() const {
        std::string text;
        for (int b = 0; b < bar::count; ++b) {
            const int id = theProgBar->commandOf(b);
            if (theMenuBar->hasItem(id) && theMenuBar->isItemEnabled(id)) text += std::to_string(id) + " ";
        }
        return text;
    }
    bool offered(int id) const { return theMenuBar->isItemEnabled(id); }

    std::string program;
};

TEST_F(CommandStates, MenuAndBarAgreeAfterEveryRunStateAndFocusChange) {
    kit::MemoryClipboard clip;
    kit::ScopedClipboard use(clip);
    for (View view : {View::report, View::draft, View::input}) {
        for (State state : {State::idle, State::executing, State::paused, State::stopped}) {
            for (bool focusInView : {true, false}) {
                SCOPED_TRACE(std::string("view ") + std::to_string(static_cast<int>(view)) + ", " + nameOf(state) +
                             (focusInView ? ", focus in the view" : ", focus on the frame"));
                qProgram* p = open(program);
                ASSERT_NE(p, nullptr);
                const int tab = view == View::report  ? qProgram::reportTab
                                : view == View::draft ? qProgram::draftTab
                                                      : qProgram::inputTab;
                p->tabs()->selectTab(tab);
                kittest::settle();
                kit::Window& shown = view == View::input ? p->inputView()->window() : p->currentDocument()->window();
                ASSERT_EQ(p->activeView(), &shown);
                // The program's output switches to the Draft: the view the
                // commands reach is whichever shows when they come.
                bringTo(*p, state);
                if (!focusInView) {
                    frame->setFocus();
                    kittest::settle();
                }
                kit::Window* front = p->activeView();
                ASSERT_NE(front, nullptr);
                const bool inInput = front == &p->inputView()->window();
                const std::string bar = barState();
                EXPECT_EQ(menuState(), bar);
                // Opening a menu recomputes the same states.
                theMenuBar->menuOfItem(cmd::undo)->announceOpening();
                EXPECT_EQ(menuState(), bar);
                EXPECT_EQ(barState(), bar);
                // Nothing is offered that does nothing.
                const bool executing = state == State::executing;
                if (inInput) {
                    EXPECT_EQ(offered(cmd::paste), false);  // the clipboard is empty
                    EXPECT_EQ(offered(cmd::deleteLine), !executing);
                } else {
                    for (int id : {cmd::undo, cmd::redo, cmd::cut, cmd::paste, cmd::deleteText, cmd::deleteLine,
                                   cmd::replace, cmd::replaceAgain})
                        EXPECT_FALSE(offered(id)) << id;
                    EXPECT_EQ(offered(cmd::selectAll), !executing);
                    EXPECT_EQ(offered(cmd::viewWholePage), !executing);
                    EXPECT_TRUE(offered(cmd::find));
                }
                EXPECT_EQ(offered(cmd::run), !executing);
                EXPECT_EQ(offered(cmd::pause), state != State::paused);
                // What is offered is carried out: Select All reaches the
                // view in front.
                if (!inInput && !executing && front != &p->draft()->window()) {
                    send(cmd::selectAll);
                    theMenuBar->menuOfItem(cmd::copy)->announceOpening();
                    EXPECT_TRUE(offered(cmd::copy));
                    EXPECT_TRUE(theProgBar->isEnabled(bar::copy));
                }
                if (view == View::draft && state == State::paused) {
                    // Paused after its output, the Draft's page count is in
                    // the status bar although the focus may be elsewhere.
                    EXPECT_EQ(theStatusBar->itemText(0),
                              "Page: 1/" + std::to_string(document(p->draft()).pageCount()));
                }
                kit::ScriptedAnswerer boxes({kit::answer::ok});
                ASSERT_TRUE(frame->closeAll("Close All", false));
                passes(1);
            }
        }
    }
}

// A Report opened by itself: its window offers, in the menus and on the bar
// alike, what it carries out and nothing it does not.
TEST_F(CommandStates, ADocumentWindowOffersOnlyWhatItDoes) {
    kit::MemoryClipboard clip;
    kit::ScopedClipboard use(clip);
    clip.setText("some text");
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    const std::string report = save(p->report(), "alone.rep");
    qProgram* alone = open(report);
    ASSERT_NE(alone, nullptr);
    ASSERT_TRUE(alone->isDocumentOnly());
    const std::string bar = barState();
    theMenuBar->menuOfItem(cmd::undo)->announceOpening();
    EXPECT_EQ(menuState(), bar);
    // Typing, the Draft and the input file are not the document's.
    for (int id : {cmd::undo, cmd::redo, cmd::cut, cmd::paste, cmd::deleteText, cmd::deleteLine, cmd::replace,
                   cmd::replaceAgain, cmd::clearDraft, cmd::saveReportAs, cmd::saveDraftAs, cmd::newInputFile,
                   cmd::openInputFile, cmd::saveInputFileAs, cmd::run, cmd::pause, cmd::stop})
        EXPECT_FALSE(offered(id)) << id;
    for (int b : {bar::undo, bar::redo, bar::cut, bar::paste, bar::replace, bar::replaceAgain, bar::run})
        EXPECT_FALSE(theProgBar->isEnabled(b)) << b;
    // What it does is offered.
    for (int id : {cmd::save, cmd::print, cmd::selectAll, cmd::find, cmd::findAgain, cmd::goToTop, cmd::goToEnd,
                   cmd::goToPage, cmd::viewWholePage, cmd::viewSpecialCharacters})
        EXPECT_TRUE(offered(id)) << id;
    for (int b : {bar::save, bar::print, bar::find, bar::findAgain, bar::wholePage, bar::specialCharacters})
        EXPECT_TRUE(theProgBar->isEnabled(b)) << b;
    send(cmd::selectAll);
    theMenuBar->menuOfItem(cmd::copy)->announceOpening();
    EXPECT_TRUE(offered(cmd::copy));
    EXPECT_TRUE(theProgBar->isEnabled(bar::copy));
    EXPECT_EQ(menuState(), barState());
}

TEST_F(CommandStates, PasteIsOfferedInTheInputFileOnlyWithTextToPaste) {
    kit::MemoryClipboard clip;
    kit::ScopedClipboard use(clip);
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    p->tabs()->selectTab(qProgram::inputTab);
    kittest::settle();
    theMenuBar->menuOfItem(cmd::paste)->announceOpening();
    EXPECT_FALSE(offered(cmd::paste));
    EXPECT_FALSE(theProgBar->isEnabled(bar::paste));
    clip.setText("some text");
    theMenuBar->menuOfItem(cmd::paste)->announceOpening();
    EXPECT_TRUE(offered(cmd::paste));
    EXPECT_TRUE(theProgBar->isEnabled(bar::paste));
    send(cmd::paste);
    EXPECT_EQ(inputLines(p->inputView()), std::vector<std::string>{"some text"});
}

TEST_F(CommandStates, ThePageCountFollowsTheDraftWhileItFillsWithoutTheFocus) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    p->tabs()->selectTab(qProgram::draftTab);
    kittest::settle();
    frame->setFocus();
    kittest::settle();
    ASSERT_FALSE(p->draft()->window().hasFocus());
    send(cmd::run);
    qAppDocument& draft = document(p->draft());
    for (int i = 0; i < 4000 && draft.pageCount() < 3; ++i) idlePass();
    ASSERT_GE(draft.pageCount(), 3);
    passes(5);
    const std::string shown = theStatusBar->itemText(0);
    const std::string count = "/" + std::to_string(draft.pageCount());
    EXPECT_EQ(shown.substr(shown.size() - count.size()), count) << shown;
    send(cmd::pause);
    EXPECT_EQ(theStatusBar->itemText(0), "Page: 1/" + std::to_string(draft.pageCount()));
}

}  // namespace
