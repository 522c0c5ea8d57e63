/*
 * Converts between device-independent bitmaps (DIBs), the pixel format of BMP files, and the kit's
 * bitmaps and monochrome rows. Reading starts with readDibLayout(), which checks the header and
 * works out where the colour table and rows lie; the decoding steps trust that layout and do no
 * bounds checks of their own, so it must succeed first. Writing sizes and zeroes both parts, then
 * fills in the colour table and rows, and packDib() and bmpFile() join the parts into one block.
 * Failures return false with an optional reason, or an empty or zero result where there is no
 * reason to give. Rows are stored bottom-up unless the header's height is negative.
 */
#include "kit/draw/dib.h"

#include <QImage>

#include <algorithm>
#include <bit>
#include <cstring>

#include "kit/draw/bitmap.h"
#include "kit/draw/le_bytes.h"
#include "kit/qt/draw/bitmaps.h"

namespace kit {

namespace {

// Returns false so that a check can refuse and give its reason in one statement; callers that need
// no reason pass null.
bool fail(std::string* why, std::string reason) {
    if (why) *why = std::move(reason);
    return false;
}

std::string num(std::uint64_t v) { return std::to_string(v); }

// Size 12 is the short header with 16-bit sides. The longer ones all begin with the same 40 bytes,
// so one set of offsets reads them.
bool knownHeaderSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// A bit field of a 16- or 32-bit pixel: one run of set bits inside the
// pixel's width.
bool validMask(std::uint32_t mask, int bitCount) {
    if (mask == 0) return false;
    // The test for 32 comes first because shifting a 32-bit value by 32 is undefined.
    if (bitCount < 32 && (mask >> bitCount) != 0) return false;
    // With its low zeros gone, an unbroken run plus one shares no bit with itself: 0x7C00 gives
    // 0x1F & 0x20 = 0 and passes, 0x5C00 gives 0x17 & 0x18 = 0x10 and is refused.
    const std::uint32_t run = mask >> std::countr_zero(mask);
    return (run & (run + 1)) == 0;
}

// How one bit field becomes an 8-bit channel: a narrower field repeats its
// bits (5 bits abcde give abcdeabc), a wider one keeps its top 8 bits.
struct Field {
    int shift = 0;
    int width = 1;
    std::uint32_t max = 1;  // the field's largest value

