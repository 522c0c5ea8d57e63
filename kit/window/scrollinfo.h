// Scroll-bar settings as the window system keeps them for a window's two
// bars: a range (minimum to maximum), a page (the part of the range one view
// shows; 0 for none) and a position. The furthest a bar can scroll is its
// maximum less the page plus one, so that the last page fills the view.
#pragma once

namespace kit {

enum class ScrollAxis { horizontal = 0, vertical = 1 };

// What a scroll-bar event asks for.
namespace sb {
constexpr int lineUp = 0;         // the arrow towards the start: one line back
constexpr int lineDown = 1;       // one line on
constexpr int pageUp = 2;         // the trough before the thumb: one page back
constexpr int pageDown = 3;       // one page on
constexpr int thumbPosition = 4;  // the thumb was let go at a position
constexpr int thumbTrack = 5;     // the thumb is being dragged (also the mouse wheel)
constexpr int top = 6;            // to the start
constexpr int bottom = 7;         // to the end
}  // namespace sb

struct ScrollInfo {
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = 0;
    // The position the last scroll-bar event asked for (set by the kit; a
    // setting ignores it).
    int trackPosition = 0;
    friend bool operator==(const ScrollInfo&, const ScrollInfo&) = default;
};

// maximum − max(page − 1, 0): the largest position.
int maxScrollPosition(const ScrollInfo& info);

// A bar shows only while there is something to scroll: its largest position
// lies beyond its minimum.
bool scrollBarShown(const ScrollInfo& info);

// The settings as the window system stores them: a maximum below the minimum
// is taken as the minimum, the page is at most the whole range (maximum −
// minimum + 1) and not negative, and the position lies in minimum to the
// largest position.
ScrollInfo normalisedScrollInfo(ScrollInfo info);

}  // namespace kit
