/*
 * Draws the editor's block marks once into an off-screen strip and keeps that strip in one global.
 * createBlockDisp drops the old strip, builds a new one and publishes it only if its bitmap
 * display could be made. The constructor and setColors both paint through draw(), which fills the
 * two backgrounds and then calls drawGlyphs once per colour set. Separate from this, two functions
 * write and read a flag byte behind a shared tag byte.
 */
#include "blockdisp.h"

#include <algorithm>
#include <new>

#include "core/streams/stream.h"
#include "kit/draw/display.h"

namespace {

constexpr kit::Color kGrey = 0x808080, kBlack = 0x000000;
constexpr std::uint8_t kTag = 11;

// Bits above the low 24 are left out, so 0x01808080 equals kGrey.
bool sameRgb(kit::Color a, kit::Color b) { return (a & 0xFFFFFF) == (b & 0xFFFFFF); }

}  // namespace

qBlockDisp* theBlockDisp = nullptr;

qBlockDisp::qBlockDisp(kit::Display& reference, int cellWidth, int cellHeight, kit::Color mark,
                       kit::Color background, kit::Color selectedMark, kit::Color selectedBackground)
    : mark_(mark),
      background_(background),
      selectedMark_(selectedMark),
      selectedBackground_(selectedBackground),
      cellWidth_(std::max(cellWidth, 1)),
      cellHeight_(std::max(cellHeight, 1)) {
    bitmap_ = kit::Bitmap::compatible(cellCount * cellWidth_, cellHeight_);
    // Either early return leaves display_ null, which isValid() reports.
    if (bitmap_.isEmpty()) return;
    display_ = reference.createBitmapDisplay(bitmap_);
    if (!display_) return;
    draw();
    // Copies out of the strip must not paint over it.
    display_->pushPen(kit::Pen::null());
    // Both stay on the stack for the life of the display; draw() pushes its own pen above them and
    // pops back to them.
    display_->pushBrush(kit::Brush::null());
}

qBlockDisp::~qBlockDisp() { display_.reset(); }

void qBlockDisp::setColors(kit::Color background, kit::Color selectedMark, kit::Color selectedBackground) {
    if (sameRgb(background, background_)) return;
    background_ = background;
    selectedMark_ = selectedMark;
    selectedBackground_ = selectedBackground;
    if (display_) draw();
}

void qBlockDisp::draw() {
    kit::Display& d = *display_;
    const int w = cellWidth_, h = cellHeight_;
    d.fillRect(kit::Rect{0, 0, 6 * w, h}, kit::Brush::solid(background_));
    // Must follow the first fill, which runs one cell too far: at w = 8 that covers 0 to 48 and
    // this one 40 to 88, so cell 5 ends up in the selected background.
    d.fillRect(kit::Rect{5 * w, 0, std::min(12 * w, cellCount * w), h}, kit::Brush::solid(selectedBackground_));

    // Marks in the background's own colour would not show: grey then, or
    // black on a grey background.
    kit::Color pen = mark_;
    if (sameRgb(mark_, background_)) pen = sameRgb(background_, kGrey) ? kBlack : kGrey;
    d.pushPen(kit::Pen::solid(pen & 0xFFFFFF));
    drawGlyphs(0);
    // Replacing keeps the stack depth, so the single popPen at the end balances the push.
    d.replacePen(kit::Pen::solid(selectedMark_ & 0xFFFFFF));
    drawGlyphs(5 * w);

    // The end-of-line arrow: a stem down from the right, a bar to the left
    // and a head widening to the left.
    const int x = arrow * w, m = h / 2;
    // With w = 8 and h = 16 the stem covers y 5 to 8 at x 86 and the bar runs at y 9 from 86 to
    // 82. The head adds columns of 1, 3 and 5 pixels at x 81, 82 and 83.
    d.moveTo(x + w - 2, m - 3);
    d.lineTo(x + w - 2, m + 1);
    d.lineTo(x + 1, m + 1);
    d.moveTo(x + 1, m + 1);
    d.lineTo(x + 1, m + 2);
    d.moveTo(x + 2, m);
    d.lineTo(x + 2, m + 3);
    d.moveTo(x + 3, m - 1);
    d.lineTo(x + 3, m + 4);
    d.popPen();
}

// The five block glyphs from x0 on. Lines leave out their last point.
void qBlockDisp::drawGlyphs(int x0) {
    kit::Display& d = *display_;
    const int w = cellWidth_, h = cellHeight_, m = h / 2;
    d.moveTo(x0 + 2, 0);
    d.lineTo(x0 + 2, h);

    const int x1 = x0 + w;
    d.moveTo(x1 + w - 2, 0);
    d.lineTo(x1 + 2, 0);
    d.lineTo(x1 + 2, h);

    const int x2 = x0 + 2 * w;
    d.moveTo(x2 + w - 2, 0);
    d.lineTo(x2 + 2, 0);
    // Stops above the bottom row, whose line then starts in the corner. That line ends before w -
    // 1, so it reaches column w - 2 like the top one.
    d.lineTo(x2 + 2, h - 1);
    d.lineTo(x2 + w - 1, h - 1);
    d.moveTo(x2 + 2, m);
    d.lineTo(x2 + w - 1, m);

    const int x3 = x0 + 3 * w;
    d.moveTo(x3 + w - 2, 0);
    d.lineTo(x3 + 2, 0);
    d.lineTo(x3 + 2, h - 1);
    d.lineTo(x3 + w - 1, h - 1);

    const int x4 = x0 + 4 * w;
    d.moveTo(x4 + 2, 0);
    d.lineTo(x4 + 2, h - 1);
    d.lineTo(x4 + w - 1, h - 1);
}

int createBlockDisp(kit::Display& paneDisplay, int cellWidth, int cellHeight, kit::Color mark, kit::Color background,
                    kit::Color selectedMark, kit::Color selectedBackground) {
    // The old strip goes first, so a failure below leaves null and not a strip with outdated
    // cells.
    destroyBlockDisp();
    auto* strip = new (std::nothrow)
        qBlockDisp(paneDisplay, cellWidth, cellHeight, mark, background, selectedMark, selectedBackground);
    if (strip && !strip->isValid()) {
        delete strip;
        strip = nullptr;
    }
    theBlockDisp = strip;
    return strip ? 1 : 0;
}

void destroyBlockDisp() {
    delete theBlockDisp;
    theBlockDisp = nullptr;
}

int writeTaggedByte(std::uint8_t flag, qFileStream& out) {
    out.writeByte(kTag).writeByte(flag);
    // One check after both writes covers a failure of either.
    return out.error() ? 0 : 1;
}

int readTaggedByte(std::uint8_t& flag, qFileStream& in) {
    std::uint8_t tag = 0;
    in.readByte(tag);
    // On a wrong tag flag keeps its value, but the byte has already been taken from the stream.
    if (in.error() || tag != kTag) return 0;
    in.readByte(flag);
    return in.error() ? 0 : 1;
}
