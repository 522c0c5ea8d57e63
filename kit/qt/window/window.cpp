/*
 * Implements the kit window over a Qt widget and its client widget, both held in Window::State.
 * Windows form a tree: a placement is recorded on the child, and qt::layoutChildren on the parent
 * applies it. One mouse capture is shared by all windows. destroyWindow marks the window dead
 * through its alive flag, cuts it and the windows below it off from their widgets, and lays out
 * the parent again. Posted commands and the capture hold a copy of that flag and test it before
 * they touch the window.
 */
#include "kit/window/window.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "kit/qt/draw/rect.h"
#include "kit/qt/fonts/text.h"
#include "kit/qt/window/cursors.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"

namespace kit {

namespace {

// The alive copy lets captureHeld reject a destroyed holder without reading through the holder
// pointer.
struct Capture {
    Window* holder = nullptr;
    std::shared_ptr<bool> alive;
    QPointer<QWidget> widget;
};

Capture capture;

bool captureHeld() { return capture.holder && capture.alive && *capture.alive; }

void endCapture() {
    if (capture.widget) capture.widget->releaseMouse();
    capture = Capture{};
}

// The windows under a destroyed window lose their platform windows with it.
void orphan(Window& window) {
    Window::State& s = window.state();
    for (Window* child : s.children) {
        // The child object lives on without a widget or a parent, so its own destroyWindow later
        // has no sibling list to leave.
        orphan(*child);
        child->state().parent = nullptr;
    }
    s.children.clear();
    if (capture.holder == &window) endCapture();
    // The widgets may outlive this moment (deleted when control is back in
    // the event loop): they must not reach the kit object any more.
    for (QWidget* w : {s.widget.data(), s.client.data()}) {
        if (!w) continue;
        if (s.bridge) w->removeEventFilter(s.bridge);
        w->setProperty("kitWindow", QVariant());
    }
    s.widget = nullptr;
    s.client = nullptr;
    s.bridge = nullptr;
}

}  // namespace

Window::Window() : d_(new State) {}

void Window::StateRelease::operator()(State* state) const { delete state; }

void Window::destroyWindow() {
    State& s = *d_;
    // The handler is moved out and cleared before it runs, so a destroyWindow called from within
    // it does not run it again.
    if (s.leaving && s.widget) {
        const std::function<void()> leave = std::move(s.leaving);
        s.leaving = nullptr;
        leave();
    }
    *s.alive = false;
    // Read before orphan, which clears s.widget; the widget itself is still needed for
    // disposeWidget.
    QWidget* widget = s.widget.data();
    Window* parent = s.parent;
    orphan(*this);
    if (parent) {
        auto& siblings = parent->state().children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        s.parent = nullptr;
    }
    qt::disposeWidget(widget);
    if (parent) qt::layoutChildren(*parent);
}

bool Window::exists() const { return d_->widget != nullptr; }

Window* Window::parent() const { return d_->parent; }

void Window::show() {
    if (d_->widget) d_->widget->show();
}

void Window::hide() {
    if (d_->widget) d_->widget->hide();
}

bool Window::isVisible() const { return d_->widget && d_->widget->isVisible(); }

namespace {

// A top-level window's rectangle with its frame. Before a window shows, Qt
// knows no frame (and its frame geometry is not to be trusted yet).
QRect outerRect(const QWidget* w) {
    if (!w->isWindow()) return w->geometry();
    return w->isVisible() ? w->frameGeometry() : w->geometry();
}

}  // namespace

void Window::move(int x, int y, int width, int height) {
    QWidget* w = d_->widget;
    if (!w) return;
    if (w->isWindow()) {
        // Top-level windows are placed by their frame, as the window system
        // measures them; the frame's extra size comes off the client.
        const QRect frame = outerRect(w);
        // Compared before resizing: true when the call only moves the window.
        d_->pendingKeepsSize = frame.width() == width && frame.height() == height;
        const QRect inner = w->geometry();
        // A frame of 816x639 around a client of 800x600 adds 16 and 39, so asking for 1016x739
        // resizes to 1000x700. Before the window shows, outerRect equals geometry and nothing
        // comes off; pendingPlace then keeps the frame rectangle that was asked for.
        const QSize size(std::max(width - (frame.width() - inner.width()), 0),
                         std::max(height - (frame.height() - inner.height()), 0));
        // A window whose size is fixed (a shown dialog) is fixed at the new
        // size.
        if (w->minimumSize() == w->maximumSize()) {
            w->setFixedSize(size);
        } else {
            w->resize(size);
        }
        // A window placed on another screen of the desktop belongs to that
        // screen from now on: maximised, it fills that screen.
        const QRect target(x, y, std::max(width, 1), std::max(height, 1));
        if (QScreen* screen = QGuiApplication::screenAt(target.center()); screen && screen != w->screen())
            w->setScreen(screen);
        w->move(x, y);
        // Some platforms place a shown window's frame off by its border;
        // one correction puts the frame where it was asked to be.
        const QPoint off = outerRect(w).topLeft() - QPoint(x, y);
        if (!off.isNull()) w->move(x - off.x(), y - off.y());
        d_->placePending = !w->isVisible();
        d_->framePending = !qt::frameKnown(w);
        d_->pendingPlace = Rect{x, y, x + width, y + height};
    } else {
        w->setGeometry(x, y, std::max(width, 0), std::max(height, 0));
    }
}

Rect Window::windowRect() const {
    QWidget* w = d_->widget;
    if (!w) return Rect{};
    if (w->isWindow()) return qt::rectOf(outerRect(w));
    // In screen coordinates, unlike placedRect. A child at (10, 20) in a client whose origin is at
    // (100, 200) on the screen starts at (110, 220) here and at (10, 20) there.
    const QPoint origin = w->mapToGlobal(QPoint(0, 0));
    return Rect{origin.x(), origin.y(), origin.x() + w->width(), origin.y() + w->height()};
}

Rect Window::placedRect() const {
    QWidget* w = d_->widget;
    if (!w) return Rect{};
    return qt::rectOf(outerRect(w));
}

Rect Window::clientRect() const {
    QWidget* c = d_->client;
    if (!c) return Rect{};
    return Rect{0, 0, c->width(), c->height()};
}

Point Window::clientToScreen(Point p) const {
    if (!d_->client) return p;
    const QPoint q = d_->client->mapToGlobal(QPoint(p.x, p.y));
    return Point{q.x(), q.y()};
}

Point Window::screenToClient(Point p) const {
    if (!d_->client) return p;
    const QPoint q = d_->client->mapFromGlobal(QPoint(p.x, p.y));
    return Point{q.x(), q.y()};
}

// Without a parent the placement is recorded and nothing moves.
void Window::placeAt(const Rect& rect) {
    d_->placement = Placement{Placement::Kind::rect, rect, 0};
    if (d_->parent) qt::layoutChildren(*d_->parent);
}

void Window::placeAsTopStrip(int height) {
    d_->placement = Placement{Placement::Kind::top, Rect{}, height};
    if (d_->parent) qt::layoutChildren(*d_->parent);
}

void Window::placeAsBottomStrip(int height) {
    d_->placement = Placement{Placement::Kind::bottom, Rect{}, height};
    if (d_->parent) qt::layoutChildren(*d_->parent);
}

void Window::placeToFill() {
    d_->placement = Placement{Placement::Kind::fill, Rect{}, 0};
    if (d_->parent) qt::layoutChildren(*d_->parent);
}

void Window::setTitle(std::string_view title) {
    if (d_->widget) d_->widget->setWindowTitle(qt::toQString(title));
}

std::string Window::title() const { return d_->widget ? qt::fromQString(d_->widget->windowTitle()) : std::string(); }

void Window::enable(bool on) {
    if (d_->widget) d_->widget->setEnabled(on);
}

bool Window::isEnabled() const {
    if (!d_->widget || !d_->widget->isEnabled()) return false;
    // A blockable window counts as disabled while modalDepth is above 0, even though its widget is
    // still enabled.
    return !(d_->blockable && qt::modalDepth() > 0);
}

void Window::setFocus() {
    if (d_->widget) d_->widget->setFocus(Qt::OtherFocusReason);
}

// Focus in some other widget inside the window does not count.
bool Window::hasFocus() const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == d_->widget.data() || focus == d_->client.data());
}

