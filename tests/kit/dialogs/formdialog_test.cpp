#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/dialogs/formdialog.h"
#include "kit/dialogs/message.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/screen.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"
#include "kit/window/clipboard.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;
using Dialogs = kittest::FrameTest;

// A dialog with every kind of control, bound to its own variables; its close
// hook refuses names longer than ten characters and notes each name it saw.
class Everything : public kit::FormDialog {
public:
    std::string name = "Bob";
    int flag = 0;
    int choice = 104;
    int listSelection = -1;
    int comboSelection = -1;
    std::vector<std::size_t> lengthsSeen;
    std::vector<bool> activations;

    explicit Everything(kit::Window* owner) : kit::FormDialog(owner, 200, 150) {
        setTitle("Everything");
        addStaticText(100, {8, 8, 40, 10}, "Name:");
        addEditLine(101, {50, 6, 140, 12}, &name, 256);
        addCheckBox(102, {8, 24, 80, 10}, "&Flag", &flag);
        addGroupBox(103, {4, 38, 100, 50}, "Range");
        addRadioButton(104, {8, 48, 80, 10}, "&All");
        addRadioButton(105, {8, 60, 80, 10}, "&Selection");
        addRadioButton(106, {8, 72, 80, 10}, "&Pages");
        bindRadioGroup({104, 105, 106}, &choice);
        addListBox(107, {110, 38, 80, 40}, true, &listSelection);
        for (const char* item : {"pear", "Apple", "fig"}) addItem(107, item);
        addComboBox(108, {110, 82, 80, 60}, true, &comboSelection);
        for (const char* item : {"Times New Roman", "Arial", "Courier New"}) addItem(108, item);
        addEtchedLine({0, 96, 200, 1});
        addBitmapPane(110, kit::Rect{0, 0, 8, 8}, kit::Bitmap(8, 8, 0xFF0000));
        addPushButton(1, {40, 110, 50, 14}, "OK", true);
        addPushButton(2, {110, 110, 50, 14}, "Cancel");
        addPushButton(111, {8, 130, 50, 14}, "&Clear");
        setHandler(111, [this] { setControlText(101, ""); });
    }

protected:
    bool okToClose() override {
        lengthsSeen.push_back(name.size());
        return name.size() <= 10;
    }
    void activationChanged(bool active) override { activations.push_back(active); }
};

TEST_F(Dialogs, AScriptedRunMovesValuesOnlyOnOkAndARefusingHookKeepsTheDialogOpen) {
    kit::ScriptedDialogs dialogs;
    Everything d(nullptr);
    EXPECT_EQ(d.itemText(107, 0), "Apple");  // sorted without regard to case
    EXPECT_EQ(d.itemText(108, 2), "Times New Roman");
    EXPECT_EQ(d.selection(108), -1);
    EXPECT_EQ(d.selectPrefix(108, "cour"), 1);
    EXPECT_EQ(d.selectPrefix(108, "Zapf"), -1);
    EXPECT_EQ(d.selection(108), 1);
    d.setSelection(108, -1);

    // Cancel moves nothing.
    dialogs.push(kit::DialogStep{{{101, "Eve"}}, {{102, 1}, {105, 1}, {107, 2}, {108, 1}}, 2});
    EXPECT_EQ(d.runModal(), 0);
    EXPECT_EQ(d.name, "Bob");
    EXPECT_EQ(d.flag, 0);
    EXPECT_EQ(d.choice, 104);
    EXPECT_EQ(d.listSelection, -1);
    EXPECT_EQ(d.comboSelection, -1);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, "Everything");
    EXPECT_EQ(dialogs.shown()[0].texts.at(100), "Name:");
    EXPECT_EQ(dialogs.shown()[0].texts.at(101), "Bob");
    EXPECT_EQ(dialogs.shown()[0].texts.at(1), "OK");

    // The values the user leaves behind show when the dialog runs again;
    // put them back as they are bound.
    d.transferToControls();

    // OK with a 300-character name: the edit line kept 256 of them, OK moved
    // them, and the hook refused; a custom button acts and the dialog stays;
    // OK with a short name closes.
    dialogs.push(std::vector<kit::DialogStep>{
        {{{101, std::string(300, 'x')}}, {{102, 1}, {106, 1}, {107, 0}, {108, 2}}, 1},
        {{}, {}, 111},
        {{{101, "Ann"}}, {}, 1},
    });
    EXPECT_EQ(d.runModal(), 1);
    EXPECT_EQ(d.lengthsSeen, (std::vector<std::size_t>{256, 3}));
    EXPECT_EQ(d.name, "Ann");
    EXPECT_EQ(d.flag, 1);
    EXPECT_EQ(d.choice, 106);  // the radio group holds the chosen button's id
    EXPECT_EQ(d.listSelection, 0);
    EXPECT_EQ(d.comboSelection, 2);

    // A run whose script leaves it open, and a run beyond the scripts, are
    // errors; so is a modal run without any script in a test program.
    dialogs.push(kit::DialogStep{{}, {}, 111});
    EXPECT_THROW(d.runModal(), std::logic_error);
    EXPECT_THROW(d.runModal(), std::logic_error);
}

