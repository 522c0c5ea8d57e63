// The Print dialog and Print Setup list the print system's queues as they
// open, in a wait that keeps the windows drawn: what the user types
// meanwhile (Ctrl+P, Alt+F4) waits for the dialog's own loop instead of
// running its command inside the half-made dialog, and each thing the user
// asks for lists the queues once, however many questions it asks of them.
// The print system is the kit's stand-in, stalled where a test needs a
// print server that never answers; the dialogs are real where a key must
// meet a real modal loop, scripted where only the listings are counted.
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <string>
#include <vector>

#include "app/print/printmanager.h"
#include "app/shell_fixture.h"
#include "core/draw/printerdisplay.h"
#include "kit/dialogs/formdialog.h"
#include "kit/print/print_queues.h"
#include "kit/print/printsetup.h"
#include "tests/kit/loop_driver.h"

namespace {

using namespace shelltest;

// The dialogs that came up as real modal loops, in order, each closed by
// the hand once the keys posted before it have been handed over: the first
// by Escape, as the user leaves it, any other (a dialog opened inside it)
// at once.
class Hand {
public:
    Hand()
        : ticker_([this] {
              auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
              if (!dialog || !dialog->isVisible() || dialog == last_.data()) return;
              if (kit::Application::instance()->hasPendingEvents()) return;
              last_ = dialog;
              seen.push_back(dialog->windowTitle().toStdString());
              if (seen.size() == 1)
                  kit::Application::instance()->postKeyForTesting(kit::vk::escape);
              else
                  dialog->reject();
          }) {}

    std::vector<std::string> seen;

private:
    QPointer<QDialog> last_;
    kittest::Ticker ticker_;
};

// Where the keys pressed with Ctrl or Alt were handed over: the caption of
// the modal dialog that was up then, empty when none was.
class KeyWatch : public QObject {
public:
    KeyWatch() { QApplication::instance()->installEventFilter(this); }
    ~KeyWatch() override { QApplication::instance()->removeEventFilter(this); }

    std::vector<std::string> heardUnder;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(e);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
        const QWidget* modal = QApplication::activeModalWidget();
        heardUnder.push_back(modal ? modal->windowTitle().toStdString() : std::string());
        return false;
    }
};

class QueueListing : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        kit::refuseUnscriptedMessages(true);
    }
    // The frame on the stand-in's one queue, with a program window in
    // front (so that Ctrl+P prints).
    void startWithProgram() {
        startFrame();
        ASSERT_EQ(thePrintManager->display()->deviceName(), "Office");
        ASSERT_NE(open(assemble("demo.cvx", "report \"Printed\"\n" + sumProgram(3, false))), nullptr);
    }
};

// File > Printer Setup with a print server that never answers, and a key
// bound to a command pressed while the dialog lists the queues: the command
// does not run in the middle of the dialog's making (no Print dialog inside
// it, no Exit that would close the windows under it); the key reaches the
// set-up dialog once its loop runs, which takes it for no command, as it
// takes every key of the menus and accelerators; the dialog stays up until
// Escape, and the windows went on meanwhile.
TEST_F(QueueListing, AKeyPressedWhileADialogListsTheQueuesWaitsForTheDialogsLoop) {
    const struct {
        const char* what;
        int key;
        int modifiers;
    } cases[] = {
        {"Ctrl+P, Print", 'P', kit::mod::ctrl},
        {"Alt+F4, Exit", kit::vk::f1 + 3, kit::mod::alt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::ScriptedPrintQueues queues({"Office"});
        startWithProgram();
        queues.stalled = true;
        int steps = 0;
        bool handled = false;
        queues.whileStalled = [&] {
            if (steps++ != 1) return;
            app().post([&] { handled = true; });
            app().postKeyForTesting(c.key, c.modifiers);
        };
        kittest::RealModals real;
        KeyWatch keys;
        Hand hand;
        queues.listings = 0;
        send(cmd::printerSetup);
        EXPECT_TRUE(handled) << "the wait handled no event";
        EXPECT_EQ(hand.seen, std::vector<std::string>{"Print Setup"});
        EXPECT_EQ(keys.heardUnder, std::vector<std::string>{"Print Setup"});
        EXPECT_EQ(queues.listings, 1);
        EXPECT_NE(frame->activeProgram(), nullptr) << "the program window was closed";
    }
}

// How many times the queues are listed for each thing the user asks for:
// once for a dialog's opening, once for Print Setup's choice applied (the
// printer's queue looked for, its paper measured), and as many times with a
// print server that never answers, each a wait of its own.
TEST_F(QueueListing, EachDialogOpeningAndEachChoiceAppliedListsTheQueuesOnce) {
    kit::DialogStep a4;
    a4.texts[kit::printsetup::paperList] = "A4";
    kit::DialogStep cancel;
    cancel.button = 2;
    const struct {
        const char* what;
        bool stalled;
        int command;
        std::vector<kit::DialogStep> steps;
        int listings;
    } cases[] = {
        {"Print Setup opened and cancelled", false, cmd::printerSetup, {cancel}, 1},
        {"the Print dialog opened and cancelled", false, cmd::print, {cancel}, 1},
        {"Print Setup taking A4", false, cmd::printerSetup, {a4}, 2},
        {"Print Setup opened, the server stalled", true, cmd::printerSetup, {cancel}, 1},
        {"the Print dialog opened, the server stalled", true, cmd::print, {cancel}, 1},
        {"Print Setup taking A4, the server stalled", true, cmd::printerSetup, {a4, cancel}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::ScriptedPrintQueues queues({"Office"});
        startWithProgram();
        queues.stalled = c.stalled;
        kit::ScriptedDialogs dialogs;
        dialogs.push(c.steps);
        kit::ScriptedAnswerer boxes;
        queues.listings = 0;
        send(c.command);
        EXPECT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(queues.listings, c.listings);
        // The stalled server's queue cannot be reached: its paper stays as
        // it was, and the box says why.
        const bool refused = c.stalled && c.steps.size() > 1;
        ASSERT_EQ(boxes.shown().size(), refused ? 1u : 0u);
        if (refused) {
            EXPECT_EQ(boxes.shown()[0].text, "The printer is not available.");
        }
        const bool applied = !c.stalled && c.steps.front().button == 1;
        EXPECT_EQ(thePrintManager->display()->setup().paper, applied ? kit::paper::a4 : kit::paper::letter);
    }
}

}  // namespace
