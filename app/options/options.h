// The three option groups the application remembers from one run to the
// next: the desktop (bars shown, the main frame's place), the input-file
// editors (font and colours) and new documents (views, page switches and
// colours). Each is one global (app/services/appglobals.h) made with its
// defaults when the application starts, filled from its one-line value in
// the settings file once every service exists, and written back as one line
// at exit. No dialog edits them: the option commands re-apply them to every
// program window.
//
// The value lines are decimal numbers separated by one blank:
//   desktop   bar shown, reserved A, status bar shown, header option,
//             maximised, left, top, width, height, reserved F
//             [decorations left top right bottom]
//   editor    face,size bold i1 i2 i3 i4 [R G B for each i = 17] reserved
//   document  ruler margins page special bit5 bit6 bit12 paper units
//             i1 i2 i3 [R G B for each i = 17] reserved
// Reading skips blanks and tabs between numbers; a value that is missing
// or not a number leaves its field and every later one as it was. Lines are
// written whole and read whole, however long.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "core/text/qstring.h"
#include "kit/draw/geometry.h"

namespace kit {
class Display;
class Font;
}  // namespace kit
class qPelInfo;

class qDesktopOptions {
public:
    // Placement of the frame as the frame reports it on every size and move:
    // the maximised flag always, the rectangle only while not maximised.
    // The rectangle is the frame's contents without the window manager's
    // decorations (whose widths come with it): the place a window system
    // takes for a window before the window shows, and gives back exactly.
    // The line has no place for the screen a maximised frame is on: when
    // the frame is maximised on another screen than the one its normal
    // rectangle lies on, that rectangle moves to the same place on the
    // frame's screen, kept inside its work area with room for the
    // decorations, so that the frame opens maximised there again and,
    // restored, shows its title bar.
    void setFrame(bool maximised, const kit::Rect& rect, const kit::Margins& decorations = {});
    // The normal rectangle the frame opens in: the remembered one when it
    // has a size and overlaps the screen it lies on (the one holding its
    // centre, else the one nearest to it), else 0, 0, 640, 480, and
    // `onScreen` false (the frame then opens maximised). One larger than
    // the desktop (the rectangle round every work area) is cut to the
    // desktop where it lies, with room for the decorations. Then it stays
    // where it is when more than half of its title bar lies on the
    // monitors, however many share it; else it moves into the work area of
    // the monitor nearest to it, with room for the decorations. A frame not
    // maximised whose title bar lies on the monitors but which they do not
    // show whole with its decorations goes to the nearest place where they
    // do, made smaller only where no place holds it (kit::shownWhole); one
    // they show whole, across several monitors too, stays where it is.
    kit::Rect openingRect(const kit::Margins& decorations, bool* onScreen = nullptr) const;

    // The "desktop" value of the settings; an empty or absent one changes
    // nothing.
    void load(const qPelInfo& settings);
    void save(qPelInfo& settings) const;
    void readLine(const qString& line);
    qString formatLine() const;

    std::int32_t programBarShown = 1;
    std::int32_t reservedA = 0;
    std::int32_t statusBarShown = 1;
    std::int32_t reservedB = 1;
    std::int32_t reservedC = 0;
    std::int32_t reservedD = 1;
    std::int32_t reservedE = 1;
    std::int32_t headerOption = 0;
    std::int32_t frameMaximised = 1;
    std::int32_t reservedF = 0;
    std::int32_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;
    // The window manager's decorations round the frame as the frame last
    // knew them, kept with its rectangle: until the frame shows, nothing
    // else may tell them. They follow the line's ten designed values, where
    // a reader of the designed line does not look. A line without all four
    // leaves them as they were (none at the start); one with a value below
    // 0 or above maxDecoration (a damaged line) has none.
    std::optional<kit::Margins> frameDecorations;
    static constexpr int maxDecoration = 400;
};

class qEditorOptions {
public:
    // Colour slots.
    enum { text = 0, color2 = 1, color3 = 2, background = 3, colorCount = 4 };