TEST(DialogsUnscripted, AModalRunWithoutAScriptIsAnErrorInTests) {
    Everything d(nullptr);
    EXPECT_THROW(d.runModal(), std::logic_error);
}

// Lets a test run real modal dialogs and boxes, and refuses them again after.
struct RealDialogs {
    RealDialogs() { kit::refuseUnscriptedMessages(false); }
    ~RealDialogs() { kit::refuseUnscriptedMessages(true); }
};

TEST_F(Dialogs, TheSameFormRunsForRealWithTypedKeysEnterAndEscape) {
    kit::Application& app = *kit::Application::instance();
    RealDialogs real;
    app.setAccelerators({{'V', kit::mod::ctrl, 8205}, {'C', kit::mod::ctrl, 8204}});

    // The initial text selected and typed over, then a paste that the
    // 256-character limit cuts; Ctrl+V under the modal dialog is no
    // accelerator. Enter presses OK, which moves the name, and the close
    // hook refuses it (too long); Escape then cancels.
    Everything d(nullptr);
    d.focusControl(101);
    d.selectText(101, 0, 32767);
    kit::clipboard().setText(std::string(300, 'p'));
    app.postKeyForTesting('A', kit::mod::shift);
    app.postKeyForTesting('N');
    app.postKeyForTesting('N');
    app.postKeyForTesting('V', kit::mod::ctrl);
    app.postKeyForTesting('C', kit::mod::ctrl);
    app.postKeyForTesting(kit::vk::enter);
    app.postKeyForTesting(kit::vk::escape);
    EXPECT_EQ(d.runModal(), 0);
    EXPECT_TRUE(frame->commands.empty());
    ASSERT_EQ(d.lengthsSeen.size(), 1u);
    EXPECT_EQ(d.lengthsSeen[0], 256u);
    EXPECT_EQ(d.name, "Ann" + std::string(253, 'p'));
    app.setAccelerators({});
}

TEST_F(Dialogs, TypedTextStopsAtTheLimitAndEscapeCancels) {
    kit::Application& app = *kit::Application::instance();
    RealDialogs real;
    Everything d(nullptr);
    d.focusControl(101);
    d.selectText(101, 0, 32767);
    for (int i = 0; i < 12; ++i) app.postKeyForTesting('X');
    app.postKeyForTesting(kit::vk::escape);
    EXPECT_EQ(d.runModal(), 0);
    EXPECT_EQ(d.name, "Bob");
    EXPECT_EQ(d.controlText(101), std::string(12, 'x'));

    // Typing beyond 256 characters stops at 256.
    d.name.clear();
    d.transferToControls();
    d.focusControl(101);
    for (int i = 0; i < 260; ++i) app.postKeyForTesting('Z');
    app.postKeyForTesting('D', kit::mod::alt);  // no such button: nothing
    app.postKeyForTesting(kit::vk::escape);
    EXPECT_EQ(d.runModal(), 0);
    EXPECT_EQ(d.controlText(101).size(), 256u);
}

