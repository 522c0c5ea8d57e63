// Shared by the tests of the frame on desktops of several screens: the
// settings' desktop line written before a start and read back after Exit,
// and rectangles printed as place and size. The headless platform frames a
// window with 2 pixels on every side.
#pragma once

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

#include <ostream>
#include <set>
#include <string>

#include "app/options/options.h"
#include "kit/system/system.h"
#include "tests/app/shell_fixture.h"

namespace kit {
// Rectangles in failures as x,y widthxheight.
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << r.left << "," << r.top << " " << r.width() << "x" << r.height();
}
}  // namespace kit

namespace shelltest {

inline kit::Rect rectOf(const QRect& r) {
    return kit::Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

inline std::string text(const kit::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

inline kit::Rect placeAndSize(int left, int top, int width, int height) {
    return kit::Rect{left, top, left + width, top + height};
}

// The work areas of the platform's screens, as text.
inline std::set<std::string> workAreasShown() {
    std::set<std::string> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.insert(text(rectOf(screen->availableGeometry())));
    return areas;
}

inline bool inside(const kit::Rect& r, const kit::Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom;
}

class DesktopTest : public ShellTest {
protected:
    // The settings with the frame's line alone: normal or maximised, its
    // contents at `r`.
    void writeDesktop(bool maximised, const kit::Rect& r) {
        writeLine(std::string(maximised ? "1 0 1 0 1 " : "1 0 1 0 0 ") + std::to_string(r.left) + " " +
                  std::to_string(r.top) + " " + std::to_string(r.width()) + " " + std::to_string(r.height()) + " 0");
    }
    void writeLine(const std::string& line) {
        writeFile(kit::configFolder() + "/Pelmor.ini", "[desktop]\r\n" + line + "\r\n");
    }
    // Exit: the frame goes and writes the settings.
    void exitFrame() {
        frame.reset();
        kittest::settle();
    }
    // The line written at Exit.
    std::string storedLine() const {
        const std::string settings = readFile(kit::configFolder() + "/Pelmor.ini");
        const std::size_t at = settings.find("[desktop]\r\n");
        EXPECT_NE(at, std::string::npos) << settings;
        if (at == std::string::npos) return {};
        const std::size_t from = at + 11;
        return settings.substr(from, settings.find('\r', from) - from);
    }
    // The rectangle of the line written at Exit.
    kit::Rect storedRect() const {
        qDesktopOptions d;
        d.readLine(storedLine());
        return kit::Rect{d.frameLeft, d.frameTop, d.frameRight, d.frameBottom};
    }
    // The frame's contents stand at `wanted`. The headless platform moves a
    // window whose contents would begin left of or above its 2-pixel frame
    // (x or y below 2: every place on a screen at negative coordinates) by
    // that frame.
    static void expectContentsAt(const kit::Rect& got, const kit::Rect& wanted) {
        EXPECT_EQ(got.width(), wanted.width()) << text(got) << " for " << text(wanted);
        EXPECT_EQ(got.height(), wanted.height()) << text(got) << " for " << text(wanted);
        EXPECT_EQ(got.left, wanted.left < 2 ? wanted.left + 2 : wanted.left) << text(got) << " for " << text(wanted);
        EXPECT_EQ(got.top, wanted.top < 2 ? wanted.top + 2 : wanted.top) << text(got) << " for " << text(wanted);
    }
};

}  // namespace shelltest
