// The document window: its commands by id, the states of its menu items and
// bar buttons, Find and Go to Page through their dialogs with the exact
// texts of the not-found message, the memory guard, focus and activation.
#include <functional>

#include "document/docedit_fixture.h"
#include "document/window/document.h"
#include "kit/controls/menu.h"
#include "kit/dialogs/formdialog.h"
#include "kit/system/system.h"
#include "text/editor/searchstate.h"

namespace doctest {
namespace {

// Stands in for the program's bar and keeps what the document does to it in two forms: the maps
// hold the latest state by button index, and the log holds the order of calls. The log shows a
// button that goes down and up within one command, where the map would only show it up.
class RecordingBar : public qDocBar {
public:
    void enableButton(int index, bool on) override {
        enabled[index] = on;
        log.push_back("enable " + std::to_string(index) + (on ? " on" : " off"));
    }
    void pressButton(int index, bool down) override {
        pressed[index] = down;
        log.push_back("press " + std::to_string(index) + (down ? " down" : " up"));
    }
    // Reading with [] adds a missing index as false, so an EXPECT_FALSE on these maps also passes
    // for a button the document has not touched.
    std::map<int, bool> enabled, pressed;
    std::vector<std::string> log;
};

class RecordingHost : public qDocHost {
public:
    RecordingHost() {
        // MenuStates reads enabled states and check marks from these items, so an id it tests
        // needs an entry here.
        for (int id : {cmd::saveReportAs, cmd::saveDraftAs, cmd::print, cmd::copy, cmd::selectAll,
                       cmd::find, cmd::viewRuler, cmd::viewMargins, cmd::viewWholePage, cmd::viewSpecialCharacters,
                       cmd::unitsInch, cmd::unitsCentimeters})
            menuBar.appendItem(id, "item " + std::to_string(id));
    }
    kit::Menu* menu() override { return &menuBar; }
    qDocBar* bar() override { return &programBar; }
    kit::Window* dialogOwner() override { return nullptr; }
    bool isActiveView(const qDocument& d) override { return active == &d; }
    void setActiveView(qDocument& d) override {
        active = &d;
        ++activeNotices;
    }
    void activateChild() override { ++childActivations; }

    kit::Menu menuBar;
    RecordingBar programBar;
    // Not owned, and compared by address only. It stays null until the document first reports
    // itself, so no document counts as active before that.
    const qDocument* active = nullptr;
    int activeNotices = 0;
    int childActivations = 0;
};

class TestDocument : public qDocument {
public:
    using qDocument::qDocument;
    // Counts instead of copying, so a test can tell a copy that was carried out from one that was
    // refused while onCommand returned 1 in both cases.
    void copyToClipboard() override { ++copies; }
    int copies = 0;
};

class Window : public EditorFixture {
protected:
    void TearDown() override {
        // The document goes first, because it was built on the fixture's child window and was
        // given a pointer to host.
        doc.reset();
        // The forced memory figure and the search state live outside the fixture. Left alone, the
        // text and direction of one test would steer Find Again in the next.
        kit::setAvailableMemoryForTesting(-1);
        searchState() = qSearchState{};
        EditorFixture::TearDown();
    }

    // Brings a document to a settled state with the focus. The text is loaded before it is laid
    // out, and the focus comes after both, followed by an idle pass for work it may have left.
    void makeDocument(const std::vector<std::string>& paragraphs) {
        setDocumentOptions(options);
        doc = std::make_unique<TestDocument>(*child, &host, "/nonexistent-program-folder/");
        prepare(*doc);
        load(*doc, paragraphs);
        layOutAll(*doc);
        doc->setFocus();
        kittest::settle();
        app().runIdlePasses(1);
        // Taken last, so that beeps during the setup do not count against the test.
        beeps0 = kit::beepCount();
    }
    // Counts paragraphs from the start of the main text, so expectations can call the first loaded
    // paragraph 0 whatever lies before it.
    int rel(int p) { return p - doc->mainTextStart(); }
    // Writes the selection as paragraph:offset-paragraph:offset with the end offset exclusive:
    // "0:6-0:10" covers characters 6 to 9 of the first paragraph. An empty selection gives ""
    // before the end pointers are followed.
    std::string selected() {
        if (doc->selectionEmpty()) return "";
        const qDocSelEnd& a = *doc->selStart;
        const qDocSelEnd& b = *doc->selEnd;
        return std::to_string(rel(a.paragraph)) + ":" + std::to_string(a.offset) + "-" + std::to_string(rel(b.paragraph)) +
               ":" + std::to_string(b.offset);
    }

