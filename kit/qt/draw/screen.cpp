/*
 * Answers questions about screen size, work areas and resolution from Qt's screens, with fallbacks
 * when no GUI application or screen exists. Sizes fixed for testing take precedence over Qt's
 * except in the resolution query. Queries about a rectangle first choose its screen by the centre,
 * then convert that screen's geometry.
 */
#include "kit/draw/screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "kit/qt/draw/rect.h"

namespace kit {

namespace {

Size fixedSize{0, 0};
Rect fixedWorkArea;

const QScreen* primaryScreen() {
    // The cast yields null without an application object or with a plain QCoreApplication, so
    // QGuiApplication is not asked for screens then.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

// The screen that holds the centre of `r`, else the one nearest to it; the
// primary screen for an empty rectangle.
const QScreen* screenHolding(const Rect& r) {
    const QScreen* primary = primaryScreen();
    if (!primary || r.isEmpty()) return primary;
    // Wide arithmetic: a rectangle read from a damaged settings file may
    // reach the ends of the 32-bit range.
    const long long cx = (static_cast<long long>(r.left) + r.right) / 2;
    const long long cy = (static_cast<long long>(r.top) + r.bottom) / 2;
    // The mean of two 32-bit values fits an int again, so the casts lose nothing.
    const QPoint centre(static_cast<int>(cx), static_cast<int>(cy));
    if (const QScreen* screen = QGuiApplication::screenAt(centre)) return screen;
    const QScreen* nearest = primary;
    double least = -1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // QRect::right() is the last column inside. For columns 0 to 1919, a centre at 2000 is 81
        // away and one at 500 gives 0.
        const long long dx = std::max({g.left() - cx, cx - g.right(), 0LL});
        const long long dy = std::max({g.top() - cy, cy - g.bottom(), 0LL});
        const double d = static_cast<double>(dx) * dx + static_cast<double>(dy) * dy;
        // A tie keeps the screen listed first.
        if (least < 0 || d < least) {
            least = d;
            nearest = screen;
        }
    }
    return nearest;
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

Rect screenOf(const Rect& r) {
    // A fixed width bypasses Qt's screens; the empty QRect then leads to screenSize() at the
    // origin.
    const QScreen* screen = fixedSize.width > 0 ? nullptr : screenHolding(r);
    const QRect g = screen ? screen->geometry() : QRect();
    if (g.width() <= 0 || g.height() <= 0) {
        const Size size = screenSize();
        return Rect{0, 0, size.width, size.height};
    }
    return qt::rectOf(g);
}

Rect workAreaOf(const Rect& r) {
    if (!fixedWorkArea.isEmpty()) return fixedWorkArea;
    const QScreen* screen = fixedSize.width > 0 ? nullptr : screenHolding(r);
    const QRect a = screen ? screen->availableGeometry() : QRect();
    // Without a usable available area the whole screen serves as the work area.
    if (a.width() <= 0 || a.height() <= 0) return screenOf(r);
    return qt::rectOf(a);
}

Rect workArea() { return workAreaOf(Rect{}); }

std::vector<Rect> workAreas() {
    const QScreen* primary = fixedSize.width > 0 || !fixedWorkArea.isEmpty() ? nullptr : primaryScreen();
    if (!primary) return {workAreaOf(Rect{})};
    // The primary screen's area comes first, so the loop skips that screen.
    std::vector<Rect> areas{workAreaOf(Rect{})};
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect a = screen->availableGeometry();
        if (screen != primary && a.width() > 0 && a.height() > 0) areas.push_back(qt::rectOf(a));
    }
    return areas;
}

Size logicalDpi() {
    const QScreen* screen = primaryScreen();
    if (!screen) return Size{96, 96};
    return Size{static_cast<int>(std::lround(screen->logicalDotsPerInchX())),
                static_cast<int>(std::lround(screen->logicalDotsPerInchY()))};
}

}  // namespace kit