TEST_F(Dialogs, IdlePassesRunUnderAModalFormDialogWithTheMainFrameDisabled) {
    kit::Application& app = *kit::Application::instance();
    RealDialogs real;
    Everything d(nullptr);
    int passes = 0;
    bool frameEnabledInside = true;
    const kit::IdleTaskId task = app.addIdleTask([&] {
        if (++passes == 3) {
            frameEnabledInside = frame->isEnabled();
            d.endDialog(1);
        }
        return 0;
    });
    EXPECT_EQ(d.runModal(), 1);
    app.removeIdleTask(task);
    EXPECT_EQ(passes, 3);
    EXPECT_FALSE(frameEnabledInside);
    EXPECT_TRUE(frame->isEnabled());
    EXPECT_EQ(d.name, "Bob");  // ended by the program: no values moved
}

TEST_F(Dialogs, ModelessDialogsReportActivationAndChangeTheirCaptionAndControls) {
    Everything d(frame.get());
    d.showModeless();
    settle();
    EXPECT_TRUE(d.isRunning());
    EXPECT_TRUE(d.isVisible());
    ASSERT_FALSE(d.activations.empty());
    EXPECT_TRUE(d.activations.back());
    d.setTitle("Replacing");
    d.enableControl(1, false);
    EXPECT_EQ(d.title(), "Replacing");
    EXPECT_FALSE(d.isControlEnabled(1));
    d.pressButton(1);  // disabled: nothing
    EXPECT_TRUE(d.isRunning());

    frame->show(kit::showcmd::show);
    settle();
    EXPECT_FALSE(d.activations.back());
    d.move(50, 60, 300, 200);
    EXPECT_EQ(d.windowRect(), (kit::Rect{50, 60, 350, 260}));
    d.pressButton(2);
    EXPECT_FALSE(d.isRunning());
    EXPECT_FALSE(d.isVisible());
}

// A dialog that goes while events are delivered leaves its window to be
// deleted later; what the window manager still tells that window (the
// activation going) reaches nothing of the dialog.
TEST_F(Dialogs, AWindowOutlivingItsDialogHearsNothingForIt) {
    kit::Application& app = *kit::Application::instance();
    bool delivered = false;
    app.post([&] {
        auto d = std::make_unique<kit::FormDialog>(frame.get(), 100, 40, kit::FormDialog::Frame::bare);
        d->showModeless();
        QPointer<QWidget> widget = d->state().widget.data();
        d.reset();
        ASSERT_TRUE(widget);
        for (QEvent::Type type : {QEvent::WindowActivate, QEvent::WindowDeactivate}) {
            QEvent e(type);
            QCoreApplication::sendEvent(widget, &e);
        }
        delivered = true;
    });
    settle();
    EXPECT_TRUE(delivered);
}

TEST_F(Dialogs, CentredOnTheScreenOrAtTheFramesBottomAndALargerOneFromTheWorkAreasCorner) {
    const kit::Size screen = kit::screenSize();
    const kit::Rect area = kit::workArea();
    kit::FormDialog big(nullptr, 2000, 1000);
    const kit::Rect size = big.windowRect();
    ASSERT_GT(size.width(), screen.width);
    big.centerOnScreen();
    // Its title bar and close box stay within reach.
    const kit::Rect r = big.windowRect();
    EXPECT_EQ(r.left, area.left);
    EXPECT_EQ(r.top, area.top);
    EXPECT_EQ(r.width(), size.width());

    // Measured with their frames.
    kit::FormDialog centred(nullptr, 100, 40);
    const kit::Rect c = centred.outerRect();
    centred.centerOnScreen();
    EXPECT_EQ(centred.outerRect().left, (screen.width - c.width()) / 2);
    EXPECT_EQ(centred.outerRect().top, (screen.height - c.height()) / 2);

    kit::FormDialog small(nullptr, 100, 40);
    const kit::Rect s = small.outerRect();
    small.placeAtFrameBottom();
    const kit::Rect f = frame->windowRect();
    EXPECT_EQ(small.outerRect(),
              (kit::Rect{f.left + (f.width() - s.width()) / 2, f.bottom - s.height() - 4,
                         f.left + (f.width() - s.width()) / 2 + s.width(), f.bottom - 4}));

    // Dialog units of the font: a quarter of the average width, an eighth
    // of the height.
    const kit::Rect units = small.toPixels(kit::DialogBox{4, 8, 4, 8});
    EXPECT_EQ(units.left, units.width());
    EXPECT_EQ(units.top, units.height());
    EXPECT_EQ(small.toPixels(kit::DialogBox{0, 0, 400, 800}).width(), 100 * units.width());
}

