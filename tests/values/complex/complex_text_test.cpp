/*
 * Turns qComplex values into text, tape bytes and data files and back, and compares the results
 * with literal strings and bit patterns. Three helpers each run one formatting call on a target
 * that may already hold something and return the whole target, so a test also sees what became of
 * the earlier content. The reading tests mostly start from values that the input does not contain,
 * which makes a part that was not read recognisable. Files live in a ScratchFolder and are closed
 * between writing and reading.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

#include "complex_support.h"
#include "core/streams/stream.h"
#include "values/complex/complex.h"
#include "values/file/datafile.h"
#include "values/support/string_doubles.h"
#include "values/support/text_input.h"

using namespace complextest;

namespace {

// The target starts with "old text", so an exact match in the callers also shows that formatInto
// replaces the content instead of appending.
std::string formatted(double re, double im) {
    qTestText text("old text");
    qComplex(re, im).formatInto(&text, nullptr);
    return text.getString();
}

std::string streamed(double re, double im, int width, double threshold, const std::string& before = "") {
    std::ostringstream out;
    out << before;
    qComplex(re, im).formatToStream(nullptr, out, &width, &threshold);
    return out.str();
}

// Starts from "x=", which the expected strings repeat: this form appends, unlike formatInto.
std::string asText(double re, double im, int precision, int width, int flags, double threshold) {
    qTestText text("x=");
    qComplex(re, im).formatIntoText(nullptr, &text, precision, width, flags, &threshold);
    return text.getString();
}

}  // namespace

// Six significant digits and a capital E: 1234567 becomes 1.23457E+06. The " + " is fixed text, so
// a negative imaginary part brings its own minus after it.
TEST(ComplexText, FormatIntoWritesBothPartsInTheGeneralFormat) {
    EXPECT_EQ(formatted(1, -2), "1 + -2i");
    EXPECT_EQ(formatted(1e10, 0.5), "1E+10 + 0.5i");
    EXPECT_EQ(formatted(0, 0), "0 + 0i");
    EXPECT_EQ(formatted(-0.0, -0.0), "-0 + -0i");
    EXPECT_EQ(formatted(1.0 / 3, 1234567), "0.333333 + 1.23457E+06i");
    EXPECT_EQ(formatted(-INFINITY, std::nan("")), "-INF + NANi");
}

TEST(ComplexText, FormatToStreamWritesTheSignOfTheImaginaryPartAndPadsTwoFields) {
    struct Case {
        double re, im;
        int width;
        double threshold;
        const char* text;
    };
    // Padding fills up to twice the width: at width 5, "1.5-2i" takes 6 of 10 characters and the
    // other 4 are split into 2 before and 2 after. At width 0 a single space follows instead. At
    // width 3 the 9 characters of "123456+7i" already exceed 6, so nothing is added.
    const Case cases[] = {
        {1.5, -2, 0, 1e-15, "1.5-2i "},
        {3, 0, 0, 1e-15, "3+0i "},
        {3, -0.0, 0, 1e-15, "3+0i "},       // -0 is not negative here
        {1, -1e-20, 0, 1e-10, "1-0i "},     // the sign is taken before zeroing
        {1e-11, 2, 0, 1e-10, "0+2i "},
        {0.5, 0.25, 0, 0.9, "0.5+0.25i "},  // zeroing is off at 0.9 itself
        {0.5, 0.25, 0, 0.8, "0+0i "},
        {1.5, -2, 5, 1e-15, "  1.5-2i  "},  // 10 characters in all
        {123456, 7, 3, 1e-15, "123456+7i"}, // longer than two fields: no padding
    };
    for (const Case& c : cases) {
        EXPECT_EQ(streamed(c.re, c.im, c.width, c.threshold), c.text) << c.re << " " << c.im << " w" << c.width;
    }
    // Padding counts from what the stream already held.
    EXPECT_EQ(streamed(1.5, -2, 5, 1e-15, "ab"), "ab  1.5-2i  ");
}

// Width 0 puts one space after each number. Width 8 pads each number to 8 characters with no
// separator, on the left by default and on the right with flag 0x2. Under 0x1000 the precision
// counts decimals, so 2 gives "1.50".
TEST(ComplexText, FormatIntoTextAppendsTwoNumbersWithTheirOwnSigns) {
    EXPECT_EQ(asText(1.5, -2, 6, 0, 0, 1e-15), "x=1.5 -2 ");
    EXPECT_EQ(asText(1.5, -2, 6, 8, 0, 1e-15), "x=     1.5      -2");
    EXPECT_EQ(asText(1.5, -2, 6, 8, 0x2, 1e-15), "x=1.5     -2      ");
    EXPECT_EQ(asText(1.5, -2, 2, 0, 0x1000, 1e-15), "x=1.50 -2.00 ");
    EXPECT_EQ(asText(1.5, 2, 3, 0, 0x400 | 0x800, 1e-15), "x=+1.500e+00 +2.000e+00 ");
    // Here zeroing is still on at 0.9.
    EXPECT_EQ(asText(0.5, 2, 6, 0, 0, 0.9), "x=0 2 ");
    // 0.5 lies below 0.95 and still survives, so zeroing is off here; formatToStream has it off at
    // 0.9 already.
    EXPECT_EQ(asText(0.5, 2, 6, 0, 0, 0.95), "x=0.5 2 ");
    EXPECT_EQ(asText(-0.0, -0.0, 6, 0, 0, 1.0), "x=-0 -0 ");
}

TEST(ComplexText, ParsingReadsTheNextTwoNumbersAndKeepsWhatIsMissing) {
    struct Case {
        const char* text;
        double re, im;
    };
    // Words are skipped whole, digits included: in "z1 = -.5, x2 -0" the numbers are -.5 and -0,
    // not 1 and 2. Numbers too large for a double stop at DBL_MAX with their sign instead of
    // becoming infinite.
    const Case cases[] = {
        {"3+4i", 3, 4},
        {"3 + 4i", 3, 4},
        {"(3, 4)", 3, 4},
        {"3-4i", 3, -4},
        {"2i", 2, 9},  // the word "i" is skipped and no second number follows
        {"", 8, 9},
        {"abc", 8, 9},
        {"7", 7, 9},
        {"z1 = -.5, x2 -0", -0.5, -0.0},
        {"1e999 -1e999", DBL_MAX, -DBL_MAX},
    };
    for (const Case& c : cases) {
        qComplex v(8, 9);
        v.parseText(nullptr, c.text);
        EXPECT_TRUE(sameBits(v.re(), c.re)) << c.text << " -> " << v.re();
        EXPECT_TRUE(sameBits(v.im(), c.im)) << c.text << " -> " << v.im();
    }
}

TEST(ComplexText, ParseTextAtAdvancesTheOffsetByWhatItTook) {
    const qTestText text("1 2 3 -4i");
    std::uint32_t offset = 0;
    qComplex v;
    v.parseTextAt(nullptr, &text, &offset);
    EXPECT_EQ(v.re(), 1);
    EXPECT_EQ(v.im(), 2);
    // The offset stops right behind the 2, at index 3. The second call starts there, skips the
    // space itself and ends at index 8, on the "i".
    EXPECT_EQ(offset, 3u);
    v.parseTextAt(nullptr, &text, &offset);
    EXPECT_EQ(v.re(), 3);
    EXPECT_EQ(v.im(), -4);
    EXPECT_EQ(offset, 8u);
    // Only "i" is left: it is taken, and both parts stay.
    v.parseTextAt(nullptr, &text, &offset);
    EXPECT_EQ(offset, 9u);
    EXPECT_EQ(v.re(), 3);
    // At the end nothing changes.
    v.parseTextAt(nullptr, &text, &offset);
    EXPECT_EQ(offset, 9u);
    EXPECT_EQ(v.im(), -4);
}

TEST(ComplexText, RunTimeInputGivesThePartsInTurn) {
    qTextInput input("re 1.5, im -2\n7\n");
    qComplex v(8, 9);
    v.readFromInput(nullptr, &input);
    EXPECT_EQ(v.re(), 1.5);
    EXPECT_EQ(v.im(), -2);
    v.readElementFromInput(0, &input);
    EXPECT_EQ(v.re(), 7);
    EXPECT_EQ(v.im(), -2);  // no second number: the part keeps its value
    EXPECT_TRUE(input.endOfInput());
}

TEST(ComplexText, TapeAndFileStreamKeepEveryBit) {
    // A NaN with its sign and some low bits set, paired with -0. Plain == could not check either:
    // -0 equals 0, and a NaN differs from itself.
    const double nanPayload = std::bit_cast<double>(std::uint64_t{0xFFF8000000000123});
    const qComplex v(-0.0, nanPayload);

    qTape tape(0);
    v.writeToTape(nullptr, tape);
    ASSERT_EQ(tape.position(), 16u);
    double stored[2];
    std::memcpy(stored, tape.buffer(), 16);
    EXPECT_TRUE(sameBits(stored[0], -0.0) && sameBits(stored[1], nanPayload));  // real part first

    qTape reader(tape.buffer(), 16);
    qComplex r(1, 1);
    r.readFromTape(nullptr, reader);
    EXPECT_EQ(reader.error(), 0);
    EXPECT_TRUE(sameBits(r.re(), -0.0) && sameBits(r.im(), nanPayload));

    // A tape that ends inside the imaginary part: the flag is set and that
    // part keeps its value.
    qTape shortTape(tape.buffer(), 12);
    // 12 bytes hold the 8 of the real part and only 4 of the imaginary one.
    qComplex s(1, 1);
    s.readFromTape(nullptr, shortTape);
    EXPECT_EQ(shortTape.error(), 1);
    EXPECT_TRUE(sameBits(s.re(), -0.0));
    EXPECT_EQ(s.im(), 1);

    ScratchFolder folder;
    const std::string path = (folder / "raw.bin").string();
    {
        qFileStream out(path.c_str(), 'w');
        EXPECT_EQ(v.writeToFileStream(nullptr, out), 1);
        EXPECT_TRUE(out.close());
    }
    qFileStream in(path.c_str(), 'r');
    qComplex f(1, 1);
    EXPECT_EQ(f.readFromFileStream(nullptr, in), 1);
    EXPECT_TRUE(sameBits(f.re(), -0.0) && sameBits(f.im(), nanPayload));
    // At the end of the file: 0, and the value stays.
    EXPECT_EQ(f.readFromFileStream(nullptr, in), 0);
    EXPECT_TRUE(sameBits(f.re(), -0.0));
}

TEST(ComplexText, TextDataFilesRoundTripIncludingNegativeZeroParts) {
    ScratchFolder folder;
    qDataFile file("parts.txt", false);
    file.setDirectory(folder.text());
    file.clear();
    const double threshold = 1e-15;
    qComplex(1.5, -2).writeToFile(nullptr, &file, 0, &threshold);
    // With zeroing on, -0 lies inside the threshold and is written "0"; off,
    // it keeps its sign.
    const double off = 1.0;
    qComplex(-0.0, -0.0).writeElementToFile(0, &file, 0, &off);
    qComplex(0.5, 7).writeToFile(nullptr, &file, 6, &threshold);
    const double nineTenths = 0.9;
    qComplex(0.5, 7).writeToFile(nullptr, &file, 0, &nineTenths);
    file.close();
    // With width 6 the third value is "   0.5" and "     7" with no separator after it, so the
    // fourth value's "0" lands directly behind the 7 and reads as "70". That fourth value also
    // shows that zeroing is still on at 0.9 here, as in formatIntoText.
    EXPECT_EQ(folder.bytes("parts.txt"), "1.5 -2 -0 -0    0.5     70 7 ");

    file.open();
    qComplex a, b;
    a.readFromFile(nullptr, &file);
    b.readElementFromFile(0, &file);
    EXPECT_EQ(a.re(), 1.5);
    EXPECT_EQ(a.im(), -2);
    EXPECT_TRUE(sameBits(b.re(), -0.0) && sameBits(b.im(), -0.0));
    file.close();
}

TEST(ComplexText, BinaryDataFilesHoldTheRawPartsButElementReadsAreText) {
    ScratchFolder folder;
    qDataFile file("parts.bin", true);
    file.setDirectory(folder.text());
    file.clear();
    const double threshold = 1e-15;
    // The threshold would turn -0 into "0" in a text file; the binary form ignores it and stores
    // the part bit for bit.
    qComplex(-0.0, 2.5).writeToFile(nullptr, &file, 0, &threshold);
    file.close();
    const std::string bytes = folder.bytes("parts.bin");
    ASSERT_EQ(bytes.size(), 16u);
    double parts[2];
    std::memcpy(parts, bytes.data(), 16);
    EXPECT_TRUE(sameBits(parts[0], -0.0));
    EXPECT_EQ(parts[1], 2.5);

    file.open();
    qComplex v(1, 1);
    v.readFromFile(nullptr, &file);
    EXPECT_TRUE(sameBits(v.re(), -0.0));
    EXPECT_EQ(v.im(), 2.5);
    // Past the end nothing is read.
    v.readFromFile(nullptr, &file);
    EXPECT_EQ(v.im(), 2.5);
    file.close();

    // Three characters of text in a file opened as binary: far short of 16 raw bytes, so 3 and 4
    // can only come from parsing.
    folder.write("text.bin", "3 4");
    qDataFile textual("text.bin", true);
    textual.setDirectory(folder.text());
    textual.open();
    qComplex t;
    t.readElementFromFile(0, &textual);
    EXPECT_EQ(t.re(), 3);
    EXPECT_EQ(t.im(), 4);
    textual.close();
}
