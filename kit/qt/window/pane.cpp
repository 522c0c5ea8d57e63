/*
 * Keeps a pane's picture in memory and has a Qt scroll area show it. Events reach PaneWidget,
 * which turns them into kit events and calls the pane's handlers through PaneDispatch. Areas to be
 * painted gather in PaneState; when Qt paints the viewport, paintEvent runs Pane::update, which
 * fills and redraws those areas in the picture, and then puts the picture on the screen with the
 * caret over it. Scroll bars only report where they were asked to go; the pane moves them through
 * setScrollInfo. Teardown goes through releasePane, which cuts the widget off from the pane before
 * the window is destroyed.
 */
#include "kit/window/pane.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

#include "kit/qt/draw/raster_display.h"
#include "kit/qt/draw/region.h"
#include "kit/qt/window/keys.h"
#include "kit/qt/window/panes.h"
#include "kit/qt/window/windows.h"
#include "kit/testing.h"

namespace kit {

// The bool results say whether a handler took the event; PaneWidget hands them to Qt as the
// event's accepted flag.
struct PaneDispatch {
    static bool mouse(Pane& p, QEvent::Type type, const MouseEvent& e) {
        switch (type) {
            case QEvent::MouseButtonPress: return p.mouseDown(e);
            case QEvent::MouseButtonRelease: return p.mouseUp(e);
            case QEvent::MouseButtonDblClick: return p.mouseDoubleClick(e);
            default: return p.mouseMove(e);
        }
    }
    static bool keyDown(Pane& p, const KeyEvent& e) { return p.keyDown(e); }
    static bool character(Pane& p, const CharEvent& e) { return p.character(e); }
    static void scrolled(Pane& p, ScrollAxis axis, int code, int position) { p.scrolled(axis, code, position); }
    static void draw(Pane& p, Display& d) { p.draw(d); }
};

namespace {

// Index into the arrays kept per axis: info and enabled in PaneState, thumb_ in PaneWidget.
int axisIndex(ScrollAxis axis) { return axis == ScrollAxis::vertical ? 1 : 0; }

// Qt leaves a button out of buttons() in its own release event. Letting go of the left button with
// Shift held gives mk::shift alone here, while buttonOf still yields 1.
int mouseKeys(const QMouseEvent& e) {
    int keys = 0;
    const Qt::MouseButtons b = e.buttons();
    if (b & Qt::LeftButton) keys |= mk::leftButton;
    if (b & Qt::RightButton) keys |= mk::rightButton;
    if (b & Qt::MiddleButton) keys |= mk::middleButton;
    if (e.modifiers() & Qt::ShiftModifier) keys |= mk::shift;
    if (e.modifiers() & Qt::ControlModifier) keys |= mk::control;
    return keys;
}

int buttonOf(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton: return 1;
        case Qt::RightButton: return 2;
        case Qt::MiddleButton: return 3;
        default: return 0;
    }
}

class PaneWidget : public QAbstractScrollArea {
public:
    explicit PaneWidget(Pane& owner) : owner_(&owner) {
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        // Every move over the pane is reported, with or without a button
        // down, as the window system reports them (pointer shapes follow it).
        viewport()->setMouseTracking(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        watch(horizontalScrollBar(), ScrollAxis::horizontal);
        watch(verticalScrollBar(), ScrollAxis::vertical);
    }

    // The widget may still receive events until Qt deletes it, so its handlers test owner_ before
    // they use the pane.
    void release() { owner_ = nullptr; }
    Pane* owner() const { return owner_; }

    QScrollBar* bar(ScrollAxis axis) const {
        return axis == ScrollAxis::vertical ? verticalScrollBar() : horizontalScrollBar();
    }

protected:
    // Returning false keeps Tab and Backtab from moving the focus, so they arrive in keyPressEvent
    // like other keys.
    bool focusNextPrevChild(bool) override { return false; }

    void paintEvent(QPaintEvent* e) override {
        QPainter painter(viewport());
        if (!owner_) {
            painter.fillRect(viewport()->rect(), palette().base());
            return;
        }
        // What waits is painted first, as the window system asks for it.
        const std::shared_ptr<bool> alive = owner_->state().alive;
        Pane::PaneState& s = owner_->paneState();
        // While this is set, presentPane gathers areas in unshown and does not call update() on
        // the viewport in the middle of its paint.
        s.presenting = true;
        owner_->update();
        // s is gone together with the pane, so the alive flag, held by its own shared pointer, is
        // tested before s is touched again.
        if (!*alive || !owner_) return;  // the draw handler destroyed the pane
        s.presenting = false;
        painter.drawImage(0, 0, s.pixels->image);
        qt::presentCaret(s, painter);
        // The painter reaches only this paint's area: what the draw handler
        // changed beyond it (a strip the pane uncovered as its scroll bar
        // went) waits for the next.
        const QRegion later = s.unshown.subtracted(e->region());
        s.unshown = QRegion();
        if (!later.isEmpty()) viewport()->update(later);
    }

    void focusInEvent(QFocusEvent* e) override {
        QAbstractScrollArea::focusInEvent(e);
        if (owner_) qt::caretFocusChanged(owner_->paneState(), true);
    }
    void focusOutEvent(QFocusEvent* e) override {
        QAbstractScrollArea::focusOutEvent(e);
        if (owner_) qt::caretFocusChanged(owner_->paneState(), false);
    }

    void mousePressEvent(QMouseEvent* e) override { mouse(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e); }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(e); }

