// What a person meets first in the window: the program named on the command
// line active at once, with its commands and buttons ready; the Draft
// writing in its own fixed face; the status bar showing only what belongs to
// the view in front; Find and Replace on the keys their menu items show;
// dialogs over the frame, the input dialog's prompt in its body.
#include <QImage>
#include <QWidget>

#include <algorithm>

#include "app/files/docfile.h"
#include "app/files/progfileheader.h"
#include "core/streams/stream.h"
#include "document/body/docmodel.h"
#include "kit/controls/tabcontrol.h"
#include "kit/dialogs/formdialog.h"
#include "kit/fonts/font.h"
#include "kit/qt/window/windows.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

class FirstUse : public ShellTest {
protected:
    std::string program(const std::string& name) { return assemble(name, shelltest::sumProgram(3, false)); }

    // The tab shown, as a click on it does.
    void showTab(qProgram& p, int tab) {
        p.tabs()->selectTab(tab);
        kittest::settle();
    }
};

TEST_F(FirstUse, TheFirstWindowIsActiveWithItsCommandsAndAgainWhenASecondCloses) {
    const std::string first = program("first.cvx"), second = program("second.cvx");
    // Started as `pelmor first.cvx` is.
    startFrame(first);
    qProgram* p = frame->activeProgram();
    ASSERT_NE(p, nullptr);
    // What an active program window enables: the file and run commands, and
    // the bar's run buttons.
    auto expectReady = [&](qProgram& w, int activations) {
        EXPECT_TRUE(w.isActive());
        for (int id : {cmd::close, cmd::closeAll, cmd::newInputFile, cmd::openInputFile, cmd::saveReportAs,
                       cmd::saveDraftAs, cmd::run, cmd::pause, cmd::stop})
            EXPECT_TRUE(theMenuBar->isItemEnabled(id)) << id;
        for (int b : {bar::run, bar::pause, bar::stop}) EXPECT_TRUE(theProgBar->isEnabled(b)) << b;
        EXPECT_EQ(probe(w.report()).activationCount, activations);
    };
    {
        SCOPED_TRACE("the first window");
        expectReady(*p, 1);
    }
    qProgram* q = open(second);
    ASSERT_NE(q, nullptr);
    EXPECT_FALSE(p->isActive());
    {
        SCOPED_TRACE("a second window");
        expectReady(*q, 1);
    }
    // Ctrl+F4 closes the active one; the first is active again.
    app().postKeyForTesting(kit::vk::f1 + 3, kit::mod::ctrl);
    kittest::settle();
    ASSERT_EQ(frame->programs(), std::vector<qProgram*>{p});
    {
        SCOPED_TRACE("the first window again");
        expectReady(*p, 2);
    }
}

// The ink of a document's lines of text in a picture of its pane: for each
// band of rows holding dark pixels, the horizontal span of its ink. Rows dark
// across most of the picture (the ruler's and the page's edges) part bands,
// and columns dark down most of it (the page's sides) are left out.
std::vector<int> inkWidths(const QImage& picture) {
    auto dark = [&](int x, int y) { return qGray(picture.pixel(x, y)) < 128; };
    std::vector<bool> side(static_cast<std::size_t>(picture.width()));
    for (int x = 0; x < picture.width(); ++x) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y) n += dark(x, y);
        side[static_cast<std::size_t>(x)] = n > picture.height() / 2;
    }
    std::vector<int> widths;
    int left = -1, right = -1;
    for (int y = 0; y < picture.height(); ++y) {
        int rowLeft = -1, rowRight = -1, count = 0;
        for (int x = 0; x < picture.width(); ++x) {
            if (side[static_cast<std::size_t>(x)] || !dark(x, y)) continue;
            if (rowLeft < 0) rowLeft = x;
            rowRight = x;
            ++count;
        }
        if (rowLeft >= 0 && count <= picture.width() / 2) {
            left = left < 0 ? rowLeft : std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (left >= 0) {
            widths.push_back(right - left + 1);
            left = right = -1;
        }
    }
    return widths;
}

TEST_F(FirstUse, TheDraftWritesInItsFixedFaceWhateverItsStoredStylesSay) {
    // The stored Draft has the built-in styles: style 0 is Times New Roman
    // 12. The program prints a line of narrow letters and a line of wide
    // ones.
    const std::string file = assemble(
        "face.cvx", "draft \"\"\n" + shelltest::mainProgram("  global narrow string const = \"iiiiiiiiii\"\n"
                                                            "  global wide string const = \"WWWWWWWWWW\"\n",
                                                            "",
                                                            "    STATEMENT_LINE 0\n    PUSH_GLOBAL narrow\n"
                                                            "    PRINT_LINE 1\n    PUSH_GLOBAL wide\n"
                                                            "    PRINT_LINE 1\n"));
    std::unique_ptr<kit::Font> courier = kit::Font::create(kit::FontRequest{"Courier New", -13});
    ASSERT_TRUE(courier);
    ASSERT_EQ(courier->matchedFace(), "Liberation Mono");
    startFrame();
    qProgram* p = open(file);
    ASSERT_NE(p, nullptr);
    const qDocModel& draft = p->draft()->model();
    ASSERT_EQ(draft.docInfo.fontTable.itemOf(3).face, "Courier New");
    EXPECT_EQ(draft.docInfo.styleTable.style(0).chars.font, 3);
    EXPECT_EQ(draft.docInfo.styleTable.style(0).chars.size, 10);
    // The Report keeps what it stored.
    EXPECT_EQ(p->report()->model().docInfo.styleTable.style(0).chars.size, 12);

    p->run();
    runToRest(*p);
    settleDocuments(*p);
    showTab(*p, qProgram::draftTab);
    p->draft()->invalidate(true);
    const QImage picture = p->draft()->window().state().client->grab().toImage();
    // The ruler's marks above the page, then the two lines.
    std::vector<int> widths = inkWidths(picture);
    ASSERT_GE(widths.size(), 2u);
    widths.erase(widths.begin(), widths.end() - 2);
    // Ten narrow letters take the room of ten wide ones, less the sides of
    // a letter's cell.
    EXPECT_NEAR(widths[0], widths[1], 8);

    // A saved Draft keeps the face.
    const std::string saved = path("face.drf");
    {
        qFileStream out(saved.c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, p->draft()->model()), 1);
        ASSERT_TRUE(out.close());
    }
    qFileStream in(saved.c_str(), 'r');
    qProgFileHeader header;
    ASSERT_TRUE(header.read(in));
    qDocModel back;
    ASSERT_TRUE(back.readBody(in));
    EXPECT_EQ(back.docInfo.styleTable.style(0).chars.font, 3);
    EXPECT_EQ(back.docInfo.styleTable.style(0).chars.size, 10);
}

