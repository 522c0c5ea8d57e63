/*
 * Exercises a tool bar placed in a margin strip, a status line and a tab control, all in a shown
 * frame. The strip's height is what takes room from the frame, while the bar only lays out its
 * slots inside it, so the two are set up and taken down separately. Buttons are addressed by their
 * command id, and clicks are posted at the middle of the rectangle the control itself reports.
 * Commands end in the log of the parent window, unless a click handler is set on the bar, and that
 * log is compared as a whole to catch extra ones.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "kit/controls/statusline.h"
#include "kit/controls/tabcontrol.h"
#include "kit/controls/toolbar.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/syscolors.h"
#include "kit/qt/fonts/fonts_ui.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/windows.h"
#include "kit/window/pane.h"
#include "kit/window/strip.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;
using Bars = kittest::FrameTest;

// A face of the button-face colour with a red square in its middle.
kit::Bitmap redSquareFace(int width, int height) {
    // For the 16 by 15 face used below the red covers columns 5 to 10 and rows 4 to 9; the rest
    // keeps the button-face colour.
    kit::Bitmap face(width, height, kit::sysColor(kit::syscolor::buttonFace));
    for (int y = height / 2 - 3; y < height / 2 + 3; ++y)
        for (int x = width / 2 - 3; x < width / 2 + 3; ++x) face.setPixel(x, y, 0xFF0000);
    return face;
}

QImage grabButton(kit::ToolBar& bar, int id) {
    const kit::Rect r = bar.buttonRect(id);
    QWidget* button = bar.state().widget->childAt(QPoint(r.left + 2, r.top + 2));
    // An id without a button on screen gives a null image, which the caller must test before
    // reading pixels.
    return button ? button->grab().toImage() : QImage();
}

kit::Point centre(const kit::Rect& r) { return kit::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Goes through the application's event queue like user input, and returns after the events have
// been handled.
void click(kit::Window& window, kit::Point p) {
    kit::Application& app = *kit::Application::instance();
    app.postMouseForTesting(window, kit::MouseAction::press, p.x, p.y);
    app.postMouseForTesting(window, kit::MouseAction::release, p.x, p.y);
    settle();
}

TEST_F(Bars, AToolBarInItsStripLaysOutSlotsAndSendsClicksWithoutTakingTheFocus) {
    const kit::Rect before = frame->mdiClientRect();
    // The strip starts without height; it is setStripHeight() that makes the frame's client area
    // shrink.
    kit::MarginStrip strip(*frame, kit::MarginStrip::Edge::top, kit::sysColor(kit::syscolor::buttonFace));
    settle();
    EXPECT_EQ(frame->mdiClientRect(), before);  // a strip of height 0 takes no room
    strip.setStripHeight(25);
    // Held by pointer so that the bar can be destroyed further down while its strip lives on.
    auto bar = std::make_unique<kit::ToolBar>(strip, 25);
    const kit::Bitmap face = redSquareFace(16, 15);
    bar->addGap(4);
    // The second argument makes a button latching. The face may be null, as for 8407.
    ASSERT_TRUE(bar->addButton(8102, false, 25, 21, &face));
    bar->addGap(15);
    ASSERT_TRUE(bar->addButton(8403, true, 25, 21, &face));
    ASSERT_TRUE(bar->addButton(8407, false, 24, 21, nullptr));
    // An id may occur only once: the second 8407 is refused and the count stays at 3.
    EXPECT_FALSE(bar->addButton(8407, false, 24, 21, nullptr));
    bar->setToolTip(8102, "Open program or document");
    settle();
    EXPECT_EQ(frame->mdiClientRect().top, before.top + 25);
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - 25);
    // Slots left to right with their gaps, centred down the bar.
    EXPECT_EQ(bar->buttonRect(8102), (kit::Rect{4, 2, 29, 23}));
    // 4 + 25 + 15 = 44 for the second button and 44 + 25 = 69 for the third, which has no gap
    // before it.
    EXPECT_EQ(bar->buttonRect(8403), (kit::Rect{44, 2, 69, 23}));
    EXPECT_EQ(bar->buttonRect(8407), (kit::Rect{69, 2, 93, 23}));
    // An unknown id gives an empty rectangle.
    EXPECT_EQ(bar->buttonRect(9999), kit::Rect{});
    EXPECT_EQ(bar->toolTip(8102), "Open program or document");
    EXPECT_EQ(bar->buttonCount(), 3);

    // The face shows in the button's middle; its button-face pixels let the
    // button's own face through.
    const QImage open = grabButton(*bar, 8102);
    // An assertion that ends the test, since the pixel reads below need a real image.
    ASSERT_FALSE(open.isNull());
    // The mask drops the alpha byte of the QRgb, leaving the colour to compare.
    EXPECT_EQ(open.pixel(open.width() / 2, open.height() / 2) & 0xFFFFFFu, 0xFF0000u);
    // Six pixels up and left of the middle is outside the red square, which reaches only three,
    // yet still within the 16 by 15 face, so this samples a background pixel of the face.
    const QRgb corner = open.pixel(open.width() / 2 - 6, open.height() / 2 - 6) & 0xFFFFFFu;
    EXPECT_EQ(corner, kit::sysColor(kit::syscolor::buttonFace) & 0xFFFFFFu);

    // Clicking: a push button sends its command, a latching one changes its
    // state and sends, a disabled one sends nothing; the focus stays.
    kit::ChildWindow child(*frame);
    child.show(kit::showcmd::normal);
    kit::Pane pane(child);
    pane.placeToFill();
    pane.show();
    settle();
    // The pane holds the focus before the clicks; the check after them shows that the bar did not
    // take it.
    pane.setFocus();
    settle();
    bar->setEnabled(8407, false);
    EXPECT_FALSE(bar->isEnabled(8407));
    EXPECT_TRUE(bar->isEnabled(8102));
    click(*bar, centre(bar->buttonRect(8102)));
    click(*bar, centre(bar->buttonRect(8403)));
    click(*bar, centre(bar->buttonRect(8407)));
    EXPECT_EQ(frame->commands, (std::vector<std::string>{"8102/0", "8403/0"}));
    // The latching button started released and stays down after one click; the push button is up
    // again after its own.
    EXPECT_TRUE(bar->isPressed(8403));
    EXPECT_FALSE(bar->isPressed(8102));
    EXPECT_TRUE(pane.hasFocus());
    bar->setPressed(8403, false);
    // The program can hold down a push button too, although a click does not leave it pressed.
    bar->setPressed(8102, true);
    EXPECT_FALSE(bar->isPressed(8403));
    EXPECT_TRUE(bar->isPressed(8102));

    // A click handler takes the clicks instead of the parent.
    std::vector<int> clicked;
    // The handler keeps a reference to the vector, which outlives the bar because the bar is reset
    // first.
    bar->setClickHandler([&](int id) { clicked.push_back(id); });
    click(*bar, centre(bar->buttonRect(8403)));
    EXPECT_EQ(clicked, (std::vector<int>{8403}));
    // Still the two commands from before: neither the setPressed() calls nor the handled click
    // sent one.
    EXPECT_EQ(frame->commands.size(), 2u);

    // Gone, the bar leaves its strip, and the strip of height 0 gives the
    // pixels back.
    bar.reset();
    strip.setStripHeight(0);
    settle();
    EXPECT_EQ(frame->mdiClientRect(), before);
}

TEST_F(Bars, StatusItemsAreSizedByTheirSamplesAndTheMessageItemTakesTheRest) {
    const kit::Rect before = frame->mdiClientRect();
    kit::StatusLine line(*frame);
    line.addTextItem(3, "Initializing");
    line.addTextItem(2, "Modified");
    line.addTextItem(1, "Overwrite");
    line.addTextItem(0, "Page: 000:000");
    line.addMessageItem(4);
    settle();
    // The status line takes exactly its own height from the area left for child windows.
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - line.lineHeight());

    const QFontMetrics metrics(kit::qt::uiFont());
    const auto advance = [&](const char* s) { return metrics.horizontalAdvance(QString::fromLatin1(s)); };
    // An item is wider than its sample text alone, measured in the same interface font.
    EXPECT_GT(line.itemRect(3).width(), advance("Initializing"));
    EXPECT_EQ(line.itemRect(3).width() - line.itemRect(2).width(), advance("Initializing") - advance("Modified"));
    // The padding is equal on both sides and drops out, leaving just the difference of the text
    // widths.
    EXPECT_EQ(line.itemRect(0).width() - line.itemRect(1).width(), advance("Page: 000:000") - advance("Overwrite"));
    // The fixed items stand at the right end in index order; the message
    // item fills the left.
    const int width = line.clientRect().width();
    EXPECT_EQ(line.itemRect(3).right, width);
    // Neighbours share an edge, so the fixed items leave no space between them.
    EXPECT_EQ(line.itemRect(2).right, line.itemRect(3).left);
    EXPECT_EQ(line.itemRect(0).right, line.itemRect(1).left);
    EXPECT_EQ(line.itemRect(4).left, 0);
    // The message item ends where item 0 begins and so gets all the width the fixed items leave.
    EXPECT_EQ(line.itemRect(4).right, line.itemRect(0).left);

    line.setItemText(4, "Caf\xE9 saved");
    // A new text need not be the sample: the item was sized for "Overwrite" and now holds
    // "Insert".
    line.setItemText(1, "Insert");
    line.setItemText(9, "nowhere");
    EXPECT_EQ(line.itemText(4), "Caf\xE9 saved");
    EXPECT_EQ(line.itemText(1), "Insert");
    // Reading an index that was never added gives an empty string, even after the attempt to set
    // it.
    EXPECT_EQ(line.itemText(9), "");
}

TEST_F(Bars, ATabChangePostsOneCommandAndReselectingPostsNone) {
    // This child window is the tab control's parent and logs the commands, here as the control's
    // id 300 and the notification 1.
    kittest::LogChild child(*frame);
    child.move(0, 0, 400, 300);
    child.show(kit::showcmd::normal);
    kit::TabControl tabs(child, 300);
    tabs.addTab("Input", -2);
    tabs.addTab("Report", 0);
    tabs.addTab("Draft", 1);
    tabs.placeAsTopStrip(tabs.preferredHeight());
    tabs.show();
    kit::Pane view(child);
    view.placeToFill();
    view.show();
    settle();
    view.setFocus();
    settle();
    EXPECT_TRUE(child.commands.empty());  // adding tabs changes no selection
    EXPECT_EQ(tabs.tabCount(), 3);
    EXPECT_EQ(tabs.tabLabel(1), "Report");
    EXPECT_EQ(tabs.tabId(0), -2);
    // The first tab is already selected, though nobody chose it and no command told of it.
    EXPECT_EQ(tabs.selectedId(), -2);

    // The argument is an id, not a position: id 0 belongs to the second tab, so the selection does
    // change.
    EXPECT_TRUE(tabs.selectTab(0));
    settle();
    EXPECT_EQ(child.commands, (std::vector<std::string>{"300/1"}));
    EXPECT_TRUE(tabs.selectTab(0));
    EXPECT_FALSE(tabs.selectTab(7));
    settle();
    EXPECT_EQ(child.commands.size(), 1u);

    // Position 2 holds id 1. A click posts the same command as a selection by the program, so the
    // handler cannot tell them apart by it.
    click(tabs, centre(tabs.tabRect(2)));
    EXPECT_EQ(child.commands, (std::vector<std::string>{"300/1", "300/1"}));
    EXPECT_EQ(tabs.selectedId(), 1);
    EXPECT_TRUE(view.hasFocus());  // the tab control never keeps the focus

    tabs.removeAllTabs();
    settle();
    EXPECT_EQ(tabs.tabCount(), 0);
    EXPECT_EQ(tabs.selectedId(), -1);
    // The count is unchanged, so removing the selected tab does not pass for a change of
    // selection.
    EXPECT_EQ(child.commands.size(), 2u);
}

}  // namespace
