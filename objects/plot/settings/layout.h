// The look of a graph's or image's frame: shadow and border, background,
// the title and tick-number fonts, the widths and lengths of axis lines,
// grid lines and ticks (millimetres), their colours and the grid's dash
// patterns.
//
// Stored form: 52 bytes, the fields at their widths in this order.
#pragma once

#include <cstdint>

#include "objects/records/font.h"
#include "objects/records/io.h"

class qColorTable;
class qDocInfo;
class qFontTable;

struct qGraphLayout : qPlotRecord<qGraphLayout> {
    static constexpr std::uint8_t layoutShadow = 0x01;

    std::uint8_t flags = 0;
    std::uint8_t borderKind = 0;  // 0.25, 1.0, 2.0 mm; 3 and above none
    std::int16_t background = 1;
    qObjectFont titleFont{1, 0, 10, 0};
    qObjectFont numberFont{0, 0, 8, 0};
    float axisLineWidth = 0.25f;
    float majorGridWidth = 0.1f;
    float minorGridWidth = 0.1f;
    float majorTickWidth = 0.25f;
    float minorTickWidth = 0.25f;
    float majorTickLength = 1.0f;
    float minorTickLength = 0.5f;
    std::int16_t axisColor = 0;
    std::int16_t majorGridColor = 2;
    std::int16_t minorGridColor = 2;
    std::int8_t majorGridType = 0;  // 0 or below solid, 1 to 4 dashes
    std::int8_t minorGridType = 0;

    template <class Io, class Self>
    static void fields(Io& io, Self& r) {
        io.u8(r.flags);
        io.u8(r.borderKind);
        io.raw(r.background);
        io.record(r.titleFont);
        io.record(r.numberFont);
        io.raw(r.axisLineWidth);
        io.raw(r.majorGridWidth);
        io.raw(r.minorGridWidth);
        io.raw(r.majorTickWidth);
        io.raw(r.minorTickWidth);
        io.raw(r.majorTickLength);
        io.raw(r.minorTickLength);
        io.raw(r.axisColor);
        io.raw(r.majorGridColor);
        io.raw(r.minorGridColor);
        io.i8(r.majorGridType);
        io.i8(r.minorGridType);
    }

    // The fonts' indexes and the four colours (the colours inside the fonts
    // are neither marked nor moved).
    void markUsedFontsAndColors(qDocInfo* owner) const;
    void remapFonts(const qFontTable& newTable, const qFontTable& oldTable);
    void remapColors(const qColorTable& newTable, const qColorTable& oldTable);
};
