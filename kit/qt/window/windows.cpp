#include "kit/qt/window/windows.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>

#include "kit/draw/screen.h"
#include "kit/qt/draw/rect.h"
#include "kit/system/application.h"

namespace kit::qt {

namespace {

// Hears the events of a kit window's widgets and hands them to its handlers.
class Bridge : public QObject {
public:
    explicit Bridge(Window& owner) : owner_(&owner) {}

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (!owner_) return false;
        Window::State& s = owner_->state();
        const bool onWidget = watched == s.widget.data();
        const bool onClient = watched == s.client.data();
        switch (e->type()) {
            case QEvent::Resize:
                if (onWidget) placeByKnownFrame(s);
                if (onClient) sizeChanged(s);
                break;
            case QEvent::Move:
                if (onWidget) placeByKnownFrame(s);
                if (onWidget) WindowDispatch::moved(*owner_);
                break;
            case QEvent::Paint:
                // A window manager that frames a dialog without moving or
                // sizing it tells its frame by no event: the first paint
                // comes after it.
                if (onWidget && s.widget->windowType() == Qt::Dialog) placeByKnownFrame(s);
                break;
            case QEvent::FocusIn:
            case QEvent::FocusOut:
                if (onWidget || onClient) WindowDispatch::focusChanged(*owner_, e->type() == QEvent::FocusIn);
                break;
            case QEvent::Close:
                if (onWidget) return close(e);
                break;
            case QEvent::Show:
                if (onWidget && s.placePending) {
                    s.placePending = false;
                    // A window placed by a rule is placed by it again, with
                    // the frame it has now: the rectangle it was given while
                    // hidden took the frame of the dialogs before it, and
                    // its size was the client's.
                    if (s.placeAgain && s.placeAgain()) break;
                    // Placed again as it was asked: the size it has now is
                    // the one asked for, not one to keep.
                    const bool keepsSize = s.pendingKeepsSize;
                    owner_->move(s.pendingPlace);
                    s.pendingKeepsSize = keepsSize;
                }
                break;
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
                // A strip that shows or hides changes what its siblings get.
                if (onWidget && s.parent) layoutChildren(*s.parent);
                break;
            default:
                break;
        }
        return false;
    }

private:
    // The size handler hears the client area's size. A handler can change
    // that size itself (a pane whose scroll bar goes away grows): the size
    // arrives then while the handler still works with the old one, so it is
    // handed over again once the handler is done, and the last size the
    // handler heard is the one the window has.
    void sizeChanged(Window::State& s) {
        if (s.sizing) {
            s.sizeAgain = true;
            return;
        }
        const std::shared_ptr<bool> alive = s.alive;
        s.sizing = true;
        for (int round = 0; round < 4; ++round) {
            s.sizeAgain = false;
            const QSize heard = s.client->size();
            layoutChildren(*owner_);
            WindowDispatch::sizeChanged(*owner_, heard.width(), heard.height());
            if (!*alive) return;
            if (!s.client) break;
            // A size that the handler's own changes gave the window (a
            // scroll area showing its bars) may come without its event: it
            // is told now, to every listener of the window's events.
            if (!s.sizeAgain && s.client->size() != heard) {
                QResizeEvent told(s.client->size(), heard);
                QCoreApplication::sendEvent(s.client, &told);
                if (!*alive) return;
            }
            if (!s.sizeAgain || !s.client) break;
        }
        s.sizing = false;
    }

    // The window manager told the frame after the window was placed (by
    // its outer rectangle, as it is stored and restored): placed again now,
    // so that it does not grow by its frame. A maximised or minimised
    // window keeps the place for its return.
    void placeByKnownFrame(Window::State& s) {
        QWidget* w = s.widget;
        if (!s.framePending || s.placePending || !w->isVisible() || !frameKnown(w)) return;
        s.framePending = false;
        noteDialogFrame(w);
        if (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) return;
        if (s.placeAgain && s.placeAgain()) return;
        if (s.pendingKeepsSize)
            w->move(s.pendingPlace.left, s.pendingPlace.top);
        else
            owner_->move(s.pendingPlace);
    }

    bool close(QEvent* e) {
        std::shared_ptr<bool> alive = owner_->state().alive;
        const bool accepted = WindowDispatch::closeRequested(*owner_);
        if (!*alive) {
            // The handler deleted the window; its widget is on its way out.
            e->ignore();
            return true;
        }
        if (!accepted) {
            e->ignore();
            return true;
        }
        if (owner_->state().closed) {
            owner_->state().closed();
            e->ignore();
            return true;
        }
        return false;  // the widget hides as usual
    }

    Window* owner_;
};

}  // namespace

