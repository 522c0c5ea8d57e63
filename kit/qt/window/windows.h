// Kit-internal: the Qt widgets behind a kit window, the sizer that places a
// window's children, and the dispatch of Qt events to the kit's handlers.
#pragma once

#include <QEvent>
#include <QPointer>
#include <QShowEvent>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "kit/window/window.h"

namespace kit {

struct Placement {
    enum class Kind { free, rect, top, bottom, fill };
    Kind kind = Kind::free;
    Rect rect;
    int size = 0;
};

struct Window::State {
    Window* owner = nullptr;
    // The window itself, and the widget whose area is the client area (the
    // same widget for most windows; the central widget of a frame, the
    // viewport of a pane).
    QPointer<QWidget> widget;
    QPointer<QWidget> client;
    Window* parent = nullptr;
    std::vector<Window*> children;  // in the order they were made
    Placement placement;
    // Cleared when the kit object goes: queued calls check it.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // What an accepted close does beyond the default (an MDI child drops
    // its platform window).
    std::function<void()> closed;
    // What goes first whenever the platform window is destroyed, whoever
    // destroys it (an MDI child leaves its MDI client).
    std::function<void()> leaving;
    // What a command does that the window's handler did not take (the
    // frame passes it to its active MDI child).
    std::function<bool(int, int)> defaultCommand;
    // A top-level window under a kit modal loop reads as disabled.
    bool blockable = false;
    // A top-level window moved before it first showed: its frame is known
    // only then, and the window is placed again by its frame.
    bool placePending = false;
    // A decorated top-level window placed while the window manager had not
    // yet told its frame: placed again, once, when the frame is known.
    bool framePending = false;
    // The pending place only moves the window (its size was the one it
    // had, as when a dialog is centred): the size stays the client's.
    bool pendingKeepsSize = false;
    // The size handler runs; the size changed again meanwhile.
    bool sizing = false;
    bool sizeAgain = false;
    Rect pendingPlace;
    // A window placed by a rule (a dialog centred on its owner, say) rather
    // than at a rectangle: when it first shows and once its frame is known,
    // the rule places it again with the frame it has then. Answers false
    // when it placed nothing.
    std::function<bool()> placeAgain;
    QObject* bridge = nullptr;
};

struct WindowDispatch {
    static void sizeChanged(Window& w, int width, int height) { w.sizeChanged(width, height); }
    static void moved(Window& w) { w.moved(); }
    static void focusChanged(Window& w, bool gained) { w.focusChanged(gained); }
    static void captureLost(Window& w) { w.captureLost(); }
    static bool closeRequested(Window& w) { return w.closeRequested(); }
};

namespace qt {

// Binds a kit window to its widgets, right after they were made: the window
// hears their events, a child joins its parent's sizer (hidden until shown).
void attach(Window& window, QWidget* widget, QWidget* client, Window* parent);

// Places the children of a window by their placements.
void layoutChildren(Window& window);

// The widget of a window; null for a null or destroyed one.
QWidget* widgetOf(Window* window);

// Whether the frame around a window is known: a decorated top-level window
// has it only once the window manager has framed it (on a desktop without
// one, never); other windows have none to wait for.
bool frameKnown(const QWidget* w);

// The frame a window manager draws round a top-level window: its own once
// it is known, else the one last seen round a dialog (the same manager
// frames every dialog alike), else none. A window without decoration has
// none.
QMargins frameMargins(const QWidget* w);
// Notes the frame of a dialog whose frame is known, for those still to come.
void noteDialogFrame(const QWidget* w);
// How long askFrameExtents waits for the manager's answer once it has asked.
inline constexpr std::chrono::milliseconds frameExtentsDeadline{250};
// The frame the window manager will draw round a top-level window that has
// not shown yet, as it answers when asked; none where no manager answers:
// no X11 desktop, no running manager (hints left on the root by one that
// ended are not one), a manager without the request, or no answer within
// frameExtentsDeadline of the request. Makes the window's platform window.
std::optional<QMargins> askFrameExtents(QWidget* window);

// The rectangle a top-level window takes with its frame, as it is or as it
// is about to be: a maximised one the work area of its screen, before the
// window manager has got round to it.
Rect outerRectOf(const QWidget* window);

// The rectangle a dialog or box is centred on: its owner's window with its
// frame while the owner shows, else the primary screen.
Rect ownerOrScreen(const QWidget* dialog);

// Where a dialog or box of the given size (its client area) goes so that,
// with its frame, it is centred on `around` and inside the work area of the
// screen that holds the centre of `on` (what it belongs to: its owner, the
// frame), or on the desktop's screens beside it where it is larger than
// that work area (keptOnDesktop): the position of its frame's top-left
// corner.
QPoint centredPosition(const QWidget* dialog, QSize size, const Rect& around, const Rect& on);

// A dialog of Qt's own (a message box, a file dialog) centred on what it
// belongs to as the window manager frames both (a maximised owner as it
// will stand once maximised), on the screens by centredPosition. Qt places
// such a dialog before the window manager has told either frame: it is
// placed when it shows, at the size it took then, and again once its own
// frame is known, which no event of its own tells: the first move, resize
// or paint after it.
template <class Dialog>
class PlacedDialog : public Dialog {
public:
    using Dialog::Dialog;

protected:
    void showEvent(QShowEvent* e) override {
        Dialog::showEvent(e);  // the dialog takes its size here
        placedWithFrame_ = false;
        place();
    }

    bool event(QEvent* e) override {
        const QEvent::Type t = e->type();
        const bool placing = t == QEvent::Move || t == QEvent::Resize || t == QEvent::Paint;
        if (placing && !placedWithFrame_ && this->isVisible() && frameKnown(this)) {
            placedWithFrame_ = true;
            noteDialogFrame(this);
            place();
        }
        return Dialog::event(e);
    }

private:
    void place() {
        const Rect owner = ownerOrScreen(this);
        this->move(centredPosition(this, this->size(), owner, owner));
    }

    bool placedWithFrame_ = false;
};

// The window that owns a box or dialog: the top-level window of `owner`,
// else of the main frame; null when neither has a window.
QWidget* ownerWidget(Window* owner);

// The kit window a widget belongs to: the window whose widget or client is
// the widget or its nearest ancestor; null when none.
Window* windowOf(const QWidget* widget);

// Deletes a widget that is going away with its kit window: at once when no
// event is being delivered, else when control is back in the event loop
// (hidden and out of the way until then).
void disposeWidget(QWidget* widget);

// The window's icon from a registered bitmap resource; false when the
// resource is unknown.
bool iconFromResource(QWidget* widget, int bitmapResourceId);

// A dialog or message box that a window manager minimises all the same
// (openbox keeps that button whatever the hints ask) comes back at once: a
// modal one hidden would leave the application waiting on nothing.
void keepFromMinimised(QWidget* window);

// Events delivered right now (QApplication::notify depth).
int deliveryDepth();

// Kit modal loops in progress (message boxes, popup menus, dialogs): the
// main frame reads as disabled and accelerators are not translated.
int modalDepth();

// A kit modal loop: takes the mouse capture away, counts the modal depth and,
// for message boxes and popup menus, holds the idle passes.
class ModalScope {
public:
    explicit ModalScope(bool holdIdle);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    bool holdIdle_;
};

// The capture ends without its holder releasing it: the holder is told.
void loseCapture();

}  // namespace qt

}  // namespace kit
