// The font dialog through its real controls: typed faces and sizes snap to
// the first entry they begin, the sample follows the choices, and a modal
// run with a user's keys hands back what was chosen while the idle passes
// go on under it.
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>
#include <string>
#include <vector>

#include "app/services/appglobals.h"
#include "app/choosers/colorcombo.h"
#include "app/choosers/fontdlg.h"
#include "app/choosers/fontsample.h"
#include "tests/kit/host_dialog.h"
#include "kit/system/application.h"
#include "kit/dialogs/colorform.h"
#include "kit/controls/combobox.h"
#include "kit/fonts/facelist.h"
#include "kit/draw/screen.h"
#include "tests/kit/loop_driver.h"

namespace {

using kittest::settle;

// Pins the two global lists the font dialog reads, so the positions and texts the tests expect
// hold on whatever fonts the machine has. The face list is a pointer, swapped for the fixture's
// own; the size list is a value, so it is copied away and then rebuilt.
class FontDialog : public kittest::FrameTest {
protected:
    void SetUp() override {
        kittest::FrameTest::SetUp();
        savedFaces_ = theFontNameList;
        savedSizes_ = theFontSizeList;
        theFontNameList = &faces_;
        buildFontSizeList();
    }
    void TearDown() override {
        // The global pointer must leave faces_ before the fixture is destroyed, or it would dangle
        // into the next test.
        theFontNameList = savedFaces_;
        theFontSizeList = savedSizes_;
        kittest::FrameTest::TearDown();
    }

public:
    // Public because the user scripts below call it through a plain FontDialog&, which a test
    // class derived from the fixture could not do with a protected member.
    void type(const std::string& keys) {
        for (char c : keys) {
            // Keys are posted as key codes, not characters: a letter goes as its capital, with
            // Shift only if it was a capital. So "Za" is Z with Shift, then A without. Digits go
            // as their own code.
            const bool upper = c >= 'A' && c <= 'Z';
            const int key = c == ' ' ? kit::vk::space : (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
            kit::Application::instance()->postKeyForTesting(key, upper ? kit::mod::shift : 0);
        }
        settle();
    }

protected:
    // The order matters: tests name faces by position, and the two Liberation faces share
    // "Liberation S", so only the thirteenth character tells them apart.
    kit::FaceList faces_{{"Arial", "Courier New", "Liberation Sans", "Liberation Serif", "Times New Roman"}};

private:
    kit::FaceList* savedFaces_ = nullptr;
    std::vector<qString> savedSizes_;
};

TEST_F(FontDialog, TypedFacesAndSizesSnapToTheFirstEntryTheyBeginOrGoBack) {
    // The fields are face position, size in points, flags, palette index, colour and custom
    // colour. The face is a position but the size is not: 12 here means 12 points, which stands at
    // position 8 of the size list.
    qFontDlg d(nullptr, qFontChoice{1, 12, 0, 0, 0, 0});
    d.showModeless();
    settle();
    kit::ComboBox& face = d.faceBox();
    kit::ComboBox& size = d.sizeBox();
    EXPECT_EQ(face.text(), "Courier New");
    EXPECT_EQ(size.text(), "12");

    struct Step {
        kit::ComboBox* box;
        bool fromScratch;   // the field's text selected first, so the keys replace it
        std::string keys;
        std::string shown;  // the field afterwards
        int position;
        std::pair<int, int> selected;  // the untyped rest
    };
    // The steps share one dialog and build on each other. After "lib" the characters 3 to 15 are
    // selected, so "eration se" replaces them and the text becomes "Liberation Se", which only the
    // Serif face begins with. Size positions are the points less 4, as the list starts at 4: "1"
    // finds 10 at position 6, then "2" replaces the selected 0 and finds 12 at position 8.
    const Step steps[] = {
        {&face, true, "lib", "Liberation Sans", 2, {3, 15}},
        {&face, false, "eration se", "Liberation Serif", 3, {13, 16}},  // the case does not count
        {&face, false, "q", "Liberation Serif", 3, {13, 16}},           // no entry: back
        {&face, true, "TIMES", "Times New Roman", 4, {5, 15}},
        {&face, true, "Zapf", "Times New Roman", 4, {5, 15}},  // nothing begins with Z: back
        {&face, true, "a", "Arial", 0, {1, 5}},
        {&size, true, "1", "10", 6, {1, 2}},
        {&size, false, "2", "12", 8, {2, 2}},
        {&size, true, "20", "20", 16, {2, 2}},
        {&size, false, "0", "20", 16, {2, 2}},  // no size 200
        {&size, true, "9", "9", 5, {1, 1}},
    };
    for (const Step& s : steps) {
        s.box->setFocus();
        // 99 is past the end of every entry used here, so the whole text is selected.
        if (s.fromScratch) s.box->selectText(0, 99);
        type(s.keys);
        EXPECT_EQ(s.box->text(), s.shown) << s.keys;
        EXPECT_EQ(s.box->selection(), s.position) << s.keys;
        EXPECT_EQ(s.box->textSelection(), s.selected) << s.keys;
    }
    // The sample shows what the fields hold.
    const kit::Font* font = d.sample().sampleFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->request().face, "Arial");
    EXPECT_EQ(font->request().height, -12);  // 9 points at 96 dpi
    d.cancel();
}

// Runs the dialog modally for real: once it shows and three idle passes
// have run under it, `user` acts on it as a user would.
bool runAsUser(qFontDlg& d, qFontChoice& choice, const std::function<void()>& user, int& passes) {
    kittest::RealModals real;
    kit::Application& app = *kit::Application::instance();
    passes = 0;
    // Counts into the caller's variable, so the task has to be removed before this function
    // returns.
    const kit::IdleTaskId task = app.addIdleTask([&] {
        ++passes;
        return 0;
    });
    bool acted = false;
    // The modal run blocks until the dialog closes, so the user's part has to be set up beforehand
    // and come from a tick inside it.
    kittest::Ticker ticker([&] {
        if (acted || passes < 3 || !d.isVisible()) return;
        // Set before user() is called, because user() settles the event queue and a further tick
        // could otherwise start it a second time.
        acted = true;
        user();
    });
    const bool taken = d.run(choice);
    app.removeIdleTask(task);
    return taken;
}

TEST_F(FontDialog, AModalRunHandsBackWhatTheUserChoseWhileIdlePassesGoOn) {
    struct Case {
        std::string name;
        qFontChoice start;
        std::function<void(FontDialog&, qFontDlg&)> user;
        bool taken;
        qFontChoice expected;
    };
    // Enter is pressed with the focus on the Bold button, and must accept the dialog without
    // toggling Bold: the "unchanged" case expects its flags still 0.
    auto ok = [](FontDialog& t, qFontDlg& d) {
        d.focusControl(qFontDlg::boldId);
        kit::Application::instance()->postKeyForTesting(kit::vk::enter);
        settle();
    };
    const Case cases[] = {
        {"unchanged", {2, 10, 0, 0, 0, 0}, [&](FontDialog& t, qFontDlg& d) { ok(t, d); }, true,
         {2, 10, 0, 0, 0, 0}},
        {"face, size and all three flags",
         {0, 12, 0, 1, 0, 0},
         [&](FontDialog& t, qFontDlg& d) {
             d.faceBox().setFocus();
             d.faceBox().selectText(0, 99);
             t.type("times");
             d.sizeBox().setFocus();
             d.sizeBox().selectText(0, 99);
             t.type("36");
             // Each press toggles, and this case starts with no flags, so one press apiece sets
             // all three.
             for (int id : {qFontDlg::boldId, qFontDlg::italicId, qFontDlg::underlineId}) d.pressButton(id);
             ok(t, d);
         },
         true,
         {4, 36, fontflag::bold | fontflag::italic | fontflag::underline, 1, 0x000000, 0}},
        {"a palette colour by the keys, italic off",
         {3, 127, fontflag::italic, 0, 0, 0x0000FF},
         [&](FontDialog& t, qFontDlg& d) {
             d.colorBox().setFocus();
             // Nine steps down from index 0, Auto, reach index 9, Light Red, 0xFF0000. The custom
             // colour stays as it was given.
             for (int i = 0; i < 9; ++i) kit::Application::instance()->postKeyForTesting(kit::vk::down);
             settle();
             d.pressButton(qFontDlg::italicId);
             ok(t, d);
         },
         true,
         {3, 127, 0, 9, 0xFF0000, 0x0000FF}},
        {"a custom colour",
         {1, 4, fontflag::underline, 2, 0, 0x0000FF},
         [&](FontDialog& t, qFontDlg& d) {
             kit::ScriptedColorForm form({{true, 0x102030}});
             d.pressButton(qFontDlg::customId);
             // The form opens on the stored custom colour, not on the Dark Red that index 2
             // selects. Accepting moves the index to 17 and changes both the colour and the custom
             // colour.
             EXPECT_EQ(form.shown(), (std::vector<std::uint32_t>{0x0000FF}));
             EXPECT_EQ(d.sample().sampleColor(), 0x102030u);
             ok(t, d);
         },
         true,
         {1, 4, fontflag::underline, 17, 0x102030, 0x102030}},
        {"cancelled",
         {1, 12, 0, 0, 0, 0},
         [&](FontDialog& t, qFontDlg& d) {
             // Gives the cancel a change to discard.
             d.pressButton(qFontDlg::boldId);
             kit::Application::instance()->postKeyForTesting(kit::vk::escape);
             settle();
         },
         false,
         {7, 7, 7, 7, 7, 7}},
    };
    for (const Case& c : cases) {
        qFontDlg d(frame.get(), c.start);
        // Sevens match no case's start, so a cancelled run that wrote anything into the choice
        // would show.
        qFontChoice got{7, 7, 7, 7, 7, 7};
        int passes = 0;
        const bool taken = runAsUser(d, got, [&] { c.user(*this, d); }, passes);
        EXPECT_EQ(taken, c.taken) << c.name;
        EXPECT_GE(passes, 3) << c.name;
        EXPECT_EQ(got.face, c.expected.face) << c.name;
        EXPECT_EQ(got.size, c.expected.size) << c.name;
        EXPECT_EQ(got.flags, c.expected.flags) << c.name;
        EXPECT_EQ(got.colorIndex, c.expected.colorIndex) << c.name;
        EXPECT_EQ(got.color, c.expected.color) << c.name;
        EXPECT_EQ(got.customColor, c.expected.customColor) << c.name;
    }
}

TEST_F(FontDialog, TheDialogIsCentredAndTheSampleFollowsTheChoices) {
    // The colour field is 0 but the index is 4; the sample must follow the index. The sample is
    // checked before the dialog is shown, so the constructor alone has to set it up.
    qFontDlg d(frame.get(), qFontChoice{3, 24, fontflag::bold, 4, 0, 0});
    const kit::Font* font = d.sample().sampleFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->request().face, "Liberation Serif");
    // 24 points at 96 dpi: 24 * 96 / 72 = 32.
    EXPECT_EQ(font->request().height, -32);
    EXPECT_EQ(font->request().weight, 700);
    EXPECT_EQ(d.sample().sampleColor(), 0x000080u);  // Dark Blue

    int passes = 0;
    qFontChoice got;
    kit::Rect placed;
    runAsUser(d, got, [&] {
        // Read while the dialog is up, since the run has ended by the time the position is
        // compared.
        placed = d.windowRect();
        // Bold was set at the start, so this press clears it and the weight drops from 700 to 400.
        d.pressButton(qFontDlg::boldId);
        EXPECT_EQ(d.sample().sampleFont()->request().weight, 400);
        d.cancel();
    }, passes);
    // Over the frame it belongs to.
    const kit::Rect f = frame->windowRect();
    EXPECT_EQ(placed.left, f.left + (f.width() - placed.width()) / 2);
    EXPECT_EQ(placed.top, f.top + (f.height() - placed.height()) / 2);
}

}  // namespace
