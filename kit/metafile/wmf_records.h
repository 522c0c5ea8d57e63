// The records of Windows metafiles (WMF) that the kit knows: those its
// recorder writes and those that metafiles made elsewhere commonly carry.
// This list is the one table of them; the checker, the writer and the player
// all read it, so they cannot disagree about a record's form.
//
// A record is: u32 size in 16-bit words (the 3 words of size and function
// included), u16 function, then its parameters as 16-bit words, little-endian.
// Coordinates are i16; a colour (COLORREF) is a u32 0x00BBGGRR written low
// word first. Parameters stand in reverse order of the drawing call's
// arguments (a rectangle is bottom, right, top, left).
//
// Columns:
//   name       the record's name in the kit (WmfFunction::name)
//   code       its function number
//   min        parameter words it has at least
//   shape      how its length follows from its parameters (WmfShape)
//   objects    bit i set: parameter i is an index into the object table
//   creates    it creates an object, which takes the lowest free slot of the
//              object table even where the player does not draw with it
//   played     the player carries it out; the others it skips by size
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

// How a record's length follows from its parameters, beyond its minimum.
enum class WmfShape : std::uint8_t {
    fixed,        // the minimum is all that is read
    points,       // p0 = n points, then n (x, y) pairs
    polyPolygon,  // p0 = n polygons, n point counts, then all the points
    textOut,      // p0 = n bytes, the text padded to whole words, then y, x
    extTextOut,   // y, x, n bytes, options, a rectangle when options has 0x0002 or
                  // 0x0004, the text padded to whole words, optional n advances
    escape,       // p0 = escape, p1 = n bytes of data
    palette,      // p0 = start, p1 = n entries of 2 words
};