    void keyPressEvent(QKeyEvent* e) override {
        if (!owner_) return;
        std::shared_ptr<bool> alive = owner_->state().alive;
        bool handled = false;
        const int virtualKey = qt::virtualKeyOf(*e);
        const std::uint32_t data = qt::keyDataOf(*e);
        if (virtualKey) handled = PaneDispatch::keyDown(*owner_, KeyEvent{virtualKey, data});
        const int c = qt::characterOf(*e);
        // A negative value means that the key gives no character. keyDown may have destroyed the
        // pane, so alive is tested first. The character call stands left of ||, so it runs even
        // when keyDown already handled the key.
        if (c >= 0 && *alive && owner_)
            handled = PaneDispatch::character(*owner_, CharEvent{static_cast<unsigned char>(c), data}) || handled;
        e->setAccepted(handled);
    }

    void keyReleaseEvent(QKeyEvent* e) override { e->ignore(); }

private:
    void mouse(QMouseEvent* e) {
        if (!owner_) return;
        const QPoint p = e->position().toPoint();
        const MouseEvent event{p.x(), p.y(), buttonOf(e->button()), mouseKeys(*e)};
        e->setAccepted(PaneDispatch::mouse(*owner_, e->type(), event));
    }

    void watch(QScrollBar* bar, ScrollAxis axis) {
        bar->setFocusPolicy(Qt::NoFocus);
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, axis](int action) {
            // The bar stays where the pane put it; the event says where it
            // was asked to go.
            const int asked = bar->sliderPosition();
            // Qt has moved the slider position but not yet the value, and sets the value from the
            // position after this handler. With value 10 and a line down, asked is 11 and the
            // position goes back to 10, so the bar stays at 10 unless the pane moves it.
            bar->setSliderPosition(bar->value());
            int code = sb::thumbTrack;
            switch (action) {
                case QAbstractSlider::SliderSingleStepSub: code = sb::lineUp; break;
                case QAbstractSlider::SliderSingleStepAdd: code = sb::lineDown; break;
                case QAbstractSlider::SliderPageStepSub: code = sb::pageUp; break;
                case QAbstractSlider::SliderPageStepAdd: code = sb::pageDown; break;
                case QAbstractSlider::SliderToMinimum: code = sb::top; break;
                case QAbstractSlider::SliderToMaximum: code = sb::bottom; break;
                default: break;
            }
            // The value is put back during a drag, so the tracked position is kept here for the
            // release. Pressed at 10 and dragged to 25, the thumb reports thumbTrack at 25 and,
            // when let go, thumbPosition at 25.
            if (code == sb::thumbTrack) thumb_[axisIndex(axis)] = asked;
            report(axis, code, asked);
        });
        QObject::connect(bar, &QAbstractSlider::sliderPressed, this,
                         [this, bar, axis] { thumb_[axisIndex(axis)] = bar->value(); });
        QObject::connect(bar, &QAbstractSlider::sliderReleased, this,
                         [this, axis] { report(axis, sb::thumbPosition, thumb_[axisIndex(axis)]); });
    }

    void report(ScrollAxis axis, int code, int asked) {
        if (!owner_) return;
        Pane::PaneState& s = owner_->paneState();
        const int i = axisIndex(axis);
        if (!s.enabled[i]) return;
        // Stored before the call, so that a handler asking for scrollInfo finds the position being
        // reported.
        s.info[i].trackPosition = asked;
        PaneDispatch::scrolled(*owner_, axis, code, asked);
    }

    Pane* owner_;
    int thumb_[2] = {0, 0};
};

