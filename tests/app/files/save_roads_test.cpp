// The roads of a save that fail partway, or where a step could lose or
// hide the old content, each shown with what the user then finds on disk
// and what the box says: a failed look at the save's own new file, a
// process out of descriptors, a relative name's folder, a previous backup
// that cannot go back, a folder sync that fails once the new file has the
// name, the question's Yes where the rewrite and its put-back fail, a file
// the user may write but not read, a running program's file, a name swapped
// away and back around the opening of the file, the capabilities of a
// program file, a file the user may not write on every road, the mode and
// access list of a new file in a folder with a default list, a FAT file
// system through FUSE, and the in-place road's syncs.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "tests/app/files/save_support.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/access_lists.h"
#include "tests/support/another_user.h"

namespace {

namespace fs = std::filesystem;
using namespace savetest;
using shelltest::readFile;
using shelltest::writeFile;

const std::string eio = std::strerror(EIO);

// The box a failed save brought up for `file`, with its reason and lines.
std::string unableToSave(const std::string& file, const std::string& why, const std::vector<std::string>& lines = {}) {
    std::string text = "Unable to Save   \n" + file + "\n" + why;
    for (const std::string& line : lines) text += "\n" + line;
    return text;
}

const Tree plainFile{{"x.rep", "old"}, {"x~.rep", "older"}};
const Tree secondName{{"x.rep", "old"}, {"x~.rep", "older"}, {"z/y.rep", "=> x.rep"}};

// A look at the save's own new file that fails, or a descriptor the process
// cannot have: the save fails with the system's reason (never "changed
// during the save"), on both roads, and leaves no file of its own; where
// the new file cannot be told for its own at all, it is named and stays.
TEST(SaveOwnFiles, AFailedLookAtTheNewFileIsAFailureWithItsReason) {
    const std::string dir = shelltest::freshFolder();
    const struct {
        const char* what;
        const Tree& before;
        kit::FileOperation operation;
        std::vector<int> calls;
        int error;
        bool named;
    } cases[] = {
        // The looks: the folder, the name, what it is; then the new file.
        {"replaced, what the new file is", plainFile, kit::FileOperation::look, {4}, EIO, false},
        {"in place, what the new file is", secondName, kit::FileOperation::look, {4}, EIO, false},
        // The openings: the file for writing, then the new file's stream.
        {"replaced, out of descriptors", plainFile, kit::FileOperation::open, {2}, EMFILE, false},
        {"in place, out of descriptors", secondName, kit::FileOperation::open, {2}, EMFILE, false},
        // Asked twice, and twice not told: the new file, still empty,
        // stays, named.
        {"never told", plainFile, kit::FileOperation::look, {4, 5}, EIO, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(dir, c.before);
        kit::FileOperationFaults faults;
        for (int call : c.calls) faults.failCall(c.operation, call, c.error);
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        EXPECT_EQ(saveBytes(dir + "/x.rep"), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        const std::string why = std::strerror(c.error);
        Tree left = c.before;
        if (c.named) {
            EXPECT_EQ(boxes.shown()[0].text,
                      unableToSave(dir + "/x.rep", why, {"Unable to remove " + dir + "/x.$$$: " + why}));
            left["x.$$$"] = "";
        } else {
            EXPECT_EQ(boxes.shown()[0].text, unableToSave(dir + "/x.rep", why));
        }
        EXPECT_EQ(treeOf(dir), left);
    }
}

// A name relative to the current folder: the boxes name the folder by its
// full path, never a blank.
TEST(SaveOwnFiles, ARelativeNameIsNamedFromTheCurrentFolder) {
    const std::string dir = shelltest::freshFolder();
    const fs::path was = fs::current_path();
    fs::current_path(dir);
    kit::FileOperationFaults faults;
    faults.failCall(kit::FileOperation::create, 1, EACCES);
    kit::ScriptedAnswerer boxes;
    const int saved = saveBytes("x.rep");
    fs::current_path(was);
    EXPECT_EQ(saved, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              "Unable to open x.rep   \nNo new file can be made in " + dir + "/: " + std::strerror(EACCES));
}

// The previous backup that cannot go back under its name (another member
// of a folder whose files only their owners move made a file of that name
// meanwhile): it stays where it waited, the box says where, and a Retry
// leaves it there; the other's file is not touched.
TEST(SavePreviousBackup, APreviousBackupThatCannotGoBackIsNamedAndKept) {
    const std::string dir = shelltest::freshFolder();
    build(dir, plainFile);
    kit::FileOperationFaults watching;
    // Just as the backup's second name is made, another's file takes the
    // name: the second name fails "File exists", and so does the way back.
    bool done = false;
    watching.watch([&](kit::FileOperation operation) {
        if (operation != kit::FileOperation::link || done) return;
        done = true;
        writeFile(dir + "/x~.rep", "another's");
    });
    kit::ScriptedAnswerer boxes({kit::answer::cancel});
    EXPECT_EQ(saveBytes(dir + "/x.rep"), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, unableToSave(dir + "/x.rep", std::strerror(EEXIST),
                                                  {"The previous backup is in " + dir + "/x~.$$$"}));
    EXPECT_EQ(treeOf(dir), (Tree{{"x.rep", "old"}, {"x~.rep", "another's"}, {"x~.$$$", "older"}}));
}

// The folder's sync fails after the new file took the name: the file is
// saved, and the box says so and that it is not yet safe on the disk; Retry
// syncs again (and the previous backup then goes), Cancel leaves the
// previous backup named where it waits. Never "Unable to Save".
TEST(SaveUnsynced, AFolderSyncThatFailsAfterTheNewFileTookTheNameSaysItIsSaved) {
    const std::string dir = shelltest::freshFolder();
    const std::string file = dir + "/x.rep";
    // The new file's sync, then the folder's.
    for (const int answer : {kit::answer::cancel, kit::answer::retry}) {
        SCOPED_TRACE(answer == kit::answer::retry ? "Retry" : "Cancel");
        build(dir, plainFile);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::sync, 2);
        kit::ScriptedAnswerer boxes({answer});
        EXPECT_EQ(saveBytes(file), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, file + " was saved, but is not yet safe on the disk   \n" + eio +
                                             "\nThe previous backup is in " + dir + "/x~.$$$");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::retryCancel | kit::mb::iconExclamation);
        Tree saved{{"x.rep", "new"}, {"x~.rep", "old"}};
        if (answer == kit::answer::cancel) saved["x~.$$$"] = "older";
        EXPECT_EQ(treeOf(dir), saved);
    }
    {
        SCOPED_TRACE("a new file");
        build(dir, {});
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::sync, 2);
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        EXPECT_EQ(saveBytes(file), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, file + " was saved, but is not yet safe on the disk   \n" + eio);
        EXPECT_EQ(treeOf(dir), (Tree{{"x.rep", "new"}}));
    }
    {
        SCOPED_TRACE("Yes to saving without the other's backup, a folder sync failing once");
        build(dir, plainFile);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::rename, 1, EPERM);
        faults.failCall(kit::FileOperation::sync, 2);
        kit::ScriptedAnswerer boxes({kit::answer::yes, kit::answer::retry});
        EXPECT_EQ(saveBytes(file), 1);
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[1].text, file + " was saved, but is not yet safe on the disk   \n" + eio);
        EXPECT_EQ(treeOf(dir), (Tree{{"x.rep", "new"}, {"x~.rep", "older"}}));
    }
}