    // The mask must not be 0: the count of trailing zeros would be 32, and shifting by that is
    // undefined.
    explicit Field(std::uint32_t mask) {
        shift = std::countr_zero(mask);
        max = mask >> shift;
        width = std::bit_width(max);
    }
    std::uint32_t channel(std::uint32_t pixel) const {
        const std::uint32_t v = (pixel >> shift) & max;
        if (width >= 8) return v >> (width - 8);
        std::uint32_t c = 0;
        // Copies of the field are laid down from the top bit until the byte is full. For the 5-bit
        // value 10110, at = 3 gives 0xB0 and at = -2 adds 0x05, making 0xB5; a field with all bits
        // set thus gives exactly 255.
        for (int at = 8 - width; at > -width; at -= width) c |= at >= 0 ? v << at : v >> -at;
        return c & 0xFF;
    }
};

// The colour of a pixel as the kit's bitmaps read it: translucent pixels are
// shown over white.
std::uint32_t opaqueRgb(QRgb c) {
    const unsigned a = static_cast<unsigned>(qAlpha(c));
    if (a == 255) return c & 0xFFFFFFu;
    // Adding 127 before the division rounds to the nearest value: a black channel at opacity 128
    // gives (255 * 127 + 127) / 255 = 127.
    auto over = [a](int channel) {
        return (static_cast<unsigned>(channel) * a + 255u * (255u - a) + 127u) / 255u;
    };
    return (over(qRed(c)) << 16) | (over(qGreen(c)) << 8) | over(qBlue(c));
}

// The palette of a layout as 0xFFRRGGBB words; indexes past the table are
// black.
void readPalette(const DibLayout& layout, const std::uint8_t* info, std::uint32_t palette[256]) {
    // Entries are blue, green, red; after the longer headers a fourth byte follows, which is
    // skipped. The layout must come from readDibLayout(), which has made sure that the whole table
    // lies inside the info part.
    const std::size_t entry = layout.headerSize == 12 ? 3 : 4;
    for (std::uint32_t i = 0; i < 256; ++i) {
        palette[i] = 0xFF000000u;
        if (i >= layout.colours) continue;
        const std::uint8_t* p = info + layout.tableOffset + i * entry;
        palette[i] |= (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    }
}

// The bits a checked layout reads, or a refusal when they are not all there.
bool checkBits(const DibLayout& layout, const DibBytes& dib, std::string* why) {
    // An image size of 0 means the header does not state one. A stated size may exceed what the
    // rows need, and then all of it has to be there.
    if (layout.imageSize != 0 && layout.imageSize > dib.bitsSize)
        return fail(why, "the bitmap's bits are cut short: its header gives " + num(layout.imageSize) +
                             " bytes, " + num(dib.bitsSize) + " are there");
    if (layout.bitsSize > dib.bitsSize || !dib.bits)
        return fail(why, "the bitmap's bits are cut short: its rows need " + num(layout.bitsSize) + " bytes, " +
                             num(dib.bitsSize) + " are there");
    return true;
}

// Decodes one stored row into layout.width opaque pixels. The source must hold a full row and the
// target that many words; the palette serves depths up to 8, the fields serve 16 bits and 32 bits
// with masks.
void decodeRow(const DibLayout& layout, const std::uint8_t* src, const std::uint32_t palette[256],
               const Field fields[3], QRgb* out) {
    const int w = layout.width;
    switch (layout.bitCount) {
    case 1:
        for (int x = 0; x < w; ++x) out[x] = palette[(src[x >> 3] >> (7 - (x & 7))) & 1];
        break;
    case 4:
        // Two pixels share a byte, the left one in the high half: 0x2F gives index 2, then 15.
        for (int x = 0; x < w; ++x) out[x] = palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
        break;
    case 8:
        for (int x = 0; x < w; ++x) out[x] = palette[src[x]];
        break;
    case 16:
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = le::u16(src + 2 * x);
            out[x] = 0xFF000000u | (fields[0].channel(p) << 16) | (fields[1].channel(p) << 8) | fields[2].channel(p);
        }
        break;
    case 24:
        for (int x = 0; x < w; ++x, src += 3)
            out[x] = 0xFF000000u | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
        break;
    case 32:
        // Without bit fields the bytes are blue, green, red and one that is ignored, so no opacity
        // is taken from the file.
        if (layout.compression == 0) {
            for (int x = 0; x < w; ++x, src += 4)
                out[x] = 0xFF000000u | (std::uint32_t{src[2]} << 16) | (std::uint32_t{src[1]} << 8) | src[0];
        } else {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t p = le::u32(src + 4 * x);
                out[x] =
                    0xFF000000u | (fields[0].channel(p) << 16) | (fields[1].channel(p) << 8) | fields[2].channel(p);
            }
        }
        break;
    }
}

// A bitmap's pixels as a 32-bit image whose rows can be read directly.
QImage readableImage(const Bitmap& bitmap) {
    // Returned by value: a 32-bit image only shares its pixels with the bitmap, so nothing is
    // copied in the usual case.
    const QImage& image = qt::imageOf(bitmap);
    if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32) return image;
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Fills a 40-byte header that must already be zeroed, as the fields after the image size are not
// written. A negative height, which marks top-down rows, is stored in two's complement.
void writeHeader(std::uint8_t* p, std::int32_t width, std::int32_t height, int bitCount, std::uint32_t imageSize) {
    le::put32(p, 40);
    le::put32(p + 4, static_cast<std::uint32_t>(width));
    le::put32(p + 8, static_cast<std::uint32_t>(height));
    le::put16(p + 12, 1);
    le::put16(p + 14, static_cast<std::uint16_t>(bitCount));
    le::put32(p + 16, 0);  // compression
    le::put32(p + 20, imageSize);
    // Resolution, colours used and colours important stay 0.
}

// Starts a written DIB: its info part with the header filled and the table
// zeroed, and its bits zeroed.
bool startDib(int width, int height, int b, bool topDown, DibParts* out, std::string* why) {
    const int bitCount = dibBitCountFor(b);
    // The count is clamped at 0 for the message only, because num() takes an unsigned value.
    if (bitCount == 0) return fail(why, "a bitmap of " + num(static_cast<std::uint64_t>(std::max(b, 0))) +
                                            " bits per pixel cannot be written as a DIB");
    if (width <= 0 || height <= 0) return fail(why, "an empty bitmap cannot be written as a DIB");
    const std::uint32_t imageSize = dibImageSizeFor(width, height, b);
    if (imageSize == 0) return fail(why, "the bitmap is too large for a DIB");
    // The zeroes matter: unused table entries stay black, row padding stays 0, and the indexed
    // writer merges pixels into the bytes with OR.
    out->info.assign(dibInfoSizeFor(b), 0);
    writeHeader(out->info.data(), width, topDown ? -height : height, bitCount, imageSize);
    out->bits.assign(imageSize, 0);
    return true;
}

}  // namespace

