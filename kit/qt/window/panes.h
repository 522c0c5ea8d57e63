// Kit-internal: what a pane keeps beside its widget (scroll bars, its
// picture and what waits to be painted in it, its caret), and the caret's
// own state.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QRegion>

#include <cstdint>
#include <memory>

#include "kit/draw/raster_display.h"
#include "kit/qt/draw/bitmaps.h"
#include "kit/system/timer.h"
#include "kit/window/caret.h"
#include "kit/window/pane.h"

class QPainter;

namespace kit {

struct Pane::PaneState {
    QPointer<QAbstractScrollArea> widget;  // a PaneWidget
    ScrollInfo info[2];
    bool enabled[2] = {true, true};
    std::uint32_t background = 0xFFFFFF;
    // The pane's picture (32 bits per pixel, the client area's size): the
    // draw handler and every drawing on the pane's display go here, and the
    // window shows it.
    std::shared_ptr<Bitmap::State> pixels = std::make_shared<Bitmap::State>();
    std::unique_ptr<RasterDisplay> display;
    // What waits to be painted, and the part of it to be filled with the
    // background first.
    QRegion invalid;
    QRegion erase;
    bool painting = false;    // the draw handler runs
    bool presenting = false;  // the picture is being put on the screen
    // What changed in the picture while it was being put on the screen: the
    // part outside that paint's area is shown by a paint of its own.
    QRegion unshown;
    Caret* caret = nullptr;
};

struct Caret::State {
    Pane* pane = nullptr;  // null once the caret is replaced or its pane gone
    enum class Kind { solid, grey, bitmap } kind = Kind::solid;
    int width = 1;
    int height = 1;
    QImage shape;  // the bitmap caret's XOR colours (RGB32)
    QPoint position;
    bool shown = false;
    bool on = true;  // the blink phase
    TimerId blinkTimer = 0;
};

namespace qt {

// The rectangle of a pane's client area that its caret covers.
QRect caretRect(const Caret::State& caret);

// Puts the caret of a pane on the screen over its picture, when it is seen.
void presentCaret(Pane::PaneState& pane, QPainter& painter);

// The pane's focus came or went: the caret blinks only while it has it.
void caretFocusChanged(Pane::PaneState& pane, bool gained);

// The pane goes: its caret stays, belonging to nothing.
void detachCaret(Pane::PaneState& pane);

// Asks the window system to show the pane's picture again in `rect`.
void presentPane(Pane::PaneState& pane, const QRect& rect);

}  // namespace qt

}  // namespace kit
