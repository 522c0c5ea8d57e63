/*
 * Fills the option groups with defaults taken from the screen and passes the document group on to
 * the document model. The editor and document constructors read the system's window colours and
 * choose contrasting colours that differ from the background. The document constructor ends in
 * apply, which can be called again later to re-read text and background and hand the model a
 * complete new set of options.
 */
#include "app/options.h"

#include "app/palette.h"
#include "document/format/docoptions.h"
#include "kit/display.h"
#include "kit/raster_display.h"
#include "kit/syscolors.h"

namespace {

// Splits 0xRRGGBB into its bytes; the casts drop everything above each one, so 0xFF8000 gives 255,
// 128, 0.
qRgb rgbOf(std::uint32_t c) {
    return qRgb{static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c)};
}

}  // namespace

void qDesktopOptions::setFrame(bool maximised, const kit::Rect& rect) {
    frameMaximised = maximised ? 1 : 0;
    // The rectangle kept from before stays as the place to return to when the frame is no longer
    // maximised.
    if (maximised) return;
    frameLeft = rect.left;
    frameTop = rect.top;
    frameRight = rect.right;
    frameBottom = rect.bottom;
}

qEditorOptions::qEditorOptions() {
    auto screen = kit::RasterDisplay::screenInfo();
    if (!screen) return;
    // "Default": the stock fixed-pitch font, as both fonts.
    regularFont = boldFont = kit::stockFont(16, kit::screenDpi());
    if (!regularFont) return;
    screen->pushFont(regularFont);
    const kit::TextMetrics metrics = screen->textMetrics();
    screen->popFont();
    averageCharWidth = metrics.averageWidth;
    charHeight = metrics.height;
    const std::uint32_t text = kit::sysColor(kit::syscolor::windowText) & 0xFFFFFF;
    const std::uint32_t background = kit::sysColor(kit::syscolor::window) & 0xFFFFFF;
    constexpr std::uint32_t blue = 0x0000FF, darkGreen = 0x008000, red = 0xFF0000;
    qColorPalette palette;
    colors[0] = text;
    // A colour equal to the background would be invisible, so red replaces it: on 0x0000FF colour
    // 2 becomes red while colour 3 stays dark green.
    colors[1] = background == blue ? red : blue;
    colors[2] = background == darkGreen ? red : darkGreen;
    colors[3] = background;
    colorIndex[0] = 0;
    colorIndex[1] = palette.indexOf(colors[1]);
    colorIndex[2] = palette.indexOf(colors[2]);
    colorIndex[3] = 0;
    valid = 1;
}

qEditorOptions::~qEditorOptions() = default;

qDocumentOptions::qDocumentOptions() {
    // The field and fourth colours are decided once, from the background
    // measured now.
    const std::uint32_t background = kit::sysColor(kit::syscolor::window) & 0xFFFFFF;
    fieldColor = background == 0x808080 ? 0xC0C0C0 : 0x808080;
    fourthColor = background == 0xFF0000 ? 0x00FF00 : 0xFF0000;
    qColorPalette palette;
    fieldIndex = palette.indexOf(fieldColor);
    valid = 1;
    // Must come last: apply publishes the field and fourth colours chosen above and does not
    // compute them itself.
    apply(true);
}

void qDocumentOptions::apply(bool fromScreen) {
    textColor = fromScreen ? kit::sysColor(kit::syscolor::windowText) & 0xFFFFFF : 0x000000;
    backgroundColor = fromScreen ? kit::sysColor(kit::syscolor::window) & 0xFFFFFF : 0xFFFFFF;
    textIndex = backgroundIndex = 0;
    qDocOptions model;
    model.rulerShown = rulerShown != 0;
    model.marginsView = marginsView != 0;
    model.wholePageView = wholePageView != 0;
    model.specialChars = specialCharsShown != 0;
    model.widowControl = pageFlag5 != 0;
    model.orphanControl = pageFlag6 != 0;
    model.optionFlag = pageFlag12 != 0;
    model.paperFromPrinter = paperFromPrinter != 0;
    model.unitsInch = units == 0;
    model.colors.text = rgbOf(textColor);
    model.colors.background = rgbOf(backgroundColor);
    model.colors.field = rgbOf(fieldColor);
    model.colors.marker = rgbOf(fourthColor);
    setDocumentOptions(model);
}
