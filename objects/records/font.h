// The 6-byte font of a graph's or image's texts: style bits (1 bold, 2
// italic, 4 underline), an index into the document's font table, the size
// in points and an index into its colour table (the colour of the text).
// The document makes a kit font from the first four bytes.
#pragma once

#include <cstdint>

#include "document/info/docinfo.h"
#include "objects/records/io.h"

struct qObjectFont : qPlotRecord<qObjectFont> {
    std::uint8_t style = 0;
    std::int16_t font = 0;
    std::int8_t size = 0;
    std::int16_t color = 0;

    qObjectFont() = default;
    qObjectFont(std::uint8_t style, std::int16_t font, std::int8_t size, std::int16_t color)
        : style(style), font(font), size(size), color(color) {}

    template <class Io, class Self>
    static void fields(Io& io, Self& r) {
        io.u8(r.style);
        io.raw(r.font);
        io.i8(r.size);
        io.raw(r.color);
    }

    qObjectFontSpec spec() const { return {style, font, size}; }
    friend bool operator==(const qObjectFont& a, const qObjectFont& b) {
        return a.style == b.style && a.font == b.font && a.size == b.size && a.color == b.color;
    }
};