// Every reader passes through here. The checks run in an order that lets each read rely on the
// ones before it, and the caller's layout is written only after the last, so a refusal leaves it
// unchanged.
bool readDibLayout(const std::uint8_t* info, std::size_t infoSize, DibLayout* layout, std::string* why) {
    if (!info || infoSize < 4) return fail(why, "the bitmap header is cut short");
    DibLayout l;
    l.headerSize = le::u32(info);
    if (!knownHeaderSize(l.headerSize))
        return fail(why, "the bitmap header has an unknown size (" + num(l.headerSize) + " bytes)");
    if (infoSize < l.headerSize)
        return fail(why, "the bitmap header is cut short: " + num(infoSize) + " of its " + num(l.headerSize) +
                             " bytes are there");
    // Held in 64 bits so that negating the lowest 32-bit height cannot overflow; it becomes
    // 2147483648.
    std::int64_t height = 0;
    unsigned planes = 0;
    std::uint32_t colourCount = 0;
    if (l.headerSize == 12) {
        // The short header's sides are unsigned, so such a bitmap is never top-down; it has no
        // fields for compression, image size or colour count.
        l.width = le::u16(info + 4);
        height = le::u16(info + 6);
        planes = le::u16(info + 8);
        l.bitCount = le::u16(info + 10);
    } else {
        l.width = le::i32(info + 4);
        height = le::i32(info + 8);
        planes = le::u16(info + 12);
        l.bitCount = le::u16(info + 14);
        l.compression = le::u32(info + 16);
        l.imageSize = le::u32(info + 20);
        colourCount = le::u32(info + 32);
    }
    if (planes != 1) return fail(why, "the bitmap has " + num(planes) + " planes (a DIB has 1)");
    const int b = l.bitCount;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return fail(why, "the bitmap has " + num(static_cast<std::uint64_t>(b)) + " bits per pixel");
    if (l.headerSize == 12 && (b == 16 || b == 32))
        return fail(why, "a bitmap with the short header has " + num(static_cast<std::uint64_t>(b)) +
                             " bits per pixel");
    // Kind 3 means the pixels are uncompressed but come with their own channel masks, which only
    // 16- and 32-bit pixels can have.
    if (l.compression == 3) {
        if (b != 16 && b != 32) return fail(why, "bit fields are given for a bitmap of " +
                                                     num(static_cast<std::uint64_t>(b)) + " bits per pixel");
    } else if (l.compression != 0) {
        return fail(why, "the bitmap is compressed (kind " + num(l.compression) + "), which is not read");
    }
    if (l.width < 1 || l.width > kDibMaxSide)
        return fail(why, "the bitmap's width " + std::to_string(l.width) + " is outside 1 to " +
                             std::to_string(kDibMaxSide));
    l.topDown = height < 0;
    if (height < 0) height = -height;
    if (height < 1 || height > kDibMaxSide)
        return fail(why, "the bitmap's height is outside 1 to " + std::to_string(kDibMaxSide));
    l.height = static_cast<std::int32_t>(height);
    // Both sides may be within range and their product still too large, so the pixel count has a
    // limit of its own, multiplied in 64 bits.
    if (std::int64_t{l.width} * l.height > kDibMaxPixels)
        return fail(why, "the bitmap has more than " + std::to_string(kDibMaxPixels) + " pixels");

    if (b <= 8) {
        const std::uint32_t most = 1u << b;
        if (colourCount > most)
            return fail(why, "the bitmap's colour table has " + num(colourCount) + " entries, more than " +
                                 num(most));
        // A count of 0 stands for the full table: 16 entries at 4 bits.
        l.colours = colourCount == 0 ? most : colourCount;
    } else {
        // Deeper pixels do not use a table, but one may be present; it is counted so that the bits
        // of a packed DIB are found after it.
        l.colours = colourCount;
    }

    std::size_t masksEnd = l.headerSize;
    if (l.compression == 3) {
        // After a 40-byte header the masks follow as 12 extra bytes, pushing the table to 52.
        // Longer headers hold them inside, at the same offset 40, so the loop below reads both
        // kinds alike.
        if (l.headerSize == 40) masksEnd = 52;
        if (infoSize < 52) return fail(why, "the bitmap's bit fields are cut short");
        for (int i = 0; i < 3; ++i) {
            l.masks[i] = le::u32(info + 40 + 4 * i);
            if (!validMask(l.masks[i], b)) return fail(why, "the bitmap's bit fields are not valid");
        }
        if ((l.masks[0] & l.masks[1]) || (l.masks[0] & l.masks[2]) || (l.masks[1] & l.masks[2]))
            return fail(why, "the bitmap's bit fields overlap");
    } else if (b == 16) {
        // Without masks a 16-bit pixel has 5 bits for each channel and its top bit is unused, so
        // 0x7FFF is white.
        l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
    } else if (b == 32) {
        l.masks[0] = 0xFF0000, l.masks[1] = 0xFF00, l.masks[2] = 0xFF;
    }
    l.tableOffset = masksEnd;
    // Computed in 64 bits, because a colour count from the file times 4 can exceed 32 bits.
    const std::uint64_t tableEnd = masksEnd + std::uint64_t{l.colours} * (l.headerSize == 12 ? 3 : 4);
    if (tableEnd > infoSize)
        return fail(why, "the bitmap's colour table is cut short: it needs " + num(tableEnd) + " bytes of header, " +
                             num(infoSize) + " are there");
    l.infoSize = static_cast<std::size_t>(tableEnd);

    // Rows are padded to 4 bytes: 10 pixels of 24 bits take 30 bytes and are stored in (240 + 31)
    // / 32 * 4 = 32.
    l.stride = (static_cast<std::size_t>(l.width) * static_cast<std::size_t>(b) + 31) / 32 * 4;
    l.bitsSize = l.stride * static_cast<std::size_t>(l.height);
    if (l.imageSize != 0 && l.imageSize < l.bitsSize)
        return fail(why, "the bitmap's image size " + num(l.imageSize) + " is less than its rows need (" +
                             num(l.bitsSize) + " bytes)");
    *layout = l;
    return true;
}

