// The application's printer: the kit's printer display with a memory of the
// one document font it holds. Every document lays out and prints on this
// one device, so what one of them selected there is what the next finds:
// a document asks the device (not a note of its own) whether the font it
// wants is already selected, and the device selects it only when not. The
// memory always names the font the device really holds; when the device
// is opened anew (another set-up, a job started) it is forgotten.
//
// The memory is a class of its own so that any display standing for a
// printer (the recording display of tests) can carry it too.
#pragma once

#include <cstdint>

#include "kit/print/printer.h"

namespace kit {
class Display;
class Font;
}  // namespace kit

class qPrinterFontMemory {
public:
    explicit qPrinterFontMemory(kit::Display& device);
    virtual ~qPrinterFontMemory() = default;
    qPrinterFontMemory(const qPrinterFontMemory&) = delete;
    qPrinterFontMemory& operator=(const qPrinterFontMemory&) = delete;

    // With a face index >= 0: whether (face, size, style) differs from the
    // font remembered; with a negative index: whether a font is remembered.
    bool isFontChange(int face, int size, std::uint8_t style) const;
    // With a font and a face index >= 0: selects the font and remembers the
    // triple, unless the triple is the one remembered (1 when it selected,
    // else 0). Without a font or with a negative index: the device's default
    // font and nothing remembered, when something was (1), else 0.
    int selectCachedFont(int face, int size, std::uint8_t style, const kit::Font* font);
    // The device holds a font nobody chose: nothing is remembered.
    void forgetFont();
    // The device's default font in place of the one it holds, nothing
    // remembered: for a user about to free the font it selected there.
    void selectDefaultFont();

    int rememberedFace() const { return face_; }
    int rememberedSize() const { return size_; }
    std::uint8_t rememberedStyle() const { return style_; }
    // The same font under another face index (the face list was built again
    // and the name moved).
    void renumberFace(int face) { face_ = face; }

    kit::Display& fontDevice() const { return device_; }

private:
    kit::Display& device_;
    std::int32_t face_ = -1;
    std::int32_t size_ = 0;
    std::uint8_t style_ = 0;
};

class qPrinterDisplay : public kit::PrinterDisplay, public qPrinterFontMemory {
public:
    explicit qPrinterDisplay(const kit::PrinterSetup& setup = kit::PrinterDisplay::defaultSetup());

protected:
    void deviceChanged() override { forgetFont(); }
};
