// The line store's plain-text and stored forms on real files.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "kit/system/filenames.h"
#include "store_helpers.h"
#include "text/store/loadfailure.h"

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
    // Input files are read and written in a binary mode: the store reads and
    // writes the line ends itself.
    Lines load(qTextStream& store, const char* name) const {
        qFileStream in(path(name).c_str(), 'r');
        EXPECT_EQ(store.loadText(in), 1);
        return linesOf(store);
    }
    std::string save(qTextStream& store, const char* name) const {
        qFileStream out(path(name).c_str(), 'w');
        EXPECT_EQ(store.saveText(out), 1);
        EXPECT_TRUE(out.close());
        return read(name);
    }
    // The file's bytes loaded and saved again without an edit.
    std::string roundTrip(const std::string& bytes, int maxLineLength = 0) {
        write("in.txt", bytes);
        qTextStream store(1, 1);
        if (maxLineLength > 0) store.setMaxLineLength(maxLineLength);
        load(store, "in.txt");
        EXPECT_TRUE(indexIsSound(*store.lineIndex()));
        return save(store, "out.txt");
    }

    std::filesystem::path dir_;
};

TEST_F(TextFiles, CrLfAndLfFilesLoadAlike) {
    write("crlf.txt", "first\r\nsecond line\r\n\r\nlast");
    write("lf.txt", "first\nsecond line\n\nlast");
    qTextStream a(1, 1), b(1, 1);
    EXPECT_EQ(load(a, "crlf.txt"), (Lines{"first", "second line", "", "last"}));
    EXPECT_EQ(load(b, "lf.txt"), linesOf(a));
    EXPECT_TRUE(a.writesCrLf());
    EXPECT_FALSE(b.writesCrLf());
    EXPECT_EQ(a.canUndo(), 0);
    EXPECT_TRUE(indexIsSound(*a.lineIndex()));
}

// An input file opened and saved without an edit is its own bytes again:
// tabs (empty fields, tabs and blanks at a line's end), control bytes, a
// lone CR, NUL, the Windows-1252 letters, lines longer than the store's
// limit, a missing last line end, and either kind of line end.
TEST_F(TextFiles, AnUneditedFileSavesAsItsOwnBytes) {
    std::string words;
    while (words.size() < 40000) words += "word ";
    std::string fields;
    while (fields.size() < 70000) fields += "12.5\t";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"tab-separated", "col1\tcol2\tcol3\n1.5\t\t333.125\n\t\t\n"},
        {"tabs and blanks at line ends", "a\t \t\nb  \t\n  \nc\t\t  \n"},
        {"control bytes", std::string("a\x01" "b\x1f\x7f\x1a\x0b\x0c\n", 9) + std::string("nul\0inside\n", 11)},
        {"a lone CR, and one at the end", "one\rtwo\nthree\r"},
        {"Windows-1252 letters", "caf\xe9 na\xefve \x80 100\n\xc0\xff\xfe\n"},
        {"CR LF line ends", "first\r\n\tsecond\t\r\n\r\nlast\r\n"},
        {"no last line end", "first\nlast\t"},
        {"no last line end, CR LF", "first\r\nlast  "},
        {"only a line end", "\n"},
        {"empty", ""},
        {"a 40000-character line", std::string(40000, 'x') + "\n" + std::string(70000, 'y')},
        {"a long line of words", words + "\nnext\n"},
        {"a long line of fields", fields + "\r\nnext\r\n"},
        {"a line of the limit exactly", std::string(32667, 'z') + "\nz\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(roundTrip(c.bytes), c.bytes);
    }
    // A small limit cuts more often, and the pieces still join.
    EXPECT_EQ(roundTrip("ab cdefgh ij\tklm\n", 6), "ab cdefgh ij\tklm\n");
}

