// The sample of a font dialog: "ABCabc123" drawn in the chosen face, size
// and style, in the chosen colour, centred in a pane, so the user sees the
// font before taking it.
#pragma once

#include <cstdint>
#include <memory>

#include "kit/fonts/font.h"
#include "kit/window/pane.h"

class qFontSamplePane : public kit::Pane {
public:
    static constexpr const char* sampleText = "ABCabc123";

    explicit qFontSamplePane(kit::Window& parent);
    ~qFontSamplePane() override;

    // The face at `facePosition` of the face-name list, the size at
    // `sizePosition` of the size list (a position outside it takes the
    // list's first size). False when the font cannot be made: the sample
    // keeps the font it had.
    bool setSampleFont(int facePosition, int sizePosition, bool bold, bool italic, bool underline);
    void setSampleColor(std::uint32_t color);

    const kit::Font* sampleFont() const { return font_.get(); }
    std::uint32_t sampleColor() const { return color_; }

    // The character height in pixels of a size position on a device of
    // `dpiY` pixels per inch: the points at that position (the list's
    // first size outside it) x dpiY / 72, rounded.
    static int pixelHeight(int sizePosition, int dpiY);

protected:
    void draw(kit::Display& display) override;

private:
    std::unique_ptr<kit::Font> font_;
    std::uint32_t color_ = 0;
};
