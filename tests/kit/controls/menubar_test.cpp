/*
 * Drives menus at three levels: the tree of items and sub-menus, the menu bar a frame shows, and
 * popup menus tracked until a pick or a dismissal. Picks from the bar are posted, so the test
 * calls settle() before it looks at what the frame or a range handler received. Popup tracking
 * blocks until the menu closes, so a real popup needs its keys queued beforehand or posted by a
 * ticker that runs meanwhile; a scripted one answers at once.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMainWindow>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kit/controls/menu.h"
#include "kit/dialogs/message.h"
#include "kit/loop_driver.h"
#include "kit/qt/window/menus.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"
#include "kit/window/pane.h"
#include "kit/window_fixture.h"

namespace {

using kittest::commandText;
using kittest::settle;
using MenuBar = kittest::FrameTest;

TEST(Menu, ItemsAreInsertedEnabledCheckedAndRenamedByIdThroughSubMenus) {
    kit::Menu bar, options, units;
    options.appendItem(8503, "View &Program Bar");
    options.appendSeparator();
    options.appendItem(8508, "View Document &Ruler");
    units.appendItem(8513, "&Inch");
    units.appendItem(8514, "&Centimeters");
    options.appendSubMenu("Set Document &Units", units);
    bar.appendSubMenu("&Options", options);

    // Sub-menus are linked, not duplicated: subMenu() gives back the caller's own objects, so a
    // change made through the bar shows in options or units. A sub-menu entry has no command id
    // and answers -1, and separators count as positions, which puts the units entry at 3.
    ASSERT_EQ(bar.itemCount(), 1);
    EXPECT_EQ(bar.itemId(0), -1);
    EXPECT_EQ(bar.itemText(0), "&Options");
    EXPECT_EQ(bar.subMenu(0), &options);
    EXPECT_EQ(options.subMenu(3), &units);
    EXPECT_EQ(options.itemText(3), "Set Document &Units");
    // The answer is the menu that holds the id directly, however deep it lies below the bar, and
    // null for an id found nowhere.
    EXPECT_EQ(bar.menuOfItem(8514), &units);
    EXPECT_EQ(bar.menuOfItem(8503), &options);
    EXPECT_EQ(bar.menuOfItem(1), nullptr);

    EXPECT_TRUE(bar.checkItem(8513, true));
    EXPECT_TRUE(bar.isItemChecked(8513));
    EXPECT_FALSE(bar.isItemChecked(8514));
    // An item cleared, or cleared at once, keeps its empty box in the menu.
    QMenu* qunits = kit::qt::qmenuOf(units);
    // The first round clears 8513, which was checked above; the second clears 8514, which never
    // was.
    for (bool first : {true, false}) {
        EXPECT_TRUE(bar.checkItem(first ? 8513 : 8514, false));
        EXPECT_FALSE(bar.isItemChecked(first ? 8513 : 8514));
        EXPECT_TRUE(qunits->actions()[first ? 0 : 1]->isCheckable());
    }
    EXPECT_TRUE(bar.enableItem(8514, false));
    EXPECT_FALSE(units.isItemEnabled(8514));
    EXPECT_TRUE(bar.isItemEnabled(8513));
    // An id found nowhere changes nothing and is reported as false, by the setter and the query
    // alike.
    EXPECT_FALSE(bar.enableItem(4711, false));
    EXPECT_FALSE(bar.isItemEnabled(4711));

    // The first id names the item to insert before: 8505 takes position 2, where 8508 stood behind
    // the separator, and 8508 moves on to 3.
    EXPECT_TRUE(bar.insertItem(8508, 8505, "View &Status Bar"));
    EXPECT_EQ(options.itemId(2), 8505);
    EXPECT_EQ(options.itemText(2), "View &Status Bar");
    EXPECT_TRUE(bar.setItemText(8505, "View &Status Line"));
    EXPECT_EQ(options.itemText(2), "View &Status Line");
    EXPECT_FALSE(bar.insertItem(4711, 1, "x"));
    EXPECT_TRUE(bar.deleteItem(8514));
    EXPECT_EQ(units.itemCount(), 1);
}

TEST_F(MenuBar, TheOpeningHookSetsStatesBeforeTheMenuShowsAndHintsEndWithClosed) {
    kit::Menu bar, file, edit;
    file.appendItem(8102, "&Open...\tCtrl+O");
    file.appendItem(8154, "&1 recent.cvx");
    file.appendItem(8155, "&2 other.cvx");
    edit.appendItem(8204, "&Copy\tCtrl+C");
    edit.appendItem(8209, "Select &All\tCtrl+A");
    bar.appendSubMenu("&File", file);
    bar.appendSubMenu("&Edit", edit);
    frame->setMenuBar(&bar);
    std::vector<std::string> opened;
    bar.setOpeningHook([&](kit::Menu& m) {
        // The first item's text tells which pull-down the hook was given. Both ids set here are in
        // Edit, so the hook works on the menu about to open and not on the whole bar.
        opened.push_back(m.itemText(0));
        m.enableItem(8204, false);
        m.checkItem(8209, true);
    });
    std::vector<int> hints;
    bar.setHintHandler([&](int id) { hints.push_back(id); });
    std::vector<int> recent;
    // The range 8154 to 8164 takes its picks away from the frame: 8155 below goes to this handler,
    // while 8102 lies outside it and reaches the frame.
    bar.routeRange(8154, 8164, [&](int id) { recent.push_back(id); });

    // The frame's menu bar shows the pull-downs by their titles.
    QMenuBar* qbar = static_cast<QMainWindow*>(frame->state().widget.data())->menuBar();
    ASSERT_EQ(qbar->actions().size(), 2);
    EXPECT_EQ(qbar->actions()[1]->text(), QStringLiteral("&Edit"));

    // Open Edit as a click on its title does: the hook ran first, and the
    // open menu shows its states.
    QMenu* qedit = kit::qt::qmenuOf(edit);
    qbar->setActiveAction(qbar->actions()[1]);
    settle();
    ASSERT_TRUE(qedit->isVisible());
    EXPECT_EQ(opened, (std::vector<std::string>{"&Copy\tCtrl+C"}));
    EXPECT_FALSE(qedit->actions()[0]->isEnabled());
    EXPECT_TRUE(qedit->actions()[1]->isChecked());

    // Highlighting items gives their ids, closing gives menuClosed.
    qedit->setActiveAction(qedit->actions()[1]);
    qedit->setActiveAction(qedit->actions()[0]);
    qedit->hide();
    settle();
    EXPECT_EQ(hints, (std::vector<int>{8209, 8204, kit::menuClosed}));

    // Picks go to the frame, or to the handler of their range; posted.
    kit::qt::qmenuOf(file)->actions()[0]->trigger();
    kit::qt::qmenuOf(file)->actions()[2]->trigger();
    // Nothing may arrive from inside trigger(); both picks wait in the queue until settle() runs
    // the loop.
    EXPECT_TRUE(frame->commands.empty());
    EXPECT_TRUE(recent.empty());
    settle();
    EXPECT_EQ(frame->commands, (std::vector<std::string>{"8102/0"}));
    EXPECT_EQ(recent, (std::vector<int>{8155}));
    // The frame outlives this test's local menus, so the bar is taken off it before they are
    // destroyed.
    frame->setMenuBar(nullptr);
    EXPECT_TRUE(qbar->actions().isEmpty());
}

// The owner of a popup menu: it logs the command that carries the pick.
class Owner : public kit::ChildWindow {
public:
    Owner(kit::FrameWindow& frame, std::string& log) : kit::ChildWindow(frame), log_(log) {}

protected:
    bool command(int id, int) override {
        log_ += " C" + std::to_string(id);
        return true;
    }

private:
    // Shared with the idle task, so that one string shows the order of commands and passes; it
    // must outlive the window.
    std::string& log_;
};

TEST_F(MenuBar, APopupPickPostedToItsOwnerArrivesBeforeTheIdleTaskRunsAgain) {
    kit::Application& app = *kit::Application::instance();
    std::string log;
    Owner owner(*frame, log);
    owner.move(0, 0, 300, 200);
    owner.show(kit::showcmd::normal);
    kit::Pane pane(owner);
    pane.placeToFill();
    pane.show();
    settle();
    pane.setFocus();
    settle();
    kit::Menu menu;
    menu.appendItem(0, "first");
    menu.appendItem(1, "second");

    // The idle task of a running program: its first pass shows the menu of
    // a menu choice and posts the pick to the owner, as the op does.
    int passes = 0;
    int picked = -2;
    const kit::IdleTaskId task = app.addIdleTask([&] {
        ++passes;
        log += " T" + std::to_string(passes);
        if (passes == 1) {
            // The keys are queued first because the tracking call returns only when the menu
            // closes. The first Down highlights "first", the second "second", and Enter picks it,
            // which gives id 1.
            app.postKeyForTesting(kit::vk::down);
            app.postKeyForTesting(kit::vk::down);
            app.postKeyForTesting(kit::vk::enter);
            // The refusal is lifted for this one call, since an unscripted popup in a test
            // otherwise throws, and it is back in force before anything else runs.
            kit::refuseUnscriptedMessages(false);
            picked = kit::trackPopupMenu(menu, pane, kit::Point{10, 10});
            kit::refuseUnscriptedMessages(true);
            // The pick is posted, so it is still in the queue when this pass returns. A dismissed
            // menu has no command to send.
            if (picked != kit::noPick) owner.postCommand(picked);
        }
        if (passes == 2) app.quit();
        return 0;
    });
    app.run();
    app.removeIdleTask(task);
    EXPECT_EQ(picked, 1);
    // No pass ran while the menu was open, and the pick came first.
    EXPECT_EQ(log, " T1 C1 T2");
}

TEST_F(MenuBar, AScriptedPopupRecordsItsItemsAndAnUnscriptedOneIsAnErrorInTests) {
    kit::ChildWindow owner(*frame);
    owner.show(kit::showcmd::normal);
    kit::Menu menu;
    menu.appendItem(0, "alpha");
    menu.appendSeparator();
    menu.appendItem(1, "be\xE9");
    {
        // The script holds one answer, the id 1. Later calls get noPick but are recorded all the
        // same, and the script holds only until the end of this block.
        kit::ScriptedPopups popups({1});
        EXPECT_EQ(kit::trackPopupMenu(menu, owner, kit::Point{10, -3}), 1);
        EXPECT_EQ(kit::trackPopupMenu(menu, owner, kit::Point{0, 0}), kit::noPick);  // script used up
        EXPECT_EQ(kit::trackPopupMenu(menu, kit::Point{7, 8}), kit::noPick);
        ASSERT_EQ(popups.shown().size(), 3u);
        // A separator is recorded as an empty text, so the positions in the record agree with
        // those in the menu.
        EXPECT_EQ(popups.shown()[0].items, (std::vector<std::string>{"alpha", "", "be\xE9"}));
        EXPECT_EQ(popups.shown()[0].point, (kit::Point{10, -3}));
        EXPECT_EQ(popups.shown()[0].owner, &owner);
        // A menu that no window owns, at a point of the screen.
        EXPECT_EQ(popups.shown()[2].point, (kit::Point{7, 8}));
        EXPECT_EQ(popups.shown()[2].owner, nullptr);
    }
    // With the scripted popups gone, both forms of the call, with and without an owner, throw
    // instead of waiting for a user.
    EXPECT_THROW(kit::trackPopupMenu(menu, owner, kit::Point{0, 0}), std::logic_error);
    EXPECT_THROW(kit::trackPopupMenu(menu, kit::Point{0, 0}), std::logic_error);
}

TEST_F(MenuBar, APopupThatNoWindowOwnsOpensAtItsScreenPoint) {
    kittest::RealModals real;
    kit::Application& app = *kit::Application::instance();
    kit::Menu menu;
    menu.appendItem(0, "first");
    menu.appendItem(1, "second");
    QMenu* shown = kit::qt::qmenuOf(menu);
    struct Case {
        kit::Point at;
        std::vector<int> keys;
        int pick;
    } cases[] = {
        {{30, 40}, {kit::vk::down, kit::vk::down, kit::vk::enter}, 1},
        // Far off any screen: the menu still opens, on the screen.
        {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}, {kit::vk::down, kit::vk::enter}, 0},
        {{-5, 10}, {kit::vk::escape}, kit::noPick},
    };
    for (const Case& c : cases) {
        QRect placed;
        kittest::Ticker ticker([&] {
            // An invalid rectangle means that this case has not been handled yet. Storing the
            // geometry makes it valid, so the keys are posted once, however often the ticker fires
            // while the menu is open.
            if (!shown->isVisible() || placed.isValid()) return;
            placed = shown->geometry();
            for (int key : c.keys) app.postKeyForTesting(key);
        });
        EXPECT_EQ(kit::trackPopupMenu(menu, c.at), c.pick);
        ASSERT_TRUE(placed.isValid());
        // Only the first case has a point where the menu fits as asked, so only there is the
        // corner compared exactly. The other two start off the screen and need only end up wholly
        // inside it.
        if (c.at.x == 30) { EXPECT_EQ(placed.topLeft(), QPoint(30, 40)); }
        EXPECT_TRUE(QRect(0, 0, 800, 800).contains(placed)) << placed.x() << "," << placed.y();
    }
}

}  // namespace
