/*
 * Scrolls a pane by whole lines and columns and swallows the click that gives it the focus. An
 * axis keeps its position twice, in the pane's ScrollInfo that feeds the bar and in topLine or
 * leftColumn, and a move writes both. A bar event leaves the wanted position in trackPosition,
 * then passes through handleScrollEvent and a virtual slot to barEvent, which steps by one or
 * jumps. Extent and page size together set the last position, so updatePageSizes sets the extent
 * again after the page. The focus half marks a fresh focus and has a one-shot idle task clear the
 * mark.
 */
#include "pane.h"

#include <algorithm>

#include "kit/system/application.h"

using kit::ScrollAxis;

// The fields of one axis, so both axes share one body of code.
struct qPaneScroller::Axis {
    // References into the pane and the scroller: a write through an Axis changes the real state,
    // and no copying back is needed.
    kit::ScrollInfo& info;
    std::int32_t& position;  // topLine or leftColumn
    std::int32_t& extent;
    std::int32_t& fixedPage;
    const kit::Rect& clip;
    std::int32_t unit;  // pixels of one line or column
    bool vertical;

    // The pixel move of the contents for a position change.
    int dx(int delta) const { return vertical ? 0 : -delta * unit; }
    // Contents move against the position: 3 lines forward at 16 pixels a line give dy = -48.
    int dy(int delta) const { return vertical ? -delta * unit : 0; }
};

// Calls into the pane at once and keeps the reference, so the pane's kit base must be constructed
// already and the pane must outlive the scroller.
qPaneScroller::qPaneScroller(qPane& p) : pane(p) {
    pane.enableScrollAxis(ScrollAxis::vertical, true);
    pane.enableScrollAxis(ScrollAxis::horizontal, true);
}

// The braces fill Axis by position. Several fields share a type, so a swapped topLine and
// vertExtent would still compile.
qPaneScroller::Axis qPaneScroller::axis(ScrollAxis which) {
    if (which == ScrollAxis::vertical)
        return {pane.vertScrollInfo, topLine, vertExtent, fixedVertPage, vertClip, lineHeight, true};
    return {pane.horzScrollInfo, leftColumn, horzExtent, fixedHorzPage, horzClip, charWidth, false};
}

bool qPaneScroller::enabled(ScrollAxis which) const { return pane.scrollAxisEnabled(which); }

int qPaneScroller::maxPosition(ScrollAxis which) const {
    const bool v = which == ScrollAxis::vertical;
    const kit::ScrollInfo& info = v ? pane.vertScrollInfo : pane.horzScrollInfo;
    const int fixed = v ? fixedVertPage : fixedHorzPage;
    // With a fixed page, setExtent has already taken the page off, so the stored maximum is itself
    // the last position.
    if (fixed >= 0) return info.maximum;
    const int extent = v ? vertExtent : horzExtent;
    // The bar's maximum is the extent itself, hence the + 1: extent 100 and page 30 give 71. Text
    // shorter than the page gives 0.
    return std::max(0, extent - info.page + 1);
}

void qPaneScroller::pushBar(ScrollAxis which) {
    Axis a = axis(which);
    // The fixed page goes into a copy, so the page in the pane's info, which the page moves use,
    // stays as it was.
    kit::ScrollInfo shown = a.info;
    if (a.fixedPage > 0) shown.page = a.fixedPage;
    pane.setScrollInfo(which, shown);
}

void qPaneScroller::jumpTo(ScrollAxis which, int pos) {
    Axis a = axis(which);
    // The distance comes from topLine or leftColumn, not from the info, whose position scrollTo
    // may have changed before the call.
    const int old = a.position;
    a.info.position = pos;
    a.info.trackPosition = pos;
    a.position = pos;
    pushBar(which);
    if (!scrollContents) {
        pane.invalidate(true);
        return;
    }
    pane.scrollContents(a.dx(pos - old), a.dy(pos - old), a.clip);
    pane.update();
}

// Moves the pixels whatever scrollContents says; that flag governs only jumpTo and the shrinking
// in setExtent. The new position is stored before update(), so painting done there finds it.
int qPaneScroller::stepBy(ScrollAxis which, int delta) {
    if (!enabled(which)) return 0;
    Axis a = axis(which);
    const int max = maxPosition(which);
    if (delta < 0 && a.info.position <= 0) return 0;
    // At the end nothing moves and the answer is 0, but the info is still set to the maximum and
    // pushed, which corrects a bar showing a position beyond it.
    if (delta > 0 && a.info.position >= max) {
        a.info.position = max;
        pushBar(which);
        return 0;
    }
    a.info.position += delta;
    a.info.trackPosition = a.info.position;
    a.position = a.info.position;
    pushBar(which);
    pane.scrollContents(a.dx(delta), a.dy(delta), a.clip);
    pane.update();
    return 1;
}

