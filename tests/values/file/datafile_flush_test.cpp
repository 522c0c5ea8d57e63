// Writing out the pending output of every open data file at once, as is
// done before another process gets to read them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "values/file/datafile.h"
#include "values/file/datafilebuf.h"
#include "values/support/string_doubles.h"

namespace {

std::string onDisk(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DataFileFlush, EveryOpenFileReachesTheDiskAndStaysOpen) {
    ScratchFolder folder;
    const char* names[] = {"a.dat", "b.dat", "c.dat", "d.dat"};
    std::unique_ptr<qDataFile> files[4];
    for (int i = 0; i < 4; ++i) {
        files[i] = std::make_unique<qDataFile>(names[i], false);
        files[i]->setDirectory(folder.text());
        files[i]->clear();
        files[i]->stream() << "line " << i << "\n";
    }
    // Closed files and files that went away leave the others' order intact:
    // one from the middle, the first and the last opened.
    files[1]->close();
    files[0].reset();
    files[3]->close();
    files[3]->clear();  // open again, empty
    EXPECT_EQ(onDisk(folder / "c.dat"), "");  // still in the buffer
    qDataFileBuf::flushAllOpen();
    EXPECT_EQ(onDisk(folder / "a.dat"), "line 0\r\n");
    EXPECT_EQ(onDisk(folder / "b.dat"), "line 1\r\n");
    EXPECT_EQ(onDisk(folder / "c.dat"), "line 2\r\n");
    EXPECT_EQ(onDisk(folder / "d.dat"), "");
    // Writing goes on where it was.
    files[2]->stream() << "more\n";
    files[3]->stream() << "new\n";
    files[2].reset();
    qDataFileBuf::flushAllOpen();
    EXPECT_EQ(onDisk(folder / "c.dat"), "line 2\r\nmore\r\n");
    EXPECT_EQ(onDisk(folder / "d.dat"), "new\r\n");
    files[3].reset();
    files[1].reset();
    qDataFileBuf::flushAllOpen();  // nothing open any more
}

}  // namespace