TEST(WorkArea, ARectangleIsKeptInsideAsFarAsItFits) {
    const kit::Rect area{0, 20, 800, 580};
    struct Case {
        kit::Rect r;
        kit::Rect kept;
    } cases[] = {
        {{100, 100, 300, 200}, {100, 100, 300, 200}},    // inside: as it is
        {{700, 550, 900, 650}, {600, 480, 800, 580}},    // past the right and the bottom
        {{-50, 0, 150, 100}, {0, 20, 200, 120}},         // past the left and the top
        {{-100, 500, 900, 700}, {0, 380, 1000, 580}},    // wider than the area: from its left
        {{300, -300, 400, 1000}, {300, 20, 400, 1320}},  // taller: from its top
    };
    for (const Case& c : cases) EXPECT_EQ(kit::keptInside(c.r, area), c.kept) << c.r.left << "," << c.r.top;
}

// The three ways a dialog is placed.
struct Placing {
    const char* placing;
    void (*place)(kit::FormDialog&);
};
const Placing placings[] = {
    {"over the owner", [](kit::FormDialog& d) { d.centerOverOwner(); }},
    {"on the screen", [](kit::FormDialog& d) { d.centerOnScreen(); }},
    {"at the frame's bottom", [](kit::FormDialog& d) { d.placeAtFrameBottom(); }},
};

// However it is placed, a dialog stays inside the work area (the screen
// less the desktop's panels): over a frame that reaches past it, at the
// bottom of such a frame, centred on a screen whose middle the panels
// push it from.
TEST_F(Dialogs, EachPlacingKeepsTheDialogInsideTheWorkArea) {
    const kit::Size screen = kit::screenSize();
    const kit::Rect area{0, 0, screen.width, screen.height / 2};
    kit::setWorkAreaForTesting(area);
    frame->move(screen.width - 300, screen.height - 250, 500, 400);
    settle();
    for (const Placing& c : placings) {
        kit::FormDialog d(frame.get(), 166, 36);
        d.addPushButton(1, {6, 17, 48, 14}, "OK", true);
        c.place(d);
        // With its frame as the dialogs before it had it, and as it stands
        // once shown.
        auto inside = [&area](const kit::Rect& r) {
            return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
        };
        EXPECT_TRUE(inside(d.outerRect())) << c.placing;
        d.showModeless();
        settle();
        EXPECT_TRUE(inside(d.windowRect())) << c.placing;
    }
    kit::setWorkAreaForTesting(kit::Rect{});
}

// Placed before it shows, a dialog takes the frame of the dialogs before it
// (none for the first); shown, it stands where its placing puts it with its
// own frame, and its client area keeps the size the form gave it. The
// second dialog of each placing comes after one whose frame was seen.
TEST_F(Dialogs, AShownDialogStandsWhereItsPlacingPutsItWithItsOwnFrame) {
    const kit::Size screen = kit::screenSize();
    const kit::Rect f = frame->windowRect();
    // What each placing centres the dialog on, given its height with its
    // frame: the owner, the screen, a strip 4 pixels above the frame's bottom.
    const std::function<kit::Rect(int)> around[] = {
        [&](int) { return f; },
        [&](int) { return kit::Rect{0, 0, screen.width, screen.height}; },
        [&](int h) { return kit::Rect{f.left, f.bottom - 4 - h, f.right, f.bottom - 4}; },
    };
    for (std::size_t i = 0; i < std::size(placings); ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            kit::FormDialog d(frame.get(), 166, 36);
            d.addPushButton(1, {6, 17, 48, 14}, "OK", true);
            placings[i].place(d);
            const kit::Rect client = d.clientRect();
            d.showModeless();
            settle();
            const kit::Rect r = d.windowRect();
            const kit::Rect on = around[i](r.height());
            EXPECT_EQ(d.clientRect(), client) << placings[i].placing << ", dialog " << turn;
            EXPECT_EQ(r.left, on.left + (on.width() - r.width()) / 2) << placings[i].placing << ", dialog " << turn;
            EXPECT_EQ(r.top, on.top + (on.height() - r.height()) / 2) << placings[i].placing << ", dialog " << turn;
            d.endDialog(0);
            settle();
        }
    }
}