    RecordingHost host;
    std::unique_ptr<TestDocument> doc;
};

TEST_F(Window, CommandsById) {
    makeDocument({"alpha beta gamma", "second line", "third"});
    TestDocument& d = *doc;
    struct Row {
        int id;
        int handled;
        std::function<void()> check;
    };
    // The rows run in order on one document and build on each other: the second viewRuler row
    // expects the ruler off only because the first turned it on. Insert or move rows with that in
    // mind.
    const Row rows[] = {
        {cmd::selectAll, 1, [&] { EXPECT_EQ(selected(), "0:0-2:6"); }},  // with the last paragraph mark
        {cmd::goToTop, 1, [&] { EXPECT_EQ(d.caret.paragraph, d.mainTextStart()); }},
        {cmd::goToEnd, 1, [&] { EXPECT_EQ(rel(d.caret.paragraph), 2); }},
        {cmd::copy, 1, [&] { EXPECT_EQ(d.copies, 1); }},
        {cmd::viewRuler, 1, [&] { EXPECT_TRUE(d.rulerShown); }},
        {cmd::viewRuler, 1, [&] { EXPECT_FALSE(d.rulerShown); }},
        {cmd::viewMargins, 1, [&] { EXPECT_TRUE(d.marginsView); }},
        {cmd::viewSpecialCharacters, 1,
         [&] {
             EXPECT_EQ(d.docInfo.showSpecialChars, 1u);
             EXPECT_TRUE(host.programBar.pressed[bar::specialCharacters]);
         }},
        {cmd::viewWholePage, 1,
         [&] {
             EXPECT_EQ(d.docInfo.wholePageView, 1u);
             EXPECT_TRUE(host.programBar.pressed[bar::wholePage]);
         }},
        {cmd::viewWholePage, 1,
         [&] {
             EXPECT_EQ(d.docInfo.wholePageView, 0u);
             EXPECT_FALSE(host.programBar.pressed[bar::wholePage]);
         }},
        {cmd::unitsInch, 1, [&] { EXPECT_EQ(d.docInfo.unitsInch, 1u); }},
        {cmd::unitsCentimeters, 1, [&] { EXPECT_EQ(d.docInfo.unitsInch, 0u); }},
        // Cut, Paste, Delete, Undo, Redo, Replace, Replace Again, Go to Line
        // and the others are not the document's.
        {8201, 0, [] {}}, {8202, 0, [] {}}, {8203, 0, [] {}}, {8205, 0, [] {}}, {8206, 0, [] {}},
        {8303, 0, [] {}}, {8304, 0, [] {}}, {8307, 0, [] {}}, {8131, 0, [] {}}, {8136, 0, [] {}},
    };
    for (const Row& r : rows) {
        while (d.idleRegistered) app().runIdlePasses(1);
        // Idle work is drained before the command, so that it does not queue behind earlier work,
        // and again after it, so that the check sees the finished result. An id that is not the
        // document's must return 0.
        EXPECT_EQ(d.onCommand(r.id), r.handled) << r.id;
        while (d.idleRegistered) app().runIdlePasses(1);
        r.check();
    }
    EXPECT_EQ(beeps(), 0);
}

TEST_F(Window, TheWholePageButtonFollowsTheViewAlsoWhenTheSwitchWaits) {
    std::vector<std::string> body(120, "text");
    makeDocument(body);
    // Drops the calls made during setup, so the exact comparison below covers this one command.
    host.programBar.log.clear();
    doc->postOp(docop::caretIntoView);  // work waiting: the switch queues behind it
    // Without waiting work the switch could take effect at once, and the test would no longer
    // cover the queued case.
    ASSERT_TRUE(doc->isBusy());
    doc->onCommand(cmd::viewWholePage);
    // The button shows the view as it is; the queued switch moves it.
    EXPECT_EQ(host.programBar.log, std::vector<std::string>{"press 16 up"});
    while (doc->idleRegistered) app().runIdlePasses(1);
    EXPECT_EQ(doc->docInfo.wholePageView, 1u);
    EXPECT_TRUE(host.programBar.pressed[bar::wholePage]);
}

TEST_F(Window, MenuStates) {
    makeDocument({"alpha beta gamma"});
    kit::Menu& m = host.menuBar;
    struct Row {
        // The first two fields set up the case, the others are the states expected. A selection
        // matters only to Copy, and only while the document is interactive.
        bool interactive, selection;
        bool print, copy, selectAll, views;
    };
    const Row rows[] = {
        {true, false, true, false, true, true},
        {true, true, true, true, true, true},
        {false, true, false, false, false, false},
        {false, false, false, false, false, false},
    };
    for (const Row& r : rows) {
        // The previous row may have left interaction off and text selected. The selection is
        // therefore made with interaction on, and the row's own setting is applied last.
        doc->setInteractive(true);
        doc->collapseSelection();
        if (r.selection) doc->selectAll();
        doc->setInteractive(r.interactive);
        EXPECT_EQ(doc->updateMenus(), 0);
        for (int id : {cmd::print, cmd::saveReportAs, cmd::saveDraftAs})
            EXPECT_EQ(m.isItemEnabled(id), r.print) << id;
        EXPECT_EQ(m.isItemEnabled(cmd::copy), r.copy);
        EXPECT_EQ(m.isItemEnabled(cmd::selectAll), r.selectAll);
        // Walks the ids by number, so it relies on the view and unit commands lying between these
        // two constants; 8512 is skipped.
        for (int id = cmd::viewRuler; id <= cmd::unitsCentimeters; ++id)
            if (id != 8512) { EXPECT_EQ(m.isItemEnabled(id), r.views) << id; }
        EXPECT_TRUE(m.isItemEnabled(cmd::find));  // Find stays available
    }
    doc->setInteractive(true);
    // Check marks follow the view flags and the units.
    for (int id : {cmd::viewMargins, cmd::viewSpecialCharacters, cmd::unitsInch}) {
        doc->onCommand(id);
        while (doc->idleRegistered) app().runIdlePasses(1);
    }
    doc->updateMenus();
    // The ruler and the whole page were not switched on above, so their items show that a mark
    // belongs to its own flag.
    EXPECT_FALSE(m.isItemChecked(cmd::viewRuler));
    EXPECT_TRUE(m.isItemChecked(cmd::viewMargins));
    EXPECT_FALSE(m.isItemChecked(cmd::viewWholePage));
    EXPECT_TRUE(m.isItemChecked(cmd::viewSpecialCharacters));
    EXPECT_TRUE(m.isItemChecked(cmd::unitsInch));
    EXPECT_FALSE(m.isItemChecked(cmd::unitsCentimeters));
    doc->onCommand(cmd::unitsCentimeters);
    doc->updateMenus();
    // Both unit items follow the one unitsInch flag, so choosing one must clear the other.
    EXPECT_FALSE(m.isItemChecked(cmd::unitsInch));
    EXPECT_TRUE(m.isItemChecked(cmd::unitsCentimeters));
}

TEST_F(Window, BarStatesFocusAndInteraction) {
    makeDocument({"alpha beta gamma"});
    RecordingBar& bar = host.programBar;
    EXPECT_EQ(host.active, doc.get());  // the focus made it the active view
    EXPECT_GE(host.childActivations, 1);
    EXPECT_TRUE(bar.enabled[bar::save]);
    EXPECT_FALSE(bar.enabled[bar::copy]);
    doc->selectAll();
    EXPECT_TRUE(bar.enabled[bar::copy]);
    doc->collapseSelection();
    EXPECT_FALSE(bar.enabled[bar::copy]);
    doc->selectAll();
    doc->setInteractive(false);
    // The text is still selected here, so Copy goes off because of the interaction alone.
    for (int b : {bar::print, bar::copy, bar::find, bar::findAgain}) EXPECT_FALSE(bar.enabled[b]) << b;
    doc->setInteractive(true);
    for (int b : {bar::print, bar::find, bar::findAgain}) EXPECT_TRUE(bar.enabled[b]) << b;
    EXPECT_FALSE(bar.enabled[bar::copy]);  // left to the next change of the selection
    // Everything is still selected from before, so the selection is collapsed first to make
    // selectAll a real change.
    doc->collapseSelection();
    doc->selectAll();
    EXPECT_TRUE(bar.enabled[bar::copy]);
    // An activation gives the pane the focus and the notice again.
    const int notices = host.activeNotices;
    doc->handleActivation(kit::Activation{true, nullptr, nullptr});
    EXPECT_GT(host.activeNotices, notices);
}

TEST_F(Window, FindAndItsTexts) {
    makeDocument({"alpha Beta gamma", "beta again", "last"});
    kit::ScriptedDialogs dialogs;
    kit::ScriptedAnswerer answers;
    // Find Again with nothing remembered asks first.
    dialogs.push(kit::DialogStep{{{101, "beta"}}, {}, 1});
    doc->onCommand(cmd::findAgain);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, "Find");
    // The match is "Beta" at offset 6, since the search ignores case unless asked otherwise.
    EXPECT_EQ(selected(), "0:6-0:10");
    // Find Again goes on after the match.
    doc->onCommand(cmd::findAgain);
    EXPECT_EQ(selected(), "1:0-1:4");
    // No further match downwards: the message, the selection kept.
    doc->onCommand(cmd::findAgain);
    ASSERT_EQ(answers.shown().size(), 1u);
    // The two spaces at the end belong to the expected text; the upward message further down has
    // none.
    EXPECT_EQ(answers.shown()[0].text, "String 'beta' not found\n(searching down)  ");
    EXPECT_EQ(answers.shown()[0].caption, "Find");
    EXPECT_EQ(answers.shown()[0].style & kit::mb::iconInformation, kit::mb::iconInformation);
    EXPECT_EQ(selected(), "1:0-1:4");
    // Match case, upwards, through the dialog.
    dialogs.push(kit::DialogStep{{{101, "Beta"}}, {{103, 1}, {searchdir::up, 1}}, 1});
    doc->onCommand(cmd::find);
    // With case matched, the search passes over "beta" in the second paragraph and ends at "Beta"
    // in the first.
    EXPECT_EQ(selected(), "0:6-0:10");
    doc->onCommand(cmd::findAgain);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[1].text, "String 'Beta' not found\n(searching up)");
    // A text with a line feed is searched up to it, and kept so.
    searchState() = qSearchState{};
    // Set directly, as if remembered from an earlier search. The fresh state also drops the upward
    // direction and the case match of the last dialog, which would keep "last" from being found
    // below.
    searchState().findText = "last\nmore";
    doc->onCommand(cmd::findAgain);
    EXPECT_EQ(selected(), "2:0-2:4");
    EXPECT_EQ(searchState().findText, "last");
    // A cancelled Find does nothing more.
    dialogs.push(kit::DialogStep{{{101, "gamma"}}, {}, 2});
    doc->onCommand(cmd::find);
    EXPECT_EQ(selected(), "2:0-2:4");
    EXPECT_EQ(answers.shown().size(), 2u);
}

