/*
 * Cuts path strings into drive, folder, name and extension and checks that the joined strings
 * follow. A table of paths goes through the constructor, then single objects are changed step by
 * step, so each check there depends on the calls before it. One helper ties the joined strings to
 * their parts after a split, a setter or an assign.
 */
#include "core/streams/filename.h"

#include <gtest/gtest.h>

namespace {

// For "C:\Work\Test.REP" base is "C:\Work\Test". Base is checked on its own, so a setter that
// rebuilt full but left base stale would fail here.
void expectInvariant(const qFileName& f) {
    EXPECT_EQ(f.base, f.drive + f.dir + f.name);
    EXPECT_EQ(f.full, f.base + f.ext);
}

// The first two fields go in and the other five must come out. Base has no column because
// expectInvariant derives it. A null defaultExt is allowed and acts like an empty one.
struct SplitCase {
    const char* defaultExt;
    const char* path;
    const char* drive;
    const char* dir;
    const char* name;
    const char* ext;
    const char* full;
};

// Paths keep their case; "/" and "\" both separate folders; only an
// extension of exactly ".*" takes the default.
const SplitCase kSplits[] = {
    {".rep", "C:\\Work\\Test.REP", "C:", "\\Work\\", "Test", ".REP", "C:\\Work\\Test.REP"},
    {".cvp", "/home/Ann/Runs/Orbit.CVP", "", "/home/Ann/Runs/", "Orbit", ".CVP", "/home/Ann/Runs/Orbit.CVP"},
    {".cvp", "/home/ann/Makefile", "", "/home/ann/", "Makefile", "", "/home/ann/Makefile"},
    {".rep", "demo.*", "", "", "demo", ".rep", "demo.rep"},
    {".rep", "/tmp/Demo.*", "", "/tmp/", "Demo", ".rep", "/tmp/Demo.rep"},
    {".rep", "demo.*x", "", "", "demo", ".*x", "demo.*x"},
    {".rep", "demo.TXT", "", "", "demo", ".TXT", "demo.TXT"},
    {"", "demo.*", "", "", "demo", "", "demo"},
    {nullptr, "demo.*", "", "", "demo", "", "demo"},
    {nullptr, "d:/Data\\Sub\\Run.cvp", "d:", "/Data\\Sub\\", "Run", ".cvp", "d:/Data\\Sub\\Run.cvp"},
    {nullptr, "/srv/v1.2/readme", "", "/srv/v1.2/", "readme", "", "/srv/v1.2/readme"},
    {nullptr, "archive.tar.gz", "", "", "archive.tar", ".gz", "archive.tar.gz"},
    {nullptr, "/home/ann/.profile", "", "/home/ann/", "", ".profile", "/home/ann/.profile"},
    {nullptr, "Reports/", "", "Reports/", "", "", "Reports/"},
    {nullptr, "", "", "", "", "", ""},
};

TEST(FileName, SplitsPathsKeepingTheirCase) {
    for (const SplitCase& c : kSplits) {
        SCOPED_TRACE(c.path);
        const qFileName f(c.defaultExt, c.path);
        EXPECT_EQ(f.drive, c.drive);
        EXPECT_EQ(f.dir, c.dir);
        EXPECT_EQ(f.name, c.name);
        EXPECT_EQ(f.ext, c.ext);
        EXPECT_EQ(f.full, c.full);
        expectInvariant(f);
    }
}

TEST(FileName, NullPathEmptiesEveryPartButTheDefaultExtension) {
    qFileName f(".rep", nullptr);
    EXPECT_EQ(f.defaultExt, ".rep");
    EXPECT_TRUE(f.full.empty() && f.base.empty() && f.name.empty());

    f.setPath("C:\\Work\\Test.rep");
    // The path set just before matters: it shows that null clears parts already filled instead of
    // leaving them.
    f.setPath(nullptr);
    EXPECT_EQ(f.defaultExt, ".rep");
    for (const qString* part : {&f.drive, &f.dir, &f.name, &f.ext, &f.base, &f.full}) EXPECT_TRUE(part->empty());
}

TEST(FileName, SettersReplaceOnePartAsGivenAndRebuild) {
    qFileName f(".rep", "/home/ann/test.rep");
    f.setName("Orbit");
    EXPECT_EQ(f.base, "/home/ann/Orbit");
    EXPECT_EQ(f.full, "/home/ann/Orbit.rep");

    f.setDirectory("/data/");
    f.setDrive("c:");
    EXPECT_EQ(f.full, "c:/data/Orbit.rep");
    expectInvariant(f);

    // The wildcard rule belongs to splitting only.
    f.setExtension(".*");
    EXPECT_EQ(f.base, "c:/data/Orbit");
    EXPECT_EQ(f.full, "c:/data/Orbit.*");
    // A null extension counts as an empty one, so full shrinks back to base.
    f.setExtension(nullptr);
    EXPECT_EQ(f.full, "c:/data/Orbit");
}

TEST(FileName, AssignCopiesThePartsButNotTheDefaultExtension) {
    const qFileName source(".cvp", "/runs/Orbit.cvp");
    qFileName target(".rep", "old.rep");
    // A null source changes nothing, unlike a null path, which empties the parts.
    target.assign(nullptr);
    EXPECT_EQ(target.full, "old.rep");

    target.assign(&source);
    EXPECT_EQ(target.defaultExt, ".rep");
    EXPECT_EQ(target.full, "/runs/Orbit.cvp");
    EXPECT_EQ(target.dir, "/runs/");
    expectInvariant(target);
    // The wildcard reveals which default the target holds: with the source's it would become
    // "next.cvp".
    target.setPath("next.*");
    EXPECT_EQ(target.full, "next.rep");
}

}  // namespace
