/*
 * Checks how a frame's MDI children are activated, closed, maximised, minimised, scrolled to,
 * listed in the window menu and arranged. The cases act on the fixture's frame and on document
 * windows that append what they are told to a string of the case, so one comparison covers both
 * the notices and their order. settle() lets the windows act before a result is read, save where
 * the menu must follow at once. Arranging is checked in two steps: the frame's results against the
 * free functions for the same area, then those functions against fixed numbers, without a frame.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/controls/menu.h"
#include "kit/system/application.h"
#include "kit/window/input.h"
#include "kit/window/mdi.h"
#include "kit/window/mdi_arrange.h"
#include "kit/window_fixture.h"

namespace {

// A document window that writes what it hears into a shared log.
class Child : public kit::ChildWindow {
public:
    // The log is held by reference and written whenever a notice comes, so a case declares its
    // string before its children: locals go in reverse order, and the string must outlive them.
    Child(kit::FrameWindow& frame, std::string name, std::string& log)
        : kit::ChildWindow(frame), name_(std::move(name)), log_(log) {
        setTitle(name_);
    }
    // Its window goes first, as the system's windows destroy theirs.
    ~Child() override { destroyWindow(); }
    bool refuseClose = false;
    // Deletes itself when its close is accepted, as a document window does.
    bool deleteOnClose = false;

protected:
    // The sign depends on `activated` alone: a child that hears of a change naming another as
    // activated logs "-", whatever `deactivated` says.
    void activationChanged(kit::ChildWindow* activated, kit::ChildWindow* deactivated) override {
        log_ += name_ + (activated == this ? "+" : "-");
    }
    bool closeRequested() override {
        log_ += name_ + "?";
        if (deleteOnClose && !refuseClose) {
            // Nothing of the object may be touched after this, so the answer is a constant and
            // `refuseClose` is read beforehand.
            delete this;
            return true;
        }
        return !refuseClose;
    }

private:
    std::string name_;
    std::string& log_;
};

using Mdi = kittest::FrameTest;
using kittest::settle;

// The children's places in the order of the vector, which is the order of creation, so that a
// whole arrangement compares with the rectangles of kit::cascadeRects and its like at once.
std::vector<kit::Rect> placed(const std::vector<std::unique_ptr<Child>>& children) {
    std::vector<kit::Rect> rects;
    for (const auto& c : children) rects.push_back(c->placedRect());
    return rects;
}

TEST_F(Mdi, ActivationFollowsShowCommandsAndClosingReturnsToTheChildActiveBefore) {
    std::string log;
    Child a(*frame, "A", log), b(*frame, "B", log), c(*frame, "C", log);
    a.move(0, 0, 200, 150);
    b.move(20, 20, 200, 150);
    c.move(40, 40, 200, 150);
    a.show(kit::showcmd::normal);
    b.show(kit::showcmd::normal);
    settle();
    // Showing B takes the activation from A, and A hears of its loss before B hears of its gain.
    EXPECT_EQ(log, "A+A-B+");
    EXPECT_EQ(frame->activeChild(), &b);

    // Shown without activation, C appears and B stays the active child.
    log.clear();
    c.show(kit::showcmd::noActivate);
    settle();
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(frame->activeChild(), &b);
    EXPECT_EQ(log, "");

    // A is activated just before C so that the child to return to is not B, the neighbour of C in
    // order of creation: a return by that order would fail below.
    a.activate();
    c.activate();
    settle();
    EXPECT_EQ(log, "B-A+A-C+");

    // A refused close keeps the child; an accepted one destroys its window
    // and the child active before it (A) becomes active again.
    log.clear();
    c.refuseClose = true;
    c.close();
    settle();
    EXPECT_TRUE(c.exists());
    EXPECT_EQ(frame->activeChild(), &c);
    c.refuseClose = false;
    c.close();
    settle();
    EXPECT_FALSE(c.exists());
    EXPECT_EQ(frame->activeChild(), &a);
    // The first "C?" is the refused close, which changes nothing else. The second is accepted: C
    // loses the activation, then A gains it.
    EXPECT_EQ(log, "C?C?C-A+");
    // The object `c` lives to the end of the case, but without its window the frame no longer
    // lists it.
    EXPECT_EQ(frame->children(), (std::vector<kit::ChildWindow*>{&a, &b}));

    // Minimised without activation: B goes to the icon row, A stays active.
    log.clear();
    b.show(kit::showcmd::minimisedNoActivate);
    settle();
    EXPECT_TRUE(b.isMinimised());
    EXPECT_EQ(frame->activeChild(), &a);
    EXPECT_EQ(log, "");
}

TEST_F(Mdi, ClosingAMaximisedChildLeavesTheNextOneMaximised) {
    // However its window goes: closed (the object stays), deleting itself
    // as it closes, or destroyed with its object.
    enum class Way { close, deleteOnClose, destroy };
    for (Way way : {Way::close, Way::deleteOnClose, Way::destroy}) {
        SCOPED_TRACE(static_cast<int>(way));
        std::string log;
        auto a = std::make_unique<Child>(*frame, "A", log);
        auto b = std::make_unique<Child>(*frame, "B", log);
        auto c = std::make_unique<Child>(*frame, "C", log);
        a->show(kit::showcmd::normal);
        b->show(kit::showcmd::normal);
        c->show(kit::showcmd::maximised);
        settle();
        ASSERT_TRUE(c->isMaximised());
        switch (way) {
            case Way::close:
                c->close();
                break;
            case Way::deleteOnClose:
                c->deleteOnClose = true;
                // The pointer gives up the child before the close, since the child deletes itself
                // inside it; a pointer that still owned it would delete it a second time.
                c.release()->close();
                break;
            case Way::destroy:
                c.reset();
                break;
        }
        settle();
        // Only the plain close leaves an object to ask; after the other two ways `c` is null.
        if (c) {
            EXPECT_FALSE(c->exists());
        }
        EXPECT_EQ(frame->activeChild(), b.get());
        EXPECT_TRUE(b->isMaximised());
        EXPECT_EQ(frame->children(), (std::vector<kit::ChildWindow*>{a.get(), b.get()}));
        // A restored child that closes restores nothing and maximises
        // nothing.
        b->show(kit::showcmd::normal);
        settle();
        b->close();
        settle();
        EXPECT_EQ(frame->activeChild(), a.get());
        EXPECT_FALSE(a->isMaximised());
    }
}

TEST_F(Mdi, AChildPickedFromTheWindowMenuComesBackFromItsIcon) {
    kit::Menu windowMenu;
    frame->setWindowMenu(&windowMenu);
    std::string log;
    Child a(*frame, "A", log), b(*frame, "B", log), c(*frame, "C", log);
    for (Child* child : {&a, &b, &c}) child->show(kit::showcmd::normal);
    settle();
    struct Case {
        const char* situation;
        bool maximiseActive;  // C, the active child, maximised first
        bool minimiseAll;     // Minimize All, else only A minimised
        bool maximised;       // A comes back maximised
    };
    // A takes over the maximised state only from a child that is maximised when A is picked. In
    // the last case C was maximised too, but is an icon by then, so A comes back restored.
    for (const Case& k : {Case{"A minimised beside restored ones", false, false, false},
                          Case{"A minimised beside a maximised one", true, false, true},
                          Case{"all minimised", false, true, false},
                          Case{"all minimised, the active one from maximised", true, true, false}}) {
        SCOPED_TRACE(k.situation);
        // The case before leaves icons or a maximised child behind, so each one starts from three
        // restored children with C active.
        for (Child* child : {&a, &b, &c}) child->show(kit::showcmd::normal);
        c.activate();
        if (k.maximiseActive) c.show(kit::showcmd::maximised);
        settle();
        if (k.minimiseAll)
            frame->minimiseAll();
        else
            a.show(kit::showcmd::minimisedNoActivate);
        settle();
        if (k.minimiseAll) {
            for (Child* child : {&a, &b, &c}) EXPECT_TRUE(child->isMinimised());
        }
        ASSERT_TRUE(a.isMinimised());
        // The first id of the list stands for the child created first, here A.
        EXPECT_TRUE(frame->sendCommand(kit::firstChildListId));
        settle();
        EXPECT_EQ(frame->activeChild(), &a);
        EXPECT_FALSE(a.isMinimised());
        EXPECT_EQ(a.isMaximised(), k.maximised);
    }
    // The menu is a local and the frame belongs to the fixture, which outlives it, so the frame
    // has to let go of the menu before the body ends.
    frame->setWindowMenu(nullptr);
}

TEST_F(Mdi, ChildrenBeyondTheClientsEdgesAreReachedByScrollBars) {
    std::string log;
    Child a(*frame, "A", log);
    a.move(0, 0, 200, 150);
    a.show(kit::showcmd::normal);
    settle();
    const kit::Rect client = frame->mdiClientRect();
    EXPECT_EQ(frame->mdiWorkspaceRect(), (kit::Rect{0, 0, client.width(), client.height()}));
    // Beyond the right and the bottom edge: the client scrolls, and the
    // workspace that shows children is what its bars leave.
    a.move(client.width() - 50, client.height() - 40, 200, 150);
    settle();
    const kit::Rect workspace = frame->mdiWorkspaceRect();
    // The child reaches 150 pixels past the right edge and 110 past the bottom, so both bars show:
    // the vertical one takes from the width, the horizontal one from the height.
    EXPECT_LT(workspace.width(), client.width());
    EXPECT_LT(workspace.height(), client.height());
    // Back inside, the bars go.
    a.move(0, 0, 200, 150);
    settle();
    EXPECT_EQ(frame->mdiWorkspaceRect(), (kit::Rect{0, 0, client.width(), client.height()}));
}

TEST_F(Mdi, CtrlF6ActivatesTheNextChildAndCtrlShiftF6TheOneBefore) {
    std::string log;
    Child a(*frame, "A", log), b(*frame, "B", log), c(*frame, "C", log);
    for (Child* child : {&a, &b, &c}) child->show(kit::showcmd::normal);
    a.activate();
    settle();
    kit::Application& app = *kit::Application::instance();
    struct Key {
        int modifiers;
        Child* active;
    };
    const int ctrl = kit::mod::ctrl, shift = kit::mod::shift;
    // Each key goes on from the child the one before activated: A to B, to C, round to A, and then
    // backwards from A round to C.
    for (const Key& k : {Key{ctrl, &b}, Key{ctrl, &c}, Key{ctrl, &a}, Key{ctrl | shift, &c}}) {
        // The function keys' codes follow one another, so F1 plus 5 is F6.
        app.postKeyForTesting(kit::vk::f1 + 5, k.modifiers);
        settle();
        EXPECT_EQ(frame->activeChild(), k.active) << k.modifiers;
    }
}

TEST_F(Mdi, TheWindowMenuListsTheChildrenFromItsFirstIdAndActivatesThem) {
    kit::Menu windowMenu;
    windowMenu.appendItem(9501, "&Cascade\tShift+F5");
    windowMenu.appendItem(9502, "&Tile\tShift+F4");
    frame->setWindowMenu(&windowMenu);
    EXPECT_EQ(windowMenu.itemCount(), 2);  // no children, no list

    std::string log;
    Child a(*frame, "First", log), b(*frame, "Second", log);
    a.show(kit::showcmd::normal);
    b.show(kit::showcmd::normal);
    settle();
    // Two items of the menu's own, a separator and two children make five; the lines below read
    // positions up to 4, so a shorter menu ends the case here.
    ASSERT_EQ(windowMenu.itemCount(), 5);
    EXPECT_TRUE(windowMenu.isSeparator(2));
    EXPECT_EQ(windowMenu.itemId(3), kit::firstChildListId);
    EXPECT_EQ(windowMenu.itemText(3), "&1 First");
    EXPECT_EQ(windowMenu.itemId(4), 1001);
    EXPECT_EQ(windowMenu.itemText(4), "&2 Second");
    // Items are asked for their check mark by id, but for their text and id by position.
    EXPECT_FALSE(windowMenu.isItemChecked(1000));
    EXPECT_TRUE(windowMenu.isItemChecked(1001));

    // The list follows titles and activation; its ids activate the child.
    a.setTitle("Renamed");
    // Read without settle(): a new title is in the menu as soon as setTitle() returns.
    EXPECT_EQ(windowMenu.itemText(3), "&1 Renamed");
    EXPECT_TRUE(frame->sendCommand(1000));
    settle();
    EXPECT_EQ(frame->activeChild(), &a);
    EXPECT_TRUE(windowMenu.isItemChecked(1000));
    EXPECT_FALSE(windowMenu.isItemChecked(1001));
    frame->setWindowMenu(nullptr);
    // Letting go of the menu takes out the separator along with the list, though both children
    // still exist.
    EXPECT_EQ(windowMenu.itemCount(), 2);
}

TEST_F(Mdi, CascadeTileMinimiseAllAndArrangeIconsPlaceTheChildren) {
    std::string log;
    std::vector<std::unique_ptr<Child>> children;
    for (const char* name : {"A", "B", "C"}) {
        children.push_back(std::make_unique<Child>(*frame, name, log));
        children.back()->move(5, 5, 100, 80);
        children.back()->show(kit::showcmd::normal);
    }
    // With B active, the order of the cascade (A, C, B) differs from that of creation, which tells
    // the two apart.
    children[1]->activate();
    settle();
    const kit::Rect client = frame->mdiClientRect();
    const kit::Rect area{0, 0, client.width(), client.height()};

    frame->cascade();
    settle();
    // The active child (B) goes last, on top.
    const std::vector<kit::Rect> cascaded = kit::cascadeRects(area, 3, frame->cascadeStep());
    EXPECT_EQ(children[0]->placedRect(), cascaded[0]);
    EXPECT_EQ(children[2]->placedRect(), cascaded[1]);
    EXPECT_EQ(children[1]->placedRect(), cascaded[2]);
    EXPECT_EQ(frame->activeChild(), children[1].get());

    frame->tile();
    settle();
    // Unlike the cascade, tiling keeps the order of creation, whichever child is active.
    EXPECT_EQ(placed(children), kit::tileRects(area, 3));

    frame->minimiseAll();
    settle();
    for (const auto& c : children) EXPECT_TRUE(c->isMinimised());
    frame->arrangeIcons();
    settle();
    // The size of an icon is measured on a minimised child, not assumed, and serves for the row's
    // height below.
    const kit::Size icon{children[0]->placedRect().width(), children[0]->placedRect().height()};
    EXPECT_GT(icon.width, 0);
    EXPECT_EQ(placed(children), kit::iconRects(area, 3, icon));
    // A row along the bottom, left to right.
    EXPECT_EQ(children[0]->placedRect().left, 0);
    // This holds while three icons fit side by side; in a narrower client the third would stand in
    // a row above.
    EXPECT_EQ(children[2]->placedRect().bottom, area.bottom);

    // With icons in their row, tiling the restored child leaves the row free.
    children[0]->show(kit::showcmd::restore);
    settle();
    frame->tile();
    settle();
    // B and C are still icons in one row, so the area to tile ends one icon's height higher, and A
    // as the only restored child fills all of it.
    kit::Rect above = area;
    above.bottom -= icon.height;
    EXPECT_EQ(children[0]->placedRect(), kit::tileRects(above, 1)[0]);
}

TEST(MdiArrange, CascadeTileAndIconArithmetic) {
    const kit::Rect area{0, 0, 400, 300};
    // Three windows 20 apart shift the last by 40, so each is 400 - 40 by 300 - 40, and the last
    // ends exactly in the far corner.
    EXPECT_EQ(kit::cascadeRects(area, 3, 20),
              (std::vector<kit::Rect>{{0, 0, 360, 260}, {20, 20, 380, 280}, {40, 40, 400, 300}}));
    // Many windows keep half the area and start again from the corner.
    const std::vector<kit::Rect> many = kit::cascadeRects(area, 12, 20);
    // Twelve windows would shift by 220 and leave only 180 by 80, less than half the area each
    // way, so the size stays at 200 by 150.
    EXPECT_EQ(many[0], (kit::Rect{0, 0, 200, 150}));
    // The eighth ends at 140 + 150 = 290, still inside; a ninth at 160 would end at 310, past the
    // bottom, so it starts again at the corner.
    EXPECT_EQ(many[7], (kit::Rect{140, 140, 340, 290}));
    EXPECT_EQ(many[8], many[0]);

    EXPECT_EQ(kit::tileRects(area, 1), (std::vector<kit::Rect>{{0, 0, 400, 300}}));
    // Two rows of at most two: the last row holds one window, which takes the full width and
    // leaves no gap.
    EXPECT_EQ(kit::tileRects(area, 3),
              (std::vector<kit::Rect>{{0, 0, 200, 150}, {200, 0, 400, 150}, {0, 150, 400, 300}}));
    // Five go three over two. A third of 100 is cut to 33 and 66, and the last column runs to the
    // edge, so the odd pixel is not lost.
    EXPECT_EQ(kit::tileRects(kit::Rect{0, 0, 100, 90}, 5),
              (std::vector<kit::Rect>{{0, 0, 33, 45}, {33, 0, 66, 45}, {66, 0, 100, 45}, {0, 45, 50, 90},
                                      {50, 45, 100, 90}}));

    // Only two icons of 160 fit into 400, so the third starts a row above the first, at 300 - 2 *
    // 24 = 252.
    EXPECT_EQ(kit::iconRects(area, 3, kit::Size{160, 24}),
              (std::vector<kit::Rect>{{0, 276, 160, 300}, {160, 276, 320, 300}, {0, 252, 160, 276}}));
    EXPECT_EQ(kit::iconRows(area, 3, kit::Size{160, 24}), 2);
    // No icons need no row, so nothing is taken from the area for them.
    EXPECT_EQ(kit::iconRows(area, 0, kit::Size{160, 24}), 0);
}

}  // namespace
