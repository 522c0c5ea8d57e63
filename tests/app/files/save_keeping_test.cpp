// A save holds the file it looked at from the first look to the last
// write, and copies all of what the file is on every copy it makes: a name
// or a temporary file put in another's place during the save (the file
// behind it neither written nor copied out), a failed look taken for no
// failure at any step, the access list and attributes on the new file and
// on the backup's copy, a file system that keeps no permissions, a file
// mounted over its name, a Retry after the old bytes could not be put
// back, the question where the previous version cannot be kept and its two
// answers, a read-only file, and a temporary file that stays named.
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "app/files/safesave.h"
#include "core/streams/stream.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "tests/app/files/save_support.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/access_lists.h"

namespace {

namespace fs = std::filesystem;
using namespace savetest;
using shelltest::readFile;
using shelltest::writeFile;

// A file with a second name is rewritten in place; a plain one replaced.
const Tree plainFile{{"x.rep", "old"}, {"x~.rep", "older"}, {"secret.txt", "the secret"}};
const Tree fileWithASecondName{
    {"x.rep", "old"}, {"x~.rep", "older"}, {"z/y.rep", "=> x.rep"}, {"secret.txt", "the secret"}};

// The name swapped, while the content is written, for a link to a file of
// another's or for another file: nothing is written to that file or copied
// out of it, the attempt fails naming the name, and everything else is as
// it was.
TEST(HeldSaves, ANameSwappedDuringTheSaveLeadsNowhere) {
    const std::string dir = shelltest::freshFolder();
    const struct {
        const char* what;
        const Tree& before;
        const char* swappedFor;  // a link's target, or "another file"
    } cases[] = {
        {"replaced, swapped for a link", plainFile, "secret.txt"},
        {"replaced, swapped for another file", plainFile, nullptr},
        {"in place, swapped for a link", fileWithASecondName, "secret.txt"},
        {"in place, swapped for another file", fileWithASecondName, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(dir, c.before);
        const std::string file = dir + "/x.rep";
        Tree swapped = c.before;
        swapped["x.rep"] = c.swappedFor ? std::string("-> @/") + c.swappedFor : std::string("another's");
        if (swapped.count("z/y.rep")) {
            // The old file now has its second name first.
            swapped["z/y.rep"] = "old";
        }
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        EXPECT_EQ(saveBytes(file, "new",
                            [&] {
                                fs::remove(file);
                                if (c.swappedFor) fs::create_symlink(dir + "/" + c.swappedFor, file);
                                else writeFile(file, "another's");
                            }),
                  0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Unable to Save   \n" + file + "\n" + file + " changed during the save");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::retryCancel | kit::mb::iconHand);
        EXPECT_EQ(treeOf(dir), swapped);
    }
}

// Another file renamed over the temporary file during the save: a
// replacement fails naming it (the other file neither taken as the new
// content nor removed); a rewrite in place reads the new content through
// its own descriptor, and the other file stays where it was put.
TEST(HeldSaves, ATemporarySwappedDuringTheSaveIsNotTakenForTheNewContent) {
    const std::string dir = shelltest::freshFolder();
    const auto swapAt = [&](kit::FileOperation at, int nth) {
        return [&, at, nth, seen = 0](kit::FileOperation operation) mutable {
            if (operation != at || ++seen != nth) return;
            writeFile(dir + "/other", "another's bytes");
            fs::rename(dir + "/other", dir + "/x.$$$");
        };
    };
    {
        SCOPED_TRACE("replaced: the temporary swapped as it is synced");
        build(dir, plainFile);
        kit::FileOperationFaults watching;
        watching.watch(swapAt(kit::FileOperation::sync, 1));
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        EXPECT_EQ(saveBytes(dir + "/x.rep"), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "Unable to Save   \n" + dir + "/x.rep\n" + dir + "/x.$$$ changed during the save");
        Tree expected = plainFile;
        expected["x.$$$"] = "another's bytes";
        EXPECT_EQ(treeOf(dir), expected);
    }
    {
        SCOPED_TRACE("in place: the temporary swapped as it is synced, right before the rewrite");
        build(dir, fileWithASecondName);
        kit::FileOperationFaults watching;
        // The backup's copy synced, the folder synced, then the new content.
        watching.watch(swapAt(kit::FileOperation::sync, 3));
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(saveBytes(dir + "/x.rep"), 1);
        EXPECT_TRUE(boxes.shown().empty());
        Tree expected = fileWithASecondName;
        expected["x.rep"] = "new";
        expected["x~.rep"] = "old";
        expected["x.$$$"] = "another's bytes";
        EXPECT_EQ(treeOf(dir), expected);
    }
}

// A look that fails for any reason but "no such file" fails the save with
// the system's reason: the file is not taken for a new one, and a link
// whose target cannot be read is not replaced by a file.
TEST(HeldSaves, AFailedLookIsNoMissingFile) {
    const std::string dir = shelltest::freshFolder();
    const struct {
        const char* what;
        Tree before;
        int call;  // the look that fails
        int error;
    } cases[] = {
        // The looks: the folder held, the name, what it is; a link's
        // target read, then the target and what it is; the new content's
        // file, what it is; the backup's name.
        {"the folder, an input/output error", {{"x.rep", "old"}}, 1, EIO},
        {"the file, an input/output error", {{"x.rep", "old"}}, 2, EIO},
        {"the file, a stale handle", {{"x.rep", "old"}}, 2, ESTALE},
        {"the file, no permission", {{"x.rep", "old"}}, 2, EACCES},
        {"what the file is", {{"x.rep", "old"}}, 3, EIO},
        {"the link's target read", {{"x.rep", "-> y.rep"}, {"y.rep", "old"}}, 4, EIO},
        {"the link's target", {{"x.rep", "-> y.rep"}, {"y.rep", "old"}}, 5, EACCES},
        {"the new content's file", {{"x.rep", "old"}, {"x~.rep", "older"}}, 4, EIO},
        {"the backup's name", {{"x.rep", "old"}, {"x~.rep", "older"}}, 5, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(dir, c.before);
        ASSERT_EQ(::chmod((dir + "/" + (c.before.count("y.rep") ? "y.rep" : "x.rep")).c_str(), 0640), 0);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::look, c.call, c.error);
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        EXPECT_EQ(saveBytes(dir + "/x.rep"), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Unable to Save   \n" + dir + "/x.rep\n" + std::strerror(c.error));
        EXPECT_EQ(treeOf(dir), c.before);
        EXPECT_EQ(identityOf(dir + "/" + (c.before.count("y.rep") ? "y.rep" : "x.rep")).mode, 0640u);
    }
}

using testsupport::attributeOf;
using testsupport::kAccessList;
using testsupport::noAttribute;
const std::string labList = testsupport::labList();

// Whether the test's folder takes access lists and attributes of users; the
// reason when it does not.
std::string attributesRefusedIn(const std::string& dir) {
    writeFile(dir + "/probe", "");
    const std::string probe = dir + "/probe";
    std::string why;
    if (::setxattr(probe.c_str(), "user.probe", "1", 1, 0) != 0) why = std::string("user attributes: ") + std::strerror(errno);
    else if (::setxattr(probe.c_str(), kAccessList, labList.data(), labList.size(), 0) != 0)
        why = std::string("access lists: ") + std::strerror(errno);
    fs::remove(probe);
    return why;
}

// The access list and an attribute of the file go to the new file that
// takes its name and to every copy of it; a folder's default list does not
// reach a new file whose old one had none.
TEST(SaveAttributes, EveryCopyGetsTheAccessListAndTheAttributes) {
    const std::string dir = shelltest::freshFolder();
    if (const std::string why = attributesRefusedIn(dir); !why.empty())
        GTEST_SKIP() << "the test's file system keeps no " << why;
    const struct {
        const char* what;
        Tree before;
        std::function<void(kit::FileOperationFaults&)> faults;
        bool inPlace;
    } cases[] = {
        {"replaced", {{"x.rep", "old"}}, {}, false},
        {"replaced, the backup a copy", {{"x.rep", "old"}}, [](auto& f) { f.failCall(kit::FileOperation::link, 1, EPERM); },
         false},
        {"in place", {{"x.rep", "old"}, {"z/y.rep", "=> x.rep"}}, {}, true},
        // The attributes refused to the new file: the file is kept.
        {"attributes refused to the new file",
         {{"x.rep", "old"}},
         [](auto& f) { f.failCall(kit::FileOperation::attributes, 2, EPERM); },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(dir, c.before);
        const std::string file = dir + "/x.rep";
        ASSERT_EQ(::setxattr(file.c_str(), kAccessList, labList.data(), labList.size(), 0), 0);
        ASSERT_EQ(::setxattr(file.c_str(), "user.origin", "lab", 3, 0), 0);
        const Identity was = identityOf(file);
        ASSERT_EQ(was.mode, 0640u);
        kit::FileOperationFaults faults;
        if (c.faults) c.faults(faults);
        kit::ScriptedAnswerer boxes;
        ASSERT_EQ(saveBytes(file), 1);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(readFile(file), "new");
        EXPECT_EQ(readFile(dir + "/x~.rep"), "old");
        EXPECT_EQ(identityOf(file).inode == was.inode, c.inPlace);
        for (const std::string& name : {file, dir + "/x~.rep"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(attributeOf(name, kAccessList), labList);
            EXPECT_EQ(attributeOf(name, "user.origin"), "lab");
            EXPECT_EQ(identityOf(name).mode, 0640u);
        }
    }
    {
        SCOPED_TRACE("a folder's default list, an old file without one");
        build(dir, {{"x.rep", "old"}});
        using namespace testsupport;
        const std::string defaults = accessList({{userObj, 7, anyId}, {namedUser, 7, 1003}, {groupObj, 7, anyId},
                                                 {maskTag, 7, anyId}, {otherTag, 5, anyId}});
        ASSERT_EQ(::setxattr(dir.c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0), 0);
        kit::ScriptedAnswerer boxes;
        ASSERT_EQ(saveBytes(dir + "/x.rep"), 1);
        ::removexattr(dir.c_str(), "system.posix_acl_default");
        EXPECT_EQ(attributeOf(dir + "/x.rep", kAccessList), noAttribute());
    }
}

// Where the backup's copy cannot be given the old file's owner, it is its
// saver's, with the old file's group and rights (no set-ID bit) and, where
// the old file had an access list, that list with the old owner named in
// it: whoever read the file reads the copy. Where the owner can be given,
// the copy is what the old file is, set-ID bit included. (Who exactly may
// read such a copy is tested with real users beside giveReadersOf.)
TEST(SaveAttributes, ABackupCopyThatCannotHaveTheOwnerIsReadAsTheFileWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: it gives the file to another user";
    const std::string dir = shelltest::freshFolder();
    const bool lists = attributesRefusedIn(dir).empty();
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the owner refused to the copy" : "the owner given to the copy");
        build(dir, {{"x.rep", "old"}, {"z/y.rep", "=> x.rep"}});
        const std::string file = dir + "/x.rep";
        ASSERT_EQ(::chown(file.c_str(), 1000, 100), 0);
        ASSERT_EQ(::chmod(file.c_str(), 06775), 0);
        if (lists) {
            ASSERT_EQ(::setxattr(file.c_str(), kAccessList, labList.data(), labList.size(), 0), 0);
            ASSERT_EQ(::chmod(file.c_str(), 06775), 0);
        }
        const Identity was = identityOf(file);
        const std::string list = lists ? attributeOf(file, kAccessList) : std::string();
        kit::FileOperationFaults faults;
        // The file is kept in place (its second name): the first owner
        // given is the backup copy's.
        if (refused) faults.failCall(kit::FileOperation::owner, 1, EPERM);
        kit::ScriptedAnswerer boxes;
        ASSERT_EQ(saveBytes(file), 1);
        EXPECT_TRUE(boxes.shown().empty());
        const Identity backup = identityOf(dir + "/x~.rep");
        EXPECT_EQ(readFile(dir + "/x~.rep"), "old");
        const Identity now = identityOf(file);
        EXPECT_EQ(now.inode, was.inode);
        EXPECT_EQ(now.mode, was.mode);
        if (refused) {
            EXPECT_EQ(backup.owner, 0u);
            EXPECT_EQ(backup.group, 100u);
            EXPECT_EQ(backup.mode, was.mode & 0777u);
            if (lists) {
                // The old owner, named with the owner's rights.
                const std::string owner = testsupport::accessList({{testsupport::namedUser, 7, 1000}}).substr(4);
                EXPECT_NE(attributeOf(dir + "/x~.rep", kAccessList).find(owner), std::string::npos);
            }
        } else {
            EXPECT_EQ(backup.owner, 1000u);
            EXPECT_EQ(backup.group, 100u);
            EXPECT_EQ(backup.mode, was.mode);
            if (lists) {
                EXPECT_EQ(attributeOf(dir + "/x~.rep", kAccessList), list);
            }
        }
    }
}

// A file system that keeps no permissions (a mode change "not
// implemented") saves all the same; a mode that is already right is not
// given again.
TEST(SaveAttributes, AFileSystemWithoutPermissionsSaves) {
    const std::string dir = shelltest::freshFolder();
    for (const int error : {ENOSYS, ENOTSUP, EOPNOTSUPP}) {
        SCOPED_TRACE(std::strerror(error));
        build(dir, {{"x.rep", "old"}});
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::mode, 1, error);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(saveBytes(dir + "/x.rep"), 1);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(readFile(dir + "/x.rep"), "new");
    }
    build(dir, {{"x.rep", "old"}});
    ASSERT_EQ(::chmod((dir + "/x.rep").c_str(), 0600), 0);
    kit::FileOperationFaults counting;
    kit::ScriptedAnswerer boxes;
    EXPECT_EQ(saveBytes(dir + "/x.rep"), 1);
    EXPECT_EQ(counting.calls(kit::FileOperation::mode), 0);
    EXPECT_EQ(identityOf(dir + "/x.rep").mode, 0600u);
}

// A file mounted over its name (a container's, a sandbox's) has no second
// name in its folder and cannot be renamed over: it is rewritten in place.
TEST(SaveRoads, AFileMountedOverItsNameIsRewrittenInPlace) {
    const std::string dir = shelltest::freshFolder();
    const struct {
        const char* what;
        kit::FileOperation operation;
        int call, error;
    } cases[] = {
        {"no second name across the mount", kit::FileOperation::link, 1, EXDEV},
        // A copy for the backup (no second names here), then the rename
        // over the name refused as busy.
        {"the name busy", kit::FileOperation::rename, 2, EBUSY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build(dir, {{"x.rep", "old"}});
        const ino_t was = identityOf(dir + "/x.rep").inode;
        kit::FileOperationFaults faults;
        if (c.error == EBUSY) faults.failCall(kit::FileOperation::link, 1, EPERM);
        faults.failCall(c.operation, c.call, c.error);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(saveBytes(dir + "/x.rep"), 1);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(treeOf(dir), (Tree{{"x.rep", "new"}, {"x~.rep", "old"}}));
        EXPECT_EQ(identityOf(dir + "/x.rep").inode, was);
    }
    if (::geteuid() != 0) GTEST_SKIP() << "the real mount needs root";
    build(dir, {{"x.rep", "old"}, {"elsewhere/data", "old"}});
    const std::string file = dir + "/x.rep";
    if (::mount((dir + "/elsewhere/data").c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind a file over its name here: " << std::strerror(errno);
    kit::ScriptedAnswerer boxes;
    const int saved = saveBytes(file);
    EXPECT_EQ(readFile(file), "new");
    ASSERT_EQ(::umount(file.c_str()), 0);
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(readFile(dir + "/elsewhere/data"), "new");
    EXPECT_EQ(readFile(dir + "/x~.rep"), "old");
}

// A rewrite in place that fails, and whose old bytes cannot be put back
// either: the box names the backup that holds the old content and where
// the backup before it went; Retry never parks, replaces or removes that
// backup, and once saved the old content is still in it.
TEST(SaveRoads, RetryNeverWritesOverTheOldContent) {
    const std::string dir = shelltest::freshFolder();
    const Tree before{{"x.rep", "old"}, {"x~.rep", "older"}, {"z/y.rep", "=> x.rep"}};
    build(dir, before);
    const StepCalls calls = stepsOf([&] { return saveBytes(dir + "/x.rep"); });
    // The last write of a save in place is its rewrite; the one before it
    // the backup's copy, and those before the new content's.
    const int rewrite = calls.at(kit::FileOperation::write);
    const int content = rewrite - 2;
    for (const bool failsAgain : {false, true}) {
        SCOPED_TRACE(failsAgain ? "the Retry fails too" : "the Retry saves");
        build(dir, before);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::write, rewrite);
        faults.failCall(kit::FileOperation::write, rewrite + 1);
        // The Retry's own rewrite, after its content and no backup's copy.
        if (failsAgain) faults.failCall(kit::FileOperation::write, rewrite + 1 + content + 1);
        std::vector<Tree> seen;
        kit::ScriptedAnswerer boxes({kit::answer::retry, kit::answer::cancel});
        EXPECT_EQ(saveBytes(dir + "/x.rep", "new", [&] { seen.push_back(treeOf(dir)); }), failsAgain ? 0 : 1);
        ASSERT_EQ(boxes.shown().size(), failsAgain ? 2u : 1u);
        for (const auto& box : boxes.shown())
            EXPECT_EQ(box.text, "Unable to Save   \n" + dir + "/x.rep\n" + std::strerror(EIO) + "\n" + dir +
                                    "/x.rep is damaged: its old content could not be put back\nThe old content is in " +
                                    dir + "/x~.rep\nThe previous backup is in " + dir + "/x~.$$$");
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[1].at("x~.rep"), "old");
        EXPECT_EQ(seen[1].at("x~.$$$"), "older");
        const Tree after = treeOf(dir);
        EXPECT_EQ(after.at("x~.rep"), "old");
        if (failsAgain) {
            EXPECT_EQ(after.at("x~.$$$"), "older");
        } else {
            EXPECT_EQ(after, (Tree{{"x.rep", "new"}, {"x~.rep", "old"}, {"z/y.rep", "=> x.rep"}}));
        }
    }
}

// Where the previous version cannot be kept, the user is asked: an old
// backup that may not be moved (another member's, in a folder whose files
// only their owners move), a folder that takes no new file. Yes saves
// without it, No leaves every file as it was.
TEST(SaveQuestions, WhereThePreviousVersionCannotBeKeptTheUserIsAsked) {
    const std::string dir = shelltest::freshFolder();
    const std::string file = dir + "/x.rep";
    const struct {
        const char* what;
        Tree before;
        kit::FileOperation operation;
        int error;
        std::string inTheWay;
        Tree saved;
    } cases[] = {
        {"an old backup that may not be moved", plainFile, kit::FileOperation::rename, EPERM,
         "The old backup " + dir + "/x~.rep cannot be moved aside: " + std::strerror(EPERM),
         {{"x.rep", "new"}, {"x~.rep", "older"}, {"secret.txt", "the secret"}}},
        {"the same, a file kept in place", fileWithASecondName, kit::FileOperation::rename, EPERM,
         "The old backup " + dir + "/x~.rep cannot be moved aside: " + std::strerror(EPERM),
         {{"x.rep", "new"}, {"x~.rep", "older"}, {"z/y.rep", "=> x.rep"}, {"secret.txt", "the secret"}}},
        {"a folder that takes no new file", plainFile, kit::FileOperation::create, EACCES,
         "No new file can be made in " + dir + "/: " + std::strerror(EACCES),
         {{"x.rep", "new"}, {"x~.rep", "older"}, {"secret.txt", "the secret"}}},
    };
    for (const auto& c : cases) {
        for (const int answer : {kit::answer::no, kit::answer::yes}) {
            SCOPED_TRACE(std::string(c.what) + (answer == kit::answer::yes ? ", Yes" : ", No"));
            build(dir, c.before);
            const ino_t was = identityOf(file).inode;
            kit::FileOperationFaults faults;
            faults.failCall(c.operation, 1, c.error);
            kit::ScriptedAnswerer boxes({answer});
            EXPECT_EQ(saveBytes(file), answer == kit::answer::yes ? 1 : 0);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, "Save x.rep without keeping its previous version?   \n" + c.inTheWay);
            EXPECT_EQ(boxes.shown()[0].caption, "Test");
            EXPECT_EQ(boxes.shown()[0].style, kit::mb::yesNo | kit::mb::iconQuestion | kit::mb::defaultButton2);
            EXPECT_EQ(treeOf(dir), answer == kit::answer::yes ? c.saved : c.before);
            if (c.operation == kit::FileOperation::create && answer == kit::answer::yes) {
                EXPECT_EQ(identityOf(file).inode, was);
            }
        }
    }
}

// A read-only file that must be kept in place says that it is read-only,
// and offers no Retry that could never succeed.
TEST(SaveQuestions, AReadOnlyFileSaysSo) {
    const std::string dir = shelltest::freshFolder();
    build(dir, fileWithASecondName);
    kit::FileOperationFaults faults;
    faults.failCall(kit::FileOperation::open, 1, EACCES);
    kit::ScriptedAnswerer boxes;
    EXPECT_EQ(saveBytes(dir + "/x.rep"), 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Unable to Save   \n" + dir + "/x.rep is read-only");
    EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconHand);
    EXPECT_EQ(treeOf(dir), fileWithASecondName);
}

// A temporary file that cannot be removed is named, after a save that
// succeeded as after one that failed.
TEST(SaveRoads, ATemporaryThatStaysIsNamed) {
    const std::string dir = shelltest::freshFolder();
    {
        SCOPED_TRACE("saved in place");
        build(dir, fileWithASecondName);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::remove, 1);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(saveBytes(dir + "/x.rep"), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Saved, but unable to remove " + dir + "/x.$$$   \n" + std::strerror(EIO));
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconExclamation);
    }
    {
        SCOPED_TRACE("failed");
        build(dir, plainFile);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::sync, 1);
        faults.failCall(kit::FileOperation::remove, 1);
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        EXPECT_EQ(saveBytes(dir + "/x.rep"), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Unable to Save   \n" + dir + "/x.rep\n" + std::strerror(EIO) + "\nUnable to remove " +
                                             dir + "/x.$$$: " + std::strerror(EIO));
    }
}

}  // namespace
