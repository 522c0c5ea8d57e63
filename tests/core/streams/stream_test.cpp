/*
 * Pins down the byte format and the failure behaviour of two streams, a tape in memory and a file
 * stream. One sample record with an encoding made by hand goes through both, by way of the same
 * two templates, so the two formats are held to the same bytes. Much of the rest follows the error
 * flag: once it is set, later reads and writes are skipped and their targets keep their values,
 * until a tape is reset to a size above 0 or a file is opened. The file tests share a fixture that
 * gives each test a fresh folder, and they close a writer before comparing the bytes on disk.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

// Stops at the position, not at the capacity, because the buffer grows in 64-byte steps and its
// tail holds nothing written. A tape without a buffer has position 0, which gives an empty range.
Bytes tapeBytes(const qTape& tape) { return Bytes(tape.buffer(), tape.buffer() + tape.position()); }

// A record with every kind of field, and its encoding worked out by hand.
struct Record {
    std::uint8_t u8 = 0;
    std::int8_t i8 = 0;
    std::uint16_t u16 = 0;
    std::int16_t i16 = 0;
    std::uint32_t u32 = 0;
    std::int32_t i32 = 0;
    std::uint64_t u64 = 0;
    std::int64_t i64 = 0;
    float f32 = 0;
    double f64[5] = {};
    qString text;
    // Starts non-empty, so a reader that skipped the empty string would be caught.
    qString empty = "not read";
};

// The low bits tell this NaN from the default one, so a stream that turned it into just any NaN
// would change the bytes.
const std::uint64_t quietNanWithPayload = 0x7FF8000000000123u;

// The values are picked to expose mistakes: multi-byte numbers with differing bytes show the byte
// order, negative ones show the sign extension, and -0.0 and the NaN show whether doubles travel
// as plain bits.
Record sampleRecord() {
    Record r;
    r.u8 = 0xAB;
    r.i8 = -1;
    r.u16 = 0x1234;
    r.i16 = -2;
    r.u32 = 0x12345678;
    r.i32 = -100000;
    r.u64 = 0x0102030405060708u;
    r.i64 = -2;
    r.f32 = 1.0f;
    r.f64[0] = 1.0;
    r.f64[1] = -0.0;
    r.f64[2] = std::numeric_limits<double>::infinity();
    r.f64[3] = std::bit_cast<double>(quietNanWithPayload);
    r.f64[4] = -2.5;
    r.text = "abc";
    r.empty = "";
    return r;
}

// 83 bytes without padding: 30 for the integers, 4 for the float, 40 for the five doubles and 9
// for the two strings. A string is a u16 length, the text and a 0 byte that the length does not
// count.
const Bytes sampleEncoding = {
    0xAB,                                            // u8
    0xFF,                                            // i8 -1
    0x34, 0x12,                                      // u16 0x1234
    0xFE, 0xFF,                                      // i16 -2
    0x78, 0x56, 0x34, 0x12,                          // u32 0x12345678
    0x60, 0x79, 0xFE, 0xFF,                          // i32 -100000 = 0xFFFE7960
    0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // u64
    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // i64 -2
    0x00, 0x00, 0x80, 0x3F,                          // f32 1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,  // f64 1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80,  // f64 -0.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x7F,  // f64 +inf
    0x23, 0x01, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x7F,  // f64 NaN, payload 0x123
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0xC0,  // f64 -2.5
    0x03, 0x00, 'a', 'b', 'c', 0x00,                 // string "abc"
    0x00, 0x00, 0x00,                                // empty string
};

// Works for both streams because each call returns the stream for the next one. The format holds
// no field names or types, so the order here must match readRecord exactly.
template <class S>
void writeRecord(S& s, const Record& r) {
    s.writeByte(r.u8).writeRaw(r.i8).writeRaw(r.u16).writeRaw(r.i16).writeRaw(r.u32).writeRaw(r.i32);
    s.writeRaw(r.u64).writeRaw(r.i64).writeRaw(r.f32);
    for (double d : r.f64) s.writeRaw(d);
    s.writeString(r.text).writeString(r.empty);
}

// The type of each target decides how many bytes are taken, so changing a field's type in Record
// changes the format as well.
template <class S>
void readRecord(S& s, Record& r) {
    s.readByte(r.u8).readRaw(r.i8).readRaw(r.u16).readRaw(r.i16).readRaw(r.u32).readRaw(r.i32);
    s.readRaw(r.u64).readRaw(r.i64).readRaw(r.f32);
    for (double& d : r.f64) s.readRaw(d);
    s.readString(r.text).readString(r.empty);
}

void expectSameRecord(const Record& got, const Record& want) {
    EXPECT_EQ(got.u8, want.u8);
    EXPECT_EQ(got.i8, want.i8);
    EXPECT_EQ(got.u16, want.u16);
    EXPECT_EQ(got.i16, want.i16);
    EXPECT_EQ(got.u32, want.u32);
    EXPECT_EQ(got.i32, want.i32);
    EXPECT_EQ(got.u64, want.u64);
    EXPECT_EQ(got.i64, want.i64);
    // Floating-point values are compared as bits: a NaN never equals itself, and -0.0 equals 0.0,
    // so a plain comparison would fail on the first and miss a lost sign on the second.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got.f32), std::bit_cast<std::uint32_t>(want.f32));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.f64[i]), std::bit_cast<std::uint64_t>(want.f64[i])) << i;
    EXPECT_EQ(got.text, want.text);
    EXPECT_EQ(got.empty, want.empty);
}

// A text of n bytes with no 0 among them.
qString textOf(std::size_t n) {
    qString s(n, ' ');
    // Runs through 1 to 255 and starts over: index 254 gives 255 and index 255 gives 1. Bytes
    // above 127 are therefore covered too, and none would end the text early.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(1 + i % 255);
    return s;
}

// --- the tape ----------------------------------------------------------------

TEST(Tape, RecordHasItsLittleEndianEncodingAndReadsBackBitExact) {
    qTape out(0);
    writeRecord(out, sampleRecord());
    ASSERT_EQ(out.error(), 0);
    EXPECT_EQ(tapeBytes(out), sampleEncoding);

    // The tape works on the caller's memory through a non-const pointer, so the constant encoding
    // is copied first.
    Bytes data = sampleEncoding;
    qTape in(data.data(), static_cast<std::uint32_t>(data.size()));
    Record back;
    readRecord(in, back);
    EXPECT_EQ(in.error(), 0);
    // Over a caller's data the capacity is the size of that data, so this shows that all 83 bytes
    // were used up.
    EXPECT_EQ(in.position(), in.capacity());
    expectSameRecord(back, sampleRecord());
    EXPECT_TRUE(std::isnan(back.f64[3]));
}

// The results are the next multiple of 64 strictly above capacity + needed: 64 + 100 = 164 gives
// 192, and 0 + 64 gives 128, not 64. A result of 0 means that the growth is refused.
TEST(Tape, GrowthRuleStartsFromTheOldCapacity) {
    struct Case {
        std::uint32_t capacity, needed, grown;
    };
    const Case cases[] = {
        {0, 1, 64},
        {64, 1, 128},
        {64, 100, 192},
        {0, 64, 128},
        {63, 1, 128},
        {128, 129, 320},
        // The limit: capacity + needed may reach 4294967294 and no further;
        // the step above it is held at the largest u32 instead of wrapping.
        {4294967232u, 62, 4294967295u},
        {0, 4294967294u, 4294967295u},
        {4294967232u, 63, 0},
        {4294967295u, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qTape::grownCapacity(c.capacity, c.needed), c.grown) << c.capacity << " + " << c.needed;
}

TEST(Tape, ResetAndWritesGrowTheBufferInSixtyFourByteSteps) {
    struct Case {
        std::uint32_t resetSize;
        std::vector<std::uint32_t> writes;  // sizes of successive writeBytes
        std::uint32_t capacity;
    };
    const Case cases[] = {
        {0, {}, 0},
        {1, {}, 64},
        {63, {}, 64},
        {64, {}, 128},
        {100, {}, 128},
        {0, {1}, 64},
        {0, {64}, 128},
        {0, {64, 1}, 128},
        {0, {10, 54, 1}, 128},       // 64 full, one more byte: 64 + 1 -> 128
        {0, {60, 4, 100}, 192},      // 64 + 100
        {100, {129}, 320},           // from capacity 128, not from position 0
    };
    for (const Case& c : cases) {
        // A write that fits leaves the capacity alone. For the writes {64, 1} the first one takes
        // it from 0 to 128, and the 65th byte then finds room.
        qTape tape(c.resetSize);
        std::uint32_t written = 0;
        for (std::uint32_t n : c.writes) {
            std::vector<std::uint8_t> bytes(n);
            // Each byte's value is its position on the tape modulo 256, counted on across the
            // writes, so a block lost or shifted by a growth shows up in the last loop.
            for (std::uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(written + i);
            tape.writeBytes(bytes.data(), n);
            written += n;
        }
        EXPECT_EQ(tape.capacity(), c.capacity) << "reset " << c.resetSize;
        EXPECT_EQ(tape.position(), written);
        EXPECT_EQ(tape.error(), 0);
        EXPECT_EQ(tape.buffer() == nullptr, c.capacity == 0);
        // Growing kept every byte written before.
        for (std::uint32_t i = 0; i < written; ++i) ASSERT_EQ(tape.buffer()[i], static_cast<std::uint8_t>(i));
    }
}

TEST(Tape, WrittenByteByByteGrowsOneStepPerSixtyFourBytes) {
    qTape tape(0);
    std::vector<std::uint32_t> capacities;
    for (int i = 0; i < 200; ++i) {
        tape.writeByte(static_cast<std::uint8_t>(i));
        // Notes a capacity only when it changes. The 65th byte moves it from 64 to 128, the 129th
        // to 192 and the 193rd to 256.
        if (capacities.empty() || capacities.back() != tape.capacity()) capacities.push_back(tape.capacity());
    }
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{64, 128, 192, 256}));
    EXPECT_EQ(tape.buffer()[199], 199);
}

TEST(Tape, FailedGrowthKeepsTheOldBufferAndSetsTheFlag) {
    qTape tape(0);
    tape.writeBytes("0123456789", 10);
    std::uint8_t* before = tape.buffer();
    {
        // The vector below is filled while the guard is active, so the test counts on the guard
        // reaching the tape's memory but not the vector's.
        heap::FailureGuard guard(0);
        Bytes big(60, 'x');
        // 10 + 60 bytes exceed the capacity of 64, so this write must grow the buffer. The write
        // is dropped whole: the position stays at 10 although 54 bytes would have fitted.
        tape.writeBytes(big.data(), 60);
    }
    EXPECT_EQ(tape.error(), 1);
    EXPECT_EQ(tape.buffer(), before);
    EXPECT_EQ(tape.capacity(), 64u);
    EXPECT_EQ(tape.position(), 10u);
    EXPECT_EQ(std::memcmp(tape.buffer(), "0123456789", 10), 0);
    // Sticky: later writes are skipped although memory is back.
    tape.writeByte('y').writeString("z");
    EXPECT_EQ(tape.position(), 10u);
}

TEST(Tape, FailedResetLeavesAnEmptyTapeWithTheFlagAndTheNextResetClearsIt) {
    qTape tape(0);
    {
        heap::FailureGuard guard(0);
        EXPECT_EQ(tape.reset(10), 0u);
    }
    EXPECT_EQ(tape.error(), 1);
    EXPECT_EQ(tape.buffer(), nullptr);
    EXPECT_EQ(tape.reset(0), 0u);  // size 0 leaves the flag as it was
    EXPECT_EQ(tape.error(), 1);
    // reset returns the capacity it ends with, here 10 rounded up to 64, and 0 after the failure
    // above. Only a reset that gets its memory clears the flag.
    EXPECT_EQ(tape.reset(10), 64u);
    EXPECT_EQ(tape.error(), 0);
    EXPECT_EQ(tape.position(), 0u);
}

TEST(Tape, OverCallersDataWritesInPlaceAndNeverGrows) {
    std::uint8_t data[4] = {9, 9, 9, 9};
    qTape tape(data, 4);
    tape.writeBytes("ab", 2).writeByte('c');
    EXPECT_EQ(tape.error(), 0);
    // One byte is left and two are asked for, so neither is written.
    tape.writeBytes("de", 2);
    EXPECT_EQ(tape.error(), 1);
    EXPECT_EQ(tape.buffer(), data);
    EXPECT_EQ(tape.capacity(), 4u);
    EXPECT_EQ(tape.position(), 3u);
    EXPECT_EQ(data[3], 9);  // nothing of the failed write
    EXPECT_EQ(tape.reset(100), 4u);  // not the tape's to replace
    EXPECT_EQ(tape.buffer(), data);

    qTape full(data, 4);
    // Skipping to exactly the end is no failure. The byte written there is one, whereas reading a
    // byte at the end of a tape leaves the flag alone.
    full.skip(4);
    full.writeByte('x');
    EXPECT_EQ(full.error(), 1);
}

TEST(Tape, ShortBlockReadSetsTheFlagCopiesNothingAndStaysPut) {
    std::uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    qTape tape(data, 10);
    std::uint32_t first = 0;
    std::uint64_t second = 77;
    // The first read takes 4 bytes. The second asks for 8 with 6 left and is refused whole, so the
    // position stays at 4.
    tape.readRaw(first).readRaw(second);
    EXPECT_EQ(first, 0x04030201u);
    EXPECT_EQ(second, 77u);
    EXPECT_EQ(tape.error(), 1);
    EXPECT_EQ(tape.position(), 4u);
    std::uint8_t b = 42;
    char c = 'k';
    qString s = "kept";
    // Six bytes are still unread, so these reads are held back by the flag alone and not by a lack
    // of data.
    tape.readByte(b).readChar(c).readString(s);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(c, 'k');
    EXPECT_EQ(s, "kept");
    EXPECT_EQ(tape.position(), 4u);
}

// Since the flag stays 0, a caller that reads byte by byte can notice the end only by comparing
// the position with the capacity.
TEST(Tape, ReadByteAtTheEndKeepsTheTargetAndDoesNotSetTheFlag) {
    std::uint8_t data[1] = {0xC8};
    qTape tape(data, 1);
    std::uint8_t first = 0, second = 5;
    char third = 'q';
    tape.readByte(first).readByte(second).readChar(third);
    EXPECT_EQ(first, 0xC8);
    EXPECT_EQ(second, 5);
    EXPECT_EQ(third, 'q');
    EXPECT_EQ(tape.error(), 0);
    EXPECT_EQ(tape.position(), 1u);
}

TEST(Tape, SkipPastTheEndStopsAtTheEndAndSetsTheFlagButMovesEvenAfterAFailure) {
    std::uint8_t data[20] = {};
    qTape tape(data, 20);
    tape.skip(10);
    EXPECT_EQ(tape.position(), 10u);
    EXPECT_EQ(tape.error(), 0);
    tape.skip(100);
    EXPECT_EQ(tape.position(), 20u);
    EXPECT_EQ(tape.error(), 1);

    qTape failed(data, 20);
    std::uint8_t block[30];
    // Asking for 30 of 20 bytes raises the flag and leaves the position at 0. The skip then moves
    // to 5, because skip, unlike the reads and writes, does not look at the flag first.
    failed.readBytes(block, 30);
    ASSERT_EQ(failed.error(), 1);
    failed.skip(5);
    EXPECT_EQ(failed.position(), 5u);
}

TEST(Tape, CStringsHaveNoLengthAndANullPointerIsOneZeroByte) {
    qTape tape(0);
    // Null and the empty text leave the same single byte, so a reader cannot tell them apart. With
    // no length in front, readString cannot read these texts back.
    tape.writeCString("abc").writeCString(nullptr).writeCString("");
    EXPECT_EQ(tapeBytes(tape), (Bytes{'a', 'b', 'c', 0, 0, 0}));
}

TEST(Tape, AppendingATapeCopiesWhatItHasWrittenAndMayAppendItself) {
    qTape a(0), b(0);
    a.writeBytes("xyz", 3);
    b.writeByte('-').writeTape(a);
    EXPECT_EQ(tapeBytes(b), (Bytes{'-', 'x', 'y', 'z'}));

    // Appending itself across a growth reads from the block being replaced.
    qTape self(0);
    Bytes filler(40);
    for (int i = 0; i < 40; ++i) filler[i] = static_cast<std::uint8_t>(i);
    // The first 40 bytes make a capacity of 64. Another 40 do not fit, so the buffer grows to 128,
    // the step above 64 + 40 = 104, in the middle of the append.
    self.writeBytes(filler.data(), 40).writeTape(self);
    ASSERT_EQ(self.error(), 0);
    EXPECT_EQ(self.capacity(), 128u);
    Bytes doubled = filler;
    doubled.insert(doubled.end(), filler.begin(), filler.end());
    EXPECT_EQ(tapeBytes(self), doubled);
}

TEST(Tape, StringReaderStopsAtTheLengthOrTheFirstZeroAndStaysInStep) {
    struct Case {
        const char* what;
        Bytes data;
        qString text;
        // On success the position counts the length field, the full stated length and the
        // terminator: 2 + 5 + 1 = 8 for the embedded zero, though only "ab" is returned. If the
        // text or terminator is short, the two length bytes stay consumed. If the length itself is
        // short, nothing is.
        std::uint32_t position;
        int error;
    };
    const Case cases[] = {
        {"plain", {3, 0, 'a', 'b', 'c', 0, 0xEE}, "abc", 6, 0},
        {"embedded zero", {5, 0, 'a', 'b', 0, 'c', 'd', 0, 0xEE}, "ab", 8, 0},
        {"damaged terminator", {3, 0, 'a', 'b', 'c', 'X', 0xEE}, "abc", 6, 0},
        {"text cut short", {5, 0, 'a', 'b'}, "kept", 2, 1},
        {"terminator missing", {2, 0, 'a', 'b'}, "kept", 2, 1},
        {"length cut short", {3}, "kept", 0, 1},
    };
    for (const Case& c : cases) {
        Bytes data = c.data;
        qTape tape(data.data(), static_cast<std::uint32_t>(data.size()));
        qString s = "kept";
        tape.readString(s);
        EXPECT_EQ(s, c.text) << c.what;
        EXPECT_EQ(tape.position(), c.position) << c.what;
        EXPECT_EQ(tape.error(), c.error) << c.what;
    }
}

// --- strings on both streams -------------------------------------------------

// A fresh folder under the test program's private home, removed afterwards.
class FileStreamTest : public ::testing::Test {
protected:
    // The folder is named after the running test, so tests with different names do not share
    // files. Leftovers of an interrupted run must go first, because create_directories returns
    // false for a folder that already exists.
    void SetUp() override {
        const char* home = std::getenv("HOME");
        // Ends the setup before a null pointer could reach fs::path; the test body is then not
        // run.
        ASSERT_NE(home, nullptr);
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        folder_ = fs::path(home) / (std::string("streams-") + test);
        fs::remove_all(folder_);
        ASSERT_TRUE(fs::create_directories(folder_));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string path(const char* name) const { return (folder_ / name).string(); }

    // Opens in binary, so line ends reach the comparison unchanged. A file that cannot be opened
    // gives the same empty result as an empty file.
    static Bytes contents(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The file is closed when out goes out of scope, so the stream under test finds all the bytes
    // on disk.
    static void create(const std::string& file, const Bytes& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    fs::path folder_;
};

TEST_F(FileStreamTest, RecordHasTheSameBytesAsOnATapeAndReadsBackBitExact) {
    std::string file = path("record.bin");
    {
        qFileStream out(file.c_str(), 'w');
        writeRecord(out, sampleRecord());
        // Closing comes before the comparison because bytes still held back by the stream would be
        // missing from the file.
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(contents(file), sampleEncoding);

    qFileStream in(file.c_str(), 'r');
    Record back;
    readRecord(in, back);
    EXPECT_EQ(in.error(), 0);
    expectSameRecord(back, sampleRecord());
    std::uint8_t beyond = 7;
    in.readByte(beyond);  // a file, unlike a tape, fails at its end
    EXPECT_EQ(in.error(), 1);
    EXPECT_EQ(beyond, 7);
}

TEST_F(FileStreamTest, StringsOfZeroOneAndTheLongestLengthRoundTripOnBothStreams) {
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{65535}}) {
        qString text = textOf(n);
        // The length is low byte first: 1 gives 01 00 and 65535 gives FF FF, the largest value a
        // u16 can hold.
        Bytes expected = {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
        expected.insert(expected.end(), text.begin(), text.end());
        expected.push_back(0);
        expected.push_back(0x5A);  // the stream stays in step after the string

        qTape tape(0);
        tape.writeString(text).writeByte(0x5A);
        EXPECT_EQ(tapeBytes(tape), expected) << n;
        std::string file = path("string.bin");
        {
            qFileStream out(file.c_str(), 'w');
            out.writeString(text).writeByte(0x5A);
            EXPECT_TRUE(out.close());
        }
        EXPECT_EQ(contents(file), expected) << n;

        qString fromTape = "old", fromFile = "old";
        std::uint8_t tapeMark = 0, fileMark = 0;
        // Reads straight from the writer's buffer, so tape must outlive in. The position is passed
        // as the size, so the unused tail of the buffer stays out of reach.
        qTape in(tape.buffer(), tape.position());
        in.readString(fromTape).readByte(tapeMark);
        qFileStream inFile(file.c_str(), 'r');
        inFile.readString(fromFile).readByte(fileMark);
        EXPECT_EQ(fromTape, text) << n;
        EXPECT_EQ(fromFile, text) << n;
        EXPECT_EQ(tapeMark, 0x5A);
        EXPECT_EQ(fileMark, 0x5A);
        EXPECT_EQ(in.error() + inFile.error(), 0);
    }
}

TEST_F(FileStreamTest, CStringsOnAFileTakeTheStringForm) {
    std::string file = path("cstrings.bin");
    {
        qFileStream out(file.c_str(), 'w');
        out.writeCString("abc").writeCString(nullptr);
        EXPECT_TRUE(out.close());
    }
    // On a file the null pointer takes three zero bytes, a length of 0 and the terminator. With
    // its length in front, a C string written to a file can be read by readString.
    EXPECT_EQ(contents(file), (Bytes{3, 0, 'a', 'b', 'c', 0, 0, 0, 0}));
    qFileStream in(file.c_str(), 'r');
    qString a, b = "x";
    in.readString(a).readString(b);
    EXPECT_EQ(a, "abc");
    EXPECT_EQ(b, "");
    EXPECT_EQ(in.error(), 0);
}

TEST_F(FileStreamTest, EmbeddedZeroEndsTheTextReadBackOnAFile) {
    std::string file = path("zero.bin");
    {
        qFileStream out(file.c_str(), 'w');
        // The explicit length keeps the 0 inside the text; built from the pointer alone, the
        // string would end at "ab".
        out.writeString(qString("ab\0cd", 5)).writeString("next");
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(contents(file), (Bytes{5, 0, 'a', 'b', 0, 'c', 'd', 0, 4, 0, 'n', 'e', 'x', 't', 0}));
    qFileStream in(file.c_str(), 'r');
    qString first, second;
    // The first read returns two characters but passes over all five and the terminator. Otherwise
    // the second would take its length from the middle of the first text.
    in.readString(first).readString(second);
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(second, "next");
}

// A text longer than the u16 length can say would be stored cut; the save
// fails instead and nothing of the text is written.
TEST_F(FileStreamTest, TextsTooLongForTheLengthAreRefusedWithNothingWritten) {
    // One byte more than a u16 can count: cut to 16 bits, the length would be stored as 0.
    const qString tooLong = textOf(65536);
    for (bool asCString : {false, true}) {
        qTape tape(0);
        tape.writeByte(1);
        if (asCString)
            tape.writeCString(tooLong.c_str());
        else
            tape.writeString(tooLong);
        if (asCString) {
            // A tape C string carries no length, so nothing could be cut.
            EXPECT_EQ(tape.error(), 0);
            // The byte written first, then 65536 bytes of text and the closing 0.
            EXPECT_EQ(tape.position(), 1u + 65537u);
        } else {
            EXPECT_EQ(tape.error(), 1);
            EXPECT_EQ(tape.position(), 1u);
        }

        std::string file = path("long.bin");
        {
            qFileStream out(file.c_str(), 'w');
            out.writeByte(1);
            if (asCString)
                out.writeCString(tooLong.c_str());
            else
                out.writeString(tooLong);
            // This write would fit but is skipped because the flag is up, so the file ends with
            // the single byte from before the refusal.
            out.writeByte(2);
            EXPECT_EQ(out.error(), 1) << asCString;
            // close also reports a failure that happened earlier, so a caller can write everything
            // and check once at the end.
            EXPECT_FALSE(out.close());
        }
        EXPECT_EQ(contents(file), Bytes{1}) << asCString;
    }
}

TEST_F(FileStreamTest, StringReadFailuresKeepTheTarget) {
    struct Case {
        const char* what;
        Bytes data;
    };
    const Case cases[] = {
        {"length cut short", {3}},
        {"text cut short", {5, 0, 'a', 'b'}},
        {"terminator missing", {2, 0, 'a', 'b'}},
    };
    for (const Case& c : cases) {
        std::string file = path("short.bin");
        create(file, c.data);
        qFileStream in(file.c_str(), 'r');
        qString s = "kept";
        in.readString(s);
        EXPECT_EQ(in.error(), 1) << c.what;
        EXPECT_EQ(s, "kept") << c.what;
    }

    std::string file = path("fine.bin");
    create(file, {3, 0, 'a', 'b', 'c', 'X'});
    {
        qFileStream in(file.c_str(), 'r');
        qString s = "kept";
        // Set up only after the file is open and s holds its text, so the failure falls on the
        // memory for the text being read. The target is kept just as it is when bytes are missing.
        heap::FailureGuard guard(0);
        in.readString(s);
        EXPECT_EQ(in.error(), 1);
        EXPECT_EQ(s, "kept");
    }
    qFileStream in(file.c_str(), 'r');
    qString s;
    in.readString(s);
    EXPECT_EQ(s, "abc");  // the damaged terminator is forced to 0
    EXPECT_EQ(in.error(), 0);
}

// --- the file stream -----------------------------------------------------------

TEST_F(FileStreamTest, UnknownModeLettersAndMissingFilesOpenNothing) {
    struct Case {
        const char* name;
        char mode;
    };
    const std::string missing = path("missing.bin");
    const std::string noFolder = path("no-such-folder/file.bin");
    create(path("present.bin"), {1});
    const std::string present = path("present.bin");
    // The cases hold pointers into missing, noFolder and present, so those strings must stay alive
    // and unchanged while the loop runs.
    const Case cases[] = {
        {present.c_str(), 'x'}, {present.c_str(), 'R'}, {present.c_str(), 0},
        {missing.c_str(), 'r'}, {missing.c_str(), 't'}, {missing.c_str(), 'u'},
        {noFolder.c_str(), 'w'}, {nullptr, 'r'},
    };
    for (const Case& c : cases) {
        qFileStream s(c.name, c.mode);
        EXPECT_EQ(s.error(), 1) << (c.name ? c.name : "null") << " " << c.mode;
        EXPECT_FALSE(s.isOpen());
        s.writeByte(1);  // no file to reach
        EXPECT_FALSE(s.close());
    }
    // The reading and updating modes did not create the missing file, and the unknown letters did
    // not empty the existing one.
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(contents(present), Bytes{1});
}

TEST_F(FileStreamTest, OpenClearsTheFlagAndReplacesTheFileHeld) {
    std::string a = path("a.bin"), b = path("b.bin");
    qFileStream s(a.c_str(), 'x');
    ASSERT_EQ(s.error(), 1);
    // open must clear the flag left by the bad mode letter, or the write chained to it would be
    // skipped.
    s.open(a.c_str(), 'w').writeByte('a');
    EXPECT_EQ(s.error(), 0);
    s.open(b.c_str(), 'w').writeByte('b');  // closes a.bin on the way
    EXPECT_TRUE(s.close());
    EXPECT_EQ(contents(a), Bytes{'a'});
    EXPECT_EQ(contents(b), Bytes{'b'});
    s.writeByte('c');  // after close
    EXPECT_EQ(s.error(), 1);
    EXPECT_EQ(contents(b), Bytes{'b'});
}

TEST_F(FileStreamTest, ShortReadsSetTheFlagKeepTheTargetAndStopLaterWrites) {
    std::string file = path("three.bin");
    create(file, {0x11, 0x22, 0x33});
    // Mode 'u' allows writing, so the writes below are stopped by the flag and not by the mode.
    qFileStream s(file.c_str(), 'u');
    std::uint16_t head = 0;
    std::uint32_t tooWide = 0xDEADBEEF;
    std::uint8_t byte = 9;
    // Two bytes are read, then four are asked for with one left. The target of the short read
    // stays whole, with no part of it filled from the remaining byte.
    s.readRaw(head).readRaw(tooWide).readByte(byte).writeByte(0x44).writeString("more");
    EXPECT_EQ(head, 0x2211);
    EXPECT_EQ(tooWide, 0xDEADBEEFu);
    EXPECT_EQ(byte, 9);
    EXPECT_EQ(s.error(), 1);
    EXPECT_FALSE(s.close());
    EXPECT_EQ(contents(file), (Bytes{0x11, 0x22, 0x33}));
}

// A read that runs past the end says so apart from the flag, in both
// modes; a record refused with its bytes whole, or a seek past the end, does
// not; opening again forgets it.
TEST_F(FileStreamTest, AReadPastTheEndIsToldFromARefusedRecord) {
    std::string file = path("three.bin");
    create(file, {0x11, 0x22, 0x33});
    for (char mode : {'r', 't'}) {
        SCOPED_TRACE(mode);
        qFileStream s(file.c_str(), mode);
        std::uint16_t head = 0;
        // Stands for a caller that read its bytes in full but rejects what they say: the flag goes
        // up while endReached stays false.
        s.readRaw(head).setError();
        EXPECT_EQ(s.error(), 1);
        EXPECT_FALSE(s.endReached());
        s.open(file.c_str(), mode).seek(10);
        EXPECT_FALSE(s.endReached());
        // Two bytes remain from here, so the four-byte read below runs past the end.
        s.seek(1);
        std::uint32_t tooWide = 0;
        s.readRaw(tooWide);
        EXPECT_EQ(s.error(), 1);
        EXPECT_TRUE(s.endReached());
        s.open(file.c_str(), mode);
        EXPECT_FALSE(s.endReached());
        std::uint8_t byte = 0;
        // Taking the last byte exactly is not yet the end; only the fourth read, which finds
        // nothing, reports it.
        s.readByte(byte).readByte(byte).readByte(byte);
        EXPECT_FALSE(s.endReached());
        s.readByte(byte);
        EXPECT_TRUE(s.endReached());
    }
}

// A block read takes what the file still holds: fewer bytes than asked at
// the end, then none, and the end is no failure. A file that cannot be
// read (a folder) fails; a failed stream reads nothing.
TEST_F(FileStreamTest, ReadSomeTakesWhatIsLeftAndFailsOnlyWhenTheFileCannotBeRead) {
    std::string file = path("lines.txt");
    create(file, {'a', '\r', '\n', 'b', '\r', 'c', '\r', '\n', 'd'});
    const struct {
        char mode;
        // Text mode counts the bytes it delivers: its first four, "a\nb\r", come from five bytes
        // of the file. The CR before 'c' has no LF after it and is kept.
        std::string first, rest;
    } cases[] = {
        {'r', "a\r\nb", "\rc\r\nd"},
        {'t', "a\nb\r", "c\nd"},  // text mode reads CR LF as LF
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        qFileStream in(file.c_str(), c.mode);
        char block[64] = {};
        EXPECT_EQ(in.readSome(block, 4), 4u);
        EXPECT_EQ(std::string(block, 4), c.first);
        const std::uint32_t n = in.readSome(block, sizeof block);
        EXPECT_EQ(std::string(block, n), c.rest);
        // A return of 0 means either the end or a failure, so a reading loop must look at error()
        // afterwards to tell which.
        EXPECT_EQ(in.readSome(block, sizeof block), 0u);
        EXPECT_EQ(in.error(), 0);
    }
    // A folder can be opened for reading here, so the failure shows only at the first read, after
    // isOpen has already said yes.
    qFileStream folder(folder_.string().c_str(), 'r');
    ASSERT_TRUE(folder.isOpen());
    char block[8];
    EXPECT_EQ(folder.readSome(block, sizeof block), 0u);
    EXPECT_EQ(folder.error(), 1);
    qFileStream missing(path("missing.txt").c_str(), 'r');
    EXPECT_EQ(missing.readSome(block, sizeof block), 0u);
    EXPECT_EQ(missing.error(), 1);
}

TEST_F(FileStreamTest, UpdateModeReadsAndOverwritesInPlace) {
    std::string file = path("update.bin");
    create(file, {1, 2, 3, 4});
    {
        qFileStream s(file.c_str(), 'u');
        std::uint8_t first = 0, third = 0;
        // Reads and writes share one position, and the test puts no seek or flush between them, so
        // switching direction is left to the stream. The bytes 2 and 4 are replaced while 1 and 3
        // are read.
        s.readByte(first).writeByte(0x20).readByte(third).writeByte(0x40);
        EXPECT_EQ(first, 1);
        EXPECT_EQ(third, 3);
        EXPECT_TRUE(s.close());
    }
    EXPECT_EQ(contents(file), (Bytes{1, 0x20, 3, 0x40}));
}

TEST_F(FileStreamTest, SkipSeekAndTellCountBytesFromTheStart) {
    std::string file = path("ten.bin");
    create(file, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    qFileStream s(file.c_str(), 'r');
    std::uint8_t b = 0xFF;
    // Each byte's value equals its offset, so the value read tells where the stream stood.
    s.skip(3).readByte(b);
    EXPECT_EQ(b, 3);
    s.seek(8).readByte(b);
    EXPECT_EQ(b, 8);
    EXPECT_EQ(s.tell(), 9u);
    // seek counts from the start and skip from the current position, so 1 + 2 leads to offset 3.
    s.seek(1).skip(2).readByte(b);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(s.error(), 0);
    // From offset 4 this goes far beyond the ten bytes. The flag is checked after both calls, so
    // the test leaves open which of them raises it.
    s.skip(20).readByte(b);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(s.error(), 1);
}

// Text mode keeps the CR LF line ends of the system's text files; binary
// mode would keep the bytes as they are.
TEST_F(FileStreamTest, TextModesWriteCrLfAndReadItBackAsLf) {
    std::string file = path("lines.txt");
    {
        qFileStream out(file.c_str(), 's');
        // A newline becomes CR LF whether it comes inside a block or as a single byte, while a
        // lone CR is written as it is.
        out.writeBytes("one\ntwo", 7).writeByte('\n').writeByte('\r').writeByte('x').writeByte('\n');
        EXPECT_TRUE(out.close());
    }
    EXPECT_EQ(contents(file), (Bytes{'o', 'n', 'e', '\r', '\n', 't', 'w', 'o', '\r', '\n', '\r', 'x', '\r', '\n'}));

    create(file, {'a', '\r', '\n', 'b', '\n', 'c', '\r', 'd', '\r', '\r', '\n', '\r'});
    qFileStream in(file.c_str(), 't');
    std::string got;
    // The read that finds the end raises the flag, and the condition is tested before the append,
    // so the stale character is not added once more. In "\r\r\n" only the CR directly before the
    // LF is dropped, and a CR at the very end is kept.
    for (char c = 0; in.readChar(c).error() == 0;) got += c;
    EXPECT_EQ(got, "a\nb\nc\rd\r\n\r");

    qFileStream binary(file.c_str(), 'r');
    std::uint8_t second = 0;
    binary.skip(1).readByte(second);
    EXPECT_EQ(second, '\r');
}

TEST_F(FileStreamTest, AWriteThatNeverReachesTheDiskFailsAtTheLatestOnClose) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    // On Linux this device opens normally but refuses every write for lack of space. A short text
    // may wait in a buffer, so the failure is required only by the time of close.
    qFileStream s("/dev/full", 'w');
    ASSERT_EQ(s.error(), 0);
    s.writeString("a record the full device cannot take");
    EXPECT_FALSE(s.close());
    EXPECT_EQ(s.error(), 1);
}

TEST_F(FileStreamTest, ReadingAFileOpenedForWritingFails) {
    std::string file = path("write-only.bin");
    // Mode 'w' does not allow reading, unlike 'u'. The refusal looks to the caller like a short
    // read: the flag is set and the target is kept.
    qFileStream s(file.c_str(), 'w');
    std::uint8_t b = 3;
    s.readByte(b);
    EXPECT_EQ(s.error(), 1);
    EXPECT_EQ(b, 3);
}

}  // namespace
