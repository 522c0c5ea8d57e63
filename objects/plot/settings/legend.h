// The legend of a graph: shown or not, in a column or a row, inside the
// data area or beside it, its placement and offsets (mm, the vertical one
// positive upward), its frame, background and font. The four run-time
// fields (device units) are filled by the legend's measurement.
//
// Stored form: 22 bytes, the fields at their widths in this order.
#pragma once

#include <cstdint>

#include "objects/records/font.h"
#include "objects/records/io.h"

class qColorTable;
class qDocInfo;
class qFontTable;

struct qGraphLegend : qPlotRecord<qGraphLegend> {
    static constexpr std::uint8_t legendShown = 0x01;
    static constexpr std::uint8_t legendColumn = 0x02;
    static constexpr std::uint8_t legendInside = 0x04;
    static constexpr std::uint8_t legendShadow = 0x08;

    std::uint8_t flags = legendShown | legendColumn | legendInside;
    std::uint8_t vertical = 0;    // 0 top, 1 middle, 2 bottom
    std::uint8_t horizontal = 2;  // 0 left, 1 centre, 2 right
    float offsetX = 0;
    float offsetY = 0;
    std::uint8_t frameKind = 0;  // 0.1, 0.5, 1.0 mm; any other no frame
    std::int16_t frameColor = 0;
    std::int16_t background = 1;  // 1: the layout's background
    qObjectFont font{0, 1, 8, 0};

    std::int32_t legendOffsetX = 0, legendOffsetY = 0, legendWidth = 0, legendHeight = 0;

    template <class Io, class Self>
    static void fields(Io& io, Self& r) {
        io.u8(r.flags);
        io.u8(r.vertical);
        io.u8(r.horizontal);
        io.raw(r.offsetX);
        io.raw(r.offsetY);
        io.u8(r.frameKind);
        io.raw(r.frameColor);
        io.raw(r.background);
        io.record(r.font);
    }

    void markUsedFontsAndColors(qDocInfo* owner) const;
    void remapFonts(const qFontTable& newTable, const qFontTable& oldTable);
    void remapColors(const qColorTable& newTable, const qColorTable& oldTable);
};
