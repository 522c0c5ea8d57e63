// The style of one graph trace: lines, steps or bars, dash pattern, marker
// shape, hatch, line width and marker size (mm) and three colour indexes.
// A constructed style is all zero; a graph gives its styles their initial
// settings (defaultStyle).
//
// Stored form: 19 bytes, the fields at their widths in this order.
#pragma once

#include <cstdint>

#include "objects/records/io.h"

class qColorTable;
class qDocInfo;

struct qGraphTraceStyle : qPlotRecord<qGraphTraceStyle> {
    static constexpr std::uint8_t styleLine = 0x01;
    static constexpr std::uint8_t styleMarkers = 0x02;
    static constexpr std::uint8_t styleFilled = 0x04;
    static constexpr int kBytes = 19;

    std::uint8_t flags = 0;
    std::int8_t plotKind = 0;  // 0 lines, 1 steps, 2 bars
    std::int8_t lineType = 0;
    std::int8_t markerShape = 0;
    std::int8_t fillPattern = 0;
    float lineWidth = 0;
    float markerSize = 0;
    std::int16_t lineColor = 0;    // also the error bars'
    std::int16_t markerColor = 0;  // 1: the line colour on a background fill
    std::int16_t fillColor = 0;    // 1: the background colour

    template <class Io, class Self>
    static void fields(Io& io, Self& r) {
        io.u8(r.flags);
        io.i8(r.plotKind);
        io.i8(r.lineType);
        io.i8(r.markerShape);
        io.i8(r.fillPattern);
        io.raw(r.lineWidth);
        io.raw(r.markerSize);
        io.raw(r.lineColor);
        io.raw(r.markerColor);
        io.raw(r.fillColor);
    }

    // The initial settings of style i (0 to 31) of a new graph: line and
    // filled bars, dash i mod 5, marker i mod 8, hatch i mod 7, 0.25 mm
    // lines, 2 mm markers, marker and fill colour 1, and as line colour
    // black for style 0, else palette colour 8 + (i mod 8) (grey, red,
    // green, blue, yellow, magenta, cyan, light grey), found in or added to
    // the owner's colour table (-1 without an owner or when it is full).
    static qGraphTraceStyle defaultStyle(int i, qDocInfo* owner);

    void markUsedColors(qDocInfo* owner) const;
    void remapColors(const qColorTable& newTable, const qColorTable& oldTable);
};
