/*
 * Turns numeric cursor ids into Qt cursors and manages a nested wait cursor for the whole
 * application. Pictures live in one table, which starts with two drawn from character rows and
 * grows by registration; cursorOf tries the standard shapes first, then the table, and falls back
 * to the arrow.
 */
#include "kit/window/cursor.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>

#include <map>

#include "kit/qt/draw/bitmaps.h"
#include "kit/qt/window/cursors.h"

namespace kit {

namespace {

struct Picture {
    QImage image;
    int hotX = 0;
    int hotY = 0;
};

// 'X' black, '.' white, anything else transparent.
QImage imageOf(const char* const rows[], int height) {
    const int width = static_cast<int>(std::char_traits<char>::length(rows[0]));
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < height; ++y) {
        // The first row sets the width; a shorter row ends at its terminator and leaves the rest
        // transparent.
        for (int x = 0; x < width && rows[y][x]; ++x) {
            if (rows[y][x] == 'X') image.setPixel(x, y, 0xFF000000u);
            if (rows[y][x] == '.') image.setPixel(x, y, 0xFFFFFFFFu);
        }
    }
    return image;
}

// The read-only pointer: an arrow with a bar under it.
const char* const readOnlyRows[] = {
    "X               ", "XX              ", "X.X             ", "X..X            ",
    "X...X           ", "X....X          ", "X.....X         ", "X......X        ",
    "X.......X       ", "X....XXXXX      ", "X..X..X         ", "X.X X..X        ",
    "XX  X..X XXXXXXX", "     X..X.....X ", "      XX XXXXXXX", "                ",
};

// The margin pointer: an arrow pointing up and right, into the text.
const char* const marginRows[] = {
    "                ", "         XXXXXXX", "          X....X", "           X...X",
    "          X....X", "         X..X..X", "        X..X X.X", "       X..X   XX",
    "      X..X      ", "     X..X       ", "    X..X        ", "   X..X         ",
    "    XX          ", "                ", "                ", "                ",
};

std::map<int, Picture>& pictures() {
    static std::map<int, Picture> registered = [] {
        std::map<int, Picture> m;
        m[5103] = Picture{imageOf(readOnlyRows, 16), 0, 0};
        // The hot spot, column 15 of row 1, is the arrow's tip at the upper right.
        m[5201] = Picture{imageOf(marginRows, 16), 15, 1};
        return m;
    }();
    return registered;
}

int waitNesting = 0;

}  // namespace

void registerCursorResource(int id, const Bitmap& picture, int hotX, int hotY) {
    // An existing picture under the same id is replaced, the two built-in ones included. An id
    // that cursorOf handles in its switch still gets the standard shape.
    pictures()[id] = Picture{picture.state().image, hotX, hotY};
}

bool hasCursorResource(int id) { return pictures().count(id) != 0; }

WaitCursor::WaitCursor() {
    // Just the outermost object touches Qt's override stack: with two nested, the count goes 0, 1,
    // 2, 1, 0, with one set and one restore. The count comes first in the condition so that it
    // changes even without an application.
    if (waitNesting++ == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    if (--waitNesting == 0 && qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::restoreOverrideCursor();
}

bool waitCursorShown() { return waitNesting > 0; }

namespace qt {

QCursor cursorOf(int cursorId) {
    switch (cursorId) {
        case cursor::arrow: return QCursor(Qt::ArrowCursor);
        case cursor::ibeam: return QCursor(Qt::IBeamCursor);
        case cursor::wait: return QCursor(Qt::WaitCursor);
        default: break;
    }
    const auto it = pictures().find(cursorId);
    if (it == pictures().end() || it->second.image.isNull()) return QCursor(Qt::ArrowCursor);
    return QCursor(QPixmap::fromImage(it->second.image), it->second.hotX, it->second.hotY);
}

}  // namespace qt

}  // namespace kit
