#include "app/bars/statusbar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/controls/menu.h"
#include "kit/controls/statusline.h"
#include "kit/draw/syscolors.h"
#include "kit/window/strip.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;
using Item = qProgStatusBar;

class StatusBar : public kittest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        status = std::make_unique<qProgStatusBar>(*frame);
    }
    void TearDown() override {
        status.reset();
        kit::clearSysColorsForTesting();
        FrameTest::TearDown();
    }

    // Shown as applyStatusBarVisibility shows it.
    void showLine() {
        status->createLine();
        status->strip().show();
        status->show();
        settle();
    }
    // The shown text of every item, "|" between them.
    std::string shown() const {
        std::string s;
        for (int i = 0; i < Item::itemCount; ++i) s += status->shownText(i) + (i + 1 < Item::itemCount ? "|" : "");
        return s;
    }
    std::string stored() const {
        std::string s;
        for (int i = 0; i < Item::itemCount; ++i) s += status->itemText(i) + (i + 1 < Item::itemCount ? "|" : "");
        return s;
    }

    std::unique_ptr<qProgStatusBar> status;
};

TEST_F(StatusBar, FiveItemsWithTheirCapacitiesAndInsertFromTheStart) {
    EXPECT_EQ(static_cast<qStatusBar&>(*status).itemCount(), 5);
    const int capacities[5] = {13, 9, 8, 12, 80};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(status->itemCapacity(i), capacities[i]);
    EXPECT_EQ(stored(), "|Insert|||");
    EXPECT_EQ(status->line(), nullptr);
    EXPECT_EQ(status->stripHeight(), 0);

    showLine();
    ASSERT_NE(status->line(), nullptr);
    EXPECT_EQ(shown(), "|Insert|||");
    // The items as the kit line places them: fixed ones at the right end in
    // index order, sized by their samples; the message at the left.
    kit::StatusLine& line = *status->line();
    EXPECT_EQ(line.itemRect(Item::message).left, 0);
    EXPECT_EQ(line.itemRect(Item::message).right, line.itemRect(Item::position).left);
    EXPECT_EQ(line.itemRect(Item::position).right, line.itemRect(Item::mode).left);
    EXPECT_EQ(line.itemRect(Item::runState).right, line.clientRect().width());
    EXPECT_GT(line.itemRect(Item::runState).width(), line.itemRect(Item::modified).width());
}