int qPaneScroller::scrollTo(ScrollAxis which, int pos) {
    if (!enabled(which)) return 0;
    Axis a = axis(which);
    const int max = maxPosition(which);
    pos = std::clamp(pos, 0, max);
    int current = a.info.position;
    // A position past the maximum counts as the maximum when the distance is measured. The info
    // takes pos here already, because the equal case below returns without a jump.
    if (current > max) {
        current = max;
        a.info.position = pos;
        a.info.trackPosition = pos;
    }
    if (current == pos) return 0;
    if (pos - current == 1 || current - pos == 1) {
        // The step works from the info's position.
        a.info.position = current;
        return stepBy(which, pos - current);
    }
    jumpTo(which, pos);
    return 1;
}

// Unlike scrollTo, neither clamps pos nor turns a distance of one into a step, so callers must
// pass a position in range.
int qPaneScroller::scrollToEnd(ScrollAxis which, int pos) {
    if (!enabled(which)) return 0;
    Axis a = axis(which);
    if (a.info.position == pos) return 0;
    jumpTo(which, pos);
    return 1;
}

int qPaneScroller::scrollVertTo(int line) { return scrollTo(ScrollAxis::vertical, line); }
int qPaneScroller::scrollHorzTo(int column) { return scrollTo(ScrollAxis::horizontal, column); }
int qPaneScroller::scrollVertToEnd() { return scrollToEnd(ScrollAxis::vertical, maxPosition(ScrollAxis::vertical)); }
int qPaneScroller::scrollHorzToEnd() {
    return scrollToEnd(ScrollAxis::horizontal, maxPosition(ScrollAxis::horizontal));
}
int qPaneScroller::scrollHorzToStart() { return scrollToEnd(ScrollAxis::horizontal, 0); }

int qPaneScroller::scrollLineUp() { return stepBy(ScrollAxis::vertical, -1); }
int qPaneScroller::scrollLineDown() { return stepBy(ScrollAxis::vertical, 1); }
int qPaneScroller::scrollLeft() { return stepBy(ScrollAxis::horizontal, -1); }
int qPaneScroller::scrollRight() { return stepBy(ScrollAxis::horizontal, 1); }

int qPaneScroller::scrollPageUp() {
    if (!enabled(ScrollAxis::vertical)) return 0;
    kit::ScrollInfo& info = pane.vertScrollInfo;
    if (info.position <= 0) return 0;
    // A page larger than the way left stops at the top: position 20 with page 30 goes to 0, not
    // -10.
    const int pos = info.position > info.page ? info.position - info.page : 0;
    info.position = info.trackPosition = topLine = pos;
    pushBar(ScrollAxis::vertical);
    // Only marks the scrolling area, without update(), so the top margin is left alone and the
    // painting comes later.
    pane.invalidate(vertClip, true);
    return 1;
}

int qPaneScroller::scrollPageDown() {
    if (!enabled(ScrollAxis::vertical)) return 0;
    kit::ScrollInfo& info = pane.vertScrollInfo;
    const int max = maxPosition(ScrollAxis::vertical);
    if (info.position >= max) {
        info.position = max;
        pushBar(ScrollAxis::vertical);
        return 0;
    }
    // With maximum 71 and page 30, position 30 goes to 60, while 50 is not below 41 and goes
    // straight to 71.
    const int pos = info.position < max - info.page ? info.position + info.page : max;
    info.position = info.trackPosition = topLine = pos;
    pushBar(ScrollAxis::vertical);
    pane.invalidate(vertClip, true);
    return 1;
}

// --- scroll-bar events ------------------------------------------------------------

int qPaneScroller::handleScrollEvent(ScrollAxis which, int code) {
    // hasFocus is tested so that a pane already focused is not asked again during a series of bar
    // events.
    if (pane.exists() && !pane.hasFocus) pane.setFocus();
    const bool v = which == ScrollAxis::vertical;
    switch (code) {
        case kit::sb::lineUp: return v ? vertLineUpEvent() : horzLineUpEvent();
        case kit::sb::lineDown: return v ? vertLineDownEvent() : horzLineDownEvent();
        case kit::sb::pageUp: return v ? vertPageUpEvent() : horzPageUpEvent();
        case kit::sb::pageDown: return v ? vertPageDownEvent() : horzPageDownEvent();
        // Takes thumb codes and every code not named above; the target is in trackPosition either
        // way.
        default: return v ? vertThumbEvent() : horzThumbEvent();
    }
}

