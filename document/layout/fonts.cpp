/*
 * Picks the display for reference measurements, converts resolutions to units per millimetre, and
 * normalises style bits and sizes for choosing fonts.
 */
#include "document/layout/fonts.h"

#include <cmath>

#include "document/info/docinfo.h"
#include "kit/draw/display.h"

namespace doclayout {

// A second display wins even when printerDisplay is set; printer() is asked only when both are
// null.
kit::Display* referenceDisplay(qDocInfo& doc) {
    if (doc.secondDisplay) return doc.secondDisplay;
    if (doc.printerDisplay) return doc.screen();
    return doc.printer();
}

// A stored scale of zero or less counts as unset; 600 dpi then gives about 23.62.
double referenceUnitsPerMmX(qDocInfo& doc) {
    return doc.printerXScale > 0 ? doc.printerXScale : referenceDisplay(doc)->dpiX() / 25.4;
}

double referenceUnitsPerMmY(qDocInfo& doc) {
    return doc.printerYScale > 0 ? doc.printerYScale : referenceDisplay(doc)->dpiY() / 25.4;
}

double displayPixelsPerMmX(qDocInfo& doc) { return doc.pxPerMmX > 0 ? doc.pxPerMmX : doc.screen()->dpiX() / 25.4; }

std::uint8_t fontStyleBits(std::uint8_t style) {
    std::uint8_t bits = 0;
    for (int shift = 0; shift < 6; shift += 2) {
        // Only the field's high bit decides, so 0 reads as on: 0x0D becomes 0x19.
        const bool on = !(style & (2u << shift));
        bits = static_cast<std::uint8_t>(bits | ((on ? 1u : 2u) << shift));
    }
    return bits;
}

bool isOffset(const qCharAttr& a) { return a.offset != 0 && a.offset != qCharAttr::kInheritOffset; }

// 11 gives 6.6, so 7; 12 gives 7.2, also 7.
int smallSize(int size) { return static_cast<int>(std::floor(size * 0.6 + 0.5)); }

}  // namespace doclayout
