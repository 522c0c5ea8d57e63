/*
 * Opens a small test library by path, calls a function through the address that comes back, and
 * checks that closing it ends all lookups. Failure is reported by return value: a refused open
 * leaves the object closed and fills the optional reason, and an unknown name gives a null symbol.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/foreign/sharedlib.h"

namespace {

namespace fs = std::filesystem;

TEST(SharedLibrary, OpensByPathLooksUpSymbolsAndCloses) {
    kit::SharedLibrary library;
    ASSERT_TRUE(library.open(std::string(PELMOR_USER_LIBS) + "/b.so"));
    EXPECT_TRUE(library.isOpen());
    auto which = reinterpret_cast<int (*)()>(library.symbol("which"));
    ASSERT_NE(which, nullptr);
    EXPECT_EQ(which(), 2);
    EXPECT_EQ(library.symbol("no_such_symbol"), nullptr);
    library.close();
    EXPECT_FALSE(library.isOpen());
    EXPECT_EQ(library.symbol("which"), nullptr);
}

TEST(SharedLibrary, AFileThatIsNoLibraryIsRefusedWithTheReason) {
    kit::SharedLibrary library;
    std::string why;
    EXPECT_FALSE(library.open(std::string(PELMOR_USER_LIBS) + "/missing.so", &why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(library.isOpen());
}

TEST(SharedLibrary, NamesAreWindows1252AndNeverSearchedFor) {
    const fs::path folder = fs::path(::testing::TempDir()) / "pelmor_sharedlib";
    fs::create_directories(folder);
    // "é.so" on the disk (UTF-8), named in Windows-1252.
    fs::copy_file(fs::path(PELMOR_USER_LIBS) / "b.so", folder / "\xC3\xA9.so", fs::copy_options::overwrite_existing);
    kit::SharedLibrary library;
    // A lone byte E9 is no valid UTF-8, so this succeeds only if the name is converted to the
    // bytes C3 A9 on the disk.
    ASSERT_TRUE(library.open(folder.string() + "/\xE9.so"));
    EXPECT_NE(library.symbol("b_add"), nullptr);
    // A bare name is a file of the current folder, not one the loader finds
    // along its paths.
    kit::SharedLibrary bare;
    EXPECT_FALSE(bare.open("libc.so.6"));
}

}  // namespace
