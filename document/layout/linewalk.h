// A laid-out line as the screen shows it: the walk over its items (text
// pieces, runs of blanks, tabs, hard spaces, breaks, markers, fields and
// objects) with the x each one starts at and the width it takes on the
// display, in the font of the attribute in force. Hit testing, caret
// placement and drawing all take their x's from this one walk, so the caret
// stands where the text is drawn.
//
// The walk reads the pieces the line breaker reads (pieces.h). Blanks join
// the words around them, except on a stretched (justified) line and in the
// special-characters view, where each run of blanks is an item of its own.
#pragma once

#include <cstdint>

#include "document/format/charattr.h"
#include "document/layout/pieces.h"
#include "kit/draw/display_types.h"

class qDocInfo;
class qObject;
class qParaAttr;
class qStyleAttr;
struct qDocLine;
namespace kit {
class Display;
}

namespace doclayout {

// Where the visible part of [lineStart, end) ends: a final page or line
// break, the blanks before it and attribute codes at the end do not count.
std::int32_t lineVisibleEnd(std::int32_t lineStart, const char* text, std::int32_t length, std::int32_t end);

// The stretch of a justified line: from *stretchFrom (on entry the line's
// end; on return the position after the line's last tab, or the line start)
// every run of blanks before the visible end gets *extra pixels, the first
// *remainder of them one more, so that the line fills the text column.
// lineStartPx is where the line starts on the display; the line's display
// width counts on a window, its reference width on other devices.
void justifyLine(const qDocLine* line, int lineStartPx, qDocInfo* doc, const qParaAttr* attribute, const char* text,
                 std::int32_t length, std::int32_t lineStart, std::int32_t* stretchFrom, int* extra, int* remainder);

struct LineItem {
    enum class Kind : std::uint8_t {
        text,       // [start, end) drawn as it is
        blanks,     // a run of blanks (not joined); `extra` pixels of stretch at its last blank
        attribute,  // a character attribute code (the walk has changed fonts when it returns it)
        noOp,
        tab,
        hardSpace,
        pageBreak,
        lineBreak,
        marker,  // `show` is what it shows; `symbol` for "?" and "_"
        object,  // codes 21 and 22; `object` null when the anchor names none
        field,   // number, page number and date fields; `show` is their text
    };
    Kind kind = Kind::noOp;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::int64_t x = 0;     // where the item starts
    std::int64_t width = 0; // what it advances
    int extra = 0;          // stretch pixels included in width (blanks)
    bool symbol = false;
    ItemText show;
    doctext::Unit unit;
    qObject* object = nullptr;
};

// What a walk needs to know of the line and the device.
struct WalkSetup {
    const std::uint8_t* text = nullptr;
    std::int32_t length = 0;
    std::int32_t lineStart = 0;
    std::int32_t limit = 0;    // the next line's start, or the paragraph's length
    qCharAttr startAttr;       // the line's start attribute (differences from the style)
    const qStyleAttr* style = nullptr;
    std::int64_t startX = 0;   // pixels
    bool splitBlanks = false;  // runs of blanks are items of their own
    // The stretch (justifyLine); no stretch when extra and remainder are 0.
    std::int32_t stretchFrom = 0;
    std::int32_t visibleEnd = 0;
    int extra = 0;
    int remainder = 0;
    bool breakMarks = false;      // page and line breaks take the width they are drawn with on a window
    bool referenceTabs = false;   // tabs advance by their reference width (a device in reference units)
    FieldContext fields{false, 0};
};

class LineWalker {
public:
    LineWalker(qDocInfo& doc, const WalkSetup& setup);

    // The next item, advancing x past it; false at the limit.
    bool next(LineItem& item);

    // The font in force: the resolved attribute, its metrics (of the font
    // text is measured in, which is the 60% font for raised and lowered
    // text) and the metrics of the full-size font.
    const qCharAttr& attr() const { return attr_; }
    const kit::TextMetrics& metrics() const { return metrics_; }
    const kit::TextMetrics& fullMetrics() const { return full_; }
    int overhang() const { return metrics_.overhang; }
    std::int64_t x() const { return x_; }
    kit::Display* display() const { return display_; }
    // The width of a byte in font 0, plain, at the current size (the page
    // break's and the paragraph mark's characters). The current font is
    // selected again afterwards.
    int plainCharWidth(unsigned char c);
    void selectPlainFont();
    void selectCurrentFont();

private:
    void applyAttribute(const doctext::Unit& u);
    std::int64_t extent(std::int32_t a, std::int32_t b) const;

    qDocInfo& doc_;
    WalkSetup setup_;
    kit::Display* display_;
    PieceScanner scanner_;
    qCharAttr attr_;
    kit::TextMetrics metrics_;
    kit::TextMetrics full_;
    std::int64_t x_;
    int runs_ = 0;  // stretched runs passed
};

// Pixel x of a document x (mm) on the screen, and back: the caret engine's
// own rounding (half a pixel to the left), not the rendering information's.
std::int64_t docXToPixel(const qDocInfo& doc, double xMm);
double pixelToDocX(const qDocInfo& doc, std::int64_t px);

}  // namespace doclayout