TEST_F(FirstUse, TheStatusBarShowsTheInputsModifiedMarkOnlyWhileTheInputIsInFront) {
    const std::string a = program("a.cvx"), b = program("b.cvx");
    startFrame();
    qProgram* p = open(a);
    ASSERT_NE(p, nullptr);
    showTab(*p, qProgram::inputTab);
    pasteInput(p->inputView(), {"1 2 3"});
    kittest::settle();
    auto shown = [] { return theStatusBar->itemText(qProgStatusBar::modified); };
    EXPECT_EQ(shown(), "Modified");
    struct Step {
        const char* what;
        std::function<void()> act;
        const char* modified;
    } steps[] = {
        {"the Report in front", [&] { showTab(*p, qProgram::reportTab); }, ""},
        {"the input again", [&] { showTab(*p, qProgram::inputTab); }, "Modified"},
        {"another window opened", [&] { open(b); }, ""},
        {"back to the first", [&] { p->activate(); kittest::settle(); }, "Modified"},
        {"its Draft in front", [&] { showTab(*p, qProgram::draftTab); }, ""},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(shown(), step.modified) << step.what;
    }
}

// The dialogs a program window opens: centred over the frame; Find and
// Replace reached by the keys their menu items show as well as by their
// function keys.
TEST_F(FirstUse, FindAndReplaceComeByTheirKeysCentredOverTheFrame) {
    startFrame();
    qProgram* p = open(program("keys.cvx"));
    ASSERT_NE(p, nullptr);
    frame->move(40, 30, 700, 520);
    kittest::settle();
    kit::ScriptedDialogs dialogs([](const kit::ShownDialog&) { return std::vector<kit::DialogStep>{{{}, {}, 2}}; });
    const int ctrl = kit::mod::ctrl, shift = kit::mod::shift;
    struct Key {
        int tab;
        int virtualKey;
        int modifiers;
        const char* caption;
    } keys[] = {
        {qProgram::reportTab, 'F', ctrl, "Find"},       {qProgram::reportTab, kit::vk::f1 + 2, shift, "Find"},
        {qProgram::inputTab, 'F', ctrl, "Find"},        {qProgram::inputTab, 'H', ctrl, "Replace"},
        {qProgram::inputTab, kit::vk::f1 + 1, shift, "Replace"},
    };
    const kit::Rect f = frame->windowRect();
    for (const Key& k : keys) {
        showTab(*p, k.tab);
        const std::size_t before = dialogs.shown().size();
        app().postKeyForTesting(k.virtualKey, k.modifiers);
        kittest::settle();
        ASSERT_EQ(dialogs.shown().size(), before + 1) << k.caption << " by key " << k.virtualKey;
        const kit::ShownDialog& shown = dialogs.shown().back();
        EXPECT_EQ(shown.caption, k.caption);
        EXPECT_NEAR(shown.place.left + shown.place.width() / 2, f.left + f.width() / 2, 1) << k.caption;
        EXPECT_NEAR(shown.place.top + shown.place.height() / 2, f.top + f.height() / 2, 1) << k.caption;
    }
}

TEST_F(FirstUse, TheInputDialogShowsItsPromptInItsBodyOverTheFrame) {
    const std::string file = assemble(
        "ask.cvx", shelltest::mainProgram("  global prompt string const = \"Value of x\"\n", "    var x real\n",
                                          "    STATEMENT_LINE 0\n    PUSH_GLOBAL prompt\n    PUSH_VAR x\n"
                                          "    INPUT_DIALOG 1\n"));
    startFrame();
    qProgram* p = open(file);
    ASSERT_NE(p, nullptr);
    frame->move(40, 30, 700, 520);
    kittest::settle();
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{{101, "2.5"}}, {}, 1});
    p->run();
    runToRest(*p);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const kit::ShownDialog& shown = dialogs.shown()[0];
    EXPECT_EQ(shown.caption, "Value of x");
    EXPECT_EQ(shown.texts.at(kit::InputDialog::promptId), "Value of x");
    const kit::Rect f = frame->windowRect();
    EXPECT_NEAR(shown.place.left + shown.place.width() / 2, f.left + f.width() / 2, 1);
    EXPECT_NEAR(shown.place.top + shown.place.height() / 2, f.top + f.height() / 2, 1);
    EXPECT_EQ(real(*p, "x"), 2.5);
}

}  // namespace
