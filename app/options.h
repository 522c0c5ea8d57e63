// The three option groups the application remembers from one run to the
// next: the desktop (bars shown, the main frame's place), the input-file
// editors (font and colours) and new documents (views, page switches and
// colours). Each is one global (app/appglobals.h) made with its defaults
// when the application starts. No dialog edits them: the option commands
// re-apply them to every program window.
#pragma once

#include <cstdint>

#include "kit/geometry.h"

namespace kit {
class Font;
}

class qDesktopOptions {
public:
    // Placement of the frame as the frame reports it on every size and move:
    // the maximised flag always, the rectangle only while not maximised.
    void setFrame(bool maximised, const kit::Rect& rect);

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
};

class qEditorOptions {
public:
    // The defaults, measured on the screen; valid stays 0 when the screen
    // cannot be measured.
    qEditorOptions();
    ~qEditorOptions();
    qEditorOptions(const qEditorOptions&) = delete;
    qEditorOptions& operator=(const qEditorOptions&) = delete;

    // No dialog: the command re-applies the group as it is.
    int edit() { return 1; }

    std::int32_t valid = 0;
    // The editors' fonts: the stock fixed-pitch font for "Default"; the bold
    // font is the regular one unless a separate bold font is wanted. The
    // stock font belongs to the kit.
    const kit::Font* regularFont = nullptr;
    const kit::Font* boldFont = nullptr;
    std::int32_t averageCharWidth = 0;
    std::int32_t charHeight = 0;
    char faceName[80] = "Default";
    std::int32_t size = 10;
    std::int32_t bold = 0;
    // Text, colour 2, colour 3 and background (0xRRGGBB), and their palette
    // indexes.
    std::uint32_t colors[4] = {};
    std::int32_t colorIndex[4] = {};
    std::int32_t reserved = 25;
};

class qDocumentOptions {
public:
    // The defaults; the colours from the screen.
    qDocumentOptions();

    // No dialog: the command re-applies the group as it is.
    int edit() { return 1; }
    // Text and background from the system colours (black on white without
    // a screen), their indexes automatic; the document model takes the
    // group's switches and colours.
    void apply(bool fromScreen = true);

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
};
