/*
 * Drives a tool bar, a status line and a tab control in a live frame window and checks their
 * layout, their painted pixels and the commands that reach the parent. Clicks go in as posted
 * mouse events, so settle() has to run before a result is read. The tool bar and the status line
 * take room from the frame, which the tests measure against an mdiClientRect() read beforehand.
 * Button pictures come from a strip of greys, so that a sampled pixel can be turned back into a
 * cell number.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "kit/pane.h"
#include "kit/qt/fonts_ui.h"
#include "kit/qt/text.h"
#include "kit/qt/windows.h"
#include "kit/statusline.h"
#include "kit/tabcontrol.h"
#include "kit/toolbar.h"
#include "window_fixture.h"

namespace {

using kittest::settle;
using Bars = kittest::FrameTest;

// A strip of six cells of the width, cell k filled with a grey of its own,
// so a button's picture tells which cell it shows.
std::unique_ptr<kit::Bitmap> cellStrip(int width, int height) {
    // Cell 0 is 0x101010 and cell 5 is 0x606060: each step adds 0x10 to every channel, which
    // cellShown() undoes.
    auto strip = std::make_unique<kit::Bitmap>(6 * width, height);
    for (int cell = 0; cell < 6; ++cell)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) strip->setPixel(cell * width + x, y, 0x101010u * (cell + 1));
    return strip;
}

// The cell a shown button paints.
int cellShown(kit::ToolBar& bar, int index) {
    const kit::Rect r = bar.buttonRect(index);
    // The point lies two pixels inside the slot, so childAt() finds the button's own widget and
    // not the bar around it.
    QWidget* button = bar.state().widget->childAt(QPoint(r.left + 2, r.top + 2));
    if (!button) return -1;
    const QImage picture = button->grab().toImage();
    const QRgb c = picture.pixel(picture.width() / 2, picture.height() / 2);
    // Reverses the grey of cellStrip(): a red of 0x40 gives 4 - 1 = cell 3.
    return qRed(c) / 0x10 - 1;
}

kit::Point centre(const kit::Rect& r) { return kit::Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Press and release are only queued; settle() lets them be handled, so callers can check the
// effect at once.
void click(kit::Window& window, kit::Point p) {
    kit::Application& app = *kit::Application::instance();
    app.postMouseForTesting(window, kit::MouseAction::press, p.x, p.y);
    app.postMouseForTesting(window, kit::MouseAction::release, p.x, p.y);
    settle();
}

TEST_F(Bars, AToolBarKeepsItsTableWhileDestroyedAndGivesItsPixelsBack) {
    kit::ToolBar bar(*frame, 25, 3);
    // The loader ignores the number it is asked for and returns the same strip, so the cell shown
    // depends on the button's state alone.
    bar.setBitmapLoader([](int) { return cellStrip(25, 21); });
    // Slot numbers (1, 2, 30, 31, 35) give only the order. Unused numbers between them take no
    // width.
    bar.addGap(1, 4);
    bar.defineButton(0, 8102, kit::ToolBar::Kind::push, 2, 25, 21, "Open program or document");
    bar.addGap(30, 15);
    bar.defineButton(1, 8403, kit::ToolBar::Kind::latching, 31, 25, 21, "Run");
    bar.defineButton(2, 8407, kit::ToolBar::Kind::push, 35, 24, 21, "Stop");
    // States set before the bar exists.
    bar.enableButton(0, true);
    bar.enableButton(1, true);
    bar.setButtonPressed(1, true);
    bar.enableButton(2, false);

    const kit::Rect before = frame->mdiClientRect();
    ASSERT_TRUE(bar.createBar());
    settle();
    EXPECT_EQ(frame->mdiClientRect().top, before.top + 25);
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - 25);
    // Slots left to right with their gaps.
    EXPECT_EQ(bar.buttonRect(0), (kit::Rect{4, 2, 29, 23}));
    // The gap of 4, the first button's 25 and the gap of 15 add up to 44; the next button follows
    // without a gap at 69. Buttons 21 high in a bar of 25 leave (25 - 21) / 2 = 2 pixels above.
    EXPECT_EQ(bar.buttonRect(1), (kit::Rect{44, 2, 69, 23}));
    EXPECT_EQ(bar.buttonRect(2), (kit::Rect{69, 2, 93, 23}));
    EXPECT_EQ(bar.toolTip(0), "Open program or document");
    // Cell 0 is enabled and released, 1 enabled and pressed, 3 disabled and released.
    EXPECT_EQ(cellShown(bar, 0), 0);
    EXPECT_EQ(cellShown(bar, 1), 1);
    EXPECT_EQ(cellShown(bar, 2), 3);

    // Clicking: a push button sends its command, a latching one changes its
    // state and sends, a disabled one sends nothing; the focus stays.
    kit::ChildWindow child(*frame);
    child.show(kit::showcmd::normal);
    kit::Pane pane(child);
    pane.placeToFill();
    pane.show();
    settle();
    // The focus is given to a pane outside the bar so that a click stealing it would be noticed.
    pane.setFocus();
    settle();
    click(bar, centre(bar.buttonRect(0)));
    click(bar, centre(bar.buttonRect(1)));
    click(bar, centre(bar.buttonRect(2)));
    EXPECT_EQ(frame->commands, (std::vector<std::string>{"8102/0", "8403/0"}));
    // The latching button was set pressed before the bar existed, so this one click releases it.
    EXPECT_FALSE(bar.isButtonPressed(1));
    EXPECT_EQ(cellShown(bar, 1), 0);
    EXPECT_TRUE(pane.hasFocus());

    // Destroyed, the bar gives its 25 pixels back and keeps its states; what
    // is set meanwhile shows when it is built again.
    bar.destroyBar();
    settle();
    EXPECT_EQ(frame->mdiClientRect(), before);
    // Without a built bar a button has no place, and its rectangle is empty.
    EXPECT_EQ(bar.buttonRect(0), kit::Rect{});
    bar.setButtonPressed(0, true);
    bar.enableButton(2, true);
    ASSERT_TRUE(bar.createBar());
    settle();
    // Both changes were made while no widget existed: button 0 now shows pressed, and button 2
    // enabled instead of disabled.
    EXPECT_EQ(cellShown(bar, 0), 1);
    EXPECT_EQ(cellShown(bar, 2), 0);
    EXPECT_EQ(bar.kindOf(1), kit::ToolBar::Kind::latching);

    // Hidden, it gives the pixels back without losing its buttons.
    bar.hideBar();
    settle();
    EXPECT_EQ(frame->mdiClientRect(), before);
    bar.showBar();
    settle();
    EXPECT_EQ(frame->mdiClientRect().top, before.top + 25);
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
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - line.lineHeight());

    const QFontMetrics metrics(kit::qt::uiFont());
    const auto advance = [&](const char* s) { return metrics.horizontalAdvance(QString::fromLatin1(s)); };
    EXPECT_GT(line.itemRect(3).width(), advance("Initializing"));
    // Comparing differences cancels the padding the items share, so the test needs no knowledge of
    // its size.
    EXPECT_EQ(line.itemRect(3).width() - line.itemRect(2).width(), advance("Initializing") - advance("Modified"));
    EXPECT_EQ(line.itemRect(0).width() - line.itemRect(1).width(), advance("Page: 000:000") - advance("Overwrite"));
    // The fixed items stand at the right end in index order; the message
    // item fills the left.
    const int width = line.clientRect().width();
    // From the right edge leftwards the items are 3, 2, 1 and 0, whatever order they were added
    // in.
    EXPECT_EQ(line.itemRect(3).right, width);
    EXPECT_EQ(line.itemRect(2).right, line.itemRect(3).left);
    EXPECT_EQ(line.itemRect(0).right, line.itemRect(1).left);
    EXPECT_EQ(line.itemRect(4).left, 0);
    EXPECT_EQ(line.itemRect(4).right, line.itemRect(0).left);

    // The texts are 8-bit strings; the byte E9 is a Latin-1 letter and must come back unchanged.
    line.setItemText(4, "Caf\xE9 saved");
    line.setItemText(1, "Insert");
    // No item 9 was added: setting its text does nothing and reading it gives an empty string.
    line.setItemText(9, "nowhere");
    EXPECT_EQ(line.itemText(4), "Caf\xE9 saved");
    EXPECT_EQ(line.itemText(1), "Insert");
    EXPECT_EQ(line.itemText(9), "");
}

TEST_F(Bars, ATabChangePostsOneCommandAndReselectingPostsNone) {
    kittest::LogChild child(*frame);
    child.move(0, 0, 400, 300);
    child.show(kit::showcmd::normal);
    kit::TabControl tabs(child, 300);
    // The ids -2, 0 and 1 differ from the positions 0, 1 and 2, so mixing up the two shows. The
    // first tab added becomes the selected one.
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
    EXPECT_EQ(tabs.selectedId(), -2);

    // selectTab() takes an id: 0 is "Report" at position 1, a real change from -2, and so posts a
    // command.
    EXPECT_TRUE(tabs.selectTab(0));
    settle();
    EXPECT_EQ(child.commands, (std::vector<std::string>{"300/1"}));
    // Selecting the current tab succeeds but posts nothing; an unknown id fails and posts nothing
    // either.
    EXPECT_TRUE(tabs.selectTab(0));
    // No tab has the id 7, so the call reports failure and leaves the selection alone.
    EXPECT_FALSE(tabs.selectTab(7));
    settle();
    EXPECT_EQ(child.commands.size(), 1u);

    // tabRect() takes a position, so 2 is "Draft", whose id is 1.
    click(tabs, centre(tabs.tabRect(2)));
    EXPECT_EQ(child.commands, (std::vector<std::string>{"300/1", "300/1"}));
    EXPECT_EQ(tabs.selectedId(), 1);
    EXPECT_TRUE(view.hasFocus());  // the tab control never keeps the focus

    tabs.removeAllTabs();
    settle();
    EXPECT_EQ(tabs.tabCount(), 0);
    // Here -1 stands for no selection, and emptying the control posts no command.
    EXPECT_EQ(tabs.selectedId(), -1);
    EXPECT_EQ(child.commands.size(), 2u);
}

}  // namespace
