// Shared by the picture tests: a document on A4 with the default margins,
// its screen at 96 dpi and its reference printer at 600, and files written
// byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "document/info/docinfo.h"

namespace picturetest {

struct Owner {
    Owner() {
        doc.setScreenDpi(96, 96);
        doc.setPrinterDpi(600, 600);
        doc.paperWidth = 210;
        doc.paperHeight = 297;
        doc.margins[0] = doc.margins[2] = 31.75;
        doc.margins[1] = doc.margins[3] = 25.4;
    }
    qDocInfo doc;
};

inline void writeAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace picturetest
