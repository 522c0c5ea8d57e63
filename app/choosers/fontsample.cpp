// The sample is centred by its measured extent; a font taller than the pane
// would centre its top above the pane, so its baseline is set at the pane's
// bottom instead and the letters' lower part shows.
#include "app/choosers/fontsample.h"

#include <algorithm>

#include "app/services/appglobals.h"
#include "core/runtime/saturate.h"
#include "kit/draw/display.h"
#include "kit/fonts/facelist.h"

qFontSamplePane::qFontSamplePane(kit::Window& parent) : kit::Pane(parent) {
    enableScrollAxis(kit::ScrollAxis::horizontal, false);
    enableScrollAxis(kit::ScrollAxis::vertical, false);
}

qFontSamplePane::~qFontSamplePane() = default;

int qFontSamplePane::pixelHeight(int sizePosition, int dpiY) {
    int points = fontSizeAt(sizePosition);
    if (points == 0) points = fontSizeAt(0);
    return truncateSaturated<int>(static_cast<long double>(points) * dpiY / 72 + 0.5L);
}

bool qFontSamplePane::setSampleFont(int facePosition, int sizePosition, bool bold, bool italic, bool underline) {
    kit::FontRequest request;
    request.face = theFontNameList ? theFontNameList->text(facePosition) : std::string();
    // A face the system does not know keeps the default pitch and character
    // set, and the font matching chooses the face that stands in for it.
    const kit::FaceDescription face = kit::describeFace(request.face);
    if (face.found) {
        request.pitchAndFamily = face.pitch | face.family;
        request.charSet = face.charSet;
    }
    request.height = -pixelHeight(sizePosition, display().dpiY());
    request.weight = bold ? 700 : 400;
    request.italic = italic;
    request.underline = underline;
    std::unique_ptr<kit::Font> font = kit::Font::create(request);
    if (!font) return false;
    font_ = std::move(font);
    invalidate();
    return true;
}

void qFontSamplePane::setSampleColor(std::uint32_t color) {
    color_ = color & 0xFFFFFF;
    invalidate();
}

void qFontSamplePane::draw(kit::Display& display) {
    if (font_) display.pushFont(font_.get());
    const kit::Color oldColor = display.setTextColor(color_);
    const int oldMode = display.setBackgroundMode(kit::bkmode::transparent);
    const kit::Extent text = display.textExtent(sampleText);
    const kit::TextMetrics metrics = display.textMetrics();
    const kit::Rect pane = clientRect();
    const int x = std::max((pane.width() - text.cx) / 2, 0);
    int y = (pane.height() - text.cy) / 2;
    if (y + metrics.internalLeading < 0) y = pane.height() - 1 - metrics.ascent;
    display.textOut(x, y, sampleText);
    display.setBackgroundMode(oldMode);
    display.setTextColor(oldColor);
    if (font_) display.popFont();
}
