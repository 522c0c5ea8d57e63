/*
 * Checks how a single qReal turns into text or bytes and comes back. The formatting tests compare
 * the exact text, trailing space included, for given precision, width, flags and zero threshold.
 * The parsing tests read from strings, from a string with a running offset and from run-time
 * input, and pin down what happens when no number is found. The storage tests write values to a
 * tape, file stream or data file and read them back in the same order, comparing bits where the
 * form is binary. Tests that touch the disk share a fixture owning the folder and the current data
 * file.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "core/streams/stream.h"
#include "values/file/datafile.h"
#include "values/file/streamnumber.h"
#include "values/real/qreal.h"
#include "values/string/str.h"
#include "values/support/text_input.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Passed wherever a call takes dimensions; a lone value has one element.
const std::uint32_t kDims[] = {1};

// Bits are compared because == holds -0.0 equal to 0.0 and a NaN unequal even to itself.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Values whose bits a stored form must keep: signed zero, the smallest
// subnormal, the extremes, an infinity and a NaN with a payload.
const double kTricky[] = {0.1,     -0.0, 4.9406564584124654e-324, DBL_MAX, -DBL_MIN,
                          -kInf,   std::bit_cast<double>(std::uint64_t{0x7FF4000000000123}), 1.0 / 3.0};

// A fresh folder for the files of one test, removed afterwards.
class RealFiles : public testing::Test {
protected:
    void SetUp() override {
        // The random number in the name keeps test processes running at the same time out of each
        // other's folder.
        folder_ = std::filesystem::temp_directory_path() /
                  ("pelmor-real-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }
    std::string bytesOf(const char* name) const {
        // Binary mode hands over the bytes as they lie on disk; text mode on Windows would turn a
        // CR LF pair into one newline.
        std::ifstream in(folder_ / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeBytes(const char* name, const std::string& bytes) const {
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    // The fixture owns the file: a second call destroys the previous qDataFile, so a pointer from
    // an earlier call must not be used again. The test still has to clear or open the new one.
    qDataFile* dataFile(const char* name, bool binary) {
        file_ = std::make_unique<qDataFile>(name, binary);
        file_->setDirectory(folder_.string());
        return file_.get();
    }

    std::filesystem::path folder_;
    std::unique_ptr<qDataFile> file_;
};

TEST(RealFormatIntoText, PrecisionWidthFlagsAndThreshold) {
    struct Case {
        double x;
        int precision, width, flags;
        double threshold;
        const char* text;
    };
    // Width 0 ends the text with one separating space; a non-zero width pads and adds none. Flag
    // 0x1000 makes the precision count decimals, 0x0800 gives the exponent form, 0x0200 capitals,
    // 0x0400 a plus sign, and 0x0100 keeps trailing zeros. 0x0002 pads on the right, 0x0004 on the
    // left, 0x0008 between sign and digits. The threshold is strict, so 1e-10 against 1e-10 is
    // still written, and 1.0 turns the rule off: 0.5 becomes 0 under 0.9 but stays 0.5 under 1.0.
    const Case cases[] = {
        {1234.5678, 4, 0, 0, 1e-15, "1235 "},
        {1234.5678, 4, 0, 0x1000, 1e-15, "1234.5678 "},
        {1234.5678, 4, 0, 0x0800, 1e-15, "1.2346e+03 "},
        {1234.5678, 4, 0, 0x0800 | 0x0200, 1e-15, "1.2346E+03 "},
        {0.5, 4, 0, 0x0400, 1e-15, "+0.5 "},
        {2, 4, 0, 0x0100, 1e-15, "2.000 "},
        {-3, 4, 8, 0x0002, 1e-15, "-3      "},
        {-3, 4, 8, 0x0004, 1e-15, "      -3"},
        {-3, 4, 8, 0x0008, 1e-15, "-      3"},
        {-3, 4, 8, 0, 1e-15, "      -3"},
        {123456, 2, 3, 0, 1e-15, "1.2e+05"},  // the width never cuts
        {-0.0, 4, 0, 0, 0.0, "-0 "},
        {-0.0, 4, 0, 0, 1e-15, "0 "},  // inside the threshold: a plain zero
        {1e300, 4, 0, 0, 1e-15, "1e+300 "},
        {1e-300, 4, 0, 0, 0.0, "1e-300 "},
        {DBL_MAX, 17, 0, 0, 1e-15, "1.7976931348623157e+308 "},
        {4.9406564584124654e-324, 3, 0, 0, 0.0, "4.94e-324 "},
        {kInf, 4, 0, 0, 1e-15, "inf "},
        {-kInf, 4, 6, 0, 1e-15, "  -inf"},
        {kNaN, 4, 0, 0, 1e-15, "nan "},
        {-kNaN, 4, 0, 0, 1e-15, "nan "},
        {kInf, 4, 0, 0x0200, 1e-15, "INF "},
        {kNaN, 4, 0, 0x0200, 1e-15, "NAN "},
        {kInf, 4, 0, 0x0400, 1e-15, "+inf "},
        // The zero threshold: below it a number is written as 0.
        {5e-11, 4, 0, 0, 1e-10, "0 "},
        {-5e-11, 4, 0, 0, 1e-10, "0 "},
        {1e-10, 4, 0, 0, 1e-10, "1e-10 "},
        {0.5, 4, 0, 0, 0.9, "0 "},
        {0.5, 4, 0, 0, 1.0, "0.5 "},
        {1e-20, 2, 0, 0x1000, 1e-15, "0.00 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " p" << c.precision << " w" << c.width << " f" << c.flags);
        // The text already in dst must survive, since the number is appended to it.
        qStr dst("x=");
        qReal(c.x).formatIntoText(kDims, &dst, c.precision, c.width, c.flags, &c.threshold);
        EXPECT_EQ(dst.getString(), std::string("x=") + c.text);
    }
}

TEST(RealFormatToStream, UsesTheStreamsSettingsAndOnlySetsTheWidth) {
    std::ostringstream out;
    streamnumber::setClassicFlags(out, 0x1000);
    out.precision(2);
    const double threshold = 1e-15, off = 1.0;
    int width = 8;
    qReal(3.14159).formatToStream(kDims, out, &width, &threshold);
    width = 0;
    qReal(-2.0).formatToStream(kDims, out, &width, &threshold);
    qReal(1e-16).formatToStream(kDims, out, &width, &threshold);
    // With two fixed decimals 1e-16 reads 0.00 under either threshold: 1e-15 makes it zero, and
    // with the rule off the rounding does.
    qReal(1e-16).formatToStream(kDims, out, &width, &off);
    EXPECT_EQ(out.str(), "    3.14-2.00 0.00 0.00 ");
    // The width is used up by the number it was set for, while the flags stay as the caller set
    // them.
    EXPECT_EQ(out.width(), 0);
    EXPECT_EQ(streamnumber::classicFlags(out), 0x1000u);

    std::ostringstream general;
    general.precision(4);
    streamnumber::setClassicFlags(general, 0x0400 | 0x0002);
    width = 7;
    qReal(0.125).formatToStream(kDims, general, &width, &threshold);
    // "+0.125" has six characters, so the last space is padding to width 7 and not a separator.
    EXPECT_EQ(general.str(), "+0.125 ");
}

TEST(RealFormatInto, WritesTheCapitalGeneralForm) {
    struct Case {
        double x;
        const char* text;
    };
    // Six significant digits, with an exponent only where the general form needs one: 0.0001 stays
    // plain but 1e-5 does not. The old text is replaced, and no space follows.
    const Case cases[] = {{1234567, "1.23457E+06"}, {0.0001, "0.0001"}, {1e-5, "1E-05"}, {100, "100"},
                          {-2.5, "-2.5"},           {kInf, "INF"},     {kNaN, "NAN"}};
    for (const Case& c : cases) {
        qStr dst("old text");
        qReal(c.x).formatInto(&dst, kDims);
        EXPECT_EQ(dst.getString(), c.text);
    }
}

TEST(RealParsing, ReadsTheFirstNumberOfAText) {
    struct Case {
        const char* text;
        double parseFrom;  // a number where the text starts, else 0
        double parseText;  // the next number anywhere, else unchanged (7)
    };
    // A minus directly after a letter is not taken as a sign, so "abc-5" gives 5. Numbers too
    // large for a double are clamped to DBL_MAX with their sign, and the words nan and inf are not
    // numbers.
    const Case cases[] = {
        {"  3.25xyz", 3.25, 3.25}, {"-.5", -0.5, -0.5},   {"x=3.5", 0, 3.5},       {"abc-5", 0, 5},
        {"1e400", DBL_MAX, DBL_MAX}, {"-1e400", -DBL_MAX, -DBL_MAX}, {"none", 0, 7}, {"", 0, 7},
        {"+4e-2 9", 0.04, 0.04},   {"nan inf", 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const qStr src(c.text);
        // Starting both at 7 tells a written 0 (parseFrom without a number) from a value left
        // alone (parseText).
        qReal a(7), b(7);
        a.parseFrom(&src, kDims);
        b.parseText(kDims, c.text);
        EXPECT_EQ(a.value, c.parseFrom);
        EXPECT_EQ(b.value, c.parseText);
    }
}

TEST(RealParsing, ParseTextAtAdvancesOverEverythingTaken) {
    const qStr text("a 1.5 b -2");
    std::uint32_t offset = 0;
    qReal x(0);
    x.parseTextAt(kDims, &text, &offset);
    EXPECT_EQ(x.value, 1.5);
    // The offset stops just behind the number: "a 1.5" is five characters long.
    EXPECT_EQ(offset, 5u);
    x.parseTextAt(kDims, &text, &offset);
    EXPECT_EQ(x.value, -2.0);
    EXPECT_EQ(offset, 10u);
    x.parseTextAt(kDims, &text, &offset);  // nothing left
    EXPECT_EQ(x.value, -2.0);
    EXPECT_EQ(offset, 10u);

    const qStr words("one two");
    offset = 2;
    x.parseTextAt(kDims, &words, &offset);
    EXPECT_EQ(x.value, -2.0);
    EXPECT_EQ(offset, 7u);  // skipped to the end
}

TEST(RealInput, ReadsTheNextNumberOfTheRunTimeInput) {
    // The search for a number skips words and crosses line ends, the blank line included.
    qTextInput input("abc -.5\n\n  7 x");
    qReal x(0);
    x.readFromInput(kDims, &input);
    EXPECT_EQ(x.value, -0.5);
    // The element index has no effect on a lone value, which takes the next number whatever the
    // index.
    x.readElementFromInput(3, &input);
    EXPECT_EQ(x.value, 7.0);
    x.readFromInput(kDims, &input);
    EXPECT_EQ(x.value, 7.0);  // no number left: unchanged
    EXPECT_TRUE(input.endOfInput());
}

TEST(RealStorage, TapeRoundTripKeepsEveryBit) {
    qTape tape(0);
    for (double v : kTricky) qReal(v).writeToTape(kDims, tape);
    ASSERT_EQ(tape.error(), 0);
    ASSERT_EQ(tape.position(), 8u * std::size(kTricky));

    // The reader is bounded by the bytes written, so a read after the last value runs off the end.
    qTape reader(tape.buffer(), tape.position());
    for (double v : kTricky) {
        qReal x(12.0);
        x.readFromTape(kDims, reader);
        EXPECT_EQ(bits(x.value), bits(v));
    }
    EXPECT_EQ(reader.error(), 0);
    // A tape that ends inside the number: nothing is taken.
    qReal x(12.0);
    x.readFromTape(kDims, reader);
    EXPECT_EQ(x.value, 12.0);
    EXPECT_EQ(reader.error(), 1);
}

TEST_F(RealFiles, FileStreamRoundTripKeepsEveryBit) {
    {
        qFileStream out(path("raw.bin").c_str(), 'w');
        for (double v : kTricky) EXPECT_EQ(qReal(v).writeToFileStream(kDims, out), 1);
        // The file must be closed before its bytes are read back, or buffered output could be
        // missing.
        ASSERT_TRUE(out.close());
    }
    const std::string bytes = bytesOf("raw.bin");
    ASSERT_EQ(bytes.size(), 8u * std::size(kTricky));
    EXPECT_EQ(std::memcmp(bytes.data(), kTricky, bytes.size()), 0);  // little-endian, as in memory

    qFileStream in(path("raw.bin").c_str(), 'r');
    for (double v : kTricky) {
        qReal x(12.0);
        EXPECT_EQ(x.readFromFileStream(kDims, in), 1);
        EXPECT_EQ(bits(x.value), bits(v));
    }
    qReal x(12.0);
    EXPECT_EQ(x.readFromFileStream(kDims, in), 0);
    EXPECT_EQ(x.value, 12.0);
}

TEST_F(RealFiles, TextDataFileRoundTripWithCrLfOnDisk) {
    const double threshold = 1e-15;
    qDataFile* file = dataFile("values.txt", false);
    file->clear();
    // 17 significant digits are enough for any double to read back exactly, which is why 0.1 can
    // be compared with == below.
    file->stream().precision(17);
    qReal(0.1).writeToFile(kDims, file, 0, &threshold);
    qReal(-2).writeToFile(kDims, file, 0, &threshold);
    qReal(1e-20).writeToFile(kDims, file, 0, &threshold);
    file->stream() << '\n';
    // Width 6 pads -2.5 to "  -2.5" and drops the separating space, so the newline follows
    // directly.
    qReal(-2.5).writeElementToFile(0, file, 6, &threshold);
    file->stream() << '\n';
    file->close();
    EXPECT_EQ(bytesOf("values.txt"), "0.10000000000000001 -2 0 \r\n  -2.5\r\n");

    file = dataFile("values.txt", false);
    file->open();
    // The third value is 0 and not 1e-20, because the threshold had already flattened it when it
    // was written.
    const double expected[] = {0.1, -2, 0, -2.5};
    for (double v : expected) {
        qReal x(12.0);
        x.readFromFile(kDims, file);
        EXPECT_EQ(x.value, v);
    }
    qReal x(12.0);
    x.readElementFromFile(0, file);
    EXPECT_EQ(x.value, 12.0);
    EXPECT_TRUE(file->atEnd());
}

TEST_F(RealFiles, TextDataFileReadsWordsSignsAndCrLfLines) {
    writeBytes("mixed.txt", "x=1.5\r\ny=-.25 total: 3e2\r\n");
    qDataFile* file = dataFile("mixed.txt", false);
    file->open();
    // The minus after "=" does count as a sign, unlike one directly after a letter.
    const double expected[] = {1.5, -0.25, 300};
    for (double v : expected) {
        qReal x(0);
        x.readFromFile(kDims, file);
        EXPECT_EQ(x.value, v);
    }
}

TEST_F(RealFiles, BinaryDataFileRoundTripKeepsEveryBit) {
    qDataFile* file = dataFile("values.bin", true);
    file->clear();
    // The binary form stores the eight bytes as they are, so no threshold is needed and even the
    // smallest subnormal survives.
    for (double v : kTricky) qReal(v).writeToFile(kDims, file, 0, nullptr);
    file->close();
    const std::string bytes = bytesOf("values.bin");
    ASSERT_EQ(bytes.size(), 8u * std::size(kTricky));
    EXPECT_EQ(std::memcmp(bytes.data(), kTricky, bytes.size()), 0);

    file = dataFile("values.bin", true);
    file->open();
    for (double v : kTricky) {
        qReal x(12.0);
        x.readFromFile(kDims, file);
        EXPECT_EQ(bits(x.value), bits(v));
    }
    qReal x(12.0);
    x.readFromFile(kDims, file);
    EXPECT_EQ(x.value, 12.0);

    // A file that ends inside a number leaves the value whole.
    writeBytes("short.bin", std::string("\x01\x02\x03\x04", 4));
    file = dataFile("short.bin", true);
    file->open();
    // x still holds 12.0 from the failed read above, which is what the check relies on.
    x.readFromFile(kDims, file);
    EXPECT_EQ(x.value, 12.0);
}

}  // namespace
