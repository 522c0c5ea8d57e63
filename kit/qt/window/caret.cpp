/*
 * Draws a blinking text caret over a pane's finished picture by inverting the pixels beneath it,
 * so the stored picture itself is never changed. A caret and its pane point at each other, and a
 * pane has one caret at a time. Moving, showing, focus changes and the blink timer alter the
 * caret's state and then ask for its rectangle to be presented again; the drawing step consults
 * that state and paints the caret if it is to be seen.
 */
#include "kit/window/caret.h"

#include <QGuiApplication>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>

#include "kit/draw/bitmap.h"
#include "kit/qt/window/panes.h"

namespace kit {

int caretBlinkTime() {
    // Qt's flash time is a whole cycle, on and off.
    const QStyleHints* hints = QGuiApplication::styleHints();
    const int cycle = hints ? hints->cursorFlashTime() : 1000;
    // A flash time of 1000 ms gives 500 ms for each phase. Zero means no blinking: restartBlinking
    // then starts no timer and the caret stays on.
    return cycle > 0 ? cycle / 2 : 0;
}

namespace {

void stopBlinking(Caret::State& s) {
    if (s.blinkTimer) stopTimer(s.blinkTimer);
    s.blinkTimer = 0;
}

void presentCaretArea(const Caret::State& s) {
    if (s.pane) qt::presentPane(s.pane->paneState(), qt::caretRect(s));
}

// Starts the blinking over in the on phase, while the caret can be seen.
void restartBlinking(Caret::State& s) {
    stopBlinking(s);
    s.on = true;
    if (!s.pane || !s.shown || !s.pane->hasFocus()) return;
    const int interval = caretBlinkTime();
    if (interval > 0) {
        // The timer holds a bare pointer to the state, so it must be stopped before the state is
        // freed, as the destructor does.
        Caret::State* state = &s;
        s.blinkTimer = startTimer(
            static_cast<Millis>(interval),
            [state] {
                state->on = !state->on;
                presentCaretArea(*state);
            },
            true);
    }
}

// The caret becomes its pane's; the caret it had is left belonging to
// nothing.
void adopt(Pane& pane, Caret::State& s) {
    Pane::PaneState& p = pane.paneState();
    // The old caret must let go before the constructor overwrites the pane's pointer; otherwise it
    // would still refer to this pane and could go on blinking there.
    qt::detachCaret(p);
    s.pane = &pane;
}

}  // namespace

Caret::Caret(Pane& pane, int width, int height, bool grey) : d_(std::make_unique<State>()) {
    d_->kind = grey ? State::Kind::grey : State::Kind::solid;
    d_->width = std::max(width, 1);
    d_->height = std::max(height, 1);
    adopt(pane, *d_);
    pane.paneState().caret = this;
}

Caret::Caret(Pane& pane, const Bitmap& shape) : d_(std::make_unique<State>()) {
    d_->kind = State::Kind::bitmap;
    const QImage& image = qt::imageOf(shape);
    d_->shape = image.convertToFormat(QImage::Format_RGB32);
    // Translucent pixels count by their colour over white, as everywhere.
    if (image.hasAlphaChannel()) {
        for (int y = 0; y < image.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(d_->shape.scanLine(y));
            for (int x = 0; x < image.width(); ++x) out[x] = 0xFF000000u | qt::overWhite(in[x]);
        }
    }
    d_->width = std::max(d_->shape.width(), 1);
    d_->height = std::max(d_->shape.height(), 1);
    adopt(pane, *d_);
    pane.paneState().caret = this;
}

Caret::~Caret() {
    stopBlinking(*d_);
    if (d_->pane) {
        Pane::PaneState& p = d_->pane->paneState();
        // Cleared before the area is presented, so that presentCaret no longer finds this caret.
        // If another caret has taken the pane, its pointer is left alone.
        if (p.caret == this) p.caret = nullptr;
        presentCaretArea(*d_);
    }
}

void Caret::moveTo(int x, int y) {
    if (d_->position == QPoint(x, y)) return;
    // The old rectangle is presented as well as the new one, to remove the caret from where it
    // was.
    presentCaretArea(*d_);
    d_->position = QPoint(x, y);
    restartBlinking(*d_);
    presentCaretArea(*d_);
}

Point Caret::position() const { return Point{d_->position.x(), d_->position.y()}; }

Size Caret::size() const { return Size{d_->width, d_->height}; }

void Caret::show() {
    if (d_->shown) return;
    d_->shown = true;
    restartBlinking(*d_);
    presentCaretArea(*d_);
}

void Caret::hide() {
    if (!d_->shown) return;
    d_->shown = false;
    stopBlinking(*d_);
    presentCaretArea(*d_);
}

bool Caret::isShown() const { return d_->shown; }

bool Caret::isSeen() const { return d_->pane && d_->shown && d_->on && d_->pane->hasFocus(); }

namespace qt {

QRect caretRect(const Caret::State& caret) {
    return QRect(caret.position, QSize(caret.width, caret.height));
}

void presentCaret(Pane::PaneState& pane, QPainter& painter) {
    Caret* caret = pane.caret;
    if (!caret || !caret->isSeen()) return;
    const Caret::State& s = caret->state();
    const QImage& picture = pane.pixels->image;
    const QRect area = caretRect(s).intersected(picture.rect());
    if (area.isEmpty()) return;
    // The pixels under the caret, inverted by its shape, over the picture.
    QImage under = picture.copy(area);
    for (int y = 0; y < area.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(under.scanLine(y));
        const int py = area.top() + y;
        switch (s.kind) {
            case Caret::State::Kind::solid:
                for (int x = 0; x < area.width(); ++x) row[x] ^= 0xFFFFFFu;
                break;
            case Caret::State::Kind::grey:
                // Inverts the pixels whose pane column plus row is even, so clipping at an edge
                // does not shift the checkerboard. With area.left() 10 and py 3, x starts at 1:
                // column 11 plus row 3 is 14.
                for (int x = (area.left() + py) & 1; x < area.width(); x += 2) row[x] ^= 0xFFFFFFu;
                break;
            case Caret::State::Kind::bitmap: {
                const auto* shape = reinterpret_cast<const QRgb*>(s.shape.constScanLine(py - s.position.y()));
                // Skips the part of the shape clipped off at the left: at position -2 the area
                // begins at 0, so sx is 2. White shape pixels invert what is beneath and black
                // ones leave it unchanged.
                const int sx = area.left() - s.position.x();
                for (int x = 0; x < area.width(); ++x) row[x] ^= shape[sx + x] & 0xFFFFFFu;
                break;
            }
        }
    }
    painter.drawImage(area.topLeft(), under);
}

void caretFocusChanged(Pane::PaneState& pane, bool gained) {
    Caret* caret = pane.caret;
    if (!caret) return;
    Caret::State& s = caret->state();
    if (gained) restartBlinking(s);
    else stopBlinking(s);
    presentCaretArea(s);
}

void detachCaret(Pane::PaneState& pane) {
    Caret* caret = pane.caret;
    if (!caret) return;
    Caret::State& s = caret->state();
    stopBlinking(s);
    // Has to precede clearing s.pane, since presentCaretArea does nothing without a pane.
    presentCaretArea(s);
    s.pane = nullptr;
    s.shown = false;
    pane.caret = nullptr;
}

}  // namespace qt

}  // namespace kit
