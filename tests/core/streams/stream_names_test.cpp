#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/streams/stream.h"
#include "kit/system/filenames.h"

namespace {

namespace fs = std::filesystem;

// File names are Windows-1252 inside the system; a stream opens the file of
// that name, whose name on disk is UTF-8.
TEST(FileStreamNames, AWindows1252NameOpensTheFileOfThatName) {
    const fs::path folder = fs::path(::testing::TempDir()) / "stream_names";
    fs::create_directories(folder);
    const std::string name = kit::nameFromFileSystem(folder.string()) + "/d\xE9j\xE0 \x80.dat";
    {
        qFileStream out(name.c_str(), 'w');
        ASSERT_EQ(out.error(), 0);
        out.writeBytes("abc", 3);
        EXPECT_TRUE(out.close());
    }
    EXPECT_TRUE(fs::exists(folder / "d\xC3\xA9j\xC3\xA0 \xE2\x82\xAC.dat"));
    qFileStream in(name.c_str(), 'r');
    EXPECT_EQ(in.error(), 0);
    char read[3] = {};
    in.readBytes(read, 3);
    EXPECT_EQ(in.error(), 0);
    EXPECT_EQ(std::string(read, 3), "abc");
}

}  // namespace
