// The line store's plain-text and stored forms on real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "store_helpers.h"

namespace {

class TextFiles : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pelmor-text-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    void write(const char* name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    std::string read(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    Lines load(qTextStream& store, const char* name) const {
        qFileStream in(path(name).c_str(), 't');
        EXPECT_EQ(store.loadText(in), 1);
        return linesOf(store);
    }
    std::string save(qTextStream& store, const char* name) const {
        qFileStream out(path(name).c_str(), 's');
        EXPECT_EQ(store.saveText(out), 1);
        EXPECT_TRUE(out.close());
        return read(name);
    }

    std::filesystem::path dir_;
};

TEST_F(TextFiles, CrLfAndLfFilesLoadAlike) {
    write("crlf.txt", "first\r\nsecond line\r\n\r\nlast");
    write("lf.txt", "first\nsecond line\n\nlast");
    qTextStream a(1, 1), b(1, 1);
    EXPECT_EQ(load(a, "crlf.txt"), (Lines{"first", "second line", "", "last"}));
    EXPECT_EQ(load(b, "lf.txt"), linesOf(a));
    EXPECT_EQ(a.canUndo(), 0);
    EXPECT_TRUE(indexIsSound(*a.lineIndex()));
}

TEST_F(TextFiles, SaveWritesCrLfAfterEveryLine) {
    qTextStream store(1, 1);
    EXPECT_EQ(save(store, "empty.txt"), "");
    fill(store, {"one", "", "three"});
    EXPECT_EQ(save(store, "three.txt"), "one\r\n\r\nthree\r\n");
}

// The Windows-1252 letters of a file survive a load and a save unchanged.
TEST_F(TextFiles, LoadAndSaveOfHighBytesIsByteIdentical) {
    std::string bytes = "caf\xe9 na\xefve \x80 100\r\n\xc0\xff\xfe\r\n\r\nend \xa9\r\n";
    write("in.txt", bytes);
    qTextStream store(1, 1);
    load(store, "in.txt");
    EXPECT_EQ(save(store, "out.txt"), bytes);
}

TEST_F(TextFiles, ControlBytesBecomeTildesAndTabsBlanks) {
    // A lone CR is a control byte; a NUL ends a line as LF does.
    std::string bytes = std::string("a\tb\x01" "c\x1f\x7f\x80\xff\rd") + '\0' + "e\n";
    write("ctl.txt", bytes);
    qTextStream store(0, 1);
    EXPECT_EQ(load(store, "ctl.txt"), (Lines{"a b~c~~\x80\xff~d", "e"}));
}

TEST_F(TextFiles, LongLinesAreCutAtTheLastBlankOrTheLimit) {
    write("long.txt", std::string(40000, 'x') + "\n");
    qTextStream store(1, 1);
    load(store, "long.txt");
    ASSERT_EQ(store.lineCount(), 2);
    EXPECT_EQ(store.lineLength(0), 32667);
    EXPECT_EQ(store.lineLength(1), 7333);

    std::string words;
    while (words.size() < 40000) words += "word ";
    write("words.txt", words);
    load(store, "words.txt");
    ASSERT_GE(store.lineCount(), 2);
    EXPECT_EQ(store.lineLength(0), 32665);  // up to and with the last blank before 32667
    EXPECT_EQ(store.charAt(0, 32664), ' ');

    // A line of exactly the limit stays one line.
    write("exact.txt", std::string(32667, 'y') + "\nz\n");
    EXPECT_EQ(load(store, "exact.txt").size(), 2u);

    // A small editor limit cuts the same way.
    store.setMaxLineLength(6);
    write("small.txt", "ab cdefgh ij\n");
    EXPECT_EQ(load(store, "small.txt"), (Lines{"ab ", "cdefgh", " ij"}));
}

TEST_F(TextFiles, StoredBodyRoundTrips) {
    qTextStream store(0, 1);
    fill(store, {"alpha", "", std::string("nul\0inside\n", 11), std::string(300, 'q')});
    {
        qFileStream out(path("body.bin").c_str(), 'w');
        EXPECT_EQ(store.writeLines(out), 1);
        EXPECT_TRUE(out.close());
    }
    std::string bytes = read("body.bin");
    EXPECT_EQ(bytes.substr(0, 13), std::string("\x04\0\0\0\x05\0\0\0alpha", 13));
    qTextStream copy(0, 1);
    qFileStream in(path("body.bin").c_str(), 'r');
    EXPECT_EQ(copy.readLines(in), 1);
    EXPECT_EQ(linesOf(copy), linesOf(store));
    EXPECT_EQ(copy.canUndo(), 0);
    EXPECT_TRUE(copy.undoRecorder()->isRecording());
}

// Damaged bodies fail before anything is allocated for their claimed sizes.
TEST_F(TextFiles, DamagedStoredBodiesAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        int linesKept;
    };
    auto u32 = [](std::uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const Case cases[] = {
        {"a count of 2^32 - 1 lines", u32(0xFFFFFFFF) + u32(1) + "x", 0},
        {"more lines than bytes", u32(1000) + u32(0) + u32(0), 0},
        {"a length past the bytes left", u32(2) + u32(1) + "a" + u32(5000) + "abc", 1},
        {"a length past the line limit", u32(1) + u32(40000) + std::string(40000, 'a'), 0},
        {"a short count", std::string("\x01\x00", 2), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write("bad.bin", c.bytes);
        qTextStream store(0, 1);
        qFileStream in(path("bad.bin").c_str(), 'r');
        std::uint64_t attempts = heap::attempts();
        EXPECT_EQ(store.readLines(in), 0);
        EXPECT_EQ(store.lineCount(), c.linesKept);
        EXPECT_LE(heap::attempts() - attempts, 4u);  // a block and a line at most, never the claimed sizes
        EXPECT_TRUE(store.undoRecorder()->isRecording());
    }
}

TEST_F(TextFiles, ReadingAndWritingOneLine) {
    write("chars.bin", "abcdef");
    qFileStream in(path("chars.bin").c_str(), 'r');
    qEditStr s;
    EXPECT_EQ(s.read(in, 0), 1);
    EXPECT_EQ(s.read(in, 32668), 2);
    EXPECT_EQ(s.read(in, 4), 0);
    EXPECT_EQ(lineText(s), "abcd");
    EXPECT_EQ(s.read(in, 4), -1);  // only two bytes left
    EXPECT_EQ(s.length, 0);
    EXPECT_EQ(in.error(), 1);
    EXPECT_EQ(s.read(in, 1), 1);  // the stream already failed
    qFileStream out(path("out.bin").c_str(), 'w');
    EXPECT_EQ(s.write(out), 1);  // empty: nothing written
    s.insertChars(0, "xyz", 3, false);
    EXPECT_EQ(s.write(out), 0);
    EXPECT_TRUE(out.close());
    EXPECT_EQ(read("out.bin"), "xyz");
}

TEST_F(TextFiles, AFailedStreamLoadsAndSavesNothing) {
    qTextStream store(1, 1);
    fill(store, {"keep"});
    qFileStream missing(path("missing.txt").c_str(), 't');
    EXPECT_EQ(store.loadText(missing), 0);
    EXPECT_EQ(linesOf(store), Lines{"keep"});
    EXPECT_EQ(store.saveText(missing), 0);
    EXPECT_EQ(store.writeLines(missing), 0);
    EXPECT_EQ(store.readLines(missing), 0);
}

}  // namespace
