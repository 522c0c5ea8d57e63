/*
 * Keeps one process-wide table from window handles to guarded widget pointers, written by
 * bindWidget and read by widgetOf.
 */
#include "kit/qt/windows.h"

#include <QPointer>
#include <QWidget>

#include <unordered_map>

namespace kit::qt {

namespace {

std::unordered_map<Window*, QPointer<QWidget>>& bindings() {
    static std::unordered_map<Window*, QPointer<QWidget>> map;
    return map;
}

}  // namespace

void bindWidget(Window* window, QWidget* widget) {
    if (!window) return;
    if (widget) {
        bindings()[window] = widget;
    } else {
        bindings().erase(window);
    }
}

QWidget* widgetOf(Window* window) {
    if (!window) return nullptr;
    auto it = bindings().find(window);
    // A destroyed widget leaves its entry in the table with a cleared pointer, so a found entry
    // can still give null.
    return it == bindings().end() ? nullptr : it->second.data();
}

}  // namespace kit::qt
