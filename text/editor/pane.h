// The scrolling pane of the editors that show text in lines and columns (the
// document editor and the text editor): a kit pane with both scroll bars,
// whose scroller keeps the scroll position in whole lines and columns, and
// whose focus handling makes the click that focuses the pane do nothing
// else.
//
// The scroller translates between line/column positions and the window's
// scroll bars. Moves of one line or column move the pane's pixels and paint
// the uncovered strip at once; larger moves repaint the pane (or move its
// pixels too, when scrollContents is set).
#pragma once

#include <cstdint>
#include <memory>

#include "kit/draw/geometry.h"
#include "kit/system/idle_tasks.h"
#include "kit/window/pane.h"
#include "kit/window/scrollinfo.h"

class qPane;

// Registers `task` with the application's idle passes unless `id` names it
// already (on), or removes the task `id` names (off). Answers the id of the
// registered task, 0 for none.
kit::IdleTaskId switchIdleTask(kit::IdleTaskId id, bool on, kit::IdleTask task);

class qPaneScroller {
public:
    explicit qPaneScroller(qPane& pane);
    virtual ~qPaneScroller() = default;
    qPaneScroller(const qPaneScroller&) = delete;
    qPaneScroller& operator=(const qPaneScroller&) = delete;

    // Each operation answers 0 when the axis is disabled or nothing moved.
    int setVertExtent(int lines);
    int setHorzExtent(int columns);
    int scrollVertTo(int line);
    int scrollHorzTo(int column);
    int scrollVertToEnd();
    int scrollHorzToEnd();
    int scrollHorzToStart();
    int scrollPageUp();
    int scrollPageDown();
    int scrollLineUp();
    int scrollLineDown();
    int scrollLeft();
    int scrollRight();

    // Virtual operations in slot order.
    virtual int updatePageSizes();
    // A scroll-bar event: the pane takes the focus, then the event is
    // handled by the axis's slot for its code.
    virtual int handleScrollEvent(kit::ScrollAxis axis, int code);
    virtual int vertLineTrack(int position);
    virtual int vertLineUpEvent();
    virtual int vertLineDownEvent();
    virtual int vertPageUpEvent();
    virtual int vertPageDownEvent();
    virtual int vertThumbEvent();
    virtual int horzLineTrack(int position);
    virtual int horzLineUpEvent();
    virtual int horzLineDownEvent();
    virtual int horzPageUpEvent();
    virtual int horzPageDownEvent();
    virtual int horzThumbEvent();
    virtual void clampPositions();

    // The largest position of an axis (see the fields' notes).
    int maxPosition(kit::ScrollAxis axis) const;

    qPane& pane;
    kit::Rect vertClip;
    kit::Rect horzClip;
    std::int32_t charWidth = 1;
    std::int32_t lineHeight = 1;
    std::int32_t horzPageStep = 10;
    std::int32_t vertPageStep = 10;
    std::int32_t vertPagePixels = 0;
    std::int32_t horzPagePixels = 0;
    std::int32_t leftColumn = 0;
    std::int32_t topLine = 0;
    std::int32_t vertExtent = 0;
    std::int32_t horzExtent = 0;
    std::int32_t visibleLines = 0;
    std::int32_t visibleColumns = 0;
    // A page size the editor imposes on an axis; -1 for none.
    std::int32_t fixedVertPage = -1;
    std::int32_t fixedHorzPage = -1;
    // The bars' page sizes follow the visible lines and columns.
    std::uint32_t pageFromView = 0;
    // Large moves move the window's pixels instead of repainting.
    std::uint32_t scrollContents = 0;
    // Fixed margins that do not scroll: horzClip starts leftMargin right of
    // the client area's left edge, vertClip topMargin below its top.
    std::int32_t leftMargin = 0;
    std::int32_t topMargin = 0;

private:
    struct Axis;
    Axis axis(kit::ScrollAxis which);
    bool enabled(kit::ScrollAxis which) const;
    int scrollTo(kit::ScrollAxis which, int pos);
    // One position back (-1) or forward (+1), moving the pixels.
    int stepBy(kit::ScrollAxis which, int delta);
    // Stores a new position and repaints the scrolled part (or moves its
    // pixels when scrollContents is set).
    void jumpTo(kit::ScrollAxis which, int pos);
    int scrollToEnd(kit::ScrollAxis which, int pos);
    int barEvent(kit::ScrollAxis which);
    int setExtent(kit::ScrollAxis which, int extent);
    void pushBar(kit::ScrollAxis which);
};

class qPane : public kit::Pane {
public:
    explicit qPane(kit::Window& parent);
    ~qPane() override;

    // A size event (null: only the page sizes are computed again).
    struct SizeEvent {
        int width = 0;
        int height = 0;
    };
    virtual int handleSize(const SizeEvent* event);
    // Answers whether the click was consumed: a click that gives the pane
    // the focus, and any click before the next idle pass after that, does
    // nothing else.
    virtual bool handleMouseDown(const kit::MouseEvent& event);
    virtual int handleFocus(bool gained);
    // Called by the program window when its tab shows or hides the pane.
    virtual void activate() {}
    virtual void deactivate() {}

    void setFocusIdleTask(bool on);
    int finishFocusChange();

    qPaneScroller& paneScroller() { return *scroller; }

    kit::ScrollInfo vertScrollInfo;
    kit::ScrollInfo horzScrollInfo;
    std::unique_ptr<qPaneScroller> scroller;
    std::uint32_t hasFocus = 0;
    std::uint32_t justFocused = 0;
    std::uint32_t focusTaskInstalled = 0;

protected:
    void sizeChanged(int width, int height) override;
    void focusChanged(bool gained) override;
    bool mouseDown(const kit::MouseEvent& e) override { return handleMouseDown(e); }
    void scrolled(kit::ScrollAxis axis, int code, int position) override;

private:
    kit::IdleTaskId focusTask_ = 0;
};