void attach(Window& window, QWidget* widget, QWidget* client, Window* parent) {
    Window::State& s = window.state();
    s.owner = &window;
    s.widget = widget;
    s.client = client ? client : widget;
    s.parent = parent;
    auto* bridge = new Bridge(window);
    bridge->setParent(widget);
    s.bridge = bridge;
    widget->installEventFilter(bridge);
    if (s.client != widget) s.client->installEventFilter(bridge);
    widget->setProperty("kitWindow", QVariant::fromValue(static_cast<void*>(&window)));
    if (s.client != widget) s.client->setProperty("kitWindow", QVariant::fromValue(static_cast<void*>(&window)));
    if (parent) {
        parent->state().children.push_back(&window);
        widget->hide();
    }
}

void layoutChildren(Window& window) {
    Window::State& s = window.state();
    if (!s.client) return;
    QRect free = s.client->rect();
    auto visible = [](Window* c) { return c->state().widget && !c->state().widget->isHidden(); };
    for (Window* c : s.children) {
        if (!visible(c)) continue;
        const Placement& p = c->state().placement;
        const int h = std::min(std::max(p.size, 0), std::max(free.height(), 0));
        if (p.kind == Placement::Kind::top) {
            c->state().widget->setGeometry(free.left(), free.top(), free.width(), h);
            free.setTop(free.top() + h);
        } else if (p.kind == Placement::Kind::bottom) {
            c->state().widget->setGeometry(free.left(), free.bottom() + 1 - h, free.width(), h);
            free.setBottom(free.bottom() - h);
        }
    }
    for (Window* c : s.children) {
        if (!visible(c)) continue;
        const Placement& p = c->state().placement;
        if (p.kind == Placement::Kind::fill) {
            c->state().widget->setGeometry(free.left(), free.top(), std::max(free.width(), 0),
                                           std::max(free.height(), 0));
        } else if (p.kind == Placement::Kind::rect) {
            c->state().widget->setGeometry(p.rect.left, p.rect.top, p.rect.width(), p.rect.height());
        }
    }
}

bool frameKnown(const QWidget* w) {
    if (!w->isWindow() || (w->windowFlags() & Qt::FramelessWindowHint)) return true;
    return w->isVisible() && w->frameGeometry() != w->geometry();
}

namespace {

// The frame last seen round a decorated dialog.
QMargins lastDialogFrame;

bool decorated(const QWidget* w) { return w->isWindow() && !(w->windowFlags() & Qt::FramelessWindowHint); }

QMargins knownFrame(const QWidget* w) {
    const QRect outer = w->frameGeometry(), inner = w->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

}  // namespace

QMargins frameMargins(const QWidget* w) {
    if (!decorated(w)) return QMargins();
    if (w->isVisible() && frameKnown(w)) return knownFrame(w);
    return lastDialogFrame;
}

void noteDialogFrame(const QWidget* w) {
    if (decorated(w) && w->windowType() == Qt::Dialog && w->isVisible() && frameKnown(w))
        lastDialogFrame = knownFrame(w);
}

Rect outerRectOf(const QWidget* window) {
    const QRect inner = window->geometry();
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return workAreaOf(rectOf(inner));
    const QRect outer = inner.marginsAdded(frameMargins(window));
    return rectOf(outer);
}

Rect ownerOrScreen(const QWidget* dialog) {
    const QWidget* owner = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && windowOf(owner)) return outerRectOf(owner);
    return screenOf(Rect{});
}

QPoint centredPosition(const QWidget* dialog, QSize size, const Rect& around, const Rect& on) {
    const QSize outer = size.grownBy(frameMargins(dialog));
    const int left = around.left + (around.width() - outer.width()) / 2;
    const int top = around.top + (around.height() - outer.height()) / 2;
    const Rect placed =
        keptOnDesktop(Rect{left, top, left + outer.width(), top + outer.height()}, workAreaOf(on), workAreas());
    return QPoint(placed.left, placed.top);
}

QWidget* widgetOf(Window* window) { return window ? window->state().widget.data() : nullptr; }

QWidget* ownerWidget(Window* owner) {
    if (!widgetOf(owner)) {
        Application* app = Application::instance();
        owner = app ? app->mainFrame() : nullptr;
    }
    QWidget* w = widgetOf(owner);
    return w ? w->window() : nullptr;
}

Window* windowOf(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property("kitWindow");
        if (v.isValid()) return static_cast<Window*>(v.value<void*>());
    }
    return nullptr;
}

void disposeWidget(QWidget* widget) {
    if (!widget) return;
    if (deliveryDepth() == 0) {
        delete widget;
        return;
    }
    widget->hide();
    widget->deleteLater();
}

namespace {

class BackFromMinimised : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* object, QEvent* e) override {
        auto* w = static_cast<QWidget*>(object);
        if (e->type() == QEvent::WindowStateChange && w->isMinimized())
            QTimer::singleShot(0, w, [w] { w->setWindowState(w->windowState() & ~Qt::WindowMinimized); });
        return false;
    }
};

}  // namespace

void keepFromMinimised(QWidget* window) { window->installEventFilter(new BackFromMinimised(window)); }

}  // namespace kit::qt