DibBytes packedDib(const std::uint8_t* bytes, std::size_t count) {
    DibLayout layout;
    // With an unreadable header all bytes count as info and there are no bits; a later readDib()
    // then meets the same header and gives the reason.
    if (!readDibLayout(bytes, count, &layout, nullptr)) return {bytes, count, nullptr, 0};
    return {bytes, layout.infoSize, bytes + layout.infoSize, count - layout.infoSize};
}

bool bmpDib(const std::uint8_t* bytes, std::size_t count, DibBytes* dib, std::string* why) {
    if (!bytes || count < 14 || bytes[0] != 'B' || bytes[1] != 'M') return fail(why, "the file is no BMP file");
    const std::uint32_t offset = le::u32(bytes + 10);
    // The 14-byte file header and at least the shortest bitmap header must fit before the bits.
    // The result only points into the given bytes, so these must outlive it.
    if (offset < 14 + 12 || offset > count)
        return fail(why, "the BMP file's offset of its bits (" + num(offset) + ") lies outside its " + num(count) +
                             " bytes");
    *dib = {bytes + 14, offset - 14, bytes + offset, count - offset};
    return true;
}

bool readDib(const DibBytes& dib, Bitmap* out, std::string* why) {
    DibLayout layout;
    if (!readDibLayout(dib.info, dib.infoSize, &layout, why) || !checkBits(layout, dib, why)) return false;
    QImage image(layout.width, layout.height, QImage::Format_ARGB32);
    if (image.isNull()) return fail(why, "there is not enough memory for the bitmap");
    std::uint32_t palette[256];
    readPalette(layout, dib.info, palette);
    // The masks are 0 for depths that have none. Field cannot take 0, so 1 stands in; those depths
    // never use the fields.
    const Field fields[3] = {Field(layout.masks[0] ? layout.masks[0] : 1), Field(layout.masks[1] ? layout.masks[1] : 1),
                             Field(layout.masks[2] ? layout.masks[2] : 1)};
    for (int r = 0; r < layout.height; ++r) {
        // The first stored row is the bottom one unless the DIB is top-down: with height 4, row 0
        // goes to y = 3.
        const int y = layout.topDown ? r : layout.height - 1 - r;
        decodeRow(layout, dib.bits + static_cast<std::size_t>(r) * layout.stride, palette, fields,
                  reinterpret_cast<QRgb*>(image.scanLine(y)));
    }
    // Built apart and moved out last, so a refusal leaves the caller's bitmap alone. The result is
    // an ordinary 32-bit bitmap even for a 1-bit DIB.
    Bitmap read;
    qt::imageOf(read) = std::move(image);
    *out = std::move(read);
    return true;
}