PaneWidget* paneWidget(Pane::PaneState& s) { return static_cast<PaneWidget*>(s.widget.data()); }

QRect qrectOf(const Rect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// Format_RGB32 expects 0xFF in the top byte: 0x123456 becomes 0xFF123456, and whatever stood in
// the top byte is dropped.
QRgb opaque(std::uint32_t rgb) { return 0xFF000000u | (rgb & 0xFFFFFFu); }

void fillRegion(QImage& image, const QRegion& region, QRgb color) {
    for (const QRect& r : region) {
        const QRect area = r.intersected(image.rect());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(row + area.left(), row + area.left() + area.width(), color);
        }
    }
}

// Copies the pixels of `dest` moved back by (dx, dy) onto `dest`; both lie
// inside the image and may overlap.
void movePixels(QImage& image, const QRect& dest, int dx, int dy) {
    const std::size_t bytes = static_cast<std::size_t>(dest.width()) * sizeof(QRgb);
    auto copyRow = [&](int y) {
        // scanLine detaches an image whose data is shared, so it comes before constScanLine; the
        // other way round, the source could point into the old copy.
        auto* to = reinterpret_cast<QRgb*>(image.scanLine(y)) + dest.left();
        const auto* from = reinterpret_cast<const QRgb*>(image.constScanLine(y - dy)) + dest.left() - dx;
        std::memmove(to, from, bytes);
    };
    // Rows are copied in the order that reads each one before it is overwritten. With dy 2, row 5
    // takes row 3; going downwards, row 3 would already hold row 1. Within a row memmove handles
    // the overlap, which matters when dy is 0.
    if (dy > 0) {
        for (int y = dest.bottom(); y >= dest.top(); --y) copyRow(y);
    } else {
        for (int y = dest.top(); y <= dest.bottom(); ++y) copyRow(y);
    }
}

// The pane's picture takes the client area's new size: what fits is kept,
// the rest is new, filled with the background, and waits to be painted.
void resizePicture(Pane::PaneState& s, QSize size) {
    size = size.expandedTo(QSize(0, 0));
    QImage& old = s.pixels->image;
    if (old.size() == size) return;
    QImage next(size, QImage::Format_RGB32);
    next.fill(opaque(s.background));
    // From 100x80 to 120x60, 100x60 pixels are kept and the 20 columns on the right are fresh.
    // Rows are copied one at a time because the line lengths of the two images may differ.
    const QRect kept = old.rect().intersected(next.rect());
    for (int y = kept.top(); y <= kept.bottom(); ++y)
        std::memcpy(next.scanLine(y), old.constScanLine(y), static_cast<std::size_t>(kept.width()) * sizeof(QRgb));
    const QRegion fresh = QRegion(next.rect()).subtracted(kept);
    // Waiting areas beyond the new edges are dropped. The fresh part goes into both regions, which
    // keeps erase inside invalid.
    s.invalid = s.invalid.intersected(next.rect()).united(fresh);
    s.erase = s.erase.intersected(next.rect()).united(fresh);
    old = std::move(next);
    // The uncovered part shows what is painted there, never what lay under
    // the pane (a scroll bar that went away, the window grown).
    qt::presentPane(s, fresh.boundingRect());
}

// Hears the client area's size before the kit window does, so that its
// size handler finds the picture already of the new size.
class PictureSizer : public QObject {
public:
    explicit PictureSizer(PaneWidget* widget) : QObject(widget), widget_(widget) {}

    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize && widget_->owner())
            resizePicture(widget_->owner()->paneState(), static_cast<QResizeEvent*>(e)->size());
        return false;
    }

private:
    PaneWidget* widget_;
};

