// Shared by the picture tests: a document on A4 with the default margins,
// its screen at 96 dpi and its reference printer at 600, and files written
// byte for byte.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "document/info/docinfo.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/metafile_display.h"
#include "kit/metafile/wmf.h"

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

// A metafile of one filled rectangle, recorded in a window of windowWidth x
// windowHeight units with a frame of frameWidth x frameHeight hundredths of
// a millimetre.
inline kit::Metafile rectangleMetafile(int windowWidth, int windowHeight, int frameWidth, int frameHeight,
                                       const kit::Rect& rect, std::uint32_t colour) {
    kit::Bitmap referencePixels(4, 4, 0);
    kit::RasterDisplay reference(referencePixels);
    kit::MetafileDisplay md(reference);
    md.setFrame(kit::Rect{0, 0, frameWidth, frameHeight});
    md.lock();
    md.setMapMode(kit::mapmode::anisotropic);
    md.setWindowExt(windowWidth, windowHeight);
    md.fillRect(rect, kit::Brush::solid(colour));
    md.unlock();
    return md.close();
}

}  // namespace picturetest