bool readDib(const DibBytes& dib, MonoRows* out, std::string* why) {
    DibLayout layout;
    if (!readDibLayout(dib.info, dib.infoSize, &layout, why) || !checkBits(layout, dib, why)) return false;
    if (layout.bitCount != 1)
        return fail(why, "a bitmap of " + num(static_cast<std::uint64_t>(layout.bitCount)) +
                             " bits per pixel is not monochrome");
    std::uint32_t palette[256];
    readPalette(layout, dib.info, palette);
    auto white = [](std::uint32_t c) {
        const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        // Brightness weighted per channel and scaled by 1000: grey 128 gives exactly 128000 and
        // counts as white, grey 127 as black.
        return 299 * r + 587 * g + 114 * b >= 128000;
    };
    // A 1 bit means white in the kit's rows, whereas a DIB's table may give either index any
    // colour. These two masks convert eight pixels at once: with entry 0 white and entry 1 black,
    // the bytes are simply inverted.
    const std::uint8_t whereSet = white(palette[1]) ? 0xFF : 0x00;
    const std::uint8_t whereClear = white(palette[0]) ? 0xFF : 0x00;
    const std::size_t stride = MonoRows::stride(layout.width);
    MonoRows rows;
    rows.width = layout.width;
    rows.height = layout.height;
    // The padding past the width is white, as in every kit's monochrome rows.
    rows.bits.assign(stride * static_cast<std::size_t>(layout.height), 0xFF);
    const std::size_t used = (static_cast<std::size_t>(layout.width) + 7) / 8;
    // Marks the bits of the last byte that hold pixels: width 10 uses 2 of them, giving 0xC0, and
    // width 16 uses all 8, giving 0xFF. The rest are set to white after each row, as the file's
    // padding may hold anything.
    const std::uint8_t lastMask = static_cast<std::uint8_t>(0xFF00 >> (((layout.width - 1) & 7) + 1));
    for (int r = 0; r < layout.height; ++r) {
        const std::uint8_t* src = dib.bits + static_cast<std::size_t>(r) * layout.stride;
        const int y = layout.topDown ? r : layout.height - 1 - r;
        std::uint8_t* dst = rows.bits.data() + static_cast<std::size_t>(y) * stride;
        for (std::size_t i = 0; i < used; ++i)
            dst[i] = static_cast<std::uint8_t>((src[i] & whereSet) | (~src[i] & whereClear));
        dst[used - 1] |= static_cast<std::uint8_t>(~lastMask);
    }
    *out = std::move(rows);
    return true;
}

