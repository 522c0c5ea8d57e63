// The fonts that a document's embedded objects measure and draw with, kept
// once realised. An object's text is measured and drawn piece by piece (a
// table cell's mantissa, the "10" and the raised exponent, in three fonts),
// and realising a face (matching the family, reading the advance of every
// byte) costs far more than the text itself; so each font is made on its
// first request and handed out again for every request of the same logical
// description.
//
// The key is the whole request as the document states it: face name, pixel
// height (which carries the scale of the display: the screen, the printer,
// a printer standing in for the screen while a job prints), weight,
// italic, underline and escapement. The character set and pitch
// are read from the installed face only when the font is made. Fonts are
// shared: one dropped from the cache lives on while a display still has it
// selected through a holder, so the cache can stay small.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kit/fonts/font.h"

class qObjectFontCache {
public:
    static constexpr int kCapacity = 32;

    qObjectFontCache() = default;
    qObjectFontCache(const qObjectFontCache&) = delete;
    qObjectFontCache& operator=(const qObjectFontCache&) = delete;

    // The font for the request (its character set and pitch left at their
    // defaults; they come from the face), made when no kept font matches;
    // null when it cannot be made (nothing is kept then).
    std::shared_ptr<const kit::Font> get(const kit::FontRequest& request);
    // Drops every kept font (fonts still held elsewhere live on).
    void clear();

    int count() const { return static_cast<int>(entries_.size()); }
    // How many fonts were made since the cache was built.
    int realised() const { return realised_; }

private:
    struct Entry {
        kit::FontRequest request;
        std::shared_ptr<const kit::Font> font;
        std::uint64_t used = 0;
    };
    std::vector<Entry> entries_;
    std::uint64_t clock_ = 0;
    int realised_ = 0;
};