// clang-format off
#define PELMOR_WMF_RECORDS(X)                                                   \
    /* name                    code    min shape                objects creates played */ \
    X(Eof,                     0x0000,  0, WmfShape::fixed,       0, false, true)  \
    X(SaveDC,                  0x001E,  0, WmfShape::fixed,       0, false, true)  \
    X(RealizePalette,          0x0035,  0, WmfShape::fixed,       0, false, false) \
    X(SetPalEntries,           0x0037,  2, WmfShape::palette,     0, false, false) \
    X(CreatePalette,           0x00F7,  2, WmfShape::palette,     0, true,  false) \
    X(SetBkMode,               0x0102,  1, WmfShape::fixed,       0, false, true)  \
    X(SetMapMode,              0x0103,  1, WmfShape::fixed,       0, false, true)  \
    X(SetROP2,                 0x0104,  1, WmfShape::fixed,       0, false, true)  \
    X(SetRelAbs,               0x0105,  0, WmfShape::fixed,       0, false, false) \
    X(SetPolyFillMode,         0x0106,  1, WmfShape::fixed,       0, false, true)  \
    X(SetStretchBltMode,       0x0107,  1, WmfShape::fixed,       0, false, true)  \
    X(SetTextCharExtra,        0x0108,  1, WmfShape::fixed,       0, false, false) \
    X(RestoreDC,               0x0127,  1, WmfShape::fixed,       0, false, true)  \
    X(InvertRegion,            0x012A,  1, WmfShape::fixed,       1, false, false) \
    X(PaintRegion,             0x012B,  1, WmfShape::fixed,       1, false, false) \
    X(SelectClipRegion,        0x012C,  1, WmfShape::fixed,       1, false, true)  \
    X(SelectObject,            0x012D,  1, WmfShape::fixed,       1, false, true)  \
    X(SetTextAlign,            0x012E,  1, WmfShape::fixed,       0, false, true)  \
    X(ResizePalette,           0x0139,  1, WmfShape::fixed,       0, false, false) \
    X(DibCreatePatternBrush,   0x0142,  2, WmfShape::fixed,       0, true,  false) \
    X(SetLayout,               0x0149,  1, WmfShape::fixed,       0, false, false) \
    X(DeleteObject,            0x01F0,  1, WmfShape::fixed,       1, false, true)  \
    X(CreatePatternBrush,      0x01F9,  0, WmfShape::fixed,       0, true,  false) \
    X(SetBkColor,              0x0201,  2, WmfShape::fixed,       0, false, true)  \
    X(SetTextColor,            0x0209,  2, WmfShape::fixed,       0, false, true)  \
    X(SetTextJustification,    0x020A,  2, WmfShape::fixed,       0, false, false) \
    X(SetWindowOrg,            0x020B,  2, WmfShape::fixed,       0, false, true)  \
    X(SetWindowExt,            0x020C,  2, WmfShape::fixed,       0, false, true)  \
    X(SetViewportOrg,          0x020D,  2, WmfShape::fixed,       0, false, true)  \
    X(SetViewportExt,          0x020E,  2, WmfShape::fixed,       0, false, true)  \
    X(OffsetWindowOrg,         0x020F,  2, WmfShape::fixed,       0, false, true)  \
    X(OffsetViewportOrg,       0x0211,  2, WmfShape::fixed,       0, false, true)  \
    X(LineTo,                  0x0213,  2, WmfShape::fixed,       0, false, true)  \
    X(MoveTo,                  0x0214,  2, WmfShape::fixed,       0, false, true)  \
    X(OffsetClipRgn,           0x0220,  2, WmfShape::fixed,       0, false, false) \
    X(FillRegion,              0x0228,  2, WmfShape::fixed,       3, false, false) \
    X(SetMapperFlags,          0x0231,  2, WmfShape::fixed,       0, false, false) \
    X(SelectPalette,           0x0234,  1, WmfShape::fixed,       1, false, false) \
    X(CreatePenIndirect,       0x02FA,  5, WmfShape::fixed,       0, true,  true)  \
    X(CreateFontIndirect,      0x02FB,  9, WmfShape::fixed,       0, true,  true)  \
    X(CreateBrushIndirect,     0x02FC,  4, WmfShape::fixed,       0, true,  true)  \
    X(Polygon,                 0x0324,  1, WmfShape::points,      0, false, true)  \
    X(Polyline,                0x0325,  1, WmfShape::points,      0, false, true)  \
    X(ScaleWindowExt,          0x0410,  4, WmfShape::fixed,       0, false, true)  \
    X(ScaleViewportExt,        0x0412,  4, WmfShape::fixed,       0, false, true)  \
    X(ExcludeClipRect,         0x0415,  4, WmfShape::fixed,       0, false, true)  \
    X(IntersectClipRect,       0x0416,  4, WmfShape::fixed,       0, false, true)  \
    X(Ellipse,                 0x0418,  4, WmfShape::fixed,       0, false, true)  \
    X(FloodFill,               0x0419,  4, WmfShape::fixed,       0, false, false) \
    X(Rectangle,               0x041B,  4, WmfShape::fixed,       0, false, true)  \
    X(SetPixel,                0x041F,  4, WmfShape::fixed,       0, false, true)  \
    X(FrameRegion,             0x0429,  4, WmfShape::fixed,       3, false, false) \
    X(AnimatePalette,          0x0436,  2, WmfShape::palette,     0, false, false) \
    X(TextOut,                 0x0521,  3, WmfShape::textOut,     0, false, true)  \
    X(PolyPolygon,             0x0538,  1, WmfShape::polyPolygon, 0, false, true)  \
    X(ExtFloodFill,            0x0548,  5, WmfShape::fixed,       0, false, false) \
    X(RoundRect,               0x061C,  6, WmfShape::fixed,       0, false, true)  \
    X(PatBlt,                  0x061D,  6, WmfShape::fixed,       0, false, true)  \
    X(Escape,                  0x0626,  2, WmfShape::escape,      0, false, false) \
    X(CreateRegion,            0x06FF, 11, WmfShape::fixed,       0, true,  true)  \
    X(Arc,                     0x0817,  8, WmfShape::fixed,       0, false, true)  \
    X(Pie,                     0x081A,  8, WmfShape::fixed,       0, false, true)  \
    X(Chord,                   0x0830,  8, WmfShape::fixed,       0, false, true)  \
    X(BitBlt,                  0x0922,  8, WmfShape::fixed,       0, false, false) \
    X(DibBitBlt,               0x0940,  8, WmfShape::fixed,       0, false, true)  \
    X(ExtTextOut,              0x0A32,  4, WmfShape::extTextOut,  0, false, true)  \
    X(StretchBlt,              0x0B23, 10, WmfShape::fixed,       0, false, false) \
    X(DibStretchBlt,           0x0B41, 10, WmfShape::fixed,       0, false, true)  \
    X(SetDibToDev,             0x0D33,  9, WmfShape::fixed,       0, false, true)  \
    X(StretchDib,              0x0F43, 11, WmfShape::fixed,       0, false, true)
// clang-format on

enum class WmfFunction : std::uint16_t {
#define PELMOR_WMF_ENUM(name, code, min, shape, objects, creates, played) name = code,
    PELMOR_WMF_RECORDS(PELMOR_WMF_ENUM)
#undef PELMOR_WMF_ENUM
};

struct WmfRecordInfo {
    const char* name;
    std::uint16_t code;
    std::uint8_t minParams;
    WmfShape shape;
    std::uint8_t objectParams;  // bit i: parameter i is an object index
    bool creates;
    bool played;
};

// The table's entry for a function number; null for a record the kit does
// not know (the player skips it by its size).
const WmfRecordInfo* wmfRecordInfo(std::uint16_t function);

// The number of parameter words a known record's shape asks for, given its
// parameters (0 for a fixed shape: its minimum holds). Counts that are
// negative ask for more than any record holds.
std::uint64_t wmfShapeWords(WmfShape shape, const std::uint8_t* params, std::size_t paramWords);

}  // namespace kit