int dibBitCountFor(int b) {
    if (b == 1 || b == 4 || b == 8 || b == 24 || b == 32) return b;
    // The depths between, 16 among them, are written as 24 bits; the remaining ones have no DIB
    // form here and give 0.
    if (b >= 9 && b <= 23) return 24;
    return 0;
}

std::uint32_t dibInfoSizeFor(int b) {
    const int bitCount = dibBitCountFor(b);
    if (bitCount == 0) return 0;
    // The header plus a full table: 4 bits give 40 + 4 * 16 = 104 bytes. Deeper pixels get 4 zero
    // bytes after the header, which packDib() leaves out.
    return bitCount <= 8 ? 40 + 4 * (1u << bitCount) : 44;
}

std::uint32_t dibImageSizeFor(int width, int height, int b) {
    const int bitCount = dibBitCountFor(b);
    if (bitCount == 0 || width <= 0 || height <= 0) return 0;
    const std::uint64_t stride = (std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32 * 4;
    const std::uint64_t size = stride * std::uint64_t(height);
    // The header's size field has 32 bits, so a larger picture gives 0, as bad arguments do. The
    // 64-bit product itself cannot overflow, even with the largest int sides.
    return size > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(size);
}

bool writeDib(const Bitmap& bitmap, int b, DibParts* out, std::string* why, bool topDown) {
    DibParts dib;
    // Refuses empty bitmaps as well, so the division by the height below cannot be by zero.
    if (!startDib(bitmap.width(), bitmap.height(), b, topDown, &dib, why)) return false;
    const QImage image = readableImage(bitmap);
    const int w = image.width(), h = image.height();
    const int bitCount = dibBitCountFor(b);
    const std::size_t stride = dib.bits.size() / static_cast<std::size_t>(h);
    auto rowOf = [&](int y) {
        return dib.bits.data() + static_cast<std::size_t>(topDown ? y : h - 1 - y) * stride;
    };

    // 24- and 32-bit pixels are written as blue, green, red; the fourth byte of a 32-bit pixel
    // keeps its 0.
    if (bitCount > 8) {
        const int bytesPerPixel = bitCount / 8;
        for (int y = 0; y < h; ++y) {
            const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            std::uint8_t* dst = rowOf(y);
            for (int x = 0; x < w; ++x, dst += bytesPerPixel) {
                const std::uint32_t c = opaqueRgb(src[x]);
                dst[0] = static_cast<std::uint8_t>(c);
                dst[1] = static_cast<std::uint8_t>(c >> 8);
                dst[2] = static_cast<std::uint8_t>(c >> 16);
            }
        }
        *out = std::move(dib);
        return true;
    }

    // The colours in ascending order; a table that would overflow refuses.
    const std::size_t most = std::size_t{1} << bitCount;
    std::vector<std::uint32_t> colours;
    // No pixel can equal this start value, since opaqueRgb() leaves the top byte 0. Runs of one
    // colour then skip the search.
    std::uint32_t last = 0xFFFFFFFFu;
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = opaqueRgb(src[x]);
            if (c == last) continue;
            last = c;
            auto at = std::lower_bound(colours.begin(), colours.end(), c);
            if (at != colours.end() && *at == c) continue;
            if (colours.size() == most)
                return fail(why, "the bitmap has more than " + num(most) + " colours, more than a " +
                                     num(static_cast<std::uint64_t>(bitCount)) + "-bit DIB holds");
            colours.insert(at, c);
        }
    }
    for (std::size_t i = 0; i < colours.size(); ++i) {
        std::uint8_t* p = dib.info.data() + 40 + 4 * i;
        p[0] = static_cast<std::uint8_t>(colours[i]);
        p[1] = static_cast<std::uint8_t>(colours[i] >> 8);
        p[2] = static_cast<std::uint8_t>(colours[i] >> 16);
    }
    // The second pass finds every colour in the table, because the first pass collected them from
    // the same pixels in the same way.
    const int perByte = 8 / bitCount;
    for (int y = 0; y < h; ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        std::uint8_t* dst = rowOf(y);
        std::uint32_t lastColour = 0xFFFFFFFFu, lastIndex = 0;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = opaqueRgb(src[x]);
            if (c != lastColour) {
                lastColour = c;
                lastIndex = static_cast<std::uint32_t>(std::lower_bound(colours.begin(), colours.end(), c) -
                                                       colours.begin());
            }
            // The leftmost pixel takes the highest bits: at 4 bits x = 0 shifts by 4 and x = 1 by
            // 0; at 1 bit x = 10 shifts by 5 in byte 1.
            const int shift = 8 - bitCount * (x % perByte + 1);
            dst[x / perByte] |= static_cast<std::uint8_t>(lastIndex << shift);
        }
    }
    *out = std::move(dib);
    return true;
}

