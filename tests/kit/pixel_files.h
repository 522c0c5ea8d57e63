// Shared by the picture, image and bitmap tests: pixels as other programs
// wrote them, read apart from our own readers. ImageMagick's pixel
// enumeration ("txt:" output: "x,y: (r,g,b)  #RRGGBB ..." lines under a
// header with the size) and binary PPM files (P6, as pdftoppm writes them),
// both as 0xRRGGBB words row by row from the top.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace pixelfiles {

struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// An ImageMagick enumeration; pixels it does not list are 0xFFFFFFFF.
inline Pixels parseListing(const std::string& text) {
    Pixels l;
    std::istringstream in(text);
    std::string line;
    std::getline(in, line);
    std::sscanf(line.c_str(), "# ImageMagick pixel enumeration: %d,%d", &l.width, &l.height);
    if (l.width <= 0 || l.height <= 0) return Pixels{};
    l.pixels.assign(static_cast<std::size_t>(l.width) * static_cast<std::size_t>(l.height), 0xFFFFFFFFu);
    while (std::getline(in, line)) {
        int x = 0, y = 0;
        unsigned rgb = 0;
        const std::size_t hash = line.find('#');
        if (std::sscanf(line.c_str(), "%d,%d:", &x, &y) != 2 || hash == std::string::npos) continue;
        if (x < 0 || y < 0 || x >= l.width || y >= l.height) continue;
        std::sscanf(line.c_str() + hash + 1, "%6x", &rgb);
        l.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(l.width) + static_cast<std::size_t>(x)] = rgb;
    }
    return l;
}

inline Pixels readListing(const std::string& path) {
    std::ifstream in(path);
    return parseListing(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// A binary PPM (P6, maximum 255); empty when it is not one.
inline Pixels readPpm(const std::string& path) {
    Pixels p;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> p.width >> p.height >> maxValue;
    in.get();
    if (magic != "P6" || p.width <= 0 || p.height <= 0) return Pixels{};
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (std::uint32_t& v : p.pixels) {
        unsigned char rgb[3] = {0, 0, 0};
        in.read(reinterpret_cast<char*>(rgb), 3);
        v = (static_cast<std::uint32_t>(rgb[0]) << 16) | (rgb[1] << 8) | rgb[2];
    }
    return p;
}

}  // namespace pixelfiles