TEST_F(Window, GoToPageReadsTheNumberAsTheCLibraryDoes) {
    std::vector<std::string> body(100, "text");  // 44 lines a page: 3 pages
    makeDocument(body);
    ASSERT_EQ(doc->pageCount(), 3);
    kit::ScriptedDialogs dialogs;
    struct Row {
        const char* text;
        int page;
    };
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "
    // 3x" is 3 and "abc" is 0. The page index is the number less one, held within 0 to 2: "99"
    // gives 2, "0" and "-4" give 0.
    const Row rows[] = {{"2", 1}, {"0", 0}, {"3", 2}, {"abc", 0}, {" 3x", 2}, {"99", 2}, {"-4", 0}};
    for (const Row& r : rows) {
        // Queued before the command, because the dialog is answered while onCommand runs.
        dialogs.push(kit::DialogStep{{{121, r.text}}, {}, 1});
        EXPECT_EQ(doc->onCommand(cmd::goToPage), 1);
        EXPECT_EQ(doc->caret.page, r.page) << r.text;
    }
    EXPECT_EQ(dialogs.shown().back().caption, "Go to Page");
    EXPECT_EQ(dialogs.shown().back().texts.at(121), "");  // no initial text
    // Cancel: the caret stays.
    dialogs.push(kit::DialogStep{{{121, "3"}}, {}, 2});
    doc->onCommand(cmd::goToPage);
    // The last row left the caret on page 0, so an accepted "3" would show here as 2.
    EXPECT_EQ(doc->caret.page, 0);
}

