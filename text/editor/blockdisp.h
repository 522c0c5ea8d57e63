// The block-mark glyph strip: one off-screen bitmap holding every mark the
// input-file editor draws in its text (the bracket-like block marks beside
// lines and the end-of-line arrow after the last character of selected
// lines), in the editor's colours, once for normal text and once for
// selected text. The editor copies cells from it instead of drawing marks
// line by line. It is made again whenever a program editor is made or its
// font changes, since its cells are the editor's character cells.
//
// Eleven cells of the cell width, one cell high:
//   0 bar, 1 top corner, 2 bracket with middle bar, 3 bracket, 4 bottom
//   corner (mark colour on the background), 5 to 9 the same glyphs and
//   10 the end-of-line arrow (selected mark colour on the selected
//   background).
#pragma once

#include <cstdint>
#include <memory>

#include "kit/draw/bitmap.h"
#include "kit/draw/display_types.h"

namespace kit {
class Display;
}
class qFileStream;

class qBlockDisp {
public:
    enum Cell { bar = 0, topCorner = 1, middleBracket = 2, bracket = 3, bottomCorner = 4, selected = 5, arrow = 10 };
    static constexpr int cellCount = 11;

    // The strip for cells of `cellWidth` x `cellHeight` pixels, drawn on a
    // bitmap display made by `reference` (the editor's pane display).
    // Check isValid(): the bitmap display may not be had.
    qBlockDisp(kit::Display& reference, int cellWidth, int cellHeight, kit::Color mark, kit::Color background,
               kit::Color selectedMark, kit::Color selectedBackground);
    ~qBlockDisp();
    qBlockDisp(const qBlockDisp&) = delete;
    qBlockDisp& operator=(const qBlockDisp&) = delete;

    bool isValid() const { return display_ != nullptr; }
    // Where the editor copies cells from: cell k at x = k * cellWidth().
    kit::Display& display() const { return *display_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    int cellX(int cell) const { return cell * cellWidth_; }

    // New colours, drawn at once, when the background differs from the
    // one held (red, green and blue compared); otherwise nothing.
    void setColors(kit::Color background, kit::Color selectedMark, kit::Color selectedBackground);

    kit::Color markColor() const { return mark_; }
    kit::Color backgroundColor() const { return background_; }
    kit::Color selectedMarkColor() const { return selectedMark_; }
    kit::Color selectedBackgroundColor() const { return selectedBackground_; }

private:
    void draw();
    void drawGlyphs(int x0);

    kit::Bitmap bitmap_;
    std::unique_ptr<kit::Display> display_;
    kit::Color mark_, background_, selectedMark_, selectedBackground_;
    int cellWidth_, cellHeight_;
};

// The application's strip; null until a program editor made one.
extern qBlockDisp* theBlockDisp;

// Replaces theBlockDisp by a new strip for the editor's pane; 1, or 0
// (theBlockDisp null) when it cannot be made.
int createBlockDisp(kit::Display& paneDisplay, int cellWidth, int cellHeight, kit::Color mark, kit::Color background,
                    kit::Color selectedMark, kit::Color selectedBackground);
// Deletes theBlockDisp (at exit).
void destroyBlockDisp();

// A flag byte in a file with its tag byte 11 before it. Writing answers 1
// when the stream has no error; reading answers 0 unless the next byte is
// the tag, then 1 when the flag byte was read without error.
int writeTaggedByte(std::uint8_t flag, qFileStream& out);
int readTaggedByte(std::uint8_t& flag, qFileStream& in);
