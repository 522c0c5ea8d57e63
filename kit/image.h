// Pictures read from files into memory: the bitmap that the system reads
// pixel colours from. Reading accepts BMP and the other formats the
// platform's image reader knows (PNG, JPEG, GIF ...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

class Bitmap {
public:
    // The colour a pixel that cannot be read answers: white, as the memory
    // display that the original read pictures through was painted.
    static constexpr std::uint32_t kBackground = 0xFFFFFF;

    Bitmap() = default;

    // Reads a picture file, named in single-byte Windows-1252 text. False,
    // leaving the bitmap empty, when the file is missing or not a picture.
    bool load(const std::string& fileName);
    // Reads a picture from bytes in memory (the contents of a picture file).
    bool loadFromBytes(const unsigned char* bytes, std::size_t count);

    bool isEmpty() const { return pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }

    // The colour of the pixel at (x, y), y = 0 the top row, as 0xRRGGBB
    // (red the high byte). Translucent pixels are shown over white. Outside
    // the picture the answer is false and *rgb is kBackground.
    bool pixel(int x, int y, std::uint32_t* rgb) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;  // row-major, top row first
};

}  // namespace kit
