/*
 * Checks two steps between a stored module record and a usable path: resolving the stored file
 * name against the list's directory, and reading a record's name and file from raw bytes. The
 * tests share no state.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/streams/stream.h"
#include "interp/module/moduletree.h"
#include "interp/module_bytes.h"

namespace {

TEST(ModuleTreePaths, ModuleFilesResolveAgainstTheListFolder) {
    qModuleList list(nullptr, nullptr, 1700, false);
    list.directory = qPathParts::split("C:\\Work\\Dir\\");
    const struct {
        const char* stored;
        const char* resolved;
    } cases[] = {
        {"Lib", "c:\\work\\dir\\lib.cvp"},                      // the default extension
        {"Sub\\..\\Lib.CVP", "c:\\work\\dir\\lib.cvp"},         // one ".." collapses with its folder
        {"..\\..\\lib.cvp", "c:\\work\\..\\lib.cvp"},           // only the first one
        {"\\Other\\Lib.cvp", "c:\\other\\lib.cvp"},             // rooted: the list's drive only
        {"D:\\X\\lib.cvp", "d:\\x\\lib.cvp"},                   // a drive: as stored
        {"\\\\server\\share\\lib.cvp", "\\\\server\\share\\lib.cvp"},  // a network path: as stored
        {"sub/Lib.cvx", "c:\\work\\dir\\sub/lib.cvx"},          // either slash separates
    };
    // The split adds .cvp only where the stored name has no extension, so .cvx survives. For
    // "..\..\lib.cvp" the first ".." cancels Dir and the second stays in the result.
    for (const auto& c : cases) EXPECT_EQ(list.resolvePath(qPathParts::split(c.stored, ".cvp")), c.resolved) << c.stored;
}

TEST(ModuleTreePaths, ModuleRecordsLoseTrailingBlanksOnly) {
    modbytes::B out;
    for (const char* s : {"  Lib  ", "lib.cvp"}) {
        // This count leaves out the closing 0, unlike B::name: "  Lib  " is written as 7, its
        // seven characters, then the 0.
        out.raw(static_cast<std::uint16_t>(std::strlen(s)));
        for (const char* p = s; *p; ++p) out.u8(*p);
        out.u8(0);
    }
    std::string path = modbytes::tempFile("record.bin");
    {
        // The block closes the file, which flushes its bytes before the reader opens it.
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(out.b.data()), static_cast<std::streamsize>(out.b.size()));
    }
    qFileStream in(path.c_str(), 'r');
    qModule m;
    ASSERT_TRUE(m.read(in));
    EXPECT_EQ(m.name, "  Lib");
    EXPECT_EQ(m.file.full(), "lib.cvp");
}

}  // namespace