void Window::captureMouse() {
    if (!d_->client || (captureHeld() && capture.holder == this)) return;
    // The old holder is told after its capture has ended, so captureHeld is already false in its
    // handler. The second endCapture drops whatever that handler may have captured.
    if (captureHeld()) {
        Window* previous = capture.holder;
        endCapture();
        WindowDispatch::captureLost(*previous);
    }
    endCapture();
    d_->client->grabMouse();
    capture = Capture{this, d_->alive, d_->client};
}

// Gives the capture up without a captureLost call; loseCapture makes one.
void Window::releaseMouse() {
    if (capture.holder == this) endCapture();
}

bool Window::hasCapture() const { return captureHeld() && capture.holder == this; }

void Window::setCursor(int cursorId) {
    // The id is kept even without a client. 0 removes the client's own cursor, and Qt then shows
    // the parent's.
    cursorId_ = cursorId;
    if (!d_->client) return;
    if (cursorId == 0) {
        d_->client->unsetCursor();
    } else {
        d_->client->setCursor(qt::cursorOf(cursorId));
    }
}

void Window::close() {
    if (d_->widget) d_->widget->close();
}

bool Window::command(int, int) { return false; }

bool Window::sendCommand(int id, int notification) {
    std::shared_ptr<bool> alive = d_->alive;
    // The handler may destroy the window. alive is then false and the command counts as handled,
    // without another look at d_.
    if (command(id, notification) || !*alive) return true;
    return d_->defaultCommand && d_->defaultCommand(id, notification);
}

void Window::postCommand(int id, int notification) {
    Application* app = Application::instance();
    if (!app) return;
    std::shared_ptr<bool> alive = d_->alive;
    // The posted call can run after the window is gone, so it tests alive before using this.
    app->post([this, alive, id, notification] {
        if (*alive) sendCommand(id, notification);
    });
}

Window* focusWindow() { return qt::windowOf(QApplication::focusWidget()); }

Window* captureWindow() { return captureHeld() ? capture.holder : nullptr; }

namespace qt {

void loseCapture() {
    if (!captureHeld()) {
        endCapture();
        return;
    }
    // Copied first because endCapture resets capture, holder included.
    Window* holder = capture.holder;
    endCapture();
    WindowDispatch::captureLost(*holder);
}

}  // namespace qt

}  // namespace kit