TEST_F(StatusBar, SettersWriteTheExactTextsAndOnlyWhenTheyChange) {
    showLine();
    kit::StatusLine& line = *status->line();
    // A text the bar did not write shows whether a setter wrote again.
    const auto mark = [&](int item) { line.setItemText(item, "#"); };

    status->showLineColumn(12, 5);
    EXPECT_EQ(status->shownText(Item::position), "      12:5");
    mark(Item::position);
    status->showLineColumn(12, 5);
    EXPECT_EQ(status->shownText(Item::position), "#");
    status->showLineColumn(12345678, 0);
    EXPECT_EQ(status->shownText(Item::position), "12345678:0");

    // The page shows after a line, even the page shown before it.
    status->showPage(1, 3);
    EXPECT_EQ(status->shownText(Item::position), "Page: 1/3");
    mark(Item::position);
    status->showPage(1, 3);
    EXPECT_EQ(status->shownText(Item::position), "#");
    status->showLineColumn(1, 1);
    status->showPage(1, 3);
    EXPECT_EQ(status->shownText(Item::position), "Page: 1/3");
    status->clearPosition();
    EXPECT_EQ(status->shownText(Item::position), "");
    status->showPage(1, 3);
    EXPECT_EQ(status->shownText(Item::position), "Page: 1/3");

    status->showModified(true);
    EXPECT_EQ(status->shownText(Item::modified), "Modified");
    mark(Item::modified);
    status->showModified(true);
    EXPECT_EQ(status->shownText(Item::modified), "#");
    status->showModified(false);
    EXPECT_EQ(status->shownText(Item::modified), "");
    status->showModified(true);
    status->clearModified();
    EXPECT_EQ(status->shownText(Item::modified), "");
    status->showModified(true);
    EXPECT_EQ(status->shownText(Item::modified), "Modified");

    status->showInsertMode(false);
    EXPECT_EQ(status->shownText(Item::mode), "Overwrite");
    mark(Item::mode);
    status->showInsertMode(false);
    EXPECT_EQ(status->shownText(Item::mode), "#");
    // Cleared, the same mode is written again.
    status->clearInsertMode();
    EXPECT_EQ(status->shownText(Item::mode), "");
    status->showInsertMode(false);
    EXPECT_EQ(status->shownText(Item::mode), "Overwrite");
    status->showInsertMode(true);
    EXPECT_EQ(status->shownText(Item::mode), "Insert");

    // The run states; the transient texts leave the state remembered.
    struct Step {
        void (*call)(qProgStatusBar&);
        const char* text;
    };
    const Step steps[] = {
        {[](qProgStatusBar& s) { s.showInitializing(); }, "Initializing"},
        {[](qProgStatusBar& s) { s.clearRunState(); }, ""},
        {[](qProgStatusBar& s) { s.showRunning(); }, "Running"},
        {[](qProgStatusBar& s) { s.showPaused(true); }, "Pausing"},
        {[](qProgStatusBar& s) { s.showPaused(false); }, "Pause"},
        {[](qProgStatusBar& s) { s.showRunning(); }, "Running"},
        {[](qProgStatusBar& s) { s.showStopped(true); }, "Stopping"},
        {[](qProgStatusBar& s) { s.showStopped(false); }, ""},
        // A transient text on an idle program goes with the next clear.
        {[](qProgStatusBar& s) { s.showPaused(true); }, "Pausing"},
        {[](qProgStatusBar& s) { s.clearRunState(); }, ""},
        {[](qProgStatusBar& s) { s.showStopped(true); }, "Stopping"},
        {[](qProgStatusBar& s) { s.showStopped(false); }, ""},
        {[](qProgStatusBar& s) { s.showPaused(false); }, "Pause"},
    };
    for (const Step& step : steps) {
        step.call(*status);
        EXPECT_EQ(status->shownText(Item::runState), step.text);
    }
    mark(Item::runState);
    status->showPaused(false);
    EXPECT_EQ(status->shownText(Item::runState), "#");
    EXPECT_EQ(status->itemText(Item::runState), "Pause");

    // The message is written every time.
    status->setMessage("Document saved");
    EXPECT_EQ(status->shownText(Item::message), "Document saved");
    mark(Item::message);
    status->setMessage("Document saved");
    EXPECT_EQ(status->shownText(Item::message), "Document saved");
    status->clearMessage();
    EXPECT_EQ(status->shownText(Item::message), "");

    status->setMessage("Editor");
    status->clearAll();
    EXPECT_EQ(shown(), "||||");
    EXPECT_EQ(stored(), "||||");
    // Forgotten: the same values show again.
    status->showLineColumn(1, 1);
    status->showPaused(false);
    status->showInsertMode(false);
    EXPECT_EQ(shown(), "       1:1|Overwrite||Pause|");
}

TEST_F(StatusBar, AHiddenBarKeepsItsTextsAndShowsTheNewOnes) {
    const kit::Rect before = frame->mdiClientRect();
    showLine();
    const int height = status->stripHeight();
    EXPECT_GT(height, 0);
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - height);
    status->showModified(false);
    status->showLineColumn(3, 4);
    status->setMessage("Input file saved");

    // Hidden: the line is gone and gives its height back; the setters go on.
    status->destroyLine();
    settle();
    EXPECT_EQ(status->line(), nullptr);
    EXPECT_EQ(frame->mdiClientRect(), before);
    status->showModified(true);
    status->showRunning();
    EXPECT_EQ(stored(), "       3:4|Insert|Modified|Running|Input file saved");

    showLine();
    EXPECT_EQ(shown(), "       3:4|Insert|Modified|Running|Input file saved");
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - height);

    // Marked hidden, a line made again takes no room until shown.
    status->hide();
    settle();
    EXPECT_EQ(frame->mdiClientRect(), before);
    status->destroyLine();
    status->createLine();
    settle();
    EXPECT_EQ(frame->mdiClientRect(), before);
    status->show();
    settle();
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - height);

    // A system colour change keeps the texts.
    kit::setSysColorForTesting(kit::syscolor::buttonFace, 0x204060);
    status->updateSysColors();
    EXPECT_EQ(shown(), "       3:4|Insert|Modified|Running|Input file saved");
}

