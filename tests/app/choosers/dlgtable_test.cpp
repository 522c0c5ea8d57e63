// The dialog grid through the real control: Tab and Shift+Tab walk the
// cells with the row wrap and stop at both ends, Ctrl+Tab leaves the grid,
// typing counts before a Tab moves and when the focus leaves, and Escape
// gives the stored text back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/choosers/dlgtable.h"
#include "tests/kit/host_dialog.h"
#include "kit/system/application.h"
#include "kit/window/input.h"

namespace {

using kittest::HostDialog;
using kittest::settle;
using DlgTable = kittest::FrameTest;

// A 2 x 3 grid between an edit line before it and one after it.
struct Fixture {
    std::string before, after;
    HostDialog host;
    std::unique_ptr<qDlgTable> table;
    Fixture() {
        // Made between the two lines, so the dialog's Tab order runs
        // 101, the grid, 102.
        host.addEditLine(101, {4, 4, 100, 12}, &before);
        table = std::make_unique<qDlgTable>(host, 300, 0, 2, 3);
        table->move(host.toPixels({4, 20, 200, 60}));
        table->show();
        host.addEditLine(102, {4, 90, 100, 12}, &after);
        host.showNow();
    }
    void key(int vk, int modifiers = 0) {
        kit::Application::instance()->postKeyForTesting(vk, modifiers);
        settle();
    }
    std::pair<int, int> at() const { return {table->currentRow(), table->currentColumn()}; }
};

TEST_F(DlgTable, TabKeysWalkTheCellsWithTheRowWrapAndStopAtBothEnds) {
    struct Move {
        int row, column;
        int modifiers;  // with Tab
        int toRow, toColumn;
        int focus;  // where the focus is afterwards: 0 the grid, else a control id
    };
    const int shift = kit::mod::shift, ctrl = kit::mod::ctrl;
    const Move moves[] = {
        {0, 0, 0, 0, 1, 0},
        {0, 2, 0, 1, 0, 0},  // the row wrap
        {1, 0, 0, 1, 1, 0},
        {1, 2, 0, 1, 2, 0},  // the last cell: it stays
        {0, 0, shift, 0, 0, 0},  // the first cell: it stays
        {0, 2, shift, 0, 1, 0},
        {1, 0, shift, 0, 2, 0},  // the row wrap back
        {1, 2, shift, 1, 1, 0},
        // With Ctrl the grid control moves the focus out; the cell stays.
        {0, 0, ctrl, 0, 0, 102},
        {1, 2, ctrl, 1, 2, 102},
        {0, 2, ctrl | shift, 0, 2, 101},
        {1, 0, ctrl | shift, 1, 0, 101},
    };
    for (const Move& m : moves) {
        Fixture f;
        f.table->setCurrentCell(m.row, m.column);
        f.table->focusEditor();
        settle();
        ASSERT_TRUE(f.table->holdsFocus());
        f.key(kit::vk::tab, m.modifiers);
        const std::string where = std::to_string(m.row) + "," + std::to_string(m.column) + " mods " +
                                  std::to_string(m.modifiers);
        EXPECT_EQ(f.at(), (std::pair<int, int>{m.toRow, m.toColumn})) << where;
        EXPECT_EQ(f.host.focusedControl(), m.focus) << where;
        EXPECT_EQ(f.table->holdsFocus(), m.focus == 0) << where;
        EXPECT_TRUE(f.host.isRunning()) << where;
    }
}

TEST_F(DlgTable, TypingCountsBeforeATabAndWhenTheFocusLeavesAndEscapeRestores) {
    Fixture f;
    f.table->setCellText(0, 0, "a0");
    f.table->setCellText(0, 1, "b0");
    f.table->setCurrentCell(0, 0);
    f.table->focusEditor();
    settle();
    EXPECT_EQ(f.table->editorText(), "a0");

    // Typed, then Escape: the stored text comes back and the dialog stays.
    f.key('X');
    EXPECT_EQ(f.table->editorText(), "x");
    f.key(kit::vk::escape);
    EXPECT_EQ(f.table->editorText(), "a0");
    EXPECT_TRUE(f.host.isRunning());

    // Typed, then Tab: committed, and the next cell shows its own text.
    f.table->setEditorText("");
    f.key('Q');
    f.key(kit::vk::tab);
    EXPECT_EQ(f.table->cellText(0, 0), "q");
    EXPECT_EQ(f.table->editorText(), "b0");
    // Tab on the last cell commits too, though nothing moves.
    f.table->setCurrentCell(1, 2);
    f.table->setEditorText("end");
    f.key(kit::vk::tab);
    EXPECT_EQ(f.table->cellText(1, 2), "end");

    // Typed, then the focus goes to another control: committed.
    f.table->setCurrentCell(0, 1);
    f.table->setEditorText("left by focus");
    f.host.focusControl(102);
    settle();
    EXPECT_FALSE(f.table->holdsFocus());
    EXPECT_EQ(f.table->cellText(0, 1), "left by focus");
    // And Escape after a commit gives the committed text.
    f.table->focusEditor();
    settle();
    f.key('Z');
    f.key(kit::vk::escape);
    EXPECT_EQ(f.table->editorText(), "left by focus");
}

}  // namespace