void applyBar(Pane::PaneState& s, ScrollAxis axis) {
    if (!s.widget) return;
    const int i = axisIndex(axis);
    const ScrollInfo& info = s.info[i];
    QScrollBar* bar = paneWidget(s)->bar(axis);
    {
        // Blocked signals keep setValue from reaching QAbstractScrollArea::scrollContentsBy, which
        // by default updates the whole viewport. Moving the pixels is left to
        // Pane::scrollContents.
        const QSignalBlocker quiet(bar);
        bar->setRange(info.minimum, maxScrollPosition(info));
        bar->setPageStep(std::max(info.page, 1));
        bar->setSingleStep(1);
        bar->setValue(info.position);
    }
    const Qt::ScrollBarPolicy policy =
        s.enabled[i] && scrollBarShown(info) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    // A new policy can change the viewport's size, which comes back through PictureSizer as a
    // resized picture, so it is set only when it differs.
    if (axis == ScrollAxis::vertical) {
        if (s.widget->verticalScrollBarPolicy() != policy) s.widget->setVerticalScrollBarPolicy(policy);
    } else if (s.widget->horizontalScrollBarPolicy() != policy) {
        s.widget->setHorizontalScrollBarPolicy(policy);
    }
}

}  // namespace

Pane::Pane(Window& parent) : pane_(new PaneState) {
    auto* widget = new PaneWidget(*this);
    pane_->widget = widget;
    QWidget* parentClient = parent.state().client;
    if (parentClient) widget->setParent(parentClient);
    qt::attach(*this, widget, widget->viewport(), &parent);
    // Installed after the kit's own filter, so it hears the events first.
    widget->viewport()->installEventFilter(new PictureSizer(widget));
    // The filter hears only later resizes, so the picture takes the viewport's present size here.
    resizePicture(*pane_, widget->viewport()->size());
    pane_->display = qt::makeWindowDisplay(pane_->pixels);
    pane_->display->setBackgroundBrush(Brush::solid(pane_->background));
}

void Pane::StateRelease::operator()(PaneState* state) const { delete state; }

// The order matters: the caret is detached while the pane's state is whole, and the widget forgets
// the pane before destroyWindow, since the widget may be deleted later than the pane.
void Pane::releasePane() {
    qt::detachCaret(*pane_);
    if (PaneWidget* w = paneWidget(*pane_)) w->release();
    destroyWindow();
}

void Pane::setScrollInfo(ScrollAxis axis, const ScrollInfo& info) {
    ScrollInfo& kept = pane_->info[axisIndex(axis)];
    // trackPosition comes from the scroll bar's reports, so the kept value survives whatever the
    // caller's info carries.
    const int track = kept.trackPosition;
    kept = normalisedScrollInfo(info);
    kept.trackPosition = track;
    if (state().widget) applyBar(*pane_, axis);
}

ScrollInfo Pane::scrollInfo(ScrollAxis axis) const { return pane_->info[axisIndex(axis)]; }

void Pane::enableScrollAxis(ScrollAxis axis, bool on) {
    pane_->enabled[axisIndex(axis)] = on;
    if (state().widget) applyBar(*pane_, axis);
}

bool Pane::scrollAxisEnabled(ScrollAxis axis) const { return pane_->enabled[axisIndex(axis)]; }

bool Pane::scrollBarShown(ScrollAxis axis) const {
    const int i = axisIndex(axis);
    return pane_->enabled[i] && kit::scrollBarShown(pane_->info[i]);
}

void Pane::setBackgroundColor(std::uint32_t rgb) {
    pane_->background = rgb & 0xFFFFFFu;
    pane_->display->setBackgroundBrush(Brush::solid(pane_->background));
    // The pane shows it: all of it is painted again over the new colour.
    invalidate(true);
}

std::uint32_t Pane::backgroundColor() const { return pane_->background; }

// --- painting -----------------------------------------------------------------------

void Pane::invalidate(bool erase) { invalidate(clientRect(), erase); }

// Only notes the area; the drawing happens later, in update. The part outside the picture is
// ignored. With erase false the old pixels stay beneath what the draw handler paints, unless an
// earlier call asked for erasing.
void Pane::invalidate(const Rect& rect, bool erase) {
    if (!exists()) return;
    const QRect area = qrectOf(rect).intersected(pane_->pixels->image.rect());
    if (area.isEmpty()) return;
    pane_->invalid += area;
    if (erase) pane_->erase += area;
    qt::presentPane(*pane_, area);
}

Region Pane::invalidRegion() const { return qt::regionOf(pane_->invalid); }

