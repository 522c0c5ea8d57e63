// The grid control in a shown dialog: the owner hears keys first, the
// editor commits and restores on request, a click commits before moving,
// the Tab keys left to the grid move the focus out of it, and a grid that
// wants all keys keeps Enter and Escape from the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/controls/grid.h"
#include "kit/dialogs/formdialog.h"
#include "kit/system/application.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;
using Grids = kittest::FrameTest;

class LogGrid : public kit::Grid {
public:
    LogGrid(kit::Window& parent, int style) : kit::Grid(parent, 400, 3, 2, style) {}
    std::vector<std::string> log;
    int takeKey = 0;  // the virtual key the owner handles

protected:
    bool keyDown(const kit::KeyEvent& e) override {
        log.push_back("key " + std::to_string(e.virtualKey));
        return e.virtualKey == takeKey;
    }
    void editorFocusChanged(bool gained) override { log.push_back(gained ? "focus+" : "focus-"); }
};

class GridDialog : public kit::FormDialog {
public:
    explicit GridDialog(int style) : kit::FormDialog(nullptr, 200, 120), grid(*this, style) {
        setTitle("Grid");
        addEditLine(101, {4, 4, 80, 12}, &line);
        addPushButton(1, {4, 100, 40, 14}, "OK", true);
        addPushButton(2, {50, 100, 40, 14}, "Cancel");
        grid.move(toPixels({4, 20, 190, 70}));
        grid.show();
    }
    std::string line;
    LogGrid grid;
};

TEST_F(Grids, TheEditorCommitsAndRestoresOnRequestAndAClickCommitsBeforeMoving) {
    kit::Application& app = *kit::Application::instance();
    GridDialog d(kit::gridstyle::editable);
    LogGrid& g = d.grid;
    EXPECT_EQ(g.rowCount(), 3);
    EXPECT_EQ(g.columnCount(), 2);
    EXPECT_EQ(g.currentRow(), 0);
    g.setCellText(1, 1, "stored");
    g.setCellText(9, 9, "nowhere");
    EXPECT_EQ(g.cellText(9, 9), "");
    g.setCurrentCell(1, 1);
    EXPECT_EQ(g.editorText(), "stored");
    d.showModeless();
    settle();
    g.focusEditor();
    settle();
    EXPECT_TRUE(g.editorHasFocus());
    app.postKeyForTesting('A');  // replaces the selected text
    settle();
    EXPECT_EQ(g.editorText(), "a");
    EXPECT_EQ(g.cellText(1, 1), "stored");
    g.restoreEditor();
    EXPECT_EQ(g.editorText(), "stored");
    g.setEditorText("typed");
    g.commitEditor();
    EXPECT_EQ(g.cellText(1, 1), "typed");

    g.setEditorText("clicked away");
    g.setCurrentCell(4, 0);  // outside: nothing moves
    EXPECT_EQ(g.currentRow(), 1);
    app.postMouseForTesting(g, kit::MouseAction::press, 5, 5);
    app.postMouseForTesting(g, kit::MouseAction::release, 5, 5);
    settle();
    EXPECT_EQ(g.cellText(1, 1), "clicked away");
    EXPECT_EQ(g.currentRow(), 0);
    EXPECT_EQ(g.currentColumn(), 0);
    EXPECT_EQ(g.editorText(), "");
}

TEST_F(Grids, KeysReachTheOwnerFirstAndTheTabKeysLeftToTheGridMoveTheFocusOut) {
    kit::Application& app = *kit::Application::instance();
    for (const bool wantsAll : {true, false}) {
        GridDialog d(kit::gridstyle::editable | (wantsAll ? kit::gridstyle::wantAllKeys : 0));
        LogGrid& g = d.grid;
        d.showModeless();
        settle();
        g.focusEditor();
        settle();
        g.log.clear();
        // The owner takes F2: nothing else sees it.
        g.takeKey = kit::vk::f1 + 1;
        app.postKeyForTesting(kit::vk::f1 + 1);
        app.postKeyForTesting(kit::vk::enter);
        app.postKeyForTesting(kit::vk::escape);
        settle();
        if (wantsAll) {
            EXPECT_TRUE(d.isRunning());  // Enter and Escape stayed in the grid
            EXPECT_EQ(g.log, (std::vector<std::string>{"key 113", "key 13", "key 27"}));
        } else {
            EXPECT_FALSE(d.isRunning());  // Enter pressed OK: the dialog went, and the focus
            EXPECT_EQ(g.log, (std::vector<std::string>{"key 113", "key 13", "focus-"}));
            continue;
        }
        g.setEditorText("kept");
        app.postKeyForTesting(kit::vk::enter);
        settle();
        EXPECT_EQ(g.cellText(0, 0), "kept");

        // Ctrl+Tab, offered to the owner first, goes on to the next
        // control; Shift+Tab there comes back into the editor.
        g.log.clear();
        app.postKeyForTesting(kit::vk::tab, kit::mod::ctrl);
        settle();
        EXPECT_EQ(d.focusedControl(), 101);
        app.postKeyForTesting(kit::vk::tab, kit::mod::shift);
        settle();
        EXPECT_TRUE(g.editorHasFocus());
        EXPECT_EQ(g.log, (std::vector<std::string>{"key 9", "focus-", "focus+"}));
    }
}

}  // namespace
