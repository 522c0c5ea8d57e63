// The odd and even tests and the picture reading run through the executor.
// The pictures are built byte by byte here (24-bit bottom-up and top-down,
// 8-bit with a palette) or written by the kit; they are read by names
// relative to the program's working directory while the process's own
// directory is elsewhere, which it stays.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/draw/bitmap.h"
#include "tests/tools/run/builtin_rows.h"

namespace {

namespace fs = std::filesystem;
using rows::Row;
using rows::Value;

// The six pixels of the 3 x 2 pictures, top row first, as 0xRRGGBB.
const std::vector<std::uint32_t> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000, 0x123456};

// What READ_BITMAP gives for them: 2 rows, 3 columns, R * 65536 + G * 256 + B.
Value pixelMatrix() {
    std::vector<double> v;
    for (std::uint32_t p : pixels) v.push_back(static_cast<double>(p));
    return rows::real(v, {2, 3});
}

void put16(std::string& s, std::uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& s, std::uint32_t v) {
    put16(s, v & 0xFFFF);
    put16(s, v >> 16);
}

// The file header and the 40-byte information header of a picture whose
// pixels start after `paletteBytes` of palette.
std::string headers(int width, int height, int bits, std::uint32_t imageBytes, std::uint32_t paletteBytes,
                    std::uint32_t colours) {
    std::string s = "BM";
    put32(s, 14 + 40 + paletteBytes + imageBytes);
    put32(s, 0);
    put32(s, 14 + 40 + paletteBytes);
    put32(s, 40);
    put32(s, static_cast<std::uint32_t>(width));
    put32(s, static_cast<std::uint32_t>(height));  // negative: top row first
    put16(s, 1);
    put16(s, static_cast<std::uint32_t>(bits));
    put32(s, 0);  // no compression
    put32(s, imageBytes);
    put32(s, 2835);
    put32(s, 2835);
    put32(s, colours);
    put32(s, 0);
    return s;
}

// 24 bits per pixel, blue, green, red, each row padded to 4 bytes.
std::string bmp24(bool topDown) {
    const int w = 3, h = 2, stride = 12;
    std::string s = headers(w, topDown ? -h : h, 24, stride * h, 0, 0);
    for (int r = 0; r < h; ++r) {
        const int y = topDown ? r : h - 1 - r;
        std::string row;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * w + x)];
            row += static_cast<char>(p & 0xFF);
            row += static_cast<char>((p >> 8) & 0xFF);
            row += static_cast<char>((p >> 16) & 0xFF);
        }
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