void Pane::update() {
    PaneState& s = *pane_;
    if (!exists() || s.painting) return;
    QImage& picture = s.pixels->image;
    const QRegion region = s.invalid.intersected(picture.rect());
    const QRegion erase = s.erase.intersected(region);
    // Emptied before the draw handler runs, so that what it invalidates itself is kept for the
    // next update.
    s.invalid = QRegion();
    s.erase = QRegion();
    if (region.isEmpty()) return;
    fillRegion(picture, erase, opaque(s.background));

    Display& d = *s.display;
    const QRect bounds = region.boundingRect();
    // QRect's right() and bottom() are the last pixel, Rect's the one after it: left 10 and width
    // 5 give right() 14 and a Rect right of 15.
    d.setUpdateRect(Rect{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1});
    const Region clip = qt::regionOf(region);
    d.setPaintClip(&clip);
    s.painting = true;
    const std::shared_ptr<bool> alive = state().alive;
    // Runs after a normal return and after an exception, since painting left at true would make
    // every later update return at once.
    auto finish = [&] {
        if (!*alive) return;  // the handler destroyed the pane
        s.painting = false;
        d.setPaintClip(nullptr);
        d.resetUpdateRect();
        qt::presentPane(s, bounds);
    };
    try {
        PaneDispatch::draw(*this, d);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}

void Pane::scrollContents(int dx, int dy, const Rect& clip) {
    PaneState& s = *pane_;
    if (!exists()) return;
    QImage& picture = s.pixels->image;
    const QRect area = qrectOf(clip).intersected(picture.rect());
    if (area.isEmpty() || (dx == 0 && dy == 0)) return;
    // With an area 100 rows high and dy -10, dest is rows 0 to 89, filled from rows 10 to 99, and
    // rows 90 to 99 are uncovered. A shift as large as the area leaves dest empty and uncovers all
    // of it.
    const QRect dest = area.translated(dx, dy).intersected(area);
    // Pixels that all wait to be erased are not worth moving.
    if (!dest.isEmpty() && !QRegion(area).subtracted(s.erase).isEmpty()) movePixels(picture, dest, dx, dy);
    // What waited to be painted inside moves with the pixels; what nothing
    // moved into waits now.
    auto follow = [&](QRegion& r) {
        // Waiting rows 20 to 29 become 10 to 19 when dy is -10. What leaves the area is dropped,
        // and what waits outside it stays where it is.
        const QRegion inside = r.intersected(area);
        r = r.subtracted(area).united(inside.translated(dx, dy).intersected(area));
    };
    follow(s.invalid);
    follow(s.erase);
    const QRegion uncovered = QRegion(area).subtracted(dest);
    s.invalid += uncovered;
    s.erase += uncovered;
    if (s.caret) {
        Caret::State& c = s.caret->state();
        // The caret is carried along when its position lies in the area. Its old and new
        // rectangles are both shown again, as they may reach beyond the area.
        if (area.contains(c.position)) {
            qt::presentPane(s, qt::caretRect(c));
            c.position += QPoint(dx, dy);
            qt::presentPane(s, qt::caretRect(c));
        }
    }
    qt::presentPane(s, area);
}

// During a paint no request is needed, because update shows what it painted when it finishes.
Display& Pane::display() {
    // Drawing that follows shows once control is back in the event loop.
    if (!pane_->painting) qt::presentPane(*pane_, pane_->pixels->image.rect());
    return *pane_->display;
}

Caret* Pane::caret() const { return pane_->caret; }

namespace qt {

void presentPane(Pane::PaneState& pane, const QRect& rect) {
    if (!pane.widget || rect.isEmpty()) return;
    if (pane.presenting) {
        pane.unshown += rect;
        return;
    }
    pane.widget->viewport()->update(rect);
}

}  // namespace qt

// Works the real QScrollBar, so the connections made in PaneWidget::watch run as they do for a
// user. thumbTrack presses the slider if needed and leaves it down; thumbPosition releases it, and
// moves it first only when no drag is under way.
void scrollBarActionForTesting(Pane& pane, ScrollAxis axis, int code, int thumbPosition) {
    Pane::PaneState& s = pane.paneState();
    if (!s.widget || !pane.exists()) return;
    QScrollBar* bar = paneWidget(s)->bar(axis);
    switch (code) {
        case sb::lineUp: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
        case sb::lineDown: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
        case sb::pageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
        case sb::pageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
        case sb::top: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
        case sb::bottom: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
        case sb::thumbTrack:
            if (!bar->isSliderDown()) bar->setSliderDown(true);
            bar->setSliderPosition(thumbPosition);
            break;
        case sb::thumbPosition:
            if (!bar->isSliderDown()) {
                bar->setSliderDown(true);
                bar->setSliderPosition(thumbPosition);
            }
            bar->setSliderDown(false);
            break;
        default: break;
    }
}

}  // namespace kit
