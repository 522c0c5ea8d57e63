// The window in front owns the program bar, the status bar and the menus:
// after every change of it (minimising, picking a window from the Window
// menu or from the keys, restoring, a click into a window behind, closing,
// Close All) they show what that window shows, whatever the windows behind
// hear on the way.
#include <string>
#include <vector>

#include "kit/controls/tabcontrol.h"
#include "kit/window/input.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

// What the bars show of a window: the status bar's items and the editing
// buttons, with the menu items of the same commands.
struct Shown {
    std::vector<std::string> status;
    std::string bar;
    std::string menu;
    bool operator==(const Shown&) const = default;
};

std::string describe(const Shown& s) {
    std::string text = "status";
    for (const std::string& item : s.status) text += " [" + item + "]";
    return text + ", bar " + s.bar + ", menu " + s.menu;
}

class Front : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }

    static Shown shown() {
        Shown s;
        for (int i = 0; i < qProgStatusBar::itemCount; ++i) s.status.push_back(theStatusBar->itemText(i));
        // The menus are set as they open.
        theMenuBar->menuOfItem(cmd::undo)->announceOpening();
        for (int b : {bar::undo, bar::cut, bar::replace, bar::replaceAgain, bar::wholePage, bar::specialCharacters,
                      bar::run}) {
            s.bar += theProgBar->isEnabled(b) ? "1" : "0";
            const int id = theProgBar->commandOf(b);
            s.menu += theMenuBar->hasItem(id) && theMenuBar->isItemEnabled(id) ? "1" : "0";
        }
        // The Search menu goes to a line of the input file, to a page of a
        // document.
        s.menu += theMenuBar->hasItem(cmd::goToPage) ? " page" : " line";
        return s;
    }

    // Typed into the view with the focus, a key a letter.
    void type(const std::string& text) {
        for (char c : text) app().postKeyForTesting(0, 0, std::string(1, c));
        kittest::settle();
    }

    // A click near a pane's top-left corner, as the pointer gives it.
    void click(kit::Window& pane) {
        app().postMouseForTesting(pane, kit::MouseAction::press, 4, 4);
        app().postMouseForTesting(pane, kit::MouseAction::release, 4, 4);
        kittest::settle();
    }

    // A program opened with text typed into its input file.
    qProgram* openTyped(const std::string& name) {
        qProgram* p = open(assemble(name, shelltest::sumProgram(5, false)));
        if (!p) return nullptr;
        p->tabs()->selectTab(qProgram::inputTab);
        kittest::settle();
        type("abcdef");
        return p;
    }

    // The input file's first line as the editor holds it.
    static std::string firstInputLine(qProgram* p) { return inputLines(p->inputView()).at(0); }
};

TEST_F(Front, TheBarsFollowTheWindowInFrontThroughEveryChangeOfIt) {
    // hello: text typed into its input file; second: opened on its Report.
    qProgram* hello = openTyped("hello.cvx");
    ASSERT_NE(hello, nullptr);
    const Shown helloShows = shown();
    ASSERT_EQ(helloShows.status.at(qProgStatusBar::message), "Editor");
    ASSERT_EQ(helloShows.status.at(qProgStatusBar::modified), "Modified");
    qProgram* second = open(assemble("second.cvx", shelltest::sumProgram(5, false)));
    ASSERT_NE(second, nullptr);
    const Shown secondShows = shown();
    ASSERT_EQ(secondShows.status.at(qProgStatusBar::message), "Report");
    ASSERT_NE(secondShows, helloShows);

    struct Step {
        const char* what;
        std::function<void()> act;
        qProgram* front;
    };
    const std::vector<Step> steps = {
        {"Window > Minimize All", [&] { send(cmd::minimizeAll); }, second},
        {"hello picked from the Window menu", [&] { send(kit::firstChildListId); }, hello},
        {"Ctrl+F6", [&] { app().postKeyForTesting(kit::vk::f1 + 5, kit::mod::ctrl); }, second},
        {"Minimize All again", [&] { send(cmd::minimizeAll); }, second},
        {"second restored from its icon", [&] { second->show(kit::showcmd::restore); }, second},
        {"hello restored from its icon", [&] { hello->show(kit::showcmd::restore); }, hello},
        {"second activated", [&] { second->activate(); }, second},
        {"a click into hello's text", [&] { click(inputEditor(hello->inputView())); }, hello},
        {"a click into second's Report", [&] { click(document(second->report())); }, second},
        {"second closed", [&] { send(cmd::close); }, hello},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        kittest::settle();
        ASSERT_EQ(frame->activeProgram(), step.front);
        const Shown now = shown();
        EXPECT_EQ(now, step.front == hello ? helloShows : secondShows) << describe(now);
        // Undo reaches the window in front: the Report's does nothing, the
        // input file's takes the typing back, once.
        if (step.front == second) {
            app().postKeyForTesting('Z', kit::mod::ctrl);
            kittest::settle();
            EXPECT_EQ(firstInputLine(hello), "abcdef");
        }
    }
}

TEST_F(Front, CloseAllAsksWithTheBarsOfTheWindowThatAsks) {
    // The first window goes without a question; the second asks about its
    // changed input file, and stays when the answer is Cancel.
    qProgram* first = open(assemble("first.cvx", shelltest::sumProgram(5, false)));
    ASSERT_NE(first, nullptr);
    const Shown firstShows = shown();
    qProgram* asking = openTyped("asking.cvx");
    ASSERT_NE(asking, nullptr);
    const Shown askingShows = shown();
    ASSERT_NE(askingShows, firstShows);
    first->activate();
    kittest::settle();
    ASSERT_EQ(shown(), firstShows);

    kit::ScriptedAnswerer boxes({kit::answer::cancel});
    EXPECT_FALSE(frame->closeAll("Close All", false));
    kittest::settle();
    ASSERT_EQ(boxes.shown().size(), 1u);
    ASSERT_EQ(frame->programs(), std::vector<qProgram*>{asking});
    const Shown now = shown();
    EXPECT_EQ(now, askingShows) << describe(now);
}

}  // namespace