bool writeDib(const MonoRows& rows, DibParts* out, std::string* why, bool topDown) {
    const std::size_t stride = MonoRows::stride(rows.width);
    // Checked before the copy, which reads whole rows. Sizes of 0 or less pass by here and are
    // refused in startDib().
    if (rows.width > 0 && rows.height > 0 && rows.bits.size() < stride * static_cast<std::size_t>(rows.height))
        return fail(why, "the monochrome rows are cut short");
    DibParts dib;
    if (!startDib(rows.width, rows.height, 1, topDown, &dib, why)) return false;
    std::memset(dib.info.data() + 44, 0xFF, 3);  // entry 1 white; entry 0 stays black
    // One row length serves both sides, so this copy depends on MonoRows::stride() matching the
    // DIB's 4-byte padding.
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(dib.bits.data() + static_cast<std::size_t>(topDown ? y : rows.height - 1 - y) * stride,
                    rows.bits.data() + static_cast<std::size_t>(y) * stride, stride);
    *out = std::move(dib);
    return true;
}

bool getDIBits(const Bitmap& bitmap, DibParts* out, std::string* why) {
    if (bitmap.isEmpty()) return fail(why, "an empty bitmap has no DIB");
    // This way the table is always black, then white. The colour-collecting writer would give an
    // all-white picture white as entry 0.
    if (bitmap.isMonochrome()) return writeDib(bitmap.monochromeBits(), out, why);
    return writeDib(bitmap, bitmap.bitsPerPixel(), out, why);
}

