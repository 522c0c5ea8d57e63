#include "kit/draw/screen.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace kit {

namespace {

Size fixedSize{0, 0};

}  // namespace

void setScreenSizeForTesting(Size size) { fixedSize = size; }

Size screenSize() {
    if (fixedSize.width > 0 && fixedSize.height > 0) return fixedSize;
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    const QRect r = screen ? screen->geometry() : QRect();
    if (r.width() <= 0 || r.height() <= 0) return Size{640, 480};
    return Size{r.width(), r.height()};
}

Size logicalDpi() {
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return Size{96, 96};
    return Size{static_cast<int>(std::lround(screen->logicalDotsPerInchX())),
                static_cast<int>(std::lround(screen->logicalDotsPerInchY()))};
}

}  // namespace kit
