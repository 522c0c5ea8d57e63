// Writing a Windows metafile record by record, for the display that records
// drawing as a metafile. Each call appends one record (wmf_records.h gives
// the forms); the writer keeps the largest record and the object table as
// the records fill it, and bytes() hands out the whole metafile with its
// header and end record, as GetMetaFileBitsEx would (type 1, version 0x0300).
//
// Coordinates and sizes are 16-bit in a metafile: a value outside -32768 to
// 32767 is clamped, and clampedValues() counts the clamps so the caller can
// report them. Colours are 0xRRGGBB.
//
// Objects (pens, brushes, fonts) take the lowest free slot of the object
// table, as Windows numbers them; the create calls answer it, and
// deleteObject frees it for the next. A metafile holds at most 65535 objects
// at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kit {

struct WmfPoint {
    std::int32_t x = 0, y = 0;
};

struct WmfRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// A logical font as a metafile stores it (LOGFONT with 16-bit fields).
struct WmfFont {
    std::int32_t height = 0;  // negative: the character height; positive: the cell height
    std::int32_t width = 0;
    std::int32_t escapement = 0;  // tenths of a degree
    std::int32_t orientation = 0;
    std::int32_t weight = 400;
    std::uint8_t italic = 0, underline = 0, strikeOut = 0;
    std::uint8_t charSet = 0;  // 2 for the Symbol face
    std::uint8_t outPrecision = 0, clipPrecision = 0, quality = 0, pitchAndFamily = 0;
    std::string face;  // Windows-1252 bytes, up to 31 of them are kept

    friend bool operator==(const WmfFont&, const WmfFont&) = default;
};

class WmfWriter {
public:
    WmfWriter();

    // Any record, parameters as given (the forms the typed calls below do not
    // cover). A record that creates an object (wmf_records.h) takes its slot,
    // which is answered; -1 for other records.
    int record(std::uint16_t function, std::initializer_list<std::uint16_t> params);
    // The same with bytes after the parameters (a DIB), padded to a word.
    int record(std::uint16_t function, std::initializer_list<std::uint16_t> params,
               const std::vector<std::uint8_t>& data);

    void setMapMode(int mode);
    void setWindowOrg(std::int32_t x, std::int32_t y);
    void setWindowExt(std::int32_t width, std::int32_t height);
    void setViewportOrg(std::int32_t x, std::int32_t y);
    void setViewportExt(std::int32_t width, std::int32_t height);
    void saveDC();
    void restoreDC(int saved = -1);

    // Pen: style (PS_SOLID 0, ... PS_NULL 5), width in logical units, colour.
    int createPen(int style, std::int32_t width, std::uint32_t rgb);
    // Brush: style (BS_SOLID 0, BS_NULL 1, BS_HATCHED 2), colour, hatch (0 to 5).
    int createBrush(int style, std::uint32_t rgb, int hatch);
    int createFont(const WmfFont& font);
    // A region of rectangles in bands (rectangles of one band share their
    // top and bottom, bands go downward, rectangles in a band rightward),
    // as the clip regions of SelectClipRegion. False, writing nothing, for
    // a region a record cannot hold; the slot is answered in *slot.
    bool createRegion(const std::vector<WmfRect>& bands, int* slot);
    // Makes a region object the clip.
    void selectClipRegion(int slot);
    void selectObject(int slot);
    void deleteObject(int slot);

    void setTextColor(std::uint32_t rgb);
    void setBkColor(std::uint32_t rgb);
    void setBkMode(int mode);        // TRANSPARENT 1, OPAQUE 2
    void setPolyFillMode(int mode);  // ALTERNATE 1, WINDING 2
    void setROP2(int mode);          // R2_COPYPEN 13 ...
    void setTextAlign(int align);
    void setStretchBltMode(int mode);
    void intersectClipRect(const WmfRect& r);

    void moveTo(std::int32_t x, std::int32_t y);
    void lineTo(std::int32_t x, std::int32_t y);
    void rectangle(const WmfRect& r);
    void ellipse(const WmfRect& r);
    // False, writing nothing, for more points than a record holds (32767).
    bool polygon(const WmfPoint* points, std::size_t count);
    bool polyline(const WmfPoint* points, std::size_t count);
    bool polyPolygon(const WmfPoint* points, const std::size_t* counts, std::size_t polygons);
    void patBlt(const WmfRect& r, std::uint32_t rop);
    // Text of single bytes; false, writing nothing, past 32767 bytes.
    bool textOut(std::int32_t x, std::int32_t y, const std::string& bytes);
    // ExtTextOut: options ETO_OPAQUE 2 and ETO_CLIPPED 4 take the rectangle;
    // advances (one per byte) are written when given.
    bool extTextOut(std::int32_t x, std::int32_t y, int options, const WmfRect* rect, const std::string& bytes,
                    const std::int32_t* advances = nullptr);
    // DIBSTRETCHBLT: the packed DIB (kit/draw/dib.h) stretched from its source
    // rectangle (x, y, width, height) into the destination rectangle. False,
    // writing nothing, for no DIB or one a record cannot hold.
    bool dibStretchBlt(const WmfRect& destination, const WmfRect& source, std::uint32_t rop,
                       const std::vector<std::uint8_t>& packedDib);

    // The metafile so far, ended and with its header; writing can go on.
    std::vector<std::uint8_t> bytes() const;

    // Slots of the object table the records have needed so far.
    int objectCount() const { return objectCount_; }
    std::size_t clampedValues() const { return clamped_; }

private:
    void begin(std::uint16_t function);
    void word(std::uint16_t w);
    void coordinate(std::int32_t v);
    void colour(std::uint32_t rgb);
    void text(const std::string& bytes);
    void end();
    int takeSlot();
    void pointRecord(std::uint16_t function, std::int32_t x, std::int32_t y);
    void rectRecord(std::uint16_t function, const WmfRect& r);
    void sizeAndPlace(const WmfRect& r);
    bool pointsRecord(std::uint16_t function, const WmfPoint* points, std::size_t count);

    std::vector<std::uint8_t> records_;
    std::size_t recordStart_ = 0;
    std::uint32_t maxRecordWords_ = 3;
    std::vector<bool> slots_;
    int objectCount_ = 0;
    std::size_t clamped_ = 0;
};

}  // namespace kit
