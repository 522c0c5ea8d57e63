// The small value types the equation code passes around: rectangles in
// device units (y down), the per-character view the layout reads, the
// cached ink of reference glyphs, the ink the templates draw, and the
// layout's spacing parameters with their design values (percent of the
// equation's size).
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

class qEqGroup;

struct qEqRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const qEqRect&, const qEqRect&) = default;
};

// Character classes of the second text line.
namespace eqclass {
constexpr int firstTemplate = 32;
constexpr int lastTemplate = 119;
constexpr int symbol = 120;      // 'x'
constexpr int text = 121;        // 'y'
constexpr int function = 122;    // 'z': takes part in the function-name test
constexpr int textB = 123;       // '{': base font B
constexpr int textSymbol = 124;  // '|': the symbol font
constexpr int space = 125;       // '}'
constexpr int tab = 126;         // '~'
constexpr bool isText(int c) { return c >= text && c <= textSymbol; }
constexpr bool isTemplate(int c) { return c >= firstTemplate && c <= lastTemplate; }
}  // namespace eqclass

constexpr std::uint8_t kOpenGroup = 30;
constexpr std::uint8_t kCloseGroup = 31;

// Style bits of the styles array.
namespace eqstyle {
constexpr std::uint8_t automatic = 1;
constexpr std::uint8_t italic = 2;
constexpr std::uint8_t bold = 4;
constexpr std::uint8_t face = 8;
}  // namespace eqstyle

struct qEqCharInfo {
    std::uint8_t cls = 0;
    std::uint8_t style = 0;
    std::uint8_t styleClass = 0;
    std::uint8_t character = 0;
    std::uint8_t embellishments[4] = {};
    std::int16_t nudgeX = 0, nudgeY = 0;
    std::int16_t inkTop = 0, inkCentre = 0;
    std::int16_t size = 0;
    std::int16_t font = 0;
    std::int16_t position = 0;
    qEqGroup* group = nullptr;
};

// v held to the range of the 32-bit coordinates.
inline std::int32_t eqHeld(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The ink the templates draw, gathered by running their drawing without a
// display: the union of their glyphs' ink and their strokes' bands, with
// the width of the pen selected now and the current point of the strokes.
struct qEqInkBox {
    static constexpr int kPens = 4;
    qEqRect box;
    std::int32_t pens[kPens] = {1, 1, 1, 1};
    int depth = 0;  // pens[depth] is the pen selected now
    std::int64_t x = 0, y = 0;
    // Unites the box with [left, right) x [top, bottom), held to the i32
    // range.
    void add(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
        box.left = std::min(box.left, eqHeld(left));
        box.top = std::min(box.top, eqHeld(top));
        box.right = std::max(box.right, eqHeld(right));
        box.bottom = std::max(box.bottom, eqHeld(bottom));
    }
};

// The reference glyphs: 7 entries x 3 levels of ink rectangles relative to
// the baseline, keyed by the base size in device units, with the height of
// the mathematical axis per level.
struct qEqSizeTables {
    static constexpr int kEntries = 7;
    static constexpr int kLevels = 3;
    std::uint32_t key = 0;
    std::int16_t axis[kLevels] = {};
    qEqRect glyphs[kEntries][kLevels] = {};
};

// Spacing and placement, percent of the size; none is stored.
struct qEqLayoutParams {
    std::int32_t wideGap = 24;
    std::int32_t narrowGap = 8;
    std::int32_t arrowExtension = 60;
    std::int32_t arrayColumnGap = 60;
    std::int32_t arrayRowGap = 20;
    std::int32_t delimiterPad = 20;
    std::int32_t delimiterWidth = 50;
    std::int32_t fractionGap = 10;
    std::int32_t slashGap = 12;
    std::int32_t fractionOverhang = 10;
    std::int32_t inlineSlashGap = 10;
    std::int32_t ruleThickness = 5;
    std::int32_t underGap = 6;
    std::int32_t overGap = 4;
    std::int32_t overLineGap = 0;
    std::int32_t underLineGap = 6;
    std::int32_t lineSpacing = 6;
    std::int32_t italicCorrection = 10;
    std::int32_t radicalWidth = 66;
    std::int32_t superscriptRise = -45;
    std::int32_t subscriptDrop = 25;
    std::int32_t superscriptKern = 2;
    std::int32_t subscriptKern = -8;
    std::int32_t embellishmentGap = 14;
    std::int32_t barPen = 12;
    std::int32_t signGap = 8;
    std::int32_t operatorGap = 12;
    std::int32_t space1 = 6, space2 = 12, space3 = 25, space4 = 50;
    std::int32_t tabStep = 50;
};
