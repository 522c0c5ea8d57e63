// Kit-internal: the Qt widget behind a kit window handle. Each kit window
// binds its widget when it is created; the binding is guarded, so a widget
// that is destroyed reads as no widget rather than a dangling one.
#pragma once

class QWidget;

namespace kit {
class Window;
}

namespace kit::qt {

// Binds (or, with a null widget, unbinds) the widget of a window.
void bindWidget(Window* window, QWidget* widget);

// The widget of a window; null for a null, unbound or destroyed one.
QWidget* widgetOf(Window* window);

}  // namespace kit::qt
