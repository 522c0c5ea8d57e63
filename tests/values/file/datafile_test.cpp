/*
 * Runs data files against real files in a scratch folder and compares what the stream delivers,
 * the reported position and size, and the bytes on disk. A test usually gets its file from
 * dataFile, which sets the directory before anything is opened, then works through stream() and
 * closes the file before looking at the disk, because output may still be buffered until then.
 * Text mode turns LF into CR LF on writing and back on reading, while positions and sizes keep
 * counting bytes on disk. Binary mode passes bytes through unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

#include "values/file/datafile.h"
#include "values/support/string_doubles.h"

namespace fs = std::filesystem;

namespace {

// A data file named as a program names it, resolved against the folder.
std::unique_ptr<qDataFile> dataFile(const ScratchFolder& folder, const char* name, bool binary = false) {
    auto file = std::unique_ptr<qDataFile>(new qDataFile(name, binary));
    file->setDirectory(folder.text());
    return file;
}

// Takes characters as int, so a 0xFF byte is not mistaken for the end. Reaching the end leaves the
// stream's end and fail flags set, and further reading needs a seek or a clear first.
std::string readAll(std::istream& in) {
    std::string out;
    for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) out += static_cast<char>(c);
    return out;
}

}  // namespace

TEST(DataFile, NamesResolveAgainstTheDirectoryWithoutChangingTheCurrentOne) {
    ScratchFolder folder;
    fs::create_directory(folder / "sub");
    const fs::path before = fs::current_path();

    struct Case { std::string name; fs::path expected; };
    // A relative name lands below the directory with either separator, and an absolute one is
    // taken as it stands. When the drive folder does not exist, only the last part of the name is
    // kept and placed in the directory.
    const Case cases[] = {
        {"Data.TXT", folder / "Data.TXT"},                // case kept
        {"sub\\inner.dat", folder / "sub" / "inner.dat"},  // backslash separates
        {"sub/inner2.dat", folder / "sub" / "inner2.dat"},
        {(folder / "abs.dat").string(), folder / "abs.dat"},  // absolute: as given
        {"C:\\no-such-folder-here\\drive.dat", folder / "drive.dat"},  // missing drive folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = dataFile(folder, c.name.c_str());
        EXPECT_EQ(fs::path(file->resolvedPath()), c.expected);
        file->clear();
        file->stream() << "x";
        file->close();
        EXPECT_TRUE(fs::is_regular_file(c.expected));
        // The value still reports the name it was given, not the path it was resolved to.
        EXPECT_EQ(file->getString(), c.name);
    }
    // On a file system that distinguishes case, this shows that no lower-case copy of the name was
    // created.
    EXPECT_FALSE(fs::exists(folder / "data.txt"));
    EXPECT_EQ(fs::current_path(), before);
}

// The file's directory is a second folder, so a name wrongly joined to it would show up there.
TEST(DataFile, AnAbsoluteNameIgnoresTheDirectory) {
    ScratchFolder folder, elsewhere;
    auto file = dataFile(elsewhere, (folder / "here.dat").string().c_str());
    file->clear();
    file->close();
    EXPECT_TRUE(fs::exists(folder / "here.dat"));
    EXPECT_FALSE(fs::exists(elsewhere / "here.dat"));
}

TEST(DataFile, OpenCreatesAMissingFileAndKeepsAnExistingOne) {
    ScratchFolder folder;
    auto missing = dataFile(folder, "new.dat");
    EXPECT_FALSE(missing->isOpen());
    missing->open();
    EXPECT_TRUE(missing->isOpen());
    EXPECT_FALSE(missing->isBad());
    EXPECT_TRUE(fs::exists(folder / "new.dat"));
    EXPECT_EQ(fs::file_size(folder / "new.dat"), 0u);

    folder.write("old.dat", "keep me");
    auto existing = dataFile(folder, "old.dat");
    existing->open();
    // Opening starts at the beginning with the content intact, and closing without having written
    // leaves the bytes alone.
    EXPECT_EQ(readAll(existing->stream()), "keep me");
    existing->close();
    EXPECT_EQ(folder.bytes("old.dat"), "keep me");

    existing->clear();  // opening truncated
    EXPECT_TRUE(existing->isOpen());
    existing->close();
    EXPECT_EQ(folder.bytes("old.dat"), "");
}

TEST(DataFile, SizeOfAClosedFileLeavesItClosed) {
    ScratchFolder folder;
    folder.write("ten.dat", "0123456789");
    auto file = dataFile(folder, "ten.dat");
    // The size is available without an open() by the caller, and asking for it must not leave the
    // file open as a side effect.
    EXPECT_EQ(file->size(), 10.0);
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(file->position(), 0.0);  // closed

    // Open, the size leaves the position where it was.
    file->open();
    // Two reads put the position at 2. If size() moved to the end without coming back, the last
    // check would not find the character '2'.
    file->stream().get();
    file->stream().get();
    EXPECT_EQ(file->size(), 10.0);
    EXPECT_TRUE(file->isOpen());
    EXPECT_EQ(file->position(), 2.0);
    EXPECT_EQ(file->stream().get(), '2');
}

// A folder cannot be opened as a file, which gives a reliable failure. It also shows that isOpen()
// alone does not mean success: callers have to ask isBad() as well.
TEST(DataFile, SizeOfABadStreamIsZero) {
    ScratchFolder folder;
    fs::create_directory(folder / "folder");
    auto file = dataFile(folder, "folder");
    EXPECT_EQ(file->size(), 0.0);
    file->open();
    EXPECT_TRUE(file->isOpen());  // the flag is set, the stream says the rest
    EXPECT_TRUE(file->isBad());
}

TEST(DataFile, SeekMovesInsideTheFileAndOtherwiseToTheEnd) {
    ScratchFolder folder;
    folder.write("ten.dat", "0123456789");
    struct Case { double to; double expected; };
    // A target counts as inside when it is at least 0 and below the size; its fraction is dropped,
    // so 2.9 gives 2. Everything else goes to the end at 10, including -1, 11 and NaN, for which
    // no comparison holds.
    const Case cases[] = {
        {2.0, 2.0}, {2.9, 2.0}, {0.0, 0.0}, {9.0, 9.0},
        {-1.0, 10.0}, {10.0, 10.0}, {11.0, 10.0}, {std::numeric_limits<double>::quiet_NaN(), 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        auto file = dataFile(folder, "ten.dat");
        // There is no open() before this. A closed file reports position 0, so the nonzero results
        // also show that seek opens the file itself.
        file->seek(c.to);
        EXPECT_EQ(file->position(), c.expected);
    }
    folder.write("empty.dat", "");
    auto empty = dataFile(folder, "empty.dat");
    // In an empty file 0 is not below the size, but the end it falls back to is also 0.
    empty->seek(0.0);
    EXPECT_EQ(empty->position(), 0.0);
}

TEST(DataFile, SeekingAfterTheEndWasReachedReadsAgain) {
    ScratchFolder folder;
    folder.write("abc.dat", "abc");
    auto file = dataFile(folder, "abc.dat");
    file->open();
    EXPECT_EQ(readAll(file->stream()), "abc");
    EXPECT_TRUE(file->atEnd());
    // Reading to the end has left the stream in a failed state. Seeking has to clear that as well
    // as move, or the next get() would deliver nothing.
    file->seek(1.0);
    EXPECT_FALSE(file->atEnd());
    EXPECT_EQ(file->stream().get(), 'b');
}

TEST(DataFile, ExistsAsksWithoutCreating) {
    ScratchFolder folder;
    fs::create_directory(folder / "a folder");
    folder.write("there.dat", "1");
    // A folder counts as existing too, although remove() refuses to delete one.
    EXPECT_EQ(dataFile(folder, "a folder")->exists(), 1);
    EXPECT_EQ(dataFile(folder, "there.dat")->exists(), 1);
    EXPECT_EQ(dataFile(folder, "missing.dat")->exists(), 0);
    EXPECT_FALSE(fs::exists(folder / "missing.dat"));
    EXPECT_EQ(dataFile(folder, "")->exists(), 0);
}

TEST(DataFile, RemoveDeletesTheFileAndForgetsTheName) {
    ScratchFolder folder;
    auto file = dataFile(folder, "gone.dat");
    file->clear();
    file->stream() << "data";
    // The file is still open with output pending. Removing it closes it, deletes it and drops the
    // name, and 1 reports success.
    EXPECT_EQ(file->remove(), 1);
    EXPECT_FALSE(fs::exists(folder / "gone.dat"));
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(file->getString(), "");
    EXPECT_EQ(file->getStringAt(7), "");

    // A folder of the name is never deleted.
    fs::create_directory(folder / "keep");
    EXPECT_EQ(dataFile(folder, "keep")->remove(), 0);
    EXPECT_TRUE(fs::is_directory(folder / "keep"));
}

TEST(DataFile, ReleaseClosesAndForgetsTheName) {
    ScratchFolder folder;
    auto file = dataFile(folder, "r.dat");
    file->clear();
    file->stream() << "written";
    // Unlike remove(), this leaves the file on disk: pending output is written, the file is
    // closed, and only the value loses its name.
    file->release(nullptr);
    EXPECT_FALSE(file->isOpen());
    EXPECT_EQ(file->getString(), "");
    EXPECT_EQ(folder.bytes("r.dat"), "written");  // flushed by the close
}

TEST(DataFile, ClearOfTheValueReopensTheFileEmpty) {
    ScratchFolder folder;
    folder.write("c.dat", "old content");
    auto file = dataFile(folder, "c.dat");
    file->open();
    // The file is already open here. It must be cut to nothing and stay open, or the end of the 11
    // old bytes would remain behind the 3 new ones.
    file->clear(nullptr);
    EXPECT_TRUE(file->isOpen());
    file->stream() << "new";
    EXPECT_EQ(file->size(), 3.0);  // pending output counts
    EXPECT_EQ(file->position(), 3.0);
    file->close();
    EXPECT_EQ(folder.bytes("c.dat"), "new");
}

TEST(DataFile, AReadOnlyFileFallsBackToInputOnly) {
    ScratchFolder folder;
    folder.write("ro.dat", "read me");
    fs::permissions(folder / "ro.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Root passes over file permissions; a kernel setting that is read-only
    // for everyone serves then.
    const auto writable = [](const fs::path& path) {
        // This mode asks for write access but neither creates nor truncates, so probing leaves the
        // file unchanged.
        std::FILE* probe = std::fopen(path.c_str(), "r+b");
        if (probe) std::fclose(probe);
        return probe != nullptr;
    };
    fs::path readOnly = folder / "ro.dat";
    if (writable(readOnly)) readOnly = "/proc/sys/kernel/osrelease";
    if (!fs::exists(readOnly) || writable(readOnly)) GTEST_SKIP() << "no file here refuses writing";

    auto file = dataFile(folder, readOnly.string().c_str());
    file->open();
    EXPECT_TRUE(file->isOpen());
    EXPECT_FALSE(file->isBad());
    const std::string content = readAll(file->stream());
    EXPECT_FALSE(content.empty());
    // Only the file made here has known content; for the system file the test can merely ask that
    // something was read.
    if (readOnly == folder / "ro.dat") {
        EXPECT_EQ(content, "read me");
    }

    auto writer = dataFile(folder, readOnly.string().c_str());
    writer->open();
    // The flush pushes the byte out of the buffer, so the refusal shows up in the stream now and
    // not at the close.
    writer->stream() << "x" << std::flush;
    EXPECT_TRUE(writer->isBad());
    writer->close();
    if (readOnly == folder / "ro.dat") {
        EXPECT_EQ(folder.bytes("ro.dat"), "read me");
    }
}

TEST(DataFile, TextModeWritesCrLfAndReadsEitherLineEnd) {
    ScratchFolder folder;
    auto file = dataFile(folder, "t.txt");
    file->clear();
    file->stream() << "one\ntwo\n";
    file->close();
    EXPECT_EQ(folder.bytes("t.txt"), "one\r\ntwo\r\n");

    struct Case { std::string onDisk; std::string read; };
    // Only a CR directly before an LF is dropped. In CR CR LF the first CR is therefore data and
    // the second belongs to the line end. In the last case the CR is byte 4095, and what it means
    // depends on the b that follows in the next chunk.
    const Case cases[] = {
        {"one\r\ntwo\r\n", "one\ntwo\n"},
        {"one\ntwo\n", "one\ntwo\n"},
        {"a\rb\r", "a\rb\r"},  // a lone CR is data
        {"\r\r\n", "\r\n"},
        {std::string(4094, 'a') + "\rb", std::string(4094, 'a') + "\rb"},  // a lone CR ends the first chunk
    };
    for (const Case& c : cases) {
        folder.write("in.txt", c.onDisk);
        auto in = dataFile(folder, "in.txt");
        in->open();
        EXPECT_EQ(readAll(in->stream()), c.read);
    }

    // Formatted numbers read through the translated line ends.
    folder.write("n.txt", "1.5\r\n-2e3\r\n");
    auto numbers = dataFile(folder, "n.txt");
    numbers->open();
    double x = 0, y = 0;
    numbers->stream() >> x >> y;
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2000.0);
}

TEST(DataFile, BinaryModeIsByteExact) {
    ScratchFolder folder;
    // The length is given explicitly because the zero byte inside would otherwise end the string.
    // It covers the nine bytes spelled out plus the literal's own closing zero, ten in all.
    const std::string bytes("a\nb\r\nc\r\0\xff", 10);
    auto file = dataFile(folder, "b.bin", true);
    file->clear();
    file->stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file->close();
    EXPECT_EQ(folder.bytes("b.bin"), bytes);
    file->open();
    EXPECT_EQ(readAll(file->stream()), bytes);
    EXPECT_EQ(file->size(), 10.0);
}

TEST(DataFile, TextPositionsAreFileOffsetsAcrossBufferBoundaries) {
    ScratchFolder folder;
    // CR LF pairs straddling and following the 4 KB buffer boundary.
    std::string onDisk(4094, 'x');
    // The offsets follow from the bytes on disk: 4094 + 2 = 4096 after the first line, then 4 + 2
    // more make 4102. The stream delivers one LF per line end, yet the position advances by two.
    onDisk += "\r\nline\r\n";
    onDisk += std::string(8000, 'y') + "\r\n\r\nz";
    folder.write("big.txt", onDisk);

    auto file = dataFile(folder, "big.txt");
    file->open();
    std::istream& in = file->stream();
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line.size(), 4094u);
    EXPECT_EQ(file->position(), 4096.0);
    std::getline(in, line);
    EXPECT_EQ(line, "line");
    EXPECT_EQ(file->position(), 4102.0);
    std::getline(in, line);
    EXPECT_EQ(line, std::string(8000, 'y'));
    std::getline(in, line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(readAll(in), "z");
    // The size is asked after the end was reached and still counts every CR: 4102 + 8000 + 2 + 2 +
    // 1 = 12107.
    EXPECT_EQ(file->size(), static_cast<double>(onDisk.size()));
}

TEST(DataFile, CharactersGoBackAcrossBufferBoundaries) {
    ScratchFolder folder;
    // The first chunk ends with the CR LF pair.
    folder.write("edge.txt", std::string(4094, 'x') + "\r\ny");
    auto file = dataFile(folder, "edge.txt");
    file->open();
    std::istream& in = file->stream();
    // Skips the letters and stops just before the CR LF, which begins at offset 4094.
    in.ignore(4094);
    EXPECT_EQ(in.get(), '\n');
    EXPECT_EQ(in.get(), 'y');
    EXPECT_TRUE(in.unget());
    EXPECT_TRUE(in.unget());  // back over the CR LF read as one LF
    // Going back over y leads from 4097 to 4096, and going back over the line end from there to
    // 4094. Stopping at 4095 would split the pair, and the LF would be read without its CR.
    EXPECT_EQ(file->position(), 4094.0);
    EXPECT_TRUE(in.unget());
    EXPECT_EQ(in.get(), 'x');
    EXPECT_EQ(in.get(), '\n');
    EXPECT_FALSE(in.putback('q'));  // only the character that was there
    // The refused putback has set an error flag, which must be cleared before reading again. The
    // position has not moved, so y is still next.
    in.clear();
    EXPECT_EQ(in.get(), 'y');
}

TEST(DataFile, ReadingAndWritingShareOnePosition) {
    ScratchFolder folder;
    folder.write("s.dat", "hello world");
    auto file = dataFile(folder, "s.dat", true);
    file->open();
    std::iostream& io = file->stream();
    EXPECT_EQ(io.get(), 'h');
    EXPECT_EQ(io.get(), 'e');
    // Writing starts at offset 2, where reading stopped, not at the end of whatever the buffer has
    // read ahead. No seek is needed between the two directions, and LL replaces the bytes at 2 and
    // 3.
    io << "LL";  // after two bytes read
    EXPECT_EQ(file->position(), 4.0);
    EXPECT_EQ(io.get(), 'o');  // reading goes on behind the written bytes
    file->seek(6.0);
    std::string word;
    io >> word;
    EXPECT_EQ(word, "world");
    // Reading the last word ran into the end of the file, so this seek also makes the stream
    // usable again for the write.
    file->seek(0.0);
    io << "J";
    file->close();
    EXPECT_EQ(folder.bytes("s.dat"), "JeLLo world");
}

TEST(DataFile, AClosedFilesStreamIsBad) {
    ScratchFolder folder;
    auto file = dataFile(folder, "c.dat");
    EXPECT_TRUE(file->isBad());
    // Output sent to a closed file is dropped, not kept for later: the file is still empty after
    // the open and close that follow. Opening also clears the error left by this write.
    file->stream() << "lost";
    file->open();
    EXPECT_FALSE(file->isBad());
    file->close();
    EXPECT_TRUE(file->isBad());
    EXPECT_EQ(folder.bytes("c.dat"), "");
}
