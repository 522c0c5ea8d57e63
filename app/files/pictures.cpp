/*
 * Pictures are built in code here, converted to 24-bit BMP bytes and registered as bitmap
 * resources under their ids, so the rest of the program can ask for them by number. Button faces
 * come from a table of character grids, whose letters become pixels one by one. The splash, about
 * and icon pictures are instead painted through a raster display onto a bitmap: first the fading
 * background, then shapes and text over it. Both ways end in the same registering step. A lookup
 * of one of these ids has to come after the registering calls at the end.
 */
#include "pictures.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/version.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/dib.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"
#include "kit/window/resources.h"

namespace {

// --- button faces ------------------------------------------------------------
//
// 16 x 16 drawings in the standard button colours: '.' is the light grey of
// the button face, which the recolouring turns into the user's face colour
// (and the tool bar then shows through); the other letters are inks.

std::uint32_t inkOf(char c) {
    // Letter case matters: 'Y' and 'y', 'B' and 'b', 'R' and 'r', 'G' and 'g' are different inks.
    // A character without a case, '.' included, takes the button-face grey, so a mistyped letter
    // shows as a hole in the drawing and not as an error.
    switch (c) {
        case 'K': return 0x000000;  // black
        case 'G': return 0x808080;  // grey
        case 'W': return 0xFFFFFF;  // white
        case 'Y': return 0xFFFF00;  // yellow
        case 'y': return 0x808000;  // dark yellow
        case 'B': return 0x000080;  // dark blue
        case 'b': return 0x0000FF;  // blue
        case 'R': return 0xFF0000;  // red
        case 'r': return 0x800000;  // dark red
        case 'g': return 0x008000;  // dark green
        case 'L': return 0x00FF00;  // green
        case 'C': return 0x008080;  // dark cyan
        default: return 0xC0C0C0;   // the button face
    }
}

// One drawing and the id it is registered under. The rows are read by index with no length check,
// so an entry needs all 16 strings and at least 16 characters in each: a left-out row would be a
// null pointer, a short one would be read past its end.
struct Face {
    int command;
    const char* rows[16];
};

// The table has no entry for 8202, because that face is derived from the rows of 8201. A change to
// the Undo drawing therefore changes Redo too.
const Face faces[] = {
    {8102,  // Open: a folder opening
     {"................", "................", "................", "..........KKK...", ".........K...K.K",
      "..............KK", ".KKK.........KKK", "KYWYKKKKKKK.....", "KWYWYWYWYWK.....", "KYWYWYWYKKKKKKKK",
      "KWYWYWYK.......K", "KYWYWYK.......K.", "KWYWYK.......K..", "KYWYK.......K...", "KWYK.......K....",
      "KKKKKKKKKKK....."}},
    {8131,  // Save: a disk
     {"................", ".KKKKKKKKKKKKKK.", ".KbKWWWWWWWWKbK.", ".KbKWWWWWWWWKKK.", ".KbKWWWWWWWWKbK.",
      ".KbKWWWWWWWWKbK.", ".KbKKKKKKKKKKbK.", ".KbbbbbbbbbbbbK.", ".KbbKKKKKKKKbbK.", ".KbbKKKKKGGKbbK.",
      ".KbbKKKKKGGKbbK.", ".KbbKKKKKGGKbbK.", "..KKKKKKKKKKKKK.", "................", "................",
      "................"}},
    {8136,  // Print: a printer with a page
     {"................", "....KKKKKKKKK...", "....KWWWWWWWK...", "....KWKKKKKWK...", "....KWWWWWWWK...",
      "...KKWKKKKKWKK..", "..KGGGGGGGGGGGK.", ".KKKKKKKKKKKKKK.", ".KGGGGGGGGGGGGK.", ".KGGGGGGGGGLLGK.",
      ".KGGGGGGGGGGGGK.", ".KKKKKKKKKKKKKK.", "..KWWWWWWWWWWK..", "..KWKKKKKKKKWK..", "..KKKKKKKKKKKK..",
      "................"}},
    {8201,  // Undo: an arrow turning back to the left
     {"................", "................", "................", "....K...........", "...KK...........",
      "..KbKKKKKKK.....", ".KbbbbbbbbbKK...", "KbbbbbbbbbbbbK..", ".KbbbbbbbbbbbbK.", "..KbKKKKKKKbbbK.",
      "...KK.....KbbbK.", "....K......KbbK.", "...........KbbK.", "..........KbbK..", "..........KKK...",
      "................"}},
    {8203,  // Cut: scissors
     {"................", "...K.......K....", "...K.......K....", "...KK.....KK....", "....K.....K.....",
      "....KK...KK.....", ".....K...K......", ".....KK.KK......", "......KKK.......", ".......K........",
      "......b.b.......", "....bbb.bbb.....", "...b..b.b..b....", "...b..b.b..b....", "...b..b.b..b....",
      "....bb...bb....."}},
    {8204,  // Copy: two pages
     {"................", "KKKKKK..........", "KWWWWKK.........", "KWKKWKWK........", "KWWWWKKKKKKK....",
      "KWKKKWKWWWWKK...", "KWWWWWKWKKWKWK..", "KWKKKKKWWWWKKKK.", "KWWWWWKWKKKKKWK.", "KWKKKKKWWWWWWWK.",
      "KWWWWWKWKKKKKWK.", "KKKKKKKWWWWWWWK.", "......KWKKKKKWK.", "......KWWWWWWWK.", "......KKKKKKKKK.",
      "................"}},
    {8205,  // Paste: a clipboard and a page
     {"................", ".....KKKK.......", ".KKKKYYYYKKKK...", "KyyKYKKKKYKyyK..", "KyKKKKKKKKKKyK..",
      "KyyyyyyyyyyyyK..", "KyyyyyyKKKKKKK..", "KyyyyyyKWWWWKWK.", "KyyyyyyKWKKWKWWK", "KyyyyyyKWWWWKKKK",
      "KyyyyyyKWKKKKWWK", "KyyyyyyKWWWWWWWK", "KyyyyyyKWKKKKKWK", ".KKKKKKKWWWWWWWK", ".......KKKKKKKKK",
      "................"}},
    {8301,  // Find: binoculars
     {"................", "................", "..KKKK...KKKK...", "..KGGK...KGGK...", "..KGGK...KGGK...",
      ".KKKKKKKKKKKKKK.", ".KGGGKKGKKGGGGK.", "KKKKKKKGKKKKKKKK", "KGGGGGKKKGGGGGGK", "KGWWGGKKKGWWGGGK",
      "KGWWGGK.KGWWGGGK", "KGGGGGK.KGGGGGGK", "KGGGGGK.KGGGGGGK", "KKKKKKK.KKKKKKKK", "................",
      "................"}},
    {8302,  // Find again: binoculars and an arrow
     {"................", "..KKKK...KKKK...", "..KGGK...KGGK...", ".KKKKKKKKKKKKKK.", "KKKKKKKGKKKKKKKK",
      "KGGGGGKKKGGGGGGK", "KGWWGGK.KGWWGGGK", "KGGGGGK.KGGGGGGK", "KKKKKKK.KKKKKKKK", "................",
      "..........K.....", "..........KK....", "..bbbbbbbbbbK...", "..bbbbbbbbbbbK..", "..........KK....",
      "..........K....."}},
    {8303,  // Replace: A becomes B
     {"................", "...KK...........", "..K..K..........", ".K....K.........", ".KKKKKK.........",
      ".K....K.........", ".K....K....K....", "...........KK...", "....bbbbbbbbbK..", "...........KK...",
      "...........K....", "........KKKKK...", "........K....K..", "........KKKKK...", "........K....K..",
      "........KKKKK..."}},
    {8304,  // Replace again: A becomes B, twice
     {"................", "...KK...........", "..K..K..........", ".K....K.........", ".KKKKKK.........",
      ".K....K....K.K..", ".K....K....KK.KK", "....bbbbbbbbbbbK", "...........KK.KK", "...........K.K..",
      "................", "........KKKKK...", "........K....K..", "........KKKKK...", "........K....K..",
      "........KKKKK..."}},
    {8403,  // Run: a green triangle
     {"................", "....KK..........", "....KgK.........", "....KLgK........", "....KLLgK.......",
      "....KLLLgK......", "....KLLLLgK.....", "....KLLLLLgK....", "....KLLLLLLgK...", "....KLLLLLgK....",
      "....KLLLLgK.....", "....KLLLgK......", "....KLLgK.......", "....KLgK........", "....KgK.........",
      "....KK.........."}},
    {8406,  // Pause: two bars
     {"................", "................", "...KKKK..KKKK...", "...KbbK..KbbK...", "...KbbK..KbbK...",
      "...KbbK..KbbK...", "...KbbK..KbbK...", "...KbbK..KbbK...", "...KbbK..KbbK...", "...KbbK..KbbK...",
      "...KbbK..KbbK...", "...KbbK..KbbK...", "...KbbK..KbbK...", "...KKKK..KKKK...", "................",
      "................"}},
    {8407,  // Stop: a red square
     {"................", "................", "..KKKKKKKKKKKK..", "..KRRRRRRRRRRK..", "..KRRRRRRRRRRK..",
      "..KRRRRRRRRRRK..", "..KRRRRRRRRRRK..", "..KRRRRRRRRRRK..", "..KRRRRRRRRRRK..", "..KRRRRRRRRRRK..",
      "..KRRRRRRRRRRK..", "..KRRRRRRRRRRK..", "..KRRRRRRRRRRK..", "..KKKKKKKKKKKK..", "................",
      "................"}},
    {8511,  // Special characters: a paragraph mark
     {"................", "......KKKKKKK...", ".....KKKKK.K....", "....KKKKKK.K....", "....KKKKKK.K....",
      "....KKKKKK.K....", ".....KKKKK.K....", "......KKKK.K....", "........KK.K....", "........KK.K....",
      "........KK.K....", "........KK.K....", "........KK.K....", "........KK.K....", ".......KKK.KK...",
      "................"}},
    {8510,  // Whole page: a page of lines
     {"..KKKKKKKKK.....", "..KWWWWWWWKK....", "..KWKKKKWWKWK...", "..KWWWWWWWKKKK..", "..KWKKKKKKKWWK..",
      "..KWWWWWWWWWWK..", "..KWKKKKKKKKWK..", "..KWWWWWWWWWWK..", "..KWKKKKKKKKWK..", "..KWWWWWWWWWWK..",
      "..KWKKKKKKKKWK..", "..KWWWWWWWWWWK..", "..KWKKKKKWWWWK..", "..KWWWWWWWWWWK..", "..KKKKKKKKKKKK..",
      "................"}},
    {9601,  // Help: a question mark
     {"................", ".....KKKKKK.....", "....KbbbbbbK....", "...KbbKKKKbbK...", "...KbbK..KbbK...",
      "....KK...KbbK...", "........KbbK....", ".......KbbK.....", "......KbbK......", "......KbbK......",
      ".......KK.......", "................", "......KKKK......", "......KbbK......", "......KKKK......",
      "................"}},
};

// Turns one grid into pixels. When mirrored, column x lands in column 15 - x while the rows stay
// put: the arrow tip of Undo, at column 0 of row 7, goes to column 15 of row 7 and points right.
kit::Bitmap faceBitmap(const char* const rows[16], bool mirrored) {
    kit::Bitmap bitmap(16, 16, 0xC0C0C0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) bitmap.setPixel(mirrored ? 15 - x : x, y, inkOf(rows[y][x]));
    return bitmap;
}

// The picture's bytes as a 24-bit BMP file, registered under `id`.
void registerPicture(int id, const kit::Bitmap& bitmap) {
    kit::DibParts dib;
    std::string why;
    // On failure nothing is registered under the id and the reason is dropped; the remaining
    // pictures are still made.
    if (!kit::writeDib(bitmap, 24, &dib, &why)) return;
    const std::vector<std::uint8_t> bytes = kit::bmpFile(dib);
    kit::registerBitmapResource(id, bytes.data(), bytes.size());
}

// --- pictures ------------------------------------------------------------------

constexpr kit::Color kNavy = kit::rgb(16, 32, 72);
constexpr kit::Color kTeal = kit::rgb(24, 120, 128);
constexpr kit::Color kGold = kit::rgb(240, 200, 80);

// The colour `step` / `steps` of the way from a to b, channel by channel. Step 0 gives a, step
// equal to steps gives b, and steps must not be 0.
kit::Color blend(kit::Color a, kit::Color b, int step, int steps) {
    // Multiplying before dividing keeps the fraction in whole numbers; dividing first would give 0
    // for any step below steps. Navy to teal at 40 of 80: red 16 + 8 * 40 / 80 = 20, green 32 + 88
    // * 40 / 80 = 76, blue 72 + 56 * 40 / 80 = 100.
    const auto mix = [&](int x, int y) { return x + (y - x) * step / steps; };
    return kit::rgb(mix(kit::redOf(a), kit::redOf(b)), mix(kit::greenOf(a), kit::greenOf(b)),
                    mix(kit::blueOf(a), kit::blueOf(b)));
}

// A vertical fade from navy to teal.
void fillBackground(kit::Display& d, int width, int height) {
    // Bands two pixels high. As y stays below height, the last band stops just short of teal: at
    // height 32 it starts at y = 30 and is 23, 114, 124 where teal is 24, 120, 128.
    for (int y = 0; y < height; y += 2)
        d.fillRect(kit::Rect{0, y, width, y + 2}, kit::Brush::solid(blend(kNavy, kTeal, y, height)));
}

// The emblem: a sampled sine curve over a plotting grid, in a box.
void drawEmblem(kit::Display& d, const kit::Rect& box) {
    // Sizes below follow the box, so one routine serves the 80, 60 and 26 pixel emblems. The box
    // must be wider than 4 pixels, since w - 4 is a divisor in the curve.
    const int w = box.width(), h = box.height();
    d.fillRect(box, kit::Brush::solid(kit::rgb(250, 250, 245)));
    d.pushPen(kit::Pen::solid(kit::rgb(200, 210, 220)));
    // Three lines each way at the quarters: offsets 20, 40 and 60 in a box 80 wide, and 6, 13 and
    // 19 in one 26 wide, where the division rounds down.
    for (int i = 1; i < 4; ++i) {
        d.moveTo(box.left + w * i / 4, box.top);
        d.lineTo(box.left + w * i / 4, box.bottom);
        d.moveTo(box.left, box.top + h * i / 4);
        d.lineTo(box.right, box.top + h * i / 4);
    }
    d.popPen();
    // The curve thins with the box: 3 pixels at width 80, 2 at 60, 1 at 26. The lower limit keeps
    // the width from becoming 0 in a box narrower than 24.
    d.pushPen(kit::Pen::solid(kNavy, std::max(1, w / 24)));
    const double pi = 3.14159265358979323846;
    // One whole period over w - 4 pixels, starting 2 pixels inside the left edge.
    for (int x = 0; x <= w - 4; ++x) {
        // The sine is subtracted because y grows downwards. With w and h at 80 the peak is at x =
        // 19, where 80 * 0.32 = 25.6 rounds to 26 and y is box.top + 14; the trough at x = 57 is
        // box.top + 66.
        const int y = box.top + h / 2 - static_cast<int>(std::lround(std::sin(2 * pi * x / (w - 4)) * h * 0.32));
        // The first point only sets the position; a line to it would start from wherever the grid
        // drawing stopped.
        if (x == 0) d.moveTo(box.left + 2, y);
        else d.lineTo(box.left + 2 + x, y);
    }
    d.popPen();
    d.pushPen(kit::Pen::solid(kit::rgb(200, 40, 40)));
    d.pushBrush(kit::Brush::solid(kit::rgb(200, 40, 40)));
    // The dots' radius: 4 at width 80, 3 at 60, and at 26 the lower limit of 2 in place of 1.
    const int r = std::max(2, w / 20);
    // Five samples at the quarters of the period, for width 80 at x = 0, 19, 38, 57 and 76:
    // middle, peak, middle, trough, middle.
    for (int k = 0; k <= 4; ++k) {
        const int x = (w - 4) * k / 4;
        // Must stay the same formula as the curve's, or the dots leave the line.
        const int y = box.top + h / 2 - static_cast<int>(std::lround(std::sin(2 * pi * x / (w - 4)) * h * 0.32));
        d.ellipse(box.left + 2 + x - r, y - r, box.left + 2 + x + r + 1, y + r + 1);
    }
    d.popBrush();
    d.popPen();
    d.pushPen(kit::Pen::solid(kNavy));
    // With the null brush the rectangle is only an outline; a solid one would paint over the
    // finished curve. The frame comes last so that it runs over the grid ends and the outer dots.
    d.pushBrush(kit::Brush::null());
    d.rectangle(box.left, box.top, box.right, box.bottom);
    d.popBrush();
    d.popPen();
}

// Writes one line of text at x, y. If the font cannot be made the text is left out and the picture
// is otherwise completed. Colour and background mode stay set on the display afterwards, while the
// font is taken off again.
void drawText(kit::Display& d, int x, int y, const char* face, int pixels, int weight, kit::Color color,
              const std::string& text) {
    kit::FontRequest request;
    request.face = face;
    // Negative as in the font sample, where the number of pixels is the character height.
    request.height = -pixels;
    request.weight = weight;
    std::unique_ptr<kit::Font> font = kit::Font::create(request);
    if (!font) return;
    d.pushFont(font.get());
    d.setTextColor(color);
    d.setBackgroundMode(kit::bkmode::transparent);
    d.textOut(x, y, text);
    // The font belongs to this function and is destroyed on return, so it has to come off the
    // display first.
    d.popFont();
}

kit::Bitmap splashPicture() {
    // The bitmap is declared before the display that draws into it, so it outlives that display's
    // use of it.
    kit::Bitmap bitmap = kit::Bitmap::compatible(kSplashWidth, kSplashHeight);
    kit::RasterDisplay d(bitmap);
    fillBackground(d, kSplashWidth, kSplashHeight);
    // An emblem of 80 x 80 whose right edge at 98 leaves a gap before the title text at 114. The
    // positions here are fixed pixels and do not follow kSplashWidth or kSplashHeight, so a new
    // size needs a new layout.
    drawEmblem(d, kit::Rect{18, 22, 98, 102});
    drawText(d, 114, 24, "Liberation Serif", 44, 700, kit::rgb(255, 255, 255), "Pelmor");
    drawText(d, 116, 76, "Liberation Sans", 13, 400, kGold, std::string("Version ") + pelmorVersion());
    d.fillRect(kit::Rect{18, 122, 270, 124}, kit::Brush::solid(kGold));
    drawText(d, 18, 134, "Liberation Sans", 13, 400, kit::rgb(230, 240, 245), pelmorDescription());
    // This line is part of the bitmap itself, so it cannot change as the start goes on.
    drawText(d, 18, 156, "Liberation Sans", 11, 400, kit::rgb(170, 200, 210), "Starting ...");
    return bitmap;
}

kit::Bitmap aboutPicture() {
    kit::Bitmap bitmap = kit::Bitmap::compatible(80, 80);
    kit::RasterDisplay d(bitmap);
    fillBackground(d, 80, 80);
    // A margin of 10 pixels all round leaves the emblem 60 x 60.
    drawEmblem(d, kit::Rect{10, 10, 70, 70});
    return bitmap;
}

kit::Bitmap iconPicture() {
    kit::Bitmap bitmap = kit::Bitmap::compatible(32, 32);
    kit::RasterDisplay d(bitmap);
    fillBackground(d, 32, 32);
    // The margin of 3 leaves 26 x 26, where the emblem's curve is 1 pixel wide and its dots take
    // their smallest radius.
    drawEmblem(d, kit::Rect{3, 3, 29, 29});
    return bitmap;
}

// A program window's icon: a sheet of program lines with its corner turned
// down, on the application's background.
kit::Bitmap programIconPicture() {
    kit::Bitmap bitmap = kit::Bitmap::compatible(32, 32);
    kit::RasterDisplay d(bitmap);
    fillBackground(d, 32, 32);
    d.pushPen(kit::Pen::solid(kNavy));
    d.pushBrush(kit::Brush::solid(kit::rgb(250, 250, 245)));
    // The sheet's outline with its top right corner cut off along the slant from (20, 3) to (26,
    // 9).
    const kit::Point sheet[] = {{6, 3}, {20, 3}, {26, 9}, {26, 29}, {6, 29}};
    d.polygon(sheet, 5);
    d.popBrush();
    d.pushBrush(kit::Brush::solid(kGold));
    // The turned-down flap shares that slant and folds in to (20, 9). The navy pen is still in
    // place, so the flap gets the same outline as the sheet.
    const kit::Point corner[] = {{20, 3}, {20, 9}, {26, 9}};
    d.polygon(corner, 3);
    d.popBrush();
    d.popPen();
    // The lines of the listing, indented as a procedure's body.
    const int indents[] = {0, 3, 3, 6, 3, 0};
    // Widths in pixels, paired by index with the indents. The longest reach is the second line's,
    // 9 + 3 + 12 = 24, inside the sheet's right edge at 26.
    const int lengths[] = {10, 12, 9, 8, 11, 6};
    // Lines one pixel high, three apart, from y = 12 to y = 27, above the sheet's bottom at 29.
    // The first and last are red, the body between them navy.
    for (int i = 0; i < 6; ++i)
        d.fillRect(kit::Rect{9 + indents[i], 12 + 3 * i, 9 + indents[i] + lengths[i], 13 + 3 * i},
                   kit::Brush::solid(i == 0 || i == 5 ? kit::rgb(200, 40, 40) : kNavy));
    return bitmap;
}

}  // namespace

void registerProgBarFaces() {
    for (const Face& f : faces) {
        registerPicture(f.command, faceBitmap(f.rows, false));
        // Redo is Undo turned the other way.
        if (f.command == 8201) registerPicture(8202, faceBitmap(f.rows, true));
    }
}

// Includes the button faces, so no separate call for them is needed. The pictures are drawn during
// this call, which fixes the version and description text in the splash.
void registerAppPictures() {
    registerProgBarFaces();
    registerPicture(kSplashPicture, splashPicture());
    registerPicture(kAboutPicture, aboutPicture());
    registerPicture(kAppIcon, iconPicture());
    registerPicture(kProgramIcon, programIconPicture());
}
