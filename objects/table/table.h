// The table of Report and Draft documents: program variables shown as
// columns of formatted cells under headers in label markup, framed by
// double rules, with optional vertical lines, row lines and a shadow.
//
// A table in a Report names its variables and follows the running program
// (bound at the run's start, redrawn when a store marked a variable). A
// table that a running program inserts into the Draft takes snapshots at
// once (keep data) and never changes again; the snapshots are saved with
// it.
//
// Record after the common part: i16 column count (0..127; a larger or
// negative count fails the read), the column records, u8 flags, u32 first
// element, i16 row count, the 6-byte font, i16 second colour, i8 frame
// kind, and the column data of every column when bit 0 of the flags is
// set.
//
// The layout measures on the owner's reference printer, so a table has the
// same size on every machine; its key keeps the exact screen scales it was
// made for and is never stored.
#pragma once

#include <cstdint>

#include "document/embed/object.h"
#include "kit/draw/geometry.h"
#include "objects/records/font.h"
#include "objects/table/tablecol.h"

class qVar;

class qTable : public qObject {
public:
    static constexpr int kMaxColumns = 127;
    static constexpr int kMaxProgramRows = 999;

    // flags bits.
    static constexpr std::uint8_t keepData = 0x01;
    static constexpr std::uint8_t verticalLines = 0x02;
    static constexpr std::uint8_t rowLines = 0x04;
    static constexpr std::uint8_t shadow = 0x08;

    // The table the object factories make only to ask its letter.
    qTable();
    // A table of the owner, with the initial settings of a new table when
    // applyDefaults is set.
    qTable(qDocInfo* owner, bool applyDefaults);
    // A table from a running program: column i shows data[i] under the
    // text of headers[i]; frozen at once, keep data set. When the columns
    // cannot be had the table has fewer than count columns.
    qTable(qDocInfo* owner, qVar* const* data, qVar* const* headers, int count);
    ~qTable() override;

    void applyDefaultStyle();
    void setColumns(qVar* const* data, qVar* const* headers, int count);
    void freezeData(bool on);
    // Measures the table on the owner's reference printer (layout.cpp).
    void layout();
    // Paints the table into (left, top, right, bottom) of a display.
    void paint(int left, int top, int right, int bottom, kit::Display& display);
    // The union of the headers' markup rectangles on the measuring
    // display, in its pixels; each header's own into each[] when given
    // (columnCount of them).
    qPxRect headerUnion(kit::Rect* each = nullptr);
    // The column's width in millimetres (a vertical line counts with it).
    double columnWidthMm(int c) const;

    // --- the object interface ------------------------------------------------------------
    void markDataChanged() override;
    char getTypeId() override { return 'T'; }
    int getWidthPx(kit::Display* display) override;
    int getHeightPx(kit::Display* display) override;
    void computeExtent(int* width, int* ascent, int* descent, int* screenWidth, int* screenDescent) override;
    void getTypeName(qString& text) override { text += "Table"; }
    int editProperties(void*) override { return 0; }
    void draw(int x, int y, int width, int height, int rise, qDrawInfo& info, int number) override;
    void applyState(const std::uint8_t*, int) override {}
    void markUsedFontsAndColors() override;
    void remapFonts(const qFontTable& newTable, const qFontTable& oldTable) override;
    void remapColors(const qColorTable& newTable, const qColorTable& oldTable) override;
    int isProgramBound() override { return 1; }
    void bindVariables(qExModule* scope) override;
    void clearDataChanged() override;
    int refersToVariable(const char* module, const char* name) override;
    void onOptionsChanged() override { qObject::markDataChanged(); }
    int readFromFile(qFileStream& in) override;
    int writeToFile(qFileStream& out) override;
    int writeToFileWithData(qFileStream& out) override;
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    int writeRtf(std::ostream& out) override;
    std::uint32_t getSavedSize() override;

    // --- fields ----------------------------------------------------------------------------
    std::uint8_t tableFlags = verticalLines;
    std::int8_t columnCount = 0;
    std::uint32_t firstElement = 0;
    std::int16_t rowCount = 10;
    qObjectFont font{0, 0, 10, 0};
    std::int16_t auxColor = 1;
    std::int8_t frameKind = 3;
    qTableCol* columns = nullptr;
    double charWidth = 0;
    double rowHeight = 0;
    // The layout key: the printer and the scales the layout was made for.
    qString layoutDevice;
    std::int16_t layoutResX = 0, layoutResY = 0;
    double layoutScaleX = 0, layoutScaleY = 0;
    std::int32_t widthPx = 0, heightPx = 0;
    std::int32_t screenWidthPx = 0, screenHeightPx = 0;
    qDocInfo* owner = nullptr;

private:
    void releaseColumns();
    bool layoutKeyDiffers();
    template <class Stream>
    bool readRecord(Stream& s);
    template <class Stream>
    void writeRecord(Stream& s, bool withData);
};
