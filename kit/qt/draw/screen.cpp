#include "kit/draw/screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

Size fixedSize{0, 0};
Rect fixedWorkArea;

const QScreen* primaryScreen() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

void setScreenSizeForTesting(Size size) { fixedSize = size; }

Size screenSize() {
    if (fixedSize.width > 0 && fixedSize.height > 0) return fixedSize;
    const QScreen* screen = primaryScreen();
    const QRect r = screen ? screen->geometry() : QRect();
    if (r.width() <= 0 || r.height() <= 0) return Size{640, 480};
    return Size{r.width(), r.height()};
}

void setWorkAreaForTesting(const Rect& area) { fixedWorkArea = area; }

Rect workArea() {
    if (!fixedWorkArea.isEmpty()) return fixedWorkArea;
    const Size size = screenSize();
    const Rect screenRect{0, 0, size.width, size.height};
    const QScreen* screen = primaryScreen();
    if (fixedSize.width > 0 || !screen) return screenRect;
    const QRect r = screen->availableGeometry();
    if (r.width() <= 0 || r.height() <= 0) return screenRect;
    return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Rect keptInside(const Rect& r, const Rect& area) {
    const int left = std::max(std::min(r.left, area.right - r.width()), area.left);
    const int top = std::max(std::min(r.top, area.bottom - r.height()), area.top);
    return Rect{left, top, left + r.width(), top + r.height()};
}

Size logicalDpi() {
    const QScreen* screen = primaryScreen();
    if (!screen) return Size{96, 96};
    return Size{static_cast<int>(std::lround(screen->logicalDotsPerInchX())),
                static_cast<int>(std::lround(screen->logicalDotsPerInchY()))};
}

}  // namespace kit