TEST_F(Dialogs, PlacingFitsTheHeightToTheLowestShownControl) {
    for (const Placing& c : placings) {
        kit::FormDialog d(frame.get(), 186, 140);
        d.addStaticText(-1, {6, 8, 70, 8}, "Line Number:");
        d.addPushButton(1, {132, 6, 48, 14}, "OK", true);
        d.addPushButton(2, {132, 24, 48, 14}, "Cancel");
        d.addPushButton(3, {0, 120, 10, 10}, "hidden");
        d.showControl(3, false);
        const int width = d.clientRect().width();
        c.place(d);
        // The Cancel button's bottom, and the margin.
        EXPECT_EQ(d.clientRect().height(), d.toPixels({132, 24, 48, 14}).bottom +
                                               d.toPixels({0, 0, 0, kit::FormDialog::bottomMargin}).height())
            << c.placing;
        EXPECT_EQ(d.clientRect().width(), width) << c.placing;
    }
}

TEST_F(Dialogs, CentredOverTheOwnerOrOnTheScreenWithoutAShownOneAndFramedAsADialog) {
    const kit::Size screen = kit::screenSize();
    kit::Window* owner = frame.get();
    struct Case {
        const char* owner;
        bool shown;
    } cases[] = {{"a shown owner", true}, {"a hidden owner", false}};
    for (const Case& c : cases) {
        frame->move(100, 50, 500, 300);
        frame->show(c.shown ? kit::showcmd::normal : kit::showcmd::hide);
        settle();
        kit::FormDialog d(owner, 100, 40);
        d.centerOverOwner();
        const kit::Rect r = d.outerRect();
        const kit::Rect around = c.shown ? frame->windowRect() : kit::Rect{0, 0, screen.width, screen.height};
        EXPECT_EQ(r.left, around.left + (around.width() - r.width()) / 2) << c.owner;
        EXPECT_EQ(r.top, around.top + (around.height() - r.height()) / 2) << c.owner;
        // The window manager is told a dialog with a close box only.
        const QWidget* w = d.state().widget;
        EXPECT_EQ(w->windowType(), Qt::Dialog);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
    }
    frame->show(kit::showcmd::normal);
}

// Shown, a dialog's size is fixed (no window manager offers to resize or
// maximise it) and a minimised one comes back; hidden, it may be resized
// again.
TEST_F(Dialogs, AShownDialogKeepsItsSizeAndComesBackWhenMinimised) {
    kit::FormDialog d(frame.get(), 100, 40);
    d.addPushButton(1, {10, 10, 50, 14}, "OK", true);
    QWidget* w = d.state().widget;
    d.showModeless();
    settle();
    const QSize shown = w->size();
    EXPECT_EQ(w->minimumSize(), shown);
    EXPECT_EQ(w->maximumSize(), shown);
    w->setWindowState(Qt::WindowMinimized);
    settle();
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
    d.endDialog(0);
    settle();
    EXPECT_EQ(w->minimumSize(), QSize(0, 0));
    w->resize(shown.width() + 10, shown.height());
    EXPECT_EQ(w->width(), shown.width() + 10);
}

