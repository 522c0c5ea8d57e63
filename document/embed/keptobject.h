// The kept record: what a document holds for an object whose class is not
// built yet. The records of objects carry no length, so the kept record
// walks the record by its class's layout only to find where it ends; it
// keeps the bytes after the common record verbatim and writes them back, so
// a document loads, shows a framed box with the type name at the stored size
// and saves without loss. A class that lands reads exactly the bytes the
// walk passes.
//
// Layouts walked (strings: u16 length, bytes, NUL; variables: the stream
// form of a variable record):
//   E  u8 kind, u32 n, n data bytes
//   X  u8 keep, string name, u8 format, i8 width, i8 digits;
//      keep != 0: u8 has value; has value != 0: variable
//   T  i16 columns (0-127), per column: string reference, string header,
//      i8 width, i8 margin, u8 format, i8 digits; u8 flags, u32 first
//      element, i16 rows, 6-byte font, i16 colour, i8 frame;
//      flags bit 0: per column u8 has value and the variable when it is set
//   G  i16 traces (0-32), per trace four strings; styles of 19 bytes
//      (max(16, traces) in a file, 32 on a tape); u8 keep; layout (52
//      bytes); titles (u8, four strings); two axes; legend (22 bytes);
//      keep != 0: per trace u8 mask and a variable for each of bits 1, 2, 4
//   I  four strings; u8 flags, u8 orientation, i16 zoom, i32 x2, f64 x2;
//      layout; titles; two axes; a scale; flags bit 3: u8 mask and a
//      variable for each of bits 1, 2, 4, 8
//      (axis: u8 grid, scale, two sides; scale: u8, three strings, u8;
//      side: u8, string, u8 ticks, u8, u8, i8, string)
//   P  i8 kind, string path; with no path: kinds 0 and 1 u32 H and, when H
//      is not 0, H header bytes (at least 40; the bits' size S at header
//      offset 20) and S bytes; kind 2 u32 S and, when S is not 0, u32
//      mapping mode, u32 x and y extents and S bytes
// Every count and size is checked against the bytes left before the walk
// goes on; a record that breaks its layout fails the read.
#pragma once

#include <cstdint>

#include "document/embed/object.h"

class qKeptObject : public qObject {
public:
    static constexpr int kGraphStyleBytes = 19;

    qKeptObject(char letter, qDocInfo* owner);
    ~qKeptObject() override;

    char getTypeId() override { return letter_; }
    int getWidthPx(kit::Display* display) override;
    int getHeightPx(kit::Display* display) override;
    // The stored size in pixels of the reference display and of the screen.
    void computeExtent(int* width, int* ascent, int* descent, int* screenWidth, int* screenDescent) override;
    // The class's name ("Expression" for an equation that is not numbered;
    // a linked picture adds " [path]").
    void getTypeName(qString& text) override;
    int editProperties(void*) override { return 0; }
    void draw(int x, int y, int width, int height, int rise, qDrawInfo& info, int number) override;
    void applyState(const std::uint8_t*, int) override {}
    int readFromFile(qFileStream& in) override;
    int writeToFile(qFileStream& out) override;
    int writeToFileWithData(qFileStream& out) override { return writeToFile(out); }
    void readFromTape(qTape& tape) override;
    void writeToTape(qTape& tape) override;
    // What the class writes when it cannot draw its picture ("CANNOT DRAW
    // GRAPH" ...); nothing for tables and variable texts.
    int writeRtf(std::ostream& out) override;
    // The exact size of the tape record.
    std::uint32_t getSavedSize() override;

    // The bytes after the common record, as read.
    const std::uint8_t* bytes() const { return bytes_; }
    std::uint32_t size() const { return size_; }
    qDocInfo* owner() const { return owner_; }

    // Pixel sizes of the last computeExtent.
    int layoutWidthPx = 0, layoutHeightPx = 0, screenWidthPx = 0, screenHeightPx = 0;

private:
    template <class Stream>
    friend struct KeptWalk;

    void release();
    // A graph's styles: where they start in the bytes and how many there are.
    std::uint32_t graphStyleOffset_ = 0;
    std::int32_t graphStyles_ = 0;
    std::int32_t graphTraces_ = 0;

    char letter_;
    qDocInfo* owner_;
    std::uint8_t* bytes_ = nullptr;
    std::uint32_t size_ = 0;
};

// The default style i of a graph (0 to 31), as a new graph has it and as a
// graph gives the styles its record does not hold: line and filled bars,
// codes i mod 5, 8 and 7, sizes 0.25 and 2.0 mm, the second and third colour
// 1, the first black for style 0, else palette colour 8 + (i mod 8) (grey,
// red, green, blue, yellow, magenta, cyan, light grey), added to the owner's
// colour table.
void defaultGraphStyle(int i, qDocInfo* owner, std::uint8_t out[qKeptObject::kGraphStyleBytes]);

// The box an object draws while its class cannot draw itself: at (x, y
// the bottom edge) and w x h pixels, in the document's background colour,
// framed in its text colour, with the type name in the middle; a selected
// object on a window gets its selection frame.
void drawObjectBox(qObject& object, int x, int y, int w, int h, qDrawInfo& info);