// "Save without keeping its previous version?" Yes, where the folder takes
// no new file: the old bytes are held in memory before the rewrite. The
// rewrite fails, and so does putting them back: the box says that the file
// is damaged and that its old content is held until Retry puts it back;
// Retry puts it back first, then saves. Cancel leaves it damaged, as said.
TEST(SaveWithoutBackup, TheOldBytesAreHeldAcrossRetryAndPutBackFirst) {
    const std::string dir = shelltest::freshFolder();
    const std::string file = dir + "/x.rep";
    // A failed write gets part of its bytes to the disk: the new content is
    // longer than the old, so that what a failed put-back leaves is neither.
    const std::string old(5000, 'o'), fresh(20000, 'n');
    const Tree before{{"x.rep", old}, {"x~.rep", "older"}};
    // The writes: the new content's, the old bytes into memory, the rewrite,
    // the put-back.
    build(dir, before);
    int writes = 0;
    {
        kit::FileOperationFaults counting;
        counting.failCall(kit::FileOperation::create, 1, EACCES);
        kit::ScriptedAnswerer boxes({kit::answer::yes});
        ASSERT_EQ(saveBytes(file, fresh), 1);
        writes = counting.calls(kit::FileOperation::write);
    }
    for (const bool retried : {false, true}) {
        SCOPED_TRACE(retried ? "Retry" : "Cancel");
        build(dir, before);
        const ino_t inode = identityOf(file).inode;
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::create, 1, EACCES);
        faults.failCall(kit::FileOperation::write, writes, ENOSPC);
        faults.failCall(kit::FileOperation::write, writes + 1, EIO);
        // The Retry's own folder takes no new file either.
        faults.failCall(kit::FileOperation::create, 2, EACCES);
        std::string during;
        kit::ScriptedAnswerer boxes({kit::answer::yes, retried ? kit::answer::retry : kit::answer::cancel, kit::answer::yes});
        EXPECT_EQ(saveBytes(file, fresh,
                            [&] {
                                if (during.empty()) during = "-";
                                else during = readFile(file);
                            }),
                  retried ? 1 : 0);
        ASSERT_GE(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[1].text,
                  unableToSave(file, std::strerror(ENOSPC),
                               {file + " is damaged: its old content could not be put back",
                                "The old content is held until Retry puts it back"}));
        EXPECT_EQ(identityOf(file).inode, inode);
        EXPECT_EQ(readFile(dir + "/x~.rep"), "older");
        if (retried) {
            // The old bytes were back in the file before the Retry wrote.
            EXPECT_EQ(during, old);
            EXPECT_EQ(readFile(file), fresh);
        } else {
            EXPECT_NE(readFile(file), old);
            EXPECT_NE(readFile(file), fresh);
        }
    }
}

