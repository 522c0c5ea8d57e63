// Device-independent bitmaps (DIBs): the byte form of a bitmap inside
// documents, metafile records, the clipboard and BMP files. A DIB is a
// BITMAPINFO (a header, bit-field masks where the header asks for them, a
// colour table) followed by the pixel bits, rows padded to 32 bits,
// bottom-up unless the header's height is negative. All fields are
// little-endian.
//
// Reading checks the header before anything is allocated: a header size the
// kit knows (12, 40, 52, 56, 108, 124), one plane, a bit count of 1, 4, 8,
// 16, 24 or 32, compression 0 (3, bit fields, for 16 and 32 bits), at most
// 2^b colours for b <= 8, a width and height of 1 to kMaxSide each way and at
// most kMaxPixels pixels, a colour table inside the info bytes, and pixel
// bits of at least stride x rows inside the bytes given (the image-size field
// S, when it is not 0, must lie between the two). A DIB that fails is refused
// with its reason and nothing is read past its bytes. Compressed DIBs (RLE,
// JPEG, PNG) are refused.
//
// Pixel colours are 0xRRGGBB. An index past the colour table reads as black.
// 16-bit pixels without bit fields are 5-5-5; a field narrower than 8 bits
// repeats its bits to make 8 (5-bit 11000 gives 11000110), a wider one keeps
// its top 8. Alpha is not kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"

namespace kit {


// Limits of what is read (each way, and in all).
inline constexpr std::int32_t kDibMaxSide = 32767;
inline constexpr std::int64_t kDibMaxPixels = std::int64_t{1} << 26;

// What a checked DIB header says.
struct DibLayout {
    std::uint32_t headerSize = 0;   // 12, 40, 52, 56, 108 or 124
    std::int32_t width = 0;
    std::int32_t height = 0;        // number of rows, positive
    bool topDown = false;           // the header's height was negative
    int bitCount = 0;               // 1, 4, 8, 16, 24 or 32
    std::uint32_t compression = 0;  // 0 or 3
    std::uint32_t colours = 0;      // entries of the colour table
    std::uint32_t masks[3] = {};    // red, green, blue fields of 16- and 32-bit pixels
    std::size_t tableOffset = 0;    // where the colour table starts in the info bytes
    std::size_t infoSize = 0;       // header, masks and colour table: where packed bits start
    std::uint32_t imageSize = 0;    // the header's S field (0: stride x rows)
    std::size_t stride = 0;         // bytes of one row of bits
    std::size_t bitsSize = 0;       // stride x rows
};

// Checks the info bytes of a DIB (header, masks and colour table). False,
// with the reason in *why, when they are not a DIB this kit reads.
bool readDibLayout(const std::uint8_t* info, std::size_t infoSize, DibLayout* layout, std::string* why);

// A DIB whose info and bits lie apart, as a document record keeps them (H
// header bytes, then S bits).
struct DibBytes {
    const std::uint8_t* info = nullptr;
    std::size_t infoSize = 0;
    const std::uint8_t* bits = nullptr;
    std::size_t bitsSize = 0;
};

// A packed DIB (info, then the bits right behind the colour table), as
// metafile records and the clipboard carry it. Bytes whose header cannot be
// read give a DibBytes that reading refuses with the header's reason.
DibBytes packedDib(const std::uint8_t* bytes, std::size_t count);

// A BMP file: the 14-byte file header ("BM", file size, two reserved words,
// offset of the bits), then the info. False, with the reason, when the file
// header is not one or its offset lies outside the bytes.
bool bmpDib(const std::uint8_t* bytes, std::size_t count, DibBytes* dib, std::string* why);

// Reads a DIB into a bitmap, which is replaced only on success.
bool readDib(const DibBytes& dib, Bitmap* out, std::string* why);
// Reads a 1-bit DIB into monochrome rows: a colour-table entry is white when
// its brightness (0.299 R + 0.587 G + 0.114 B) is at least 128. Other bit
// counts are refused.
bool readDib(const DibBytes& dib, MonoRows* out, std::string* why);

// The bit count a DIB is written with for a bitmap of b bits per pixel
// (planes x bits): b from 9 to 23 is written as 24; 1, 4, 8, 24 and 32 stay.
// 0 for any other b.
int dibBitCountFor(int b);
// The size H of the info part written for a bitmap of b bits per pixel: the
// 40-byte header and a colour table of 2^b entries for b <= 8, else of one
// (unused, zero) entry: 40 + 4 x 2^b or 44. 0 for a b that is not written.
std::uint32_t dibInfoSizeFor(int b);
// The size S of the bits written for a width x height bitmap of b bits per
// pixel; 0 when it is not written or does not fit 32 bits.
std::uint32_t dibImageSizeFor(int width, int height, int b);

// A DIB as written: the info part (H bytes) and the bits (S bytes).
struct DibParts {
    std::vector<std::uint8_t> info;
    std::vector<std::uint8_t> bits;

    DibBytes bytes() const { return {info.data(), info.size(), bits.data(), bits.size()}; }
};

// Writes a bitmap as a DIB of b bits per pixel (see dibBitCountFor),
// bottom-up unless topDown: a 40-byte header (planes 1, compression 0, image
// size S filled, resolution and colour counts 0) and the colour table, H =
// dibInfoSizeFor(b) bytes in all, then the bits. At 1, 4 and 8 bits the
// table holds the bitmap's colours in ascending order, unused entries black;
// a bitmap with more colours than the table holds is refused rather than
// changed.
bool writeDib(const Bitmap& bitmap, int b, DibParts* out, std::string* why, bool topDown = false);
// Writes monochrome rows as a 1-bit DIB, colour table black, white.
bool writeDib(const MonoRows& rows, DibParts* out, std::string* why, bool topDown = false);

// GetDIBits: a bitmap as a DIB at its own depth, bottom-up: a monochrome
// bitmap at 1 bit per pixel (colour table black, white), any other at its
// bits per pixel as dibBitCountFor says (32 for the kit's 32-bit bitmaps).
// False, with the reason, for an empty bitmap.
bool getDIBits(const Bitmap& bitmap, DibParts* out, std::string* why);
// SetDIBits: puts `scanLines` scan lines of a DIB into `bitmap`, the first
// of them scan line `startScan`. Scan lines count as the DIB stores them:
// from the bottom row of a bottom-up DIB, from the top of a top-down one; the
// bits hold only the lines given. The header is checked and the bits must
// hold the lines before anything is read; lines outside the DIB's height are
// left out, and of each line the part that fits the bitmap is set (on a
// monochrome bitmap the nearer of black and white). False, with the reason,
// when the DIB is refused or nothing of it fits.
bool setDIBits(Bitmap& bitmap, int startScan, int scanLines, const DibBytes& dib, std::string* why);

// The packed form of a written DIB: the info up to the end of its colour
// table (the unused entry of 24 and 32 bits left out), then the bits.
std::vector<std::uint8_t> packDib(const DibParts& dib);
// A BMP file of a written DIB: the 14-byte file header and the packed DIB.
std::vector<std::uint8_t> bmpFile(const DibParts& dib);

}  // namespace kit
