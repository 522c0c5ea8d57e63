// The page-setup record that opens every document body (79 bytes):
//   u8 11, u16 flags, i16 superscript offset, i16 subscript offset,
//   f64 default distance (the default tab interval), f64 paper width,
//   f64 paper height, 4 x f64 margins (left, top, right, bottom),
//   f64 header distance, f64 footer distance
// Lengths are millimetres; a record holding a length that is not finite is
// refused.
#pragma once

#include <cstdint>

class qFileStream;

struct qPageSetup {
    static constexpr std::uint8_t kTag = 11;
    static constexpr int kSize = 79;

    // Flag bits.
    static constexpr std::uint16_t kRuler = 0x0001;
    static constexpr std::uint16_t kMarginsView = 0x0002;
    static constexpr std::uint16_t kWholePage = 0x0004;
    static constexpr std::uint16_t kSpecialChars = 0x0008;
    static constexpr std::uint16_t kUnitsInch = 0x0010;
    static constexpr std::uint16_t kWidowControl = 0x0020;
    static constexpr std::uint16_t kOrphanControl = 0x0040;
    static constexpr std::uint16_t kPaperFromPrinter = 0x0800;
    static constexpr std::uint16_t kOptionFlag = 0x1000;
    static constexpr std::uint16_t kNoLists = 0x2000;

    std::uint16_t flags = 0;
    std::int16_t superscriptOffset = 2;
    std::int16_t subscriptOffset = 2;
    double defaultDistance = 12.7;
    double paperWidth = 210;
    double paperHeight = 297;
    double margins[4] = {31.75, 25.4, 31.75, 25.4};
    double headerDistance = 12.7;
    double footerDistance = 12.7;

    int readFromFile(qFileStream& in);
    int writeToFile(qFileStream& out) const;
};