// A file the user may write but not read (a lab's 620): its old bytes
// cannot be held, so the question says that it cannot be put back should
// the save fail; a rewrite that then fails says that the file is damaged.
TEST(SaveWithoutBackup, AFileThatCannotBeReadIsSaidToBeBeyondPuttingBack) {
    const std::string dir = shelltest::freshFolder();
    const std::string file = dir + "/x.rep";
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the rewrite fails" : "saved");
        build(dir, secondName);
        kit::FileOperationFaults faults;
        // Opened for writing, the new content's stream, then refused for
        // reading.
        faults.failCall(kit::FileOperation::open, 3, EACCES);
        if (fails) faults.failCall(kit::FileOperation::write, 2, ENOSPC);
        kit::ScriptedAnswerer boxes({kit::answer::yes, kit::answer::cancel});
        EXPECT_EQ(saveBytes(file), fails ? 0 : 1);
        ASSERT_EQ(boxes.shown().size(), fails ? 2u : 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Save x.rep without keeping its previous version?   \n" + file +
                                             " cannot be read: " + std::strerror(EACCES) +
                                             "\nIf the save fails, x.rep cannot be put back as it was");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::yesNo | kit::mb::iconQuestion | kit::mb::defaultButton2);
        if (fails) {
            EXPECT_EQ(boxes.shown()[1].text,
                      unableToSave(file, std::strerror(ENOSPC), {file + " is damaged: its old content could not be put back"}));
        } else {
            EXPECT_EQ(treeOf(dir), (Tree{{"x.rep", "new"}, {"x~.rep", "older"}, {"z/y.rep", "=> x.rep"}}));
        }
    }
}

// A program file that runs ("Text file busy") is not read-only: a file of
// one name is replaced; one that must be rewritten in place fails with the
// system's reason and offers Retry.
TEST(SaveBusyFiles, AFileBusyAsARunningProgramIsNotCalledReadOnly) {
    const std::string dir = shelltest::freshFolder();
    const std::string file = dir + "/x.rep";
    {
        SCOPED_TRACE("replaced");
        build(dir, plainFile);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::open, 1, ETXTBSY);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(saveBytes(file), 1);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(treeOf(dir), (Tree{{"x.rep", "new"}, {"x~.rep", "old"}}));
    }
    {
        SCOPED_TRACE("in place");
        build(dir, secondName);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::open, 1, ETXTBSY);
        faults.failCall(kit::FileOperation::open, 3, ETXTBSY);
        kit::ScriptedAnswerer boxes({kit::answer::retry});
        EXPECT_EQ(saveBytes(file), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, unableToSave(file, std::strerror(ETXTBSY)));
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::retryCancel | kit::mb::iconHand);
    }
}

