// libFuzzer target: any bytes, read as a packed DIB, as a BMP file and as
// monochrome rows. The sanitizers judge the reading; a DIB that reads is
// written again and must read back to the same pixels.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kit/draw/bitmap.h"
#include "kit/draw/dib.h"

namespace {

bool samePixels(const kit::Bitmap& a, const kit::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            std::uint32_t p = 0, q = 0;
            a.pixel(x, y, &p);
            b.pixel(x, y, &q);
            if (p != q) return false;
        }
    return true;
}

// A bitmap that reads is written as 24 bits (every colour kept) and read
// again: the pixels must survive.
void roundTrip(const kit::Bitmap& read) {
    kit::DibParts written;
    std::string why;
    kit::Bitmap again;
    if (!kit::writeDib(read, 24, &written, &why) || !kit::readDib(written.bytes(), &again, &why) ||
        !samePixels(read, again))
        std::abort();
}

void readAll(const kit::DibBytes& dib) {
    kit::Bitmap bitmap;
    kit::MonoRows rows;
    std::string why;
    if (kit::readDib(dib, &bitmap, &why) && bitmap.width() * bitmap.height() <= 4096) roundTrip(bitmap);
    if (kit::readDib(dib, &rows, &why)) {
        kit::DibParts written;
        kit::MonoRows again;
        if (!kit::writeDib(rows, &written, &why) || !kit::readDib(written.bytes(), &again, &why) ||
            again.bits != rows.bits)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Copies of exactly the input's length, so a read past them is caught.
    const std::vector<std::uint8_t> bytes(data, data + size);
    readAll(kit::packedDib(bytes.data(), bytes.size()));
    kit::DibBytes file;
    std::string why;
    if (kit::bmpDib(bytes.data(), bytes.size(), &file, &why)) readAll(file);
    // The input split in two, as a document record keeps a DIB's info and bits.
    if (size > 2) {
        const std::size_t split = data[0] % size;
        const std::vector<std::uint8_t> info(data + 1, data + 1 + split), bits(data + 1 + split, data + size);
        readAll({info.data(), info.size(), bits.data(), bits.size()});
    }
    return 0;
}