TEST_F(Window, LowMemoryRefusesTheGuardedCommands) {
    makeDocument({"alpha beta gamma"});
    doc->selectAll();
    // One byte below the limit of 256 * 1024 = 262144.
    kit::setAvailableMemoryForTesting(262143);
    kit::ScriptedAnswerer answers;
    host.programBar.log.clear();
    // A refused command still counts as handled and returns 1; only the copy count shows that
    // nothing was done.
    EXPECT_EQ(doc->onCommand(cmd::copy), 1);
    EXPECT_EQ(doc->copies, 0);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Memory is very low.  \nOperation aborted.");
    EXPECT_EQ(answers.shown()[0].caption, "Pelmor");
    // Compares the whole four-bit field, so an icon value that merely shares a bit with iconHand
    // fails.
    EXPECT_EQ(answers.shown()[0].style & 0xF0, kit::mb::iconHand);
    EXPECT_EQ(host.programBar.log, (std::vector<std::string>{"press 16 down", "press 16 up"}));
    // Every guarded command is refused, nothing changes.
    for (int id : {cmd::find, cmd::findAgain, cmd::goToPage, cmd::viewRuler, cmd::viewMargins,
                   cmd::viewWholePage})
        EXPECT_EQ(doc->onCommand(id), 1) << id;
    // One message from the copy above and one for each of the six ids in the loop.
    EXPECT_EQ(answers.shown().size(), 7u);
    EXPECT_FALSE(doc->rulerShown);
    EXPECT_FALSE(doc->marginsView);
    EXPECT_EQ(doc->docInfo.wholePageView, 0u);
    // The others still work.
    doc->collapseSelection();
    EXPECT_EQ(doc->onCommand(cmd::selectAll), 1);
    // Sixteen characters and the paragraph mark.
    EXPECT_EQ(selected(), "0:0-0:17");
    EXPECT_EQ(doc->onCommand(cmd::viewSpecialCharacters), 1);
    EXPECT_EQ(doc->docInfo.showSpecialChars, 1u);
    EXPECT_EQ(answers.shown().size(), 7u);
    // At 256 KB exactly memory is not very low.
    kit::setAvailableMemoryForTesting(262144);
    EXPECT_EQ(doc->onCommand(cmd::copy), 1);
    // Still 1 in all, so the refused copy was not carried out later.
    EXPECT_EQ(doc->copies, 1);
}

}  // namespace
}  // namespace doctest