TEST_F(StatusBar, TextsAreKeptCutToTheirCapacities) {
    showLine();
    const std::string longMessage(100, 'm');
    status->setMessage(longMessage);
    // The line shows the text as given; the buffer keeps what fits.
    EXPECT_EQ(status->shownText(Item::message), longMessage);
    EXPECT_EQ(status->itemText(Item::message), std::string(80, 'm'));
    status->showLineColumn(-2147483647 - 1, -2147483647 - 1);
    EXPECT_EQ(status->shownText(Item::position), "-2147483648:-2147483648");
    EXPECT_EQ(status->itemText(Item::position), "-2147483648:-");
    status->showPage(123456789, 987654321);
    EXPECT_EQ(status->itemText(Item::position), "Page: 1234567");

    // Made again from the buffers, the line shows what they kept.
    status->destroyLine();
    showLine();
    EXPECT_EQ(status->shownText(Item::message), std::string(80, 'm'));
    EXPECT_EQ(status->shownText(Item::position), "Page: 1234567");
    // Items past the five are ignored.
    status->setItemText(5, "nothing");
    status->setItemText(-1, "nothing");
    EXPECT_EQ(status->itemText(5), "");
}

TEST_F(StatusBar, MenuHintsShowInTheMessageItemWhileTheMenuIsOpen) {
    kit::Menu bar, file;
    file.appendItem(8102, "&Open...\tCtrl+O");
    file.appendItem(8153, "E&xit\tAlt+F4");
    file.appendItem(8154, "&1 /home/ann/Orbit.cvp");
    file.appendItem(8199, "No hint");
    bar.appendSubMenu("&File", file);
    frame->setMenuBar(&bar);
    status->setMenuHints(&bar, [](int id) -> std::string {
        if (id == 8102) return "Open a program or a document";
        if (id >= 8154 && id <= 8160) return "Open this program";
        if (id == 8153) return std::string(250, 'h');
        return "";
    });

    // Without a line there is nothing to show.
    ASSERT_TRUE(kit::highlightMenuItemForTesting(bar, 8154));
    kit::closeMenuForTesting(bar);
    settle();

    showLine();
    status->setMessage("Editor");
    ASSERT_TRUE(kit::highlightMenuItemForTesting(bar, 8154));
    settle();
    EXPECT_EQ(status->shownText(Item::message), "Open this program");
    kit::highlightMenuItemForTesting(bar, 8102);
    EXPECT_EQ(status->shownText(Item::message), "Open a program or a document");
    kit::highlightMenuItemForTesting(bar, 8199);
    EXPECT_EQ(status->shownText(Item::message), "");
    kit::highlightMenuItemForTesting(bar, 8153);
    EXPECT_EQ(status->shownText(Item::message), std::string(200, 'h'));
    // The buffer keeps the message meanwhile; closing the menu shows it.
    EXPECT_EQ(status->itemText(Item::message), "Editor");
    kit::closeMenuForTesting(bar);
    settle();
    EXPECT_EQ(status->shownText(Item::message), "Editor");

    // A message set while a hint shows is the one that returns.
    kit::highlightMenuItemForTesting(bar, 8102);
    status->setMessage("Document saved");
    EXPECT_EQ(status->shownText(Item::message), "Open a program or a document");
    kit::closeMenuForTesting(bar);
    settle();
    EXPECT_EQ(status->shownText(Item::message), "Document saved");

    // Hidden, the bar no longer follows the menu.
    status->destroyLine();
    kit::highlightMenuItemForTesting(bar, 8102);
    kit::closeMenuForTesting(bar);
    settle();
    EXPECT_EQ(status->itemText(Item::message), "Document saved");
    showLine();
    EXPECT_EQ(status->shownText(Item::message), "Document saved");
    status->setMenuHints(nullptr, nullptr);
    frame->setMenuBar(nullptr);
}

}  // namespace
