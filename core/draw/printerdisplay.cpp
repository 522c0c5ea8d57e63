/*
 * Keeps a record of the document font selected into a printer device, so that a repeated request
 * skips the selection. A remembered face of -1 means that no document font is held; device and
 * record change together.
 */
#include "printerdisplay.h"

#include "kit/draw/display.h"

qPrinterFontMemory::qPrinterFontMemory(kit::Display& device) : device_(device) {}

bool qPrinterFontMemory::isFontChange(int face, int size, std::uint8_t style) const {
    if (face < 0) return face_ >= 0;
    return face != face_ || size != size_ || style != style_;
}

int qPrinterFontMemory::selectCachedFont(int face, int size, std::uint8_t style, const kit::Font* font) {
    if (font && face >= 0) {
        if (!isFontChange(face, size, style)) return 0;
        device_.replaceFont(font);
        face_ = face;
        size_ = size;
        style_ = style;
        return 1;
    }
    // With nothing remembered, the device is left alone and 0 is returned.
    if (face_ < 0) return 0;
    selectDefaultFont();
    return 1;
}

void qPrinterFontMemory::selectDefaultFont() {
    device_.replaceFont(kit::stockFont(kit::stock::deviceDefaultFont, device_.dpiY()));
    forgetFont();
}

void qPrinterFontMemory::forgetFont() {
    face_ = -1;
    size_ = 0;
    style_ = 0;
}

// The printer base is constructed first, so the memory receives a reference to a display that
// already exists.
qPrinterDisplay::qPrinterDisplay(const kit::PrinterSetup& setup)
    : kit::PrinterDisplay(setup), qPrinterFontMemory(static_cast<kit::Display&>(*this)) {}