// The name swapped away just before the file is opened, and back just
// after: the file opened is the one looked at, through its descriptor, not
// whatever had the name for that moment.
TEST(SaveHeldFile, TheFileOpenedIsTheFileLookedAtWhateverHadItsNameMeanwhile) {
    const std::string dir = shelltest::freshFolder();
    const std::string file = dir + "/x.rep";
    for (const Tree* before : {&plainFile, &secondName}) {
        SCOPED_TRACE(before == &plainFile ? "replaced" : "in place");
        build(dir, *before);
        int step = 0;
        kit::FileOperationFaults watching;
        watching.watch([&](kit::FileOperation operation) {
            if (operation == kit::FileOperation::open && step == 0) {
                step = 1;
                fs::rename(file, dir + "/away.rep");
                writeFile(file, "another's");
            } else if (step == 1) {
                step = 2;
                fs::rename(file, dir + "/another.rep");
                fs::rename(dir + "/away.rep", file);
            }
        });
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(saveBytes(file), 1);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(readFile(file), "new");
        EXPECT_EQ(readFile(dir + "/x~.rep"), "old");
        EXPECT_EQ(readFile(dir + "/another.rep"), "another's");
    }
}

// The rewrite in place syncs the new content's file before its first write
// into the file: the backup's copy, the folder, the new content, the file.
TEST(SaveInPlace, TheNewContentIsOnTheDiskBeforeTheRewrite) {
    const std::string dir = shelltest::freshFolder();
    build(dir, secondName);
    std::vector<std::string> order;
    kit::FileOperationFaults watching;
    watching.watch([&](kit::FileOperation operation) {
        if (operation == kit::FileOperation::sync || operation == kit::FileOperation::write)
            order.push_back(nameOf(operation));
    });
    kit::ScriptedAnswerer boxes;
    ASSERT_EQ(saveBytes(dir + "/x.rep"), 1);
    // The new content written, the backup copied, then the four syncs with
    // the rewrite before the last.
    const std::vector<std::string> tail(order.end() - 6, order.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"write", "sync", "sync", "sync", "write", "sync"}));
}

// A program file's capabilities are not given to new content, as the
// system takes them from a file written to; the backup keeps them.
TEST(SaveAttributes, NewContentGetsNoCapabilitiesAndTheBackupKeepsThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: capabilities are given by root";
    const std::string dir = shelltest::freshFolder();
    build(dir, {{"x.rep", "old"}});
    const std::string file = dir + "/x.rep";
    // Revision 2, the effective flag, CAP_NET_RAW permitted.
    const unsigned char capability[20] = {0x01, 0, 0, 0x02, 0, 0x20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (::setxattr(file.c_str(), "security.capability", capability, sizeof capability, 0) != 0)
        GTEST_SKIP() << "the test's file system keeps no capabilities: " << std::strerror(errno);
    const std::string given = testsupport::attributeOf(file, "security.capability");
    kit::ScriptedAnswerer boxes;
    ASSERT_EQ(saveBytes(file), 1);
    EXPECT_EQ(readFile(file), "new");
    EXPECT_EQ(testsupport::attributeOf(file, "security.capability"), testsupport::noAttribute());
    EXPECT_EQ(testsupport::attributeOf(dir + "/x~.rep", "security.capability"), given);
}

// A user's own file that they may not write (0444) is refused on every
// road, with the read-only box and nothing changed: one name (replaced),
// a second name (kept in place), a folder that takes no new file.
TEST(SaveRefusals, AFileTheUserMayNotWriteIsRefusedOnEveryRoad) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: it saves as another user";
    const testsupport::SharedFolder shared;
    ASSERT_FALSE(shared.path().empty()) << shared.error();
    const struct {
        const char* what;
        bool secondName;
        unsigned folderMode;
    } cases[] = {{"one name", false, 0755}, {"a second name", true, 0755}, {"a folder that takes no file", false, 0555}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = shared.path() / c.what;
        fs::create_directories(dir);
        const std::string file = (dir / "x.rep").string();
        writeFile(file, "old");
        if (c.secondName) fs::create_hard_link(file, dir / "y.rep");
        ASSERT_EQ(::chown(file.c_str(), 1000, 100), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        ASSERT_EQ(::chown(dir.c_str(), 1000, 100), 0);
        ASSERT_EQ(::chmod(dir.c_str(), c.folderMode), 0);
        const Tree before = treeOf(dir.string());
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            if (!testsupport::becomeUser({1000, {100}})) ::_exit(90);
            kit::ScriptedAnswerer boxes({kit::answer::cancel});
            const int saved = saveBytes(file);
            std::string told;
            for (const auto& box : boxes.shown()) told += box.text + "\x01";
            if (::write(channel[1], told.data(), told.size()) < 0) ::_exit(91);
            ::_exit(saved);
        }
        ::close(channel[1]);
        std::string told;
        char buffer[4096];
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) told.append(buffer, static_cast<std::size_t>(n));
        ::close(channel[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(told, "Unable to Save   \n" + file + " is read-only\x01");
        EXPECT_EQ(treeOf(dir.string()), before);
        EXPECT_EQ(identityOf(file).mode, 0444u);
    }
}

// No to the question, and the new content's file cannot be removed: a box
// names it.
TEST(SaveRefusals, WhatADeclinedSaveLeavesIsNamed) {
    const std::string dir = shelltest::freshFolder();
    build(dir, plainFile);
    kit::FileOperationFaults faults;
    faults.failCall(kit::FileOperation::rename, 1, EPERM);
    faults.failCall(kit::FileOperation::remove, 1);
    kit::ScriptedAnswerer boxes({kit::answer::no});
    EXPECT_EQ(saveBytes(dir + "/x.rep"), 0);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].text, "Unable to remove " + dir + "/x.$$$: " + eio);
    EXPECT_EQ(boxes.shown()[1].style, kit::mb::ok | kit::mb::iconExclamation);
    EXPECT_EQ(treeOf(dir), (Tree{{"x.rep", "old"}, {"x~.rep", "older"}, {"x.$$$", "new"}}));
}

