/*
 * Shows lines of text in two scrolling panes and lets the user click and type in them. Mouse, key
 * and scroll events change the state a pane shares among its methods (the lines, the top line, the
 * caret's cell), then move the caret and have the stale pixels repainted. One routine paints the
 * text, both for the window and for the picture it is compared with. The cell size measured at
 * construction converts between cells and pixels, so it has to be known before the caret, the
 * scroll bar or a paint uses it.
 */
#include "tools/window_demo.h"

#include <algorithm>
#include <cstdio>

#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/system/application.h"

namespace tools {

namespace {

// Integer division rounding toward minus infinity.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

DemoTextPane::DemoTextPane(kit::Window& parent, std::vector<std::string> lines)
    : kit::Pane(parent), lines_(std::move(lines)) {
    if (lines_.empty()) lines_.emplace_back();
    kit::FontRequest request;
    request.face = "Courier New";
    request.height = -13;
    font_ = kit::Font::create(request);
    auto screen = kit::RasterDisplay::screenInfo();
    screen->pushFont(font_.get());
    // Both sizes serve as divisors later, hence the floor of 1. One letter can stand for all
    // because the requested face has a fixed pitch.
    charWidth_ = std::max(screen->textExtent("X").cx, 1);
    lineHeight_ = std::max(screen->textMetrics().height, 1);
    screen->popFont();
    setBackgroundColor(backColor);
    enableScrollAxis(kit::ScrollAxis::horizontal, false);
    caret_ = std::make_unique<kit::Caret>(*this, 2, lineHeight_);
    placeCaret();
    caret_->show();
    updateScrollBar();
}

DemoTextPane::~DemoTextPane() = default;

// Counts whole lines only: a client height of 110 with lines of 16 gives (110 - 4) / 16 = 6. A
// pane too low for one line still reports 1.
int DemoTextPane::visibleLines() const {
    return std::max((clientRect().height() - margin) / lineHeight_, 1);
}

void DemoTextPane::updateScrollBar() {
    const int count = static_cast<int>(lines_.size());
    kit::ScrollInfo info{0, count - 1, visibleLines(), top_};
    setScrollInfo(kit::ScrollAxis::vertical, info);
    // The position is read back because the bar may hold another one than it was given.
    top_ = scrollInfo(kit::ScrollAxis::vertical).position;
}

void DemoTextPane::scrollTo(int line) {
    line = std::clamp(line, 0, kit::maxScrollPosition(scrollInfo(kit::ScrollAxis::vertical)));
    const int step = line - top_;
    if (step == 0) return;
    top_ = line;
    // Comes before the caret and the paint, since both place lines relative to top_.
    updateScrollBar();
    const kit::Rect client = clientRect();
    if (step == 1 || step == -1) {
        // A step of +1 moves the pixels up by one line height. The rectangle starts below the top
        // margin, so that strip stays where it is.
        scrollContents(0, -step * lineHeight_, kit::Rect{0, margin, client.right, client.bottom});
    } else {
        invalidate(false);
    }
    placeCaret();
    update();
}

void DemoTextPane::placeCaret() {
    caret_->moveTo(margin + caretColumn_ * charWidth_, margin + (caretLine_ - top_) * lineHeight_);
}

void DemoTextPane::repaintLine(int line) {
    const int y = margin + (line - top_) * lineHeight_;
    // The full width is repainted, so that a line made shorter leaves no old character at its end.
    invalidate(kit::Rect{0, y, clientRect().right, y + lineHeight_}, false);
    update();
}

void DemoTextPane::paintLines(kit::Display& d, const kit::Rect& area) const {
    d.fillRect(area, kit::Brush::solid(backColor));
    d.pushFont(font_.get());
    d.setTextColor(textColor);
    d.setBackgroundMode(kit::bkmode::transparent);
    // Starts at the first row that reaches into the area: with lines of 16, a top of 40 gives (40
    // - 4) / 16 = 2, whose row starts at 36. An area that begins in the margin gives -1, raised to
    // 0.
    for (int row = std::max(floorDiv(area.top - margin, lineHeight_), 0); margin + row * lineHeight_ < area.bottom;
         ++row) {
        const std::size_t line = static_cast<std::size_t>(top_ + row);
        if (line >= lines_.size()) break;
        d.textOut(margin, margin + row * lineHeight_, lines_[line]);
    }
    d.popFont();
}

void DemoTextPane::draw(kit::Display& display) {
    paints_.push_back(display.updateRect());
    paintLines(display, display.updateRect());
}

bool DemoTextPane::mouseDown(const kit::MouseEvent& e) {
    setFocus();
    const int last = static_cast<int>(lines_.size()) - 1;
    caretLine_ = std::clamp(top_ + floorDiv(e.y - margin, lineHeight_), 0, last);
    const int length = static_cast<int>(lines_[static_cast<std::size_t>(caretLine_)].size());
    // Adding half a cell puts the caret at the nearer edge of a character: with cells of 8, x = 15
    // gives column 1 and x = 17 gives column 2. The column may equal the length, which is the
    // place after the last character.
    caretColumn_ = std::clamp(floorDiv(e.x - margin + charWidth_ / 2, charWidth_), 0, length);
    placeCaret();
    return true;
}

bool DemoTextPane::character(const kit::CharEvent& e) {
    std::string& line = lines_[static_cast<std::size_t>(caretLine_)];
    const auto column = static_cast<std::size_t>(caretColumn_);
    if (e.code == 8) {
        // Backspace at the start of a line counts as handled but joins no lines.
        if (caretColumn_ == 0) return true;
        line.erase(column - 1, 1);
        --caretColumn_;
    } else if (e.code >= 32 && e.code != 127) {
        line.insert(column, 1, static_cast<char>(e.code));
        ++caretColumn_;
    } else {
        return false;
    }
    repaintLine(caretLine_);
    placeCaret();
    return true;
}

void DemoTextPane::scrolled(kit::ScrollAxis axis, int code, int position) {
    if (axis == kit::ScrollAxis::vertical) scrollTo(position);
}

void DemoTextPane::sizeChanged(int width, int height) { updateScrollBar(); }

// Paints everything afresh through paintLines, while picture() copies what scrolling and partial
// paints have left, so the two can be compared.
kit::Bitmap DemoTextPane::expectedPicture() const {
    const kit::Rect client = clientRect();
    kit::Bitmap bitmap = kit::Bitmap::compatible(client.width(), client.height());
    kit::RasterDisplay d(bitmap);
    paintLines(d, client);
    return bitmap;
}

kit::Bitmap DemoTextPane::picture() {
    const kit::Rect client = clientRect();
    kit::Bitmap bitmap = kit::Bitmap::compatible(client.width(), client.height());
    kit::RasterDisplay d(bitmap);
    d.bitBlt(0, 0, client.width(), client.height(), display(), 0, 0);
    return bitmap;
}

std::vector<std::string> WindowDemo::startText(int pane) {
    std::vector<std::string> lines;
    char text[96];
    for (int i = 0; i < 40; ++i) {
        if (pane == 0) std::snprintf(text, sizeof text, "%02d  The quick brown fox jumps over the lazy dog.", i + 1);
        else std::snprintf(text, sizeof text, "%02d  x = %d   x*x = %d   caf\xE9 %d\x80", i + 1, i, i * i, i * 3);
        lines.emplace_back(text);
    }
    return lines;
}

WindowDemo::WindowDemo() {
    frame_ = std::make_unique<kit::FrameWindow>("Window kit demo");
    frame_->move(20, 30, 640, 480);
    frame_->show(kit::showcmd::normal);
    kit::Application::instance()->setMainFrame(frame_.get());
    const char* titles[2] = {"First", "Second"};
    for (int i = 0; i < 2; ++i) {
        children_[i] = std::make_unique<kit::ChildWindow>(*frame_);
        children_[i]->setTitle(titles[i]);
        children_[i]->show(kit::showcmd::normal);
        panes_[i] = std::make_unique<DemoTextPane>(*children_[i], startText(i));
        panes_[i]->placeToFill();
        panes_[i]->show();
    }
    // Tiling waits until both children exist and are shown.
    frame_->tile();
}

WindowDemo::~WindowDemo() {
    kit::Application* app = kit::Application::instance();
    if (app && app->mainFrame() == frame_.get()) app->setMainFrame(nullptr);
    // Each pane goes before the child window that is its parent; the frame, parent of both
    // children, goes last with the members.
    for (int i = 1; i >= 0; --i) {
        panes_[i].reset();
        children_[i].reset();
    }
}

}  // namespace tools
