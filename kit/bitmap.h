// Bitmaps in memory whose pixels the system reads and writes one by one:
// pictures that programs read into matrices, and the button and marker
// bitmaps that are recoloured to the system colours. Colours are 0xRRGGBB,
// red the high byte. Reading accepts BMP and the other formats the
// platform's image reader knows (PNG, JPEG, GIF ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kit {

class Bitmap {
public:
    // The colour of the memory display pictures were read through: white.
    static constexpr std::uint32_t kBackground = 0xFFFFFF;

    // An empty bitmap (0 x 0).
    Bitmap();
    // A width x height bitmap filled with `fill`; empty when a size is not
    // positive or the memory cannot be had.
    Bitmap(int width, int height, std::uint32_t fill = 0x000000);
    ~Bitmap();
    Bitmap(const Bitmap& other);
    Bitmap& operator=(const Bitmap& other);

    // Reads a picture file, named in single-byte Windows-1252 text. False,
    // leaving the bitmap empty, when the file is missing or not a picture.
    bool load(const std::string& fileName);
    // Reads a picture from the bytes of a picture file; false, leaving the
    // bitmap empty, when they are no picture.
    bool loadFromBytes(const unsigned char* bytes, std::size_t count);

    bool isEmpty() const;
    int width() const;
    int height() const;

    // The colour of the pixel at (x, y), y = 0 the top row; translucent
    // pixels are shown over white. False (and *rgb untouched) outside the
    // bitmap.
    bool pixel(int x, int y, std::uint32_t* rgb) const;
    // Sets a pixel (opaque); false outside the bitmap.
    bool setPixel(int x, int y, std::uint32_t rgb);
    // Sets a pixel with its opacity, 0 (transparent) to 255 (opaque).
    bool setPixel(int x, int y, std::uint32_t rgb, int alpha);

    // Writes the picture in the format its file name's extension names
    // (".bmp", ".png", ...), the name in Windows-1252 text; false when the
    // bitmap is empty or the file cannot be written.
    bool save(const std::string& fileName) const;

    struct State;
    State& state() const { return *d_; }

private:
    std::unique_ptr<State> d_;
};

}  // namespace kit