// A new file in a folder with a default access list is what open(O_CREAT,
// 0666) makes there: its list and mode as the folder gives them.
TEST(SaveAttributes, ANewFileIsWhatTheFolderMakesOfANewFile) {
    const std::string dir = shelltest::freshFolder();
    using namespace testsupport;
    const std::string defaults = accessList(
        {{userObj, 7, anyId}, {namedUser, 7, 1003}, {groupObj, 5, anyId}, {maskTag, 7, anyId}, {otherTag, 5, anyId}});
    if (::setxattr(dir.c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0) != 0)
        GTEST_SKIP() << "the test's file system keeps no access lists: " << std::strerror(errno);
    const mode_t was = ::umask(022);
    const int fd = ::open((dir + "/touched").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ::close(fd);
    kit::ScriptedAnswerer boxes;
    const int saved = saveBytes(dir + "/x.rep");
    ::umask(was);
    ASSERT_EQ(saved, 1);
    EXPECT_EQ(identityOf(dir + "/x.rep").mode, identityOf(dir + "/touched").mode);
    EXPECT_EQ(attributeOf(dir + "/x.rep", kAccessList), attributeOf(dir + "/touched", kAccessList));
}

// A FAT file system through FUSE (fusefat): no owners, no modes, no second
// names, and no file cut to any length: the save replaces the file, its
// backup a copy, and saves again over both.
TEST(SaveFileSystems, AFatFileSystemThroughFuseSaves) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount a FUSE file system here";
    if (std::system("command -v fusefat > /dev/null && command -v mkfs.vfat > /dev/null") != 0)
        GTEST_SKIP() << "needs fusefat and mkfs.vfat (Debian's fusefat and dosfstools)";
    const std::string dir = shelltest::freshFolder();
    const std::string image = dir + "/fat.img", mount = dir + "/fat";
    fs::create_directories(mount);
    const std::string make = "dd if=/dev/zero of=" + image + " bs=1M count=4 2> /dev/null && mkfs.vfat " + image +
                             " > /dev/null && fusefat -o rw+ " + image + " " + mount + " > /dev/null 2>&1";
    if (std::system(make.c_str()) != 0) GTEST_SKIP() << "cannot mount a FAT image through FUSE here";
    const std::string file = mount + "/x.rep";
    writeFile(file, "the old content");
    for (const char* content : {"new", "newer"}) {
        SCOPED_TRACE(content);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(saveBytes(file, content), 1);
        for (const auto& box : boxes.shown()) ADD_FAILURE() << box.text;
    }
    const std::string now = readFile(file), backup = readFile(mount + "/x~.rep");
    const bool left = fs::exists(mount + "/x.$$$") || fs::exists(mount + "/x~.$$$");
    std::system(("fusermount -u " + mount + " 2> /dev/null || umount " + mount).c_str());
    EXPECT_EQ(now, "newer");
    EXPECT_EQ(backup, "new");
    EXPECT_FALSE(left);
}

}  // namespace
