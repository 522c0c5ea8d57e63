// The equation object ('E'): one typeset equation in a Report or Draft. It
// keeps the stored equation in a tape of its own and leaves everything
// typographic to the shared engine: the engine lays it out when the cache
// key (printer, printer dots, screen scale and, for an equation that
// follows it, the surrounding text size) changes, and the object holds the
// extents between layouts and a screen picture between paints.
//
// A displayed equation (kind not 0) takes a line of its own, is centred in
// the width the line offers and carries its number at the right; an inline
// expression (kind 0) sits on the text's baseline.
#pragma once

#include <cstdint>

#include "core/streams/stream.h"
#include "core/text/qstring.h"
#include "document/embed/object.h"

class qEquation : public qObject {
public:
    // Above this many screen pixels the picture is not kept: the equation
    // is drawn directly at every paint.
    static constexpr std::int64_t kMaxCachePixels = 4 * 1024 * 1024;

    explicit qEquation(qDocInfo* owner);
    ~qEquation() override;

    char getTypeId() override { return 'E'; }
    int getWidthPx(kit::Display* display) override;
    int getHeightPx(kit::Display* display) override;
    int getBaselinePx(kit::Display* display) override;
    void computeExtent(int* width, int* ascent, int* descent, int* screenWidth, int* screenDescent) override;
    void getTypeName(qString& text) override;
    int editProperties(void*) override { return 0; }
    void draw(int x, int y, int width, int height, int rise, qDrawInfo& info, int number) override;
    void applyState(const std::uint8_t*, int) override {}
    void markUsedFontsAndColors() override;
    void remapFonts(const qFontTable& newTable, const qFontTable& oldTable) override;
    void onOptionsChanged() override;
    int readFromFile(qFileStream& in) override;
    int writeToFile(qFileStream& out) override;
    int writeToFileWithData(qFileStream& out) override { return writeToFile(out); }
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int writeRtf(std::ostream& out) override { return writeRtfNumbered(out, 0); }
    int writeRtfNumbered(std::ostream& out, int number) override;
    // The common record, the kind byte, the length and the data.
    std::uint32_t getSavedSize() override;

    // The object's size from the engine's extents (width in millimetres
    // kept for a displayed equation).
    void applyExtents();
    bool displayed() const { return kind != 0; }
    // The stored equation bytes.
    const qTape& equationData() const { return data; }

    qTape data{0};
    std::uint8_t kind = 0;
    qString deviceName;
    std::int16_t deviceDpiX = 0, deviceDpiY = 0;
    double screenPxPerMmX = 0, screenPxPerMmY = 0;
    std::int32_t printerWidth = 0, printerHeight = 0;
    std::int32_t screenWidth = 0, screenHeight = 0;
    std::int32_t printerAscent = 0, screenAscent = 0;
    std::int32_t eqPrinterWidth = 0, eqPrinterHeight = 0;
    std::int32_t eqScreenWidth = 0, eqScreenHeight = 0;
    std::int32_t bitmapWidth = 0, bitmapHeight = 0;
    // The equation size the kept picture was drawn at.
    std::int32_t bitmapEqWidth = 0, bitmapEqHeight = 0;
    std::int32_t baseSize = 0;
    std::int32_t followsTextSize = 1;
    qDocInfo* owner = nullptr;

private:
    template <class Stream>
    bool readRecord(Stream& s, bool fromFile);
    void dropBitmap();
    // Brings the kept screen picture up to date for a box of w x h.
    void updateBitmap(kit::Display* target, int w, int h);
};