// 8 bits per pixel through a palette of the six colours, bottom row first.
std::string bmp8() {
    const int w = 3, h = 2, stride = 4;
    std::string s = headers(w, h, 8, stride * h, 6 * 4, 6);
    for (std::uint32_t p : pixels) {
        s += static_cast<char>(p & 0xFF);
        s += static_cast<char>((p >> 8) & 0xFF);
        s += static_cast<char>((p >> 16) & 0xFF);
        s += '\0';
    }
    for (int y = h - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < w; ++x) row += static_cast<char>(y * w + x);
        row.resize(stride, '\0');
        s += row;
    }
    return s;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class PictureRun : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path root = fs::path(::testing::TempDir()) / "pelmor_pictures";
        work_ = root / "work";
        elsewhere_ = root / "elsewhere";
        fs::create_directories(work_ / "sub");
        fs::create_directories(elsewhere_);
        writeFile(work_ / "up.bmp", bmp24(false));
        writeFile(work_ / "sub" / "down.bmp", bmp24(true));
        writeFile(work_ / "palette.bmp", bmp8());
        writeFile(work_ / "text.bmp", "This is no picture at all.\n");
        writeFile(work_ / "short.bmp", bmp24(false).substr(0, 60));
        std::string huge = headers(100000, 100000, 24, 0, 0, 0);
        writeFile(work_ / "huge.bmp", huge + std::string(64, '\x7f'));
        kit::Bitmap written(3, 2);
        for (int i = 0; i < 6; ++i) written.setPixel(i % 3, i / 3, pixels[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(written.save((work_ / "kit.bmp").string()));
        kit::Bitmap clear(2, 1);
        clear.setPixel(0, 0, 0xFF0000, 0);
        clear.setPixel(1, 0, 0x0000FF, 128);
        ASSERT_TRUE(clear.save((work_ / "clear.png").string()));
        saved_ = fs::current_path();
        fs::current_path(elsewhere_);
    }
    void TearDown() override { fs::current_path(saved_); }

    std::string declarations() {
        std::string d;
        const std::pair<const char*, std::string> names[] = {
            {"up", "up.bmp"},
            {"down", "sub\\down.bmp"},
            {"palette", "palette.bmp"},
            {"kitbmp", "kit.bmp"},
            {"clearpng", "clear.png"},
            {"absolute", (work_ / "up.bmp").string()},
            {"empty", ""},
            {"missing", "nothing.bmp"},
            {"text", "text.bmp"},
            {"short", "short.bmp"},
            {"huge", "huge.bmp"},
        };
        for (const auto& [var, file] : names) d += rows::declare(var, rows::text(file));
        d += rows::declare("names", rows::textValue({"up.bmp", "down.bmp"})) + rows::declare("one", rows::scalar(1)) +
             rows::declare("v", rows::real({1, 2, 3.5})) + rows::declare("zr", rows::complexScalar({3, 0})) +
             rows::declare("zi", rows::complexScalar({1, 1})) + rows::declare("word", rows::text("ab")) +
             "    var u real\n";
        return d;
    }

    Row read(const std::string& var) { return Row(declarations(), var + " READ_BITMAP", "", work_.string()); }

    fs::path work_, elsewhere_, saved_;
};

TEST_F(PictureRun, OddAndEven) {
    const std::string d = declarations();
    rows::runGood(d, {
        {"v IS_ODD", rows::boolValue({true, false, false})},
        {"v IS_EVEN", rows::boolValue({false, true, false})},
        {"+v IS_EVEN", rows::boolValue({false, true, false})},
        {"one IS_ODD", rows::boolScalar(true)},
        {"zr IS_ODD", rows::boolScalar(true)},
        {"zr IS_EVEN", rows::boolScalar(false)},
    });
    rows::runBad(d, {{"zi IS_ODD", 6, "zi", {"zi"}}, {"word IS_EVEN", 25, "word", {"word"}}, {"u IS_ODD", 26, "u", {"u"}}});
}

TEST_F(PictureRun, PicturesBecomeMatricesOfTheirColours) {
    for (const char* var : {"up", "down", "palette", "kitbmp", "absolute"}) {
        Row row = read(var);
        rows::expectResult(row, pixelMatrix(), 0, var);
        EXPECT_EQ(fs::current_path(), elsewhere_) << var;
    }
    // Translucent pixels are read as shown over white: transparent red is
    // white, half-covering blue is (127, 127, 255).
    Row row = read("clearpng");
    rows::expectResult(row, rows::real({16777215, 127 * 65536 + 127 * 256 + 255}, {1, 2}), 0, "clear.png");
}

TEST_F(PictureRun, FilesThatAreNoPicturesGiveFileOpenErrors) {
    for (const char* var : {"empty", "missing", "text"}) {
        Row row = read(var);
        rows::expectFailure(row, 10, var, {var}, var);
    }
    // A cut-off file or a header asking for ten billion pixels is refused,
    // by the reader or for want of memory.
    for (const char* var : {"short", "huge"}) {
        Row row = read(var);
        EXPECT_TRUE(row.code() == 10 || row.code() == 36) << var << " " << row.code();
        EXPECT_EQ(row.name(), var);
        ASSERT_EQ(row.depth(), 1) << var;
        EXPECT_STREQ(row.entry(0) ? row.entry(0)->name : nullptr, var);
    }
    const std::pair<const char*, int> wrongOperands[] = {{"names", 8}, {"one", 25}, {"u", 26}};
    for (const auto& [var, code] : wrongOperands) {
        Row row = read(var);
        rows::expectFailure(row, code, var, {var}, var);
    }
    EXPECT_EQ(fs::current_path(), elsewhere_);
}

}  // namespace