// A file whose lines end both ways is saved with the line end most of them
// had; LF when as many end in LF alone.
TEST_F(TextFiles, AMixedFileSavesWithItsMostCommonLineEnd) {
    EXPECT_EQ(roundTrip("a\r\nb\r\nc\nd"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(roundTrip("a\nb\nc\r\n"), "a\nb\nc\n");
    EXPECT_EQ(roundTrip("a\r\nb\n"), "a\nb\n");
}

// The tabs and bytes are kept in the lines themselves, as the file has them.
TEST_F(TextFiles, TheLinesHoldTheFilesBytes) {
    write("ctl.txt", std::string("a\tb\x01" "c\x1f\x7f\x80\xff\rd\0e\r\n\t\t\n", 18));
    qTextStream store(0, 1);
    EXPECT_EQ(load(store, "ctl.txt"), (Lines{std::string("a\tb\x01" "c\x1f\x7f\x80\xff\rd\0e", 13), "\t\t"}));
}

TEST_F(TextFiles, ANewTextSavesWithLf) {
    qTextStream store(1, 1);
    EXPECT_EQ(save(store, "empty.txt"), "");
    fill(store, {"one", "", "three"});
    EXPECT_EQ(save(store, "three.txt"), "one\n\nthree\n");
    // A CR LF file cleared is a new text again.
    write("crlf.txt", "x\r\n");
    load(store, "crlf.txt");
    store.clearAll();
    fill(store, {"new"});
    EXPECT_EQ(save(store, "new.txt"), "new\n");
}

// Edited files keep their line ends: each line saved with the file's, the
// lines the edit made too.
TEST_F(TextFiles, EditedFilesKeepTheirLineEnds) {
    const struct {
        const char* what;
        std::string bytes;
        std::string saved;
    } cases[] = {
        {"LF", "alpha\tbeta\ngamma\n", "alpha\tBETA\nnew\ngamma\n"},
        {"CR LF", "alpha\tbeta\r\ngamma\r\n", "alpha\tBETA\r\nnew\r\ngamma\r\n"},
        {"mixed, mostly CR LF", "alpha\tbeta\r\ngamma\r\nz\n", "alpha\tBETA\r\nnew\r\ngamma\r\nz\r\n"},
        {"mixed, as many LF", "alpha\tbeta\r\ngamma\n", "alpha\tBETA\nnew\ngamma\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("in.txt", c.bytes);
        qTextStream store(1, 1);
        load(store, "in.txt");
        // One field changed, a line inserted after it.
        ASSERT_EQ(store.deleteChars(0, 6, 4), 1);
        ASSERT_EQ(store.insertChars(0, 6, "BETA", 4), 1);
        ASSERT_EQ(store.insertLine(1, "new", 3), 1);
        EXPECT_EQ(save(store, "out.txt"), c.saved);
    }
}

TEST_F(TextFiles, LongLinesAreCutAtTheLastBlankOrTabOrTheLimit) {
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

    // A small editor limit cuts the same way; a TAB is a place to cut too.
    store.setMaxLineLength(6);
    write("small.txt", "ab cdefgh ij\tklm\n");
    EXPECT_EQ(load(store, "small.txt"), (Lines{"ab ", "cdefgh", " ij\t", "klm"}));
}

// The pieces of a cut line are joined on saving only while they stand side
// by side: a line inserted or removed between them brings a line end there,
// and undo takes it away again. The blank that ends a piece is never
// trimmed away. The last line ends as the file did, whichever line is last.
TEST_F(TextFiles, EditsBetweenThePiecesOfACutLineGiveItALineEnd) {
    const std::string bytes = "ab cdefgh ij\n";  // pieces "ab ", "cdefgh", " ij" under a limit of 6
    const auto loaded = [&](qTextStream& store) {
        write("in.txt", bytes);
        store.setMaxLineLength(6);
        load(store, "in.txt");
    };
    {
        qTextStream store(1, 1);
        loaded(store);
        // An edit at the end of the first piece keeps its blank.
        ASSERT_EQ(store.insertChar(0, 1, 'X'), 1);
        ASSERT_EQ(store.deleteChars(0, 1, 1), 1);
        EXPECT_EQ(save(store, "out.txt"), bytes);
    }
    {
        qTextStream store(1, 1);
        loaded(store);
        ASSERT_EQ(store.insertLine(1, "new", 3), 1);
        EXPECT_EQ(save(store, "out.txt"), "ab \nnew\ncdefgh ij\n");
        ASSERT_EQ(store.undo(), 1);
        EXPECT_EQ(save(store, "out.txt"), bytes);
    }
    {
        qTextStream store(1, 1);
        loaded(store);
        store.deleteLine(1);
        EXPECT_EQ(save(store, "out.txt"), "ab \n ij\n");
        // Undo brings the piece back between the two and joins the three
        // again: the file as it was. Redo gives the line end again.
        ASSERT_EQ(store.undo(), 1);
        EXPECT_EQ(save(store, "out.txt"), bytes);
        ASSERT_EQ(store.redo(), 1);
        EXPECT_EQ(save(store, "out.txt"), "ab \n ij\n");
    }
    {
        // The last piece removed: the piece before it is the last line and
        // ends as the file did; undo joins the two again.
        qTextStream store(1, 1);
        loaded(store);
        store.deleteLine(2);
        EXPECT_EQ(save(store, "out.txt"), "ab cdefgh\n");
        ASSERT_EQ(store.undo(), 1);
        EXPECT_EQ(save(store, "out.txt"), bytes);
    }
    {
        qTextStream store(1, 1);
        write("in.txt", "a\nb");
        load(store, "in.txt");
        ASSERT_EQ(store.insertLine(2, "c", 1), 1);
        EXPECT_EQ(save(store, "out.txt"), "a\nb\nc");
        ASSERT_EQ(store.undo(), 1);
        EXPECT_EQ(save(store, "out.txt"), "a\nb");
    }
}

// The file is read in blocks of 64 KiB; what lies at a block's edge loads
// as anywhere else: a CR LF pair cut by the edge, a lone CR as the last
// byte of a block, an LF as the last byte of a block, lines running across
// the edges. The lines and line ends are made first and the file from them.
TEST_F(TextFiles, LinesAcrossTheReadBlocksLoadAsTheFileHasThem) {
    constexpr std::size_t block = 64 * 1024;
    std::mt19937 random(95);
    Lines lines;
    std::string bytes;
    // A line of n bytes: letters, blanks, TABs, control bytes, NUL, a CR
    // inside, never a CR last.
    const auto someLine = [&](std::size_t n) {
        static const char alphabet[] = "ab Z9\t\t\x01\x7f\xe9\r";
        std::string line;
        for (std::size_t i = 0; i < n; ++i) line += alphabet[random() % (sizeof alphabet - 1)];
        if (n % 7 == 0 && n > 0) line[n / 2] = '\0';
        if (!line.empty() && line.back() == '\r') line.back() = 'r';
        return line;
    };
    // What the store saves: the lines with the line end most of them had.
    std::string saved;
    const auto add = [&](const std::string& line, const char* end) {
        lines.push_back(line);
        bytes += line + end;
        saved += line + (*end ? "\r\n" : "");
    };
    // Random lines until the edge is near, then a line whose last byte lies
    // just before the edge, its line end left to the case.
    const auto upTo = [&](std::size_t edge) {
        while (bytes.size() + 400 < edge) add(someLine(random() % 300), random() % 3 ? "\r\n" : "\n");
        lines.push_back(someLine(edge - 1 - bytes.size()));
        bytes += lines.back();
        saved += lines.back();
    };
    // 1: the CR of a CR LF is a block's last byte.
    upTo(block);
    bytes += "\r\n";
    saved += "\r\n";
    // 2: a lone CR is a block's last byte; its line goes on in the next.
    upTo(2 * block);
    const std::string rest = someLine(20);
    lines.back() += "\r" + rest;
    bytes += "\r" + rest + "\n";
    saved += "\r" + rest + "\r\n";
    // 3: an LF is a block's last byte.
    upTo(3 * block);
    bytes += "\n";
    saved += "\r\n";
    // 4: a line of 200,000 bytes runs across three edges and is cut at the
    // limit (it has no blank).
    const std::string x(200000, 'x');
    for (std::size_t at = 0; at < x.size(); at += 32667) lines.push_back(x.substr(at, 32667));
    bytes += x + "\r\n";
    saved += x + "\r\n";
    // The last line has no line end.
    add(someLine(50), "");
    ASSERT_EQ(bytes.substr(block - 1, 2), "\r\n");
    ASSERT_EQ(bytes[2 * block - 1], '\r');
    ASSERT_NE(bytes[2 * block], '\n');
    ASSERT_EQ(bytes[3 * block - 1], '\n');
    write("blocks.txt", bytes);
    qTextStream store(1, 1);
    const Lines loaded = load(store, "blocks.txt");
    ASSERT_EQ(loaded.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(loaded[i], lines[i]) << "line " << i;
    EXPECT_TRUE(store.writesCrLf());  // two line ends in three are CR LF
    EXPECT_TRUE(indexIsSound(*store.lineIndex()));
    EXPECT_EQ(save(store, "blocks-out.txt"), saved);
}

// A file that opens but cannot be loaded whole is not loaded at all:
// nothing of it stays (the lines read before the failure would be taken for
// the whole file, and would hold the memory that ran out), and the reason
// is the system's, or memory. The store loads the file whole afterwards.
TEST_F(TextFiles, AFileThatCannotBeLoadedWholeIsNotLoaded) {
    // 50,000 lines of 24 bytes: 1.2 MB, many blocks of the loader's reading.
    std::string bytes;
    for (int i = 0; i < 50000; ++i) bytes += "line " + std::to_string(100000 + i) + " of the file\n";
    write("big.txt", bytes);
    struct Case {
        const char* what;
        std::string file;
        std::function<void(std::optional<kit::FileOperationFaults>&, std::optional<heap::FailureGuard>&)> fail;
        std::string reason;
    };
    const std::string memory = "The whole file needs more memory than Pelmor has";
    const Case cases[] = {
        {"a folder", dir_.string(), [](auto&, auto&) {}, "Is a directory"},
        {"a read error after the first block", path("big.txt"),
         [](auto& faults, auto&) { faults.emplace().failCall(kit::FileOperation::read, 2); }, "Input/output error"},
        {"memory running out after some lines", path("big.txt"), [](auto&, auto& guard) { guard.emplace(2000); },
         memory},
        {"no memory for the reading", path("big.txt"), [](auto&, auto& guard) { guard.emplace(0); }, memory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qTextStream store(1, 1);
        fill(store, {"keep"});
        const std::int64_t blocks = heap::liveBlocks();
        qFileStream in(c.file.c_str(), 'r');
        ASSERT_TRUE(in.isOpen());
        {
            std::optional<kit::FileOperationFaults> faults;
            std::optional<heap::FailureGuard> guard;
            c.fail(faults, guard);
            EXPECT_EQ(store.loadText(in), 0);
        }
        EXPECT_EQ(loadFailureReason(in, "Pelmor"), c.reason);
        EXPECT_EQ(store.lineCount(), 0);
        EXPECT_LT(heap::liveBlocks(), blocks);  // the line "keep" and whatever was read are given back
        EXPECT_TRUE(store.undoRecorder()->isRecording());
        EXPECT_TRUE(indexIsSound(*store.lineIndex()));
        if (c.file != dir_.string()) {
            EXPECT_EQ(load(store, "big.txt").size(), 50000u);
        }
    }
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
    qFileStream missing(path("missing.txt").c_str(), 'r');
    EXPECT_EQ(store.loadText(missing), 0);
    EXPECT_EQ(linesOf(store), Lines{"keep"});
    EXPECT_EQ(store.saveText(missing), 0);
    EXPECT_EQ(store.writeLines(missing), 0);
    EXPECT_EQ(store.readLines(missing), 0);
}

}  // namespace
