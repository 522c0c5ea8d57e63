// The rendering information of a document: view switches, the scales
// between millimetres and device pixels of the screen and of the reference
// printer, the page geometry, the scroll origin, the document's style,
// colour and font tables, the displays and the two font caches. Drawing and
// layout code, embedded objects and the equation writer convert lengths and
// make fonts only through it.
//
// With no printer installed the reference printer is a 600 dpi device, so
// that lines break and pages fill the same on every machine.
#pragma once

#include <cstdint>
#include <memory>

#include "core/draw/fontserver.h"
#include "core/text/qstring.h"
#include "document/format/colortable.h"
#include "document/format/fonttable.h"
#include "document/format/styletable.h"
#include "document/info/objectfonts.h"

class qObjectList;
class qPrinterFontMemory;
namespace kit {
class Display;
class Font;
}  // namespace kit

struct qPxPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const qPxPoint&, const qPxPoint&) = default;
};
struct qPxRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const qPxRect&, const qPxRect&) = default;
};
struct qMmPoint {
    double x = 0;
    double y = 0;
};
struct qMmRect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// An object's font: style bits (1 bold, 2 italic, 4 underline), font-table
// index, size in points.
struct qObjectFontSpec {
    std::uint8_t style = 0;
    std::int16_t font = 0;
    std::int8_t size = 0;
};

class qDocInfo {
public:
    static constexpr int kReferenceDpi = 600;
    static constexpr double kMmPerPoint = 0.35277777777777775;

    // Every scale and length zero, both tables' maximum 1024, flag 1, the
    // style table built, no font selected, both caches bound to the
    // application's face list.
    qDocInfo();
    ~qDocInfo();
    qDocInfo(const qDocInfo&) = delete;
    qDocInfo& operator=(const qDocInfo&) = delete;

    // --- scales -------------------------------------------------------------------
    // The screen at dpi pixels per inch, unzoomed: pxPerMm and deviceYScale.
    void setScreenDpi(int dpiX, int dpiY);
    // The reference printer at dpi pixels per inch: printerXScale and
    // printerYScale.
    void setPrinterDpi(int dpiX, int dpiY);

    qPxPoint mmToPx(qMmPoint p) const;
    qPxRect rectToPx(const qMmRect& r) const;
    qMmPoint pxToMm(qPxPoint p) const;
    // The length rounded up to whole screen pixels, with a margin that keeps
    // exact multiples from growing: trunc(ceil(mm x 0.9999 x s)) / s.
    double snapToDevice(double mm) const;

    // The font of an object's font spec at the printer scale or the screen
    // scale, realised on its first request and kept (objectFonts): every
    // later request of the same face, pixel height, style and escapement
    // gets the same font, which the caller shares rather than owns. Null
    // when it cannot be made.
    std::shared_ptr<const kit::Font> createFont(const qObjectFontSpec& spec, int angle, bool forPrinter);

    // The font table's faces and both caches bound to the face list again
    // (after a printer change).
    void reset();

    // --- displays and fonts -----------------------------------------------------------
    // The screen display, and the printer that lines break on; when none was
    // set, the screen's information display and the 600 dpi reference
    // printer (which then is also the second display), made when first asked
    // for and owned here.
    kit::Display* screen();
    kit::Display* printer();
    // The display drawn on now (drawDisplay, else the screen).
    kit::Display* target();
    // Selects a document font on the reference printer (on the screen when
    // there is no second display): 1 when it differs from the one there
    // before, 0 when it is the same or none could be made. A printer shared
    // by several documents is asked what it holds (printerMemory).
    int selectFont(int fontIndex, int sizePt, std::uint8_t styleBits);
    // Selects a document font on the screen display: 0 when it is the one
    // selected already; a font that cannot be made gives the default font
    // (1 when another font was selected, else 0). While a print job has
    // made the printer the screen, the printer is asked (screenMemory).
    int selectScreenFont(int fontIndex, int sizePt, std::uint8_t styleBits);
    // The face-list position a font-table index draws with (a face that is
    // not installed draws with item 0's).
    int faceIdOf(int fontIndex) const;

    // --- fields, in the order the document's code names them ---------------------
    qObjectList* objectList = nullptr;
    std::uint32_t unitsInch = 0;
    std::uint32_t wholePageView = 0;
    std::uint32_t showSpecialChars = 0;
    std::uint32_t flag = 1;
    double pxPerMmX = 0, pxPerMmY = 0;
    double deviceYScale = 0;  // the snapping scale
    double printerXScale = 0, printerYScale = 0;  // the reference scales
    double paperWidth = 0;
    double pageHeight = 0;
    double paperHeight = 0;
    double unprintable[4] = {};     // left, top, right, bottom
    double laidOutMargins[4] = {};  // left, top, right, bottom
    double margins[4] = {};         // left, top, right, bottom
    double pageGap = 0;
    double pageGapPx = 0;
    double scrollOffsetX = 0, scrollOffsetY = 0;
    std::int32_t baseScrollUnitY = 0, scrollUnitY = 0, scrollUnitX = 0;
    std::int32_t viewTop = 0, viewLeft = 0;
    // The page-number base (added to a page index to give the printed
    // number) and the default tab interval (the page setup's first
    // distance).
    std::int32_t pageNumberBase = 1;
    double defaultTabInterval = 12.7;
    qStyleTable styleTable;
    qColorTable colorTable;
    qFontTable fontTable;
    kit::Display* drawDisplay = nullptr;
    kit::Display* printerDisplay = nullptr;
    kit::Display* screenDisplay = nullptr;
    kit::Display* secondDisplay = nullptr;
    qString printerName;
    // The folder of the file the document was read from, against which the
    // files that objects link to are found; empty for a new document.
    qString documentFolder;
    std::int32_t currentFont = -1, currentHeight = 0, currentSize = 0;
    std::uint8_t currentStyle = 0;
    std::int32_t printerFont = -1;  // the index last selected on the reference display
    std::int16_t currentTextSize = 0;  // points of the font last selected through the owner
    // What the shared printer (the second display) holds, and while a job
    // prints what the printer standing for the screen holds; null: none.
    qPrinterFontMemory* printerMemory = nullptr;
    qPrinterFontMemory* screenMemory = nullptr;
    qFontServer screenFonts;
    qFontServer printerFonts;
    // The kept fonts of embedded objects (createFont); declared before the
    // displays owned below, so that those go first.
    qObjectFontCache objectFonts;

private:
    // A font of the printer cache selected on a printer that remembers what
    // it holds, when it holds another; a font that cannot be made selects
    // nothing, or (orDefault) the printer's default font.
    int selectOnPrinter(qPrinterFontMemory& memory, int fontIndex, int sizePt, int height, std::uint8_t styleBits,
                        bool orDefault);

    std::unique_ptr<kit::Display> ownScreen_;
    std::unique_ptr<kit::Display> ownPrinter_;
    std::int32_t printerHeight_ = 0;
    std::uint8_t printerStyle_ = 0;
};