// Serves every bar slot alike: the kind of event does not matter, only how far trackPosition lies
// from the position. The separate slots exist so that a derived scroller can override one of them.
int qPaneScroller::barEvent(ScrollAxis which) {
    if (!enabled(which)) return 0;
    Axis a = axis(which);
    const int max = maxPosition(which);
    const int asked = std::clamp(a.info.trackPosition, 0, max);
    const int current = std::clamp(a.info.position, 0, max);
    if (asked == current) return 0;
    if (asked - current == 1 || current - asked == 1) {
        // vertLineTrack and horzLineTrack find their direction by comparing with the info's
        // position, so it must hold the clamped value first.
        a.info.position = current;
        return which == ScrollAxis::vertical ? vertLineTrack(asked) : horzLineTrack(asked);
    }
    jumpTo(which, asked);
    return 1;
}

int qPaneScroller::vertLineTrack(int position) {
    // An equal position would count as forward; barEvent calls this only when the two differ by
    // one.
    return stepBy(ScrollAxis::vertical, position < pane.vertScrollInfo.position ? -1 : 1);
}
int qPaneScroller::vertLineUpEvent() { return barEvent(ScrollAxis::vertical); }
int qPaneScroller::vertLineDownEvent() { return barEvent(ScrollAxis::vertical); }
int qPaneScroller::vertPageUpEvent() { return barEvent(ScrollAxis::vertical); }
int qPaneScroller::vertPageDownEvent() { return barEvent(ScrollAxis::vertical); }
int qPaneScroller::vertThumbEvent() { return barEvent(ScrollAxis::vertical); }
int qPaneScroller::horzLineTrack(int position) {
    return stepBy(ScrollAxis::horizontal, position < pane.horzScrollInfo.position ? -1 : 1);
}
int qPaneScroller::horzLineUpEvent() { return barEvent(ScrollAxis::horizontal); }
int qPaneScroller::horzLineDownEvent() { return barEvent(ScrollAxis::horizontal); }
int qPaneScroller::horzPageUpEvent() { return barEvent(ScrollAxis::horizontal); }
int qPaneScroller::horzPageDownEvent() { return barEvent(ScrollAxis::horizontal); }
int qPaneScroller::horzThumbEvent() { return barEvent(ScrollAxis::horizontal); }

// --- extents and page sizes -----------------------------------------------------------

int qPaneScroller::setExtent(ScrollAxis which, int extent) {
    Axis a = axis(which);
    const int old = a.extent;
    // Stored before the enabled test, so a disabled axis still remembers its extent, though the
    // answer is 0.
    a.extent = extent;
    if (!enabled(which)) return 0;
    if (a.fixedPage >= 0) {
        const int last = std::max(0, extent - a.fixedPage);
        a.info.minimum = 0;
        a.info.maximum = std::max(last, 1);
        // Runs after the new maximum is stored, since maxPosition reads it for a fixed page.
        if (last < a.info.position) scrollToEnd(which, maxPosition(which));
        pushBar(which);
        return 1;
    }
    a.info.minimum = std::min(extent, 0);
    a.info.maximum = std::max(extent, 0);
    const int max = std::max(0, extent - a.info.page + 1);
    // Shrinking from 100 to 50 lines with page 30 makes the last position 21: a view at 40 goes
    // back to 21, and its contents move down 19 lines.
    if (a.info.position >= max) {
        const int before = a.position;
        a.info.position = a.info.trackPosition = a.position = max;
        if (extent < old) {
            if (!scrollContents) {
                pane.invalidate(a.clip, true);
            } else {
                pane.scrollContents(a.dx(max - before), a.dy(max - before), a.clip);
                pane.update();
            }
        }
    }
    pushBar(which);
    return 1;
}

int qPaneScroller::setVertExtent(int lines) { return setExtent(ScrollAxis::vertical, lines); }
int qPaneScroller::setHorzExtent(int columns) { return setExtent(ScrollAxis::horizontal, columns); }

