// A small program of the window kit, for the end-to-end tests and the
// screenshot under a real X server: a frame with two MDI children, each
// filled by a pane that shows lines of text through its display, with a
// caret. A click focuses a pane and puts the caret on the clicked cell,
// typed characters go in at the caret (Backspace takes the one before it),
// and the vertical bar scrolls by lines: a one-line step moves the pixels
// and paints the new line only, larger steps paint the whole pane.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/draw/bitmap.h"
#include "kit/fonts/font.h"
#include "kit/window/caret.h"
#include "kit/window/mdi.h"
#include "kit/window/pane.h"

namespace tools {

class DemoTextPane : public kit::Pane {
public:
    DemoTextPane(kit::Window& parent, std::vector<std::string> lines);
    ~DemoTextPane() override;

    static constexpr int margin = 4;
    static constexpr kit::Color textColor = 0x000000;
    static constexpr kit::Color backColor = 0xFFFFF0;

    const std::vector<std::string>& lines() const { return lines_; }
    // The first line shown (the scroll position).
    int top() const { return top_; }
    int caretLine() const { return caretLine_; }
    int caretColumn() const { return caretColumn_; }
    int lineHeight() const { return lineHeight_; }
    int charWidth() const { return charWidth_; }
    const kit::Font& font() const { return *font_; }
    // The update rectangles of the paints so far.
    const std::vector<kit::Rect>& paints() const { return paints_; }
    void clearPaints() { paints_.clear(); }

    // Scrolls to a line (clamped to the scroll range).
    void scrollTo(int line);

    // The picture the pane should show: its lines from top() drawn whole
    // on a bitmap of the client area's size.
    kit::Bitmap expectedPicture() const;
    // A copy of the picture the pane holds.
    kit::Bitmap picture();

protected:
    void draw(kit::Display& display) override;
    bool mouseDown(const kit::MouseEvent& e) override;
    bool character(const kit::CharEvent& e) override;
    void scrolled(kit::ScrollAxis axis, int code, int position) override;
    void sizeChanged(int width, int height) override;

private:
    // Paints the lines that cross `area` (client pixels).
    void paintLines(kit::Display& display, const kit::Rect& area) const;
    void placeCaret();
    void updateScrollBar();
    void repaintLine(int line);
    int visibleLines() const;

    std::vector<std::string> lines_;
    std::unique_ptr<kit::Font> font_;
    std::unique_ptr<kit::Caret> caret_;
    int lineHeight_ = 16;
    int charWidth_ = 8;
    int top_ = 0;
    int caretLine_ = 0;
    int caretColumn_ = 0;
    std::vector<kit::Rect> paints_;
};

// The frame and its two children, tiled, in a 640 x 480 frame at (20, 30).
class WindowDemo {
public:
    WindowDemo();
    ~WindowDemo();

    kit::FrameWindow& frame() { return *frame_; }
    kit::ChildWindow& child(int i) { return *children_[i]; }
    DemoTextPane& pane(int i) { return *panes_[i]; }

    // The text the panes start with.
    static std::vector<std::string> startText(int pane);

private:
    std::unique_ptr<kit::FrameWindow> frame_;
    std::unique_ptr<kit::ChildWindow> children_[2];
    std::unique_ptr<DemoTextPane> panes_[2];
};

}  // namespace tools
