/*
 * Hosts a pane in a Qt scroll area and turns Qt's events into the pane's handler calls. PaneWidget
 * receives the events, translates them and passes them through PaneDispatch to the Pane that owns
 * it. Both sides share PaneState, which holds the scroll settings of each axis, the background
 * colour and the picture shown on paint. Scrolling goes round in a loop: a bar action is reported
 * to the pane, and the bar moves once the pane answers with setScrollInfo, which applyBar carries
 * to the widget. The widget and the pane can end at different times, so each checks for the other
 * before using it.
 */
#include "kit/pane.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "kit/qt/keys.h"
#include "kit/qt/windows.h"
#include "kit/testing.h"

namespace kit {

// Pane's handlers are protected and its header names this struct as a friend, so the file-local
// PaneWidget reaches them through here.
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
};

// Arrays are indexed by axisIndex: 0 horizontal, 1 vertical. The QPointer turns null when Qt
// deletes the widget, for instance along with its parent.
struct Pane::PaneState {
    QPointer<QAbstractScrollArea> widget;  // a PaneWidget
    ScrollInfo info[2];
    bool enabled[2] = {true, true};
    std::uint32_t background = 0xFFFFFF;
    // The pane's picture, presented by its paint events; drawing goes here.
    QImage backing;
};

namespace {

int axisIndex(ScrollAxis axis) { return axis == ScrollAxis::vertical ? 1 : 0; }

// Qt's buttons() is the state after the event, so releasing the left button with Shift held gives
// mk::shift alone; buttonOf tells which button changed.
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
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        watch(horizontalScrollBar(), ScrollAxis::horizontal);
        watch(verticalScrollBar(), ScrollAxis::vertical);
    }

    // Cuts the link to the pane; events that still reach the widget afterwards find no owner and
    // are not dispatched.
    void release() { owner_ = nullptr; }

    QScrollBar* bar(ScrollAxis axis) const {
        return axis == ScrollAxis::vertical ? verticalScrollBar() : horizontalScrollBar();
    }

protected:
    // Refusing the focus change lets Tab and Shift+Tab reach keyPressEvent as ordinary keys.
    bool focusNextPrevChild(bool) override { return false; }

    // A new viewport size replaces the picture with one filled with the background, so earlier
    // drawing is lost. An empty viewport gives a null image, which paintEvent handles with a plain
    // fill.
    void resizeEvent(QResizeEvent* e) override {
        QAbstractScrollArea::resizeEvent(e);
        if (!owner_) return;
        Pane::PaneState& s = owner_->paneState();
        const QSize size = viewport()->size();
        if (s.backing.size() != size) {
            s.backing = QImage(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
            s.backing.fill(QColor::fromRgb(0xFF000000u | s.background));
        }
    }

    void paintEvent(QPaintEvent*) override {
        QPainter painter(viewport());
        if (owner_ && !owner_->paneState().backing.isNull()) {
            painter.drawImage(0, 0, owner_->paneState().backing);
        } else {
            painter.fillRect(viewport()->rect(), palette().base());
        }
    }

    void mousePressEvent(QMouseEvent* e) override { mouse(e); }
    void mouseReleaseEvent(QMouseEvent* e) override { mouse(e); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { mouse(e); }
    void mouseMoveEvent(QMouseEvent* e) override { mouse(e); }

    void keyPressEvent(QKeyEvent* e) override {
        if (!owner_) return;
        // keyDown may destroy the pane and this widget with it. The local copy keeps the flag
        // readable, and it must be tested before owner_, which is a member of the widget.
        std::shared_ptr<bool> alive = owner_->state().alive;
        bool handled = false;
        const int virtualKey = qt::virtualKeyOf(*e);
        const std::uint32_t data = qt::keyDataOf(*e);
        if (virtualKey) handled = PaneDispatch::keyDown(*owner_, KeyEvent{virtualKey, data});
        const int c = qt::characterOf(*e);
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
            // Qt emits actionTriggered after moving the slider position but before taking it as
            // the value. With value 40 and page step 10, a page down reads 50 here, then the
            // position goes back to 40 and the pane hears pageDown with 50.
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
            // The bar has already gone back to its value, so the dragged position is kept here for
            // the report on release.
            if (code == sb::thumbTrack) thumb_[axisIndex(axis)] = asked;
            report(axis, code, asked);
        });
        // Starting from the current value makes a press and release without a drag report the
        // position unchanged.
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
        // Stored before the handler runs, so scrollInfo() called inside scrolled() already gives
        // the asked position.
        s.info[i].trackPosition = asked;
        PaneDispatch::scrolled(*owner_, axis, code, asked);
    }

    Pane* owner_;
    int thumb_[2] = {0, 0};
};

