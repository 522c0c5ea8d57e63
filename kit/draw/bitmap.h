// Bitmaps in memory: pictures read from files whose pixels the system reads
// and writes one by one, the kept drawings of objects (bitmaps compatible
// with a display, 32 bits per pixel) and monochrome bitmaps (1 bit per
// pixel, black and white); bitmap displays draw into any of them. Colours
// are 0xRRGGBB, red the high byte. Reading accepts BMP and the other formats
// the platform's image reader knows (PNG, JPEG, GIF ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {

// The pixels of a monochrome bitmap as bits: rows top-down, each starting on
// a 32-bit boundary (stride(width) bytes); in a row the first pixel is the
// most significant bit of the first byte; bit 1 is white and bit 0 black.
// The padding bits past the width are 1, so code that inverts the bits to
// find ink finds none there. The same form goes in and out of 1-bit DIBs
// (kit/draw/dib.h).
struct MonoRows {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;  // height x stride(width) bytes

    static std::size_t stride(int width) { return (static_cast<std::size_t>(width) + 31) / 32 * 4; }
};

// What GetObject tells of a bitmap: its size, the bytes of one row in a
// word-aligned layout, one plane and its bits per pixel.
struct BitmapInfo {
    int width = 0;
    int height = 0;
    int widthBytes = 0;
    int planes = 1;
    int bitsPerPixel = 0;
};

class Bitmap {
public:
    // The colour of the memory display pictures were read through: white.
    static constexpr std::uint32_t kBackground = 0xFFFFFF;

    // An empty bitmap (0 x 0).
    Bitmap();
    // A width x height bitmap filled with `fill`; empty when a size is not
    // positive or the memory cannot be had.
    Bitmap(int width, int height, std::uint32_t fill = 0x000000);
    // A width x height bitmap compatible with every display (32 bits per
    // pixel, opaque), all black: the kind drawings are kept in.
    static Bitmap compatible(int width, int height);
    // A width x height monochrome bitmap, all black; empty when a size is
    // not positive or the memory cannot be had. Whatever is drawn into it
    // becomes black or white, by the nearer of the two.
    static Bitmap monochrome(int width, int height);
    ~Bitmap();
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);
    Bitmap(Bitmap&& other) noexcept;
    Bitmap& operator=(Bitmap&& other) noexcept;

    // Reads a picture file, named in single-byte Windows-1252 text. False,
    // leaving the bitmap empty, when the file is missing or not a picture.
    bool load(const std::string& fileName);
    // Reads a picture from the bytes of a picture file; false, leaving the
    // bitmap empty, when they are no picture.
    bool loadFromBytes(const unsigned char* bytes, std::size_t count);

    bool isEmpty() const;
    int width() const;
    int height() const;
    // 1 for a monochrome bitmap, 32 otherwise.
    int bitsPerPixel() const;
    bool isMonochrome() const { return bitsPerPixel() == 1; }
    BitmapInfo info() const;

    // The colour of the pixel at (x, y), y = 0 the top row; translucent
    // pixels are shown over white. False (and *rgb untouched) outside the
    // bitmap.
    bool pixel(int x, int y, std::uint32_t* rgb) const;
    // Sets a pixel (opaque; on a monochrome bitmap the nearer of black and
    // white); false outside the bitmap.
    bool setPixel(int x, int y, std::uint32_t rgb);
    // Sets a pixel with its opacity, 0 (transparent) to 255 (opaque).
    bool setPixel(int x, int y, std::uint32_t rgb, int alpha);

    // Writes the picture in the format its file name's extension names
    // (".bmp", ".png", ...), the name in Windows-1252 text; false when the
    // bitmap is empty or the file cannot be written.
    bool save(const std::string& fileName) const;
    // The picture as the bytes of a PNG file (of grey levels when every
    // pixel is opaque grey); false when the bitmap is empty or cannot be written so.
    bool pngBytes(std::vector<std::uint8_t>* out) const;
    // The pixels per inch the picture is meant to be shown at, which its
    // PNG bytes and files carry, so that a program that places pictures at
    // their physical size shows it at the size it was drawn for. A bitmap
    // made here, or read from a file that gives none, answers the screen's
    // usual 96.
    void setDotsPerInch(int dpi);
    int dotsPerInch() const;

    // The pixels as monochrome rows (white and black; the pixels of a
    // colour bitmap give the nearer of the two). Empty for an empty bitmap.
    MonoRows monochromeBits() const;
    // The same with every pixel that is not white black, however light
    // (the blended edge of a glyph): all that anything drawn touched.
    MonoRows paintedBits() const;

    struct State;
    // Kit-internal: a bitmap sharing the pixels of a display or another
    // bitmap (null: an empty bitmap).
    explicit Bitmap(std::shared_ptr<State> shared);
    State& state() const { return *d_; }
    // Kit-internal: the pixels, shared with the displays drawing into them.
    const std::shared_ptr<State>& sharedState() const { return d_; }

private:
    std::shared_ptr<State> d_;
};

}  // namespace kit
