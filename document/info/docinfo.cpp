/*
 * Converts between document millimetres and device pixels, and selects document fonts on the
 * screen and on the reference printer. A font request turns a font-table index into a face id and
 * a point size into a pixel height, takes the font from a cache and puts it on the display. What
 * is selected is remembered in the fields here, or in a qPrinterFontMemory when one is set. The
 * scales must be set before pixels are converted back, because pxToMm divides by them.
 */
#include "document/info/docinfo.h"

#include <cmath>

#include "core/draw/printerdisplay.h"
#include "core/runtime/saturate.h"
#include "document/format/facelookup.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"

qDocInfo::qDocInfo() {
    colorTable.setMaximum(qColorTable::kDefaultMaximum);
    fontTable.setMaximum(qFontTable::kDefaultMaximum);
    screenFonts.setDisplay(appFaceList());
    printerFonts.setDisplay(appFaceList());
}

qDocInfo::~qDocInfo() {
    // The printer lives on with the other documents: it must not be left
    // holding a font of this document's cache, which goes now.
    for (qPrinterFontMemory* memory : {printerMemory, screenMemory}) {
        if (!memory) continue;
        // Only printerFonts is searched, for both memories, because selectOnPrinter takes its
        // fonts from that cache even when the printer stands in for the screen.
        const kit::Font* held = memory->fontDevice().currentFont();
        for (int i = 0; i < printerFonts.capacity(); ++i)
            if (held && printerFonts.entry(i).font.get() == held) memory->selectDefaultFont();
    }
}

void qDocInfo::setScreenDpi(int dpiX, int dpiY) {
    pxPerMmX = dpiX / 25.4;
    pxPerMmY = dpiY / 25.4;
    deviceYScale = pxPerMmY;
}

void qDocInfo::setPrinterDpi(int dpiX, int dpiY) {
    printerXScale = dpiX / 25.4;
    printerYScale = dpiY / 25.4;
}

namespace {

// Rounds down on both sides of zero, so -0.5 becomes -1 and not 0; a plain cast would make the
// pixel at the origin twice as wide.
std::int32_t pixelFloor(double v) { return truncateSaturated<std::int32_t>(std::floor(v)); }

// Rounds to the nearest pixel: 12 points are 4.233 mm, which is 100 pixels at 600 dpi and 16 at 96
// dpi. A size below 1 gives height 0.
int pixelHeight(int sizePt, double scale) {
    return sizePt < 1 ? 0 : truncateSaturated<int>(std::floor(sizePt * qDocInfo::kMmPerPoint * scale + 0.5));
}

}  // namespace

qPxPoint qDocInfo::mmToPx(qMmPoint p) const {
    // Scrolling is taken off in millimetres before rounding and the view origin added in whole
    // pixels after it, so moving the view does not change how lengths round.
    return {viewLeft + pixelFloor((p.x - scrollOffsetX) * pxPerMmX), viewTop + pixelFloor((p.y - scrollOffsetY) * pxPerMmY)};
}

qPxRect qDocInfo::rectToPx(const qMmRect& r) const {
    const qPxPoint a = mmToPx({r.x0, r.y0});
    const qPxPoint b = mmToPx({r.x1, r.y1});
    return {a.x, a.y, b.x, b.y};
}

qMmPoint qDocInfo::pxToMm(qPxPoint p) const {
    // Aims at the middle of the pixel, so that mmToPx leads back to the same one: at 4 pixels per
    // mm, unscrolled, pixel 10 gives 2.625 mm, which is 10.5 and floors to 10.
    return {(p.x + 0.5 - viewLeft) / pxPerMmX + scrollOffsetX, (p.y + 0.5 - viewTop) / pxPerMmY + scrollOffsetY};
}

double qDocInfo::snapToDevice(double mm) const {
    if (!(deviceYScale > 0)) return mm;
    // At 4 pixels per mm, 2.5 mm gives 9.999, rounds up to 10 and stays 2.5 mm, while 2.6 mm gives
    // 10.4, rounds up to 11 and becomes 2.75 mm.
    return std::trunc(std::ceil(mm * 0.9999 * deviceYScale)) / deviceYScale;
}

std::shared_ptr<const kit::Font> qDocInfo::createFont(const qObjectFontSpec& spec, int angle, bool forPrinter) {
    kit::FontRequest request;
    request.face = fontTable.itemOf(spec.font < 0 ? 0 : spec.font).face;
    request.height = -pixelHeight(spec.size, forPrinter ? printerYScale : pxPerMmY);
    request.weight = (spec.style & 1) ? 700 : 400;
    request.italic = (spec.style & 2) != 0;
    request.underline = (spec.style & 4) != 0;
    request.escapement = angle;
    return objectFonts.get(request);
}