// Copies a band of a DIB's scan lines into an existing bitmap. The header describes the whole DIB,
// but the bits hold only the band, starting with line startScan; that is why the length is checked
// against scanLines here and not by checkBits().
bool setDIBits(Bitmap& bitmap, int startScan, int scanLines, const DibBytes& dib, std::string* why) {
    DibLayout layout;
    if (!readDibLayout(dib.info, dib.infoSize, &layout, why)) return false;
    if (startScan < 0 || scanLines < 0) return fail(why, "the scan lines to set are negative");
    if (!dib.bits || static_cast<std::uint64_t>(scanLines) * layout.stride > dib.bitsSize)
        return fail(why, "the bitmap's bits are cut short: " + num(static_cast<std::uint64_t>(scanLines)) +
                             " scan lines need " + num(static_cast<std::uint64_t>(scanLines) * layout.stride) +
                             " bytes, " + num(dib.bitsSize) + " are there");
    QImage& image = qt::imageOf(bitmap);
    if (image.isNull()) return fail(why, "the bitmap to set is empty");
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    const bool mono = bitmap.isMonochrome();
    std::uint32_t palette[256];
    readPalette(layout, dib.info, palette);
    const Field fields[3] = {Field(layout.masks[0] ? layout.masks[0] : 1), Field(layout.masks[1] ? layout.masks[1] : 1),
                             Field(layout.masks[2] ? layout.masks[2] : 1)};
    std::vector<QRgb> row(static_cast<std::size_t>(layout.width));
    // Whatever does not fit is clipped, and pixels of a wider bitmap beyond the DIB keep their
    // values.
    const int width = std::min(layout.width, image.width());
    // Added in 64 bits, as the sum of two large ints could overflow.
    const int last = static_cast<int>(std::min<std::int64_t>(std::int64_t{startScan} + scanLines, layout.height));
    int set = 0;
    for (int scan = startScan; scan < last; ++scan) {
        const int y = layout.topDown ? scan : layout.height - 1 - scan;
        // The top edges are aligned: a bottom-up DIB 10 lines high set into a bitmap 8 high skips
        // scans 0 and 1, which would land at y = 9 and 8.
        if (y >= image.height()) continue;
        decodeRow(layout, dib.bits + static_cast<std::size_t>(scan - startScan) * layout.stride, palette, fields,
                  row.data());
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        // A monochrome bitmap must hold only black and white, so its pixels are reduced as they
        // are stored.
        for (int x = 0; x < width; ++x) out[x] = mono ? 0xFF000000u | qt::nearestMono(row[x] & 0xFFFFFFu) : row[x];
        ++set;
    }
    // Reached also when scanLines is 0 or startScan lies past the DIB's last line.
    if (set == 0) return fail(why, "none of the DIB's scan lines fits the bitmap");
    return true;
}

std::vector<std::uint8_t> packDib(const DibParts& dib) {
    DibLayout layout;
    if (!readDibLayout(dib.info.data(), dib.info.size(), &layout, nullptr)) return {};
    // The info part is cut to the length its header implies, because a reader of the packed form
    // looks for the bits right there.
    std::vector<std::uint8_t> packed(dib.info.begin(), dib.info.begin() + static_cast<std::ptrdiff_t>(layout.infoSize));
    packed.insert(packed.end(), dib.bits.begin(), dib.bits.end());
    return packed;
}

std::vector<std::uint8_t> bmpFile(const DibParts& dib) {
    const std::vector<std::uint8_t> packed = packDib(dib);
    if (packed.empty()) return {};
    std::vector<std::uint8_t> file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    le::put32(file.data() + 2, static_cast<std::uint32_t>(14 + packed.size()));
    // The offset of the bits is the 14-byte file header plus the info part: a 2 by 2 picture of 24
    // bits has 40 bytes of info and 16 of bits, so the offset is 54 and the file size 70.
    le::put32(file.data() + 10, static_cast<std::uint32_t>(14 + packed.size() - dib.bits.size()));
    file.insert(file.end(), packed.begin(), packed.end());
    return file;
}

}  // namespace kit