    // The defaults, measured on the screen; valid stays 0 when the screen
    // cannot be measured.
    qEditorOptions();
    ~qEditorOptions();
    qEditorOptions(const qEditorOptions&) = delete;
    qEditorOptions& operator=(const qEditorOptions&) = delete;

    // No dialog: the command re-applies the group as it is.
    int edit() { return 1; }

    // The "editor" value of the settings, read with a screen display (none:
    // nothing is read). A line without a comma after the face name, or with
    // a size outside 4..127, changes nothing at all.
    void load(const qPelInfo& settings);
    void save(qPelInfo& settings) const;
    void readLine(const qString& line, kit::Display& display);
    qString formatLine() const;

    // New fonts: the face at the pixel height of `size` points on the
    // display, a bold second font when `bold` and it measures as the regular
    // one does. "Default" is the stock fixed-pitch font (at 10 points, not
    // bold, that very font). False, with everything as it was, when the
    // regular font cannot be made.
    bool setFont(kit::Display& display, const qString& face, int size, int bold);
    // Stores the four palette indexes and colours.
    void setColors(const std::int32_t indexes[colorCount], const std::uint32_t colors[colorCount]);
    // Every colour of index 0 from the display: the text colours from its
    // text colour, the background from its background colour (black on
    // white without a display).
    void applyAutoColors(kit::Display* display);

    std::int32_t valid = 0;
    // The editors' fonts; the bold font is the regular one unless a
    // separate bold font is wanted. The stock font belongs to the kit.
    const kit::Font* regularFont = nullptr;
    const kit::Font* boldFont = nullptr;
    std::int32_t averageCharWidth = 0;
    std::int32_t charHeight = 0;
    qString faceName = "Default";
    std::int32_t size = 10;
    std::int32_t bold = 0;
    // Text, colour 2, colour 3 and background (0xRRGGBB), and their palette
    // indexes.
    std::uint32_t colors[colorCount] = {};
    std::int32_t colorIndex[colorCount] = {};
    std::int32_t reserved = 25;

private:
    void setDefaultFont(kit::Display& display);
    void measure(kit::Display& display);

    std::unique_ptr<kit::Font> ownRegular_;
    std::unique_ptr<kit::Font> ownBold_;
};

class qDocumentOptions {
public:
    // The defaults; the colours from the screen.
    qDocumentOptions();

    // No dialog: the command re-applies the group as it is.
    int edit() { return 1; }
    // Text and background from the display's colours, their indexes
    // automatic. Without a display the screen's are taken (black on white
    // when even that cannot be measured). New documents then take the
    // group's switches and colours.
    void apply(kit::Display* display = nullptr);

    // The "document" value of the settings; an empty or absent one changes
    // nothing.
    void load(const qPelInfo& settings);
    void save(qPelInfo& settings) const;
    void readLine(const qString& line);
    qString formatLine() const;

    // Hands the switches and colours to the document model, which gives
    // them to every new or loaded document.
    void publish() const;

    std::int32_t valid = 0;
    std::int32_t rulerShown = 1;
    std::int32_t marginsView = 0;
    std::int32_t wholePageView = 0;
    std::int32_t specialCharsShown = 0;
    std::int32_t pageFlag5 = 1;
    std::int32_t pageFlag6 = 1;
    std::int32_t pageFlag12 = 1;
    std::int32_t paperFromPrinter = 1;
    std::int32_t units = 0;  // 0 inches, 1 centimetres
    std::uint32_t textColor = 0x000000;
    std::uint32_t backgroundColor = 0xFFFFFF;
    std::uint32_t fieldColor = 0x808080;
    std::uint32_t fourthColor = 0xFF0000;
    std::int32_t textIndex = 0, backgroundIndex = 0, fieldIndex = 0;
    std::int32_t reserved = 25;

private:
    // The colours index 0 stands for: the system's text and background as
    // last applied, and the field colour decided at construction.
    std::uint32_t autoText_ = 0x000000;
    std::uint32_t autoBackground_ = 0xFFFFFF;
    std::uint32_t autoField_ = 0x808080;
};