// A long prompt wraps, and the dialog grows until its label shows all of
// it; a prompt taller than the work area leaves room has the dialog as tall
// as the work area, and no taller.
TEST_F(Dialogs, TheInputDialogGrowsWithItsPromptUpToTheWorkArea) {
    std::string sentence = "Please enter the initial temperature of the sample in degrees Celsius. ";
    std::string tall;
    for (int i = 0; i < 40; ++i) tall += sentence;
    const kit::Size screen = kit::screenSize();
    struct Case {
        const char* prompt;
        std::string text;
        kit::Rect area;
        bool whole;
    } cases[] = {
        {"one line", "Value of x", {0, 0, screen.width, screen.height}, true},
        {"three lines", sentence + sentence + sentence, {0, 0, screen.width, screen.height}, true},
        {"lines as given", "First\nSecond\nThird\nFourth\nFifth", {0, 0, screen.width, screen.height}, true},
        {"taller than the work area", tall, {0, 0, screen.width, 300}, false},
    };
    int oneLine = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        kit::setWorkAreaForTesting(c.area);
        kit::InputDialog d(frame.get(), c.text, "");
        const QWidget* dialog = d.state().widget;
        const auto* label = dialog->findChild<const QLabel*>();
        ASSERT_NE(label, nullptr);
        const int needed = label->heightForWidth(label->width());
        EXPECT_EQ(needed <= label->height(), c.whole) << needed << " > " << label->height();
        const kit::Rect r = d.outerRect();
        EXPECT_TRUE(r.top >= c.area.top && r.bottom <= c.area.bottom) << r.top << ".." << r.bottom;
        if (oneLine == 0) oneLine = r.height();
        if (!c.whole) {
            // As tall as the work area, but for less than a line.
            EXPECT_GT(r.height(), c.area.height() - label->fontMetrics().height());
        } else if (c.text.size() > 20) {
            EXPECT_GT(r.height(), oneLine);
        }
    }
    kit::setWorkAreaForTesting(kit::Rect{});
}

TEST_F(Dialogs, TheInputDialogShowsItsPromptAndSelectedTextAndReturnsWhatWasTyped) {
    {
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{{101, "1 2 3"}}, {}, 1});
        dialogs.push(kit::DialogStep{{{101, "ignored"}}, {}, 2});
        kit::InputDialog first(nullptr, "Value of x", "3.5");
        EXPECT_TRUE(first.run());
        EXPECT_EQ(first.text(), "1 2 3");
        kit::InputDialog second(nullptr, "Value of y", "");
        EXPECT_FALSE(second.run());
        EXPECT_EQ(second.text(), "");
        EXPECT_EQ(dialogs.shown()[0].caption, "Value of x");
        // The prompt stands in the body as well, where no title bar can cut
        // it short.
        EXPECT_EQ(dialogs.shown()[0].texts.at(kit::InputDialog::promptId), "Value of x");
        EXPECT_EQ(dialogs.shown()[0].texts.at(101), "3.5");
        EXPECT_EQ(dialogs.shown()[0].selections.at(101), (std::pair<int, int>{0, 3}));
        EXPECT_EQ(dialogs.shown()[1].caption, "Value of y");
        EXPECT_EQ(dialogs.shown()[1].selections.at(101), (std::pair<int, int>{0, 0}));
    }
    {
        // Answers from a function, asked while the dialog counts as open;
        // a text longer than the edit line takes is cut as typing would.
        std::vector<bool> openWhenAsked;
        kit::InputDialog* asked = nullptr;
        kit::ScriptedDialogs dialogs([&](const kit::ShownDialog& shown) {
            openWhenAsked.push_back(asked && asked->isRunning());
            return std::vector<kit::DialogStep>{kit::DialogStep{{{101, shown.caption + std::string(300, 'x')}}, {}, 1}};
        });
        kit::InputDialog dialog(nullptr, "P", "");
        asked = &dialog;
        EXPECT_TRUE(dialog.run());
        EXPECT_EQ(dialog.text(), "P" + std::string(255, 'x'));
        EXPECT_EQ(openWhenAsked, std::vector<bool>{true});
        EXPECT_EQ(dialogs.shown().size(), 1u);
    }
    // For real: the initial text is selected, so typing replaces it.
    kit::Application& app = *kit::Application::instance();
    RealDialogs real;
    kit::InputDialog dialog(nullptr, "Value of z", "12.25");
    // Over the main frame, its owner, both with their frames.
    const kit::Rect r = dialog.outerRect(), f = frame->windowRect();
    EXPECT_EQ(r.left, f.left + (f.width() - r.width()) / 2);
    EXPECT_EQ(r.top, f.top + (f.height() - r.height()) / 2);
    app.postKeyForTesting('7');
    app.postKeyForTesting(kit::vk::enter);
    EXPECT_TRUE(dialog.run());
    EXPECT_EQ(dialog.text(), "7");
}

}  // namespace
