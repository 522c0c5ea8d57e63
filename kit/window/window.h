// Windows of the window system: the base of frames, MDI children, panes,
// bars and dialogs. A kit window is an object of the system's code that
// owns a window of the platform. The platform window may go away first (its
// parent was destroyed): exists() then answers false and the other
// operations do nothing, as they do on a destroyed window handle.
//
// Coordinates are pixels. A child window is positioned in its parent's
// client coordinates, a top-level window (frame, dialog) in screen
// coordinates, an MDI child in the coordinates of its frame's MDI client.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kit/draw/geometry.h"

namespace kit {

struct WindowDispatch;

class Window {
public:
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Whether the platform window still exists.
    bool exists() const;
    // The window this one is a child of; null for a top-level window.
    Window* parent() const;

    // A new child window stays hidden until shown.
    void show();
    void hide();
    bool isVisible() const;

    // Moves the window: (x, y) is its top-left corner, frame included, in
    // the coordinates of its parent (see the head of this file).
    void move(int x, int y, int width, int height);
    void move(const Rect& rect) { move(rect.left, rect.top, rect.width(), rect.height()); }
    // The window's rectangle, frame included, in screen coordinates.
    Rect windowRect() const;
    // The same rectangle in the coordinates that move() takes.
    Rect placedRect() const;
    // The client area: (0, 0, width, height).
    Rect clientRect() const;
    Point clientToScreen(Point p) const;
    Point screenToClient(Point p) const;

    // Sizers: the parent places this child and places it again whenever its
    // own client area changes size. Strips are stacked from the top and
    // from the bottom edge in the order the children were made; the child
    // placed to fill takes what the strips leave; hidden children take no
    // room. A strip of height 0 takes no room either.
    void placeAt(const Rect& rect);
    void placeAsTopStrip(int height);
    void placeAsBottomStrip(int height);
    void placeToFill();

    // The caption (single-byte Windows-1252 text).
    void setTitle(std::string_view title);
    std::string title() const;

    // A disabled window takes no input. A window under a modal dialog or
    // message box of the kit (the main frame) reads as disabled meanwhile.
    void enable(bool on);
    bool isEnabled() const;

    // The keyboard focus.
    void setFocus();
    bool hasFocus() const;

    // The mouse capture: while a window holds it, every mouse event goes to
    // it, with coordinates outside its client area (negative ones included)
    // where the pointer is outside. A window loses the capture when another
    // one takes it, when a kit modal loop starts (message box, popup menu,
    // dialog) and when the application is deactivated; captureLost() then
    // tells it. Releasing it oneself tells nothing.
    void captureMouse();
    void releaseMouse();
    bool hasCapture() const;

    // The mouse pointer shown while the pointer is over the window (kit/window/cursor.h
    // ids); 0 inherits the parent's.
    void setCursor(int cursorId);
    int cursor() const { return cursorId_; }

    // Asks the window to close, as the close box does (closeRequested()).
    void close();

    // Commands: a command id with a notification code (0 from menus, 1 from
    // accelerators and tab controls). command() answers whether it handled
    // the command; what it leaves goes to the window's default handling (a
    // frame's default passes it to the active MDI child). send delivers at
    // once and answers whether anything handled it; post queues the delivery
    // after the events already waiting (Application::post) and drops it when
    // the window is destroyed meanwhile.
    virtual bool command(int id, int notification);
    bool sendCommand(int id, int notification = 0);
    void postCommand(int id, int notification = 0);

    struct State;
    State& state() const { return *d_; }

protected:
    Window();

    // Event handlers. sizeChanged gets the new client size.
    virtual void sizeChanged(int width, int height) {}
    virtual void moved() {}
    virtual void focusChanged(bool gained) {}
    virtual void captureLost() {}
    // The user (or close()) asks the window to close; false refuses. An
    // accepted close hides a top-level window and destroys an MDI child's
    // platform window; the handler may also delete this object itself.
    virtual bool closeRequested() { return true; }

    // Destroys the platform window now; derived destructors call it first,
    // so that no event reaches a half-destroyed object.
    void destroyWindow();

private:
    friend struct WindowDispatch;
    // Frees the state where its type is complete (the destructors are kept
    // with the part of the kit that does not need the window system).
    struct StateRelease {
        void operator()(State* state) const;
    };
    std::unique_ptr<State, StateRelease> d_;
    int cursorId_ = 0;
};

// The window that has the keyboard focus, and the one that holds the mouse
// capture; null when none (or when it is no kit window).
Window* focusWindow();
Window* captureWindow();

}  // namespace kit