PaneWidget* paneWidget(Pane::PaneState& s) { return static_cast<PaneWidget*>(s.widget.data()); }

void applyBar(Pane::PaneState& s, ScrollAxis axis) {
    if (!s.widget) return;
    const int i = axisIndex(axis);
    const ScrollInfo& info = s.info[i];
    QScrollBar* bar = paneWidget(s)->bar(axis);
    {
        // Blocked signals keep this update from being announced as a change. The range is set
        // before the value because Qt clamps the value to the range in force.
        const QSignalBlocker quiet(bar);
        bar->setRange(info.minimum, maxScrollPosition(info));
        bar->setPageStep(std::max(info.page, 1));
        bar->setSingleStep(1);
        bar->setValue(info.position);
    }
    const Qt::ScrollBarPolicy policy =
        s.enabled[i] && scrollBarShown(info) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (axis == ScrollAxis::vertical) {
        // A policy change can resize the viewport, and resizeEvent then drops the picture, so an
        // unchanged policy is not set again.
        if (s.widget->verticalScrollBarPolicy() != policy) s.widget->setVerticalScrollBarPolicy(policy);
    } else if (s.widget->horizontalScrollBarPolicy() != policy) {
        s.widget->setHorizontalScrollBarPolicy(policy);
    }
}

}  // namespace

Pane::Pane(Window& parent) : pane_(std::make_unique<PaneState>()) {
    auto* widget = new PaneWidget(*this);
    pane_->widget = widget;
    QWidget* parentClient = parent.state().client;
    if (parentClient) widget->setParent(parentClient);
    qt::attach(*this, widget, widget->viewport(), &parent);
}

Pane::~Pane() {
    // The link is cut before the window is destroyed, so that events sent during the teardown
    // cannot call into a half-destroyed pane.
    if (PaneWidget* w = paneWidget(*pane_)) w->release();
    destroyWindow();
}

void Pane::setScrollInfo(ScrollAxis axis, const ScrollInfo& info) {
    ScrollInfo& kept = pane_->info[axisIndex(axis)];
    // The caller's trackPosition is ignored: only bar events change it, so it survives the pane's
    // answer to a scroll.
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
    // The kit:: qualifier is needed because the member of the same name hides the free function.
    return pane_->enabled[i] && kit::scrollBarShown(pane_->info[i]);
}

void Pane::setBackgroundColor(std::uint32_t rgb) {
    // Only the low 24 bits count: 0x12FF8000 is kept as 0xFF8000.
    pane_->background = rgb & 0xFFFFFFu;
    // Until the pane paints itself, its picture is its background.
    if (!pane_->backing.isNull()) pane_->backing.fill(QColor::fromRgb(0xFF000000u | pane_->background));
    if (state().client) state().client->update();
}

std::uint32_t Pane::backgroundColor() const { return pane_->background; }

// Drives the real bar, so a test passes through the same signals and checks as a user's action,
// and a disabled axis reports nothing.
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
            // Without a drag under way, one is made first, so the pane hears thumbTrack (if the
            // position differs from the bar's) and then thumbPosition. A drag already begun ends
            // at its last tracked position.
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