// Measures the client area less the margins, then derives pages and bar ranges from it. A pane
// without a window counts as an empty rectangle and yields 0 visible lines and columns.
int qPaneScroller::updatePageSizes() {
    const kit::Rect client = pane.exists() ? pane.clientRect() : kit::Rect{};
    vertClip = horzClip = client;
    vertClip.top += topMargin;
    horzClip.left += leftMargin;
    if (enabled(ScrollAxis::vertical)) {
        // Keeps the division below from dividing by zero when the line height is 0.
        const int unit = std::max(lineHeight, 1);
        // Half a line is held back: at 16 pixels a line, a height of 100 gives 92 / 16 = 5 lines,
        // and 104 gives 6.
        visibleLines = std::max(0, (vertClip.bottom - lineHeight / 2 - vertClip.top) / unit);
        vertPagePixels = visibleLines * lineHeight;
        if (pageFromView) {
            // More visible lines than the maximum means the text fits, so the view returns to the
            // top before the page grows.
            if (visibleLines > pane.vertScrollInfo.maximum) scrollVertTo(0);
            pane.vertScrollInfo.page = visibleLines;
            vertPageStep = vertPagePixels;
        }
        // The extent is unchanged, but the last position depends on the page, so this corrects the
        // position and pushes the bar.
        setVertExtent(vertExtent);
    }
    if (enabled(ScrollAxis::horizontal)) {
        const int unit = std::max(charWidth, 1);
        // Holds back a whole character width: 200 pixels at 8 each give 24 columns, not 25.
        visibleColumns = std::max(0, (horzClip.right - charWidth - horzClip.left) / unit);
        horzPagePixels = visibleColumns * charWidth;
        if (pageFromView) {
            if (visibleColumns > pane.horzScrollInfo.maximum) scrollHorzTo(0);
            pane.horzScrollInfo.page = visibleColumns;
            horzPageStep = horzPagePixels;
        }
        setHorzExtent(horzExtent);
    }
    return 1;
}

// Lowers only the stored info, without pushing the bar or repainting. A track position within
// range survives: with maximum 71, position 80 and track 60 become 71 and 60.
void qPaneScroller::clampPositions() {
    for (ScrollAxis which : {ScrollAxis::horizontal, ScrollAxis::vertical}) {
        kit::ScrollInfo& info = axis(which).info;
        const int max = maxPosition(which);
        if (info.position > max) {
            info.position = max;
            info.trackPosition = std::min(info.trackPosition, max);
        } else if (info.trackPosition > max) {
            info.trackPosition = max;
        }
    }
}

// --- the pane -------------------------------------------------------------------------

qPane::qPane(kit::Window& parent) : kit::Pane(parent) {
    scroller = std::make_unique<qPaneScroller>(*this);
    scroller->pageFromView = 1;
}

qPane::~qPane() {
    // The idle task captures this pane, so it has to be gone before the pane is.
    setFocusIdleTask(false);
    scroller.reset();
}

int qPane::handleSize(const SizeEvent* event) {
    (void)event;
    // With or without an event the scroller follows the client area.
    if (scroller) scroller->updatePageSizes();
    return 0;
}

void qPane::sizeChanged(int width, int height) {
    const SizeEvent e{width, height};
    handleSize(&e);
}

bool qPane::handleMouseDown(const kit::MouseEvent&) {
    if (!hasFocus) {
        if (exists()) setFocus();
        return true;
    }
    // When the focus arrives ahead of the button-down, hasFocus is already 1 here, and justFocused
    // is what still marks the click as the focusing one.
    return justFocused != 0;
}

int qPane::handleFocus(bool gained) {
    if (gained) {
        justFocused = 1;
        hasFocus = 1;
        setFocusIdleTask(true);
    } else {
        // Leaves justFocused and the idle task alone; the next idle pass clears both.
        hasFocus = 0;
    }
    return 0;
}

void qPane::focusChanged(bool gained) { handleFocus(gained); }

void qPane::scrolled(kit::ScrollAxis axis, int code, int position) {
    (axis == kit::ScrollAxis::vertical ? vertScrollInfo : horzScrollInfo).trackPosition = position;
    // Passes no position on: barEvent reads the trackPosition stored just above, so the store must
    // come first.
    if (scroller) scroller->handleScrollEvent(axis, code);
}

kit::IdleTaskId switchIdleTask(kit::IdleTaskId id, bool on, kit::IdleTask task) {
    kit::Application* app = kit::Application::instance();
    // An id already held is answered unchanged and the new task dropped, so switching on twice
    // registers once. Without an application the answer is 0.
    if (on) return id || !app ? id : app->addIdleTask(std::move(task));
    if (id && app) app->removeIdleTask(id);
    return 0;
}

// Safe to repeat in either direction, since focusTask_ holds the id between calls;
// focusTaskInstalled mirrors it as 0 or 1.
void qPane::setFocusIdleTask(bool on) {
    focusTask_ = switchIdleTask(focusTask_, on, [this] { return finishFocusChange(); });
    focusTaskInstalled = focusTask_ ? 1 : 0;
}

// Removes the very task that runs it, so one gain of focus costs one idle pass, after which clicks
// act normally.
int qPane::finishFocusChange() {
    justFocused = 0;
    setFocusIdleTask(false);
    return 0;
}