void qDocInfo::reset() {
    fontTable.rebindFaces();
    // These fonts are keyed by face name, so nothing in a key would show that the faces behind the
    // names have changed.
    objectFonts.clear();
    screenFonts.setDisplay(appFaceList());
    printerFonts.setDisplay(appFaceList());
}

kit::Display* qDocInfo::screen() {
    if (screenDisplay) return screenDisplay;
    if (!ownScreen_) ownScreen_ = kit::RasterDisplay::screenInfo();
    return ownScreen_.get();
}

kit::Display* qDocInfo::printer() {
    if (printerDisplay) return printerDisplay;
    if (!ownPrinter_) ownPrinter_ = kit::RasterDisplay::referencePrinter();
    // Storing the display in both fields makes the next call return at once and gives selectFont
    // its second display.
    printerDisplay = secondDisplay = ownPrinter_.get();
    return printerDisplay;
}

kit::Display* qDocInfo::target() { return drawDisplay ? drawDisplay : screen(); }

int qDocInfo::faceIdOf(int fontIndex) const {
    const int id = fontTable.itemOf(fontIndex < 0 ? 0 : fontIndex).faceId;
    return id >= 0 ? id : fontTable.itemOf(0).faceId;
}

int qDocInfo::selectOnPrinter(qPrinterFontMemory& memory, int fontIndex, int sizePt, int height,
                              std::uint8_t styleBits, bool orDefault) {
    currentTextSize = static_cast<std::int16_t>(sizePt);
    const int face = faceIdOf(fontIndex);
    // The memory compares face, pixel height and style, not the table index, so two indexes that
    // draw with the same face count as one font.
    if (!memory.isFontChange(face, height, styleBits)) return 0;
    kit::Font* font =
        printerFonts.getFont(static_cast<std::int16_t>(face), static_cast<std::int16_t>(height), styleBits, 0);
    if (!font && !orDefault) return 0;
    return memory.selectCachedFont(font ? face : -1, height, styleBits, font);
}

int qDocInfo::selectFont(int fontIndex, int sizePt, std::uint8_t styleBits) {
    // A printer set without a second display leaves this null and the screen is used; with neither
    // set, printer() makes the reference printer.
    kit::Display* second = secondDisplay ? secondDisplay : (printerDisplay ? nullptr : printer());
    if (!second) return selectScreenFont(fontIndex, sizePt, styleBits);
    const int height = pixelHeight(sizePt, printerYScale);
    if (printerMemory) return selectOnPrinter(*printerMemory, fontIndex, sizePt, height, styleBits, false);
    // Worked out before the fields below are overwritten. The font is put on the display even when
    // nothing differs.
    const bool differs = fontIndex != printerFont || height != printerHeight_ || styleBits != printerStyle_;
    kit::Font* font = printerFonts.getFont(static_cast<std::int16_t>(faceIdOf(fontIndex)),
                                           static_cast<std::int16_t>(height), styleBits, 0);
    if (!font) return 0;
    second->replaceFont(font);
    printerFont = fontIndex;
    printerHeight_ = height;
    printerStyle_ = styleBits;
    currentTextSize = static_cast<std::int16_t>(sizePt);
    return differs ? 1 : 0;
}

int qDocInfo::selectScreenFont(int fontIndex, int sizePt, std::uint8_t styleBits) {
    const int height = pixelHeight(sizePt, pxPerMmY);
    if (screenMemory) return selectOnPrinter(*screenMemory, fontIndex, sizePt, height, styleBits, true);
    // The pixel height is part of the test, so a changed screen scale selects the font anew for
    // the same index and size.
    if (fontIndex == currentFont && height == currentHeight && styleBits == currentStyle) return 0;
    kit::Display* display = screen();
    kit::Font* font = screenFonts.getFont(static_cast<std::int16_t>(faceIdOf(fontIndex)),
                                          static_cast<std::int16_t>(height), styleBits, 0);
    if (!font) {
        // A negative index means that no document font is selected, so there is nothing to
        // replace.
        if (currentFont < 0) return 0;
        display->replaceFont(kit::stockFont(kit::stock::deviceDefaultFont, display->dpiY()));
        currentFont = -1;
        currentHeight = 0;
        currentStyle = 0;
        return 1;
    }
    display->replaceFont(font);
    currentFont = fontIndex;
    currentHeight = height;
    currentSize = sizePt;
    currentStyle = styleBits;
    currentTextSize = static_cast<std::int16_t>(sizePt);
    return 1;
}
