// A backup copy that its saver could not give the old file's owner is read
// by whoever could read the old file, and by no one else. The test does
// what a lab does: the saver (a child process that became them) makes the
// copy and gives it its rights; then each person tries to open the old
// file and the copy, for reading and for writing, as the system decides
// it. Where the copy has the old file's readers, every answer is the same;
// where the system allowed only a narrower form, the copy refuses everyone
// the old file refused. The steps that fail fail with the system's reason.
#include "kit/system/saving/backup_readers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kit/system/filenames.h"
#include "kit/system/saving/held_file.h"
#include "tests/support/access_lists.h"
#include "tests/support/another_user.h"

namespace {

namespace fs = std::filesystem;
using kit::FileOperation;
using kit::Given;
using testsupport::accessList;
using testsupport::anyId;
using testsupport::OtherUser;

// The people of a lab: the file's owner, the one who saves it, a user the
// lab's list names, a member of the lab's group, a stranger, a member of
// the saver's own group, a member of a group a list names.
constexpr unsigned kOwner = 1001, kSaver = 1002, kNamed = 1003, kStranger = 1004, kMember = 1005, kMate = 1006,
                   kOtherMember = 1007;
constexpr unsigned kLab = 2001, kOtherGroup = 2002;

// Runs `step` in a child process that has become the user: its exit
// status, 100 where the system refused the user, -1 where it did not end.
int runAs(const OtherUser& as, const std::function<int()>& step) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(testsupport::becomeUser(as) ? step() : 100);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool opens(const OtherUser& as, const std::string& path, int flags) {
    const int status = runAs(as, [&] {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
        return fd >= 0 ? 0 : 1;
    });
    EXPECT_TRUE(status == 0 || status == 1) << "opening " << path << " as " << describe(as) << " ended " << status;
    return status == 0;
}

// Why the file system of `folder` keeps no access lists; empty where it does.
std::string listsRefusedIn(const fs::path& folder) {
    const std::string probe = (folder / "probe").string();
    const int fd = ::open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return std::strerror(errno);
    const std::string list = testsupport::labList();
    const bool kept = ::fsetxattr(fd, testsupport::kAccessList, list.data(), list.size(), 0) == 0;
    const std::string why = kept ? "" : std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return why;
}

unsigned modeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

unsigned groupOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_gid : 0;
}

// A lab's file that names the saver (who is not in the lab) and lets
// others read it: u::rw-, u:1002:rw-, g::rw-, m::rw-, o::r--.
std::string saverNamedList() {
    using namespace testsupport;
    return accessList({{userObj, 6, anyId}, {namedUser, 6, kSaver}, {groupObj, 6, anyId}, {maskTag, 6, anyId},
                       {otherTag, 4, anyId}});
}

// The same, its group reading only and another group writing as well:
// u::rw-, u:1002:rw-, g::r--, g:2002:rw-, m::rw-, o::---.
std::string otherGroupList() {
    using namespace testsupport;
    return accessList({{userObj, 6, anyId}, {namedUser, 6, kSaver}, {groupObj, 4, anyId},
                       {namedGroup, 6, kOtherGroup}, {maskTag, 6, anyId}, {otherTag, 0, anyId}});
}

// A list whose mask keeps its named user and its group from writing:
// u::rw-, u:1003:rw-, g::rw-, m::r--, o::---.
std::string maskedList() {
    using namespace testsupport;
    return accessList({{userObj, 6, anyId}, {namedUser, 6, kNamed}, {groupObj, 6, anyId}, {maskTag, 4, anyId},
                       {otherTag, 0, anyId}});
}

// A file everyone reads but one user: u::rw-, u:1003:---, g::r--, m::r--,
// o::r--.
std::string oneKeptOutList() {
    using namespace testsupport;
    return accessList({{userObj, 6, anyId}, {namedUser, 0, kNamed}, {groupObj, 4, anyId}, {maskTag, 4, anyId},
                       {otherTag, 4, anyId}});
}

// What a folder's default list gives a new file: the stranger named.
std::string strangerDefault() {
    using namespace testsupport;
    return accessList({{userObj, 7, anyId}, {namedUser, 7, kStranger}, {groupObj, 5, anyId}, {maskTag, 7, anyId},
                       {otherTag, 5, anyId}});
}

TEST(BackupReaders, WhoeverReadTheFileReadsTheCopyAndNoOneElse) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the copy is made as one user and opened as others";
    const testsupport::SharedFolder shared;
    if (shared.path().empty())
        GTEST_SKIP() << "needs a folder under /tmp that every user may enter: " << shared.error();
    if (const std::string why = listsRefusedIn(shared.path()); !why.empty())
        GTEST_SKIP() << "the file system under /tmp keeps no access lists: " << why;
    const fs::path copies = shared.path() / "copies";
    fs::create_directory(copies);
    ASSERT_EQ(::chown(copies.c_str(), kSaver, kSaver), 0);
    const std::string file = (shared.path() / "x.rep").string();
    const std::string copy = (copies / "x.$$$").string();

    // A step the system refuses to the saver: the n-th call of an operation
    // fails with the error.
    struct Refusal {
        FileOperation operation = FileOperation::attributes;
        int call = 0, error = 0;
    };
    const Refusal none, noLists{FileOperation::attributes, 1, EOPNOTSUPP},
        listRefused{FileOperation::attributes, 2, EPERM}, listKept{FileOperation::attributes, 1, EPERM};
    const std::vector<std::string> everyone{"owner", "member", "named", "stranger", "mate", "other member"};
    const struct Case {
        const char* what;
        unsigned mode;     // the old file's, given before its list
        std::string list;  // the old file's access list; none where empty
        bool ownerInLab, saverInLab;
        Refusal refusal;
        Given given;
        unsigned copyMode;
        bool copyInLab;                    // else in the saver's own group
        std::vector<std::string> readers;  // of the copy, the saver apart
        bool folderList = false;           // the copy's folder gives new files the stranger
    } cases[] = {
        {"a lab's 664 file", 0664, "", true, true, none, Given::given, 0664, true, everyone},
        {"a lab's 660 file", 0660, "", true, true, none, Given::given, 0660, true, {"owner", "member"}},
        // Its mask (r) keeps the named user from more; the copy's mask lets
        // the owner, now named, have what they had.
        {"a file with the lab's list", 0640, testsupport::labList(), true, true, none, Given::given, 0660, true,
         {"owner", "named"}},
        {"an owner not in the file's group", 0640, "", false, true, none, Given::given, 0660, true,
         {"owner", "member"}},
        {"a saver not in the file's group, named in its list", 0664, saverNamedList(), true, false, none, Given::given,
         0664, false, everyone},
        // The saver's group gets nothing: another group's member had only
        // what that group gave.
        {"a list naming another group, the saver in neither", 0660, otherGroupList(), true, false, none, Given::given,
         0660, false, {"owner", "member", "other member"}},
        {"a list whose mask withholds writing", 0640, maskedList(), true, true, none, Given::given, 0660, true,
         {"owner", "member", "named"}},
        {"a list that keeps one user out", 0644, oneKeptOutList(), true, true, none, Given::given, 0664, true,
         {"owner", "member", "stranger", "mate", "other member"}},
        // The copy's list replaces the one its folder gave it.
        {"a lab's 660 file, its backup's folder giving a list", 0660, "", true, true, none, Given::given, 0660, true,
         {"owner", "member"}, true},
        {"a set-ID file", 06775, "", true, true, none, Given::given, 0775, true, everyone},
        // The copy's file system takes no access lists, or refuses this
        // one: the mode says what it can without widening anyone's access.
        {"no lists: a lab's 664 file", 0664, "", true, true, noLists, Given::refused, 0664, true, everyone},
        {"no lists: a file with the lab's list", 0640, testsupport::labList(), true, true, noLists, Given::refused,
         0600, true, {}},
        {"no lists: an owner not in the file's group", 0640, "", false, true, noLists, Given::refused, 0640, true,
         {"member"}},
        {"no lists: a saver not in the file's group", 0664, saverNamedList(), true, false, noLists, Given::refused,
         0644, false, everyone},
        {"no lists: a list naming another group", 0660, otherGroupList(), true, false, noLists, Given::refused, 0600,
         false, {}},
        {"no lists: a list that keeps one user out", 0644, oneKeptOutList(), true, true, noLists, Given::refused, 0600,
         true, {}},
        {"the list refused: an owner not in the file's group", 0640, "", false, true, listRefused, Given::refused,
         0640, true, {"member"}},
        // The folder's list is gone all the same.
        {"the list refused, the backup's folder giving a list", 0640, "", false, true, listRefused, Given::refused,
         0640, true, {"member"}, true},
        // A list the copy has and its owner may not remove: the copy is
        // its owner's alone.
        {"the copy's own list kept", 0664, "", true, true, listKept, Given::refused, 0600, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(file);
        fs::remove(copy);
        if (c.folderList) {
            const std::string defaults = strangerDefault();
            ASSERT_EQ(::setxattr(copies.c_str(), "system.posix_acl_default", defaults.data(), defaults.size(), 0), 0);
        } else {
            ::removexattr(copies.c_str(), "system.posix_acl_default");
        }
        const int made = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(made, 0) << std::strerror(errno);
        ::close(made);
        ASSERT_EQ(::chown(file.c_str(), kOwner, kLab), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (!c.list.empty()) {
            ASSERT_EQ(::setxattr(file.c_str(), testsupport::kAccessList, c.list.data(), c.list.size(), 0), 0)
                << std::strerror(errno);
        }

        kit::HeldFile held;
        ASSERT_EQ(held.look(file), kit::HeldFile::Found::file);
        kit::Attributes attributes;
        ASSERT_TRUE(kit::readAttributes(held, attributes));
        const OtherUser saver{kSaver, c.saverInLab ? std::vector<gid_t>{kSaver, kLab} : std::vector<gid_t>{kSaver}};
        {
            kit::FileOperationFaults faults;
            if (c.refusal.call > 0) faults.failCall(c.refusal.operation, c.refusal.call, c.refusal.error);
            const int given = runAs(saver, [&] {
                const int fd = ::open(copy.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
                if (fd < 0 || ::write(fd, "old", 3) != 3) return 10;
                const Given result = kit::giveReadersOf(fd, held.facts(), attributes);
                if (result == Given::failed) std::fprintf(stderr, "failed: %s\n", kit::lastFileError().c_str());
                return static_cast<int>(result);
            });
            ASSERT_EQ(given, static_cast<int>(c.given));
        }
        EXPECT_EQ(modeOf(copy), c.copyMode);
        EXPECT_EQ(modeOf(copy) & 07000, 0u) << "no set-ID or sticky bit";
        EXPECT_EQ(groupOf(copy), c.copyInLab ? kLab : kSaver);

        const struct {
            const char* name;
            OtherUser as;
        } people[] = {
            {"owner", {kOwner, c.ownerInLab ? std::vector<gid_t>{kOwner, kLab} : std::vector<gid_t>{kOwner}}},
            {"member", {kMember, {kMember, kLab}}},
            {"named", {kNamed, {kNamed}}},
            {"stranger", {kStranger, {kStranger}}},
            {"mate", {kMate, {kMate, kSaver}}},
            {"other member", {kOtherMember, {kOtherMember, kOtherGroup}}},
        };
        std::vector<std::string> readers;
        for (const auto& person : people) {
            SCOPED_TRACE(person.name);
            for (const int flags : {O_RDONLY, O_WRONLY}) {
                const bool old = opens(person.as, file, flags);
                const bool now = opens(person.as, copy, flags);
                const char* what = flags == O_RDONLY ? "reading" : "writing";
                if (c.given == Given::given) {
                    EXPECT_EQ(now, old) << what;
                } else if (now) {
                    EXPECT_TRUE(old) << what << " the copy alone";
                }
                if (flags == O_RDONLY && now) readers.push_back(person.name);
            }
        }
        EXPECT_EQ(readers, c.readers);
    }
}

// Each step that fails for another reason than a refusal fails the call,
// with the system's reason for the save's message; an old access list
// that no file system could hold leaves the copy its owner's alone.
TEST(BackupReaders, AFailedStepFailsWithTheSystemsReason) {
    const fs::path folder = fs::path(::testing::TempDir()) / "backup_readers";
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (const std::string why = listsRefusedIn(folder); !why.empty())
        GTEST_SKIP() << "the test's file system keeps no access lists: " << why;
    const std::string copy = (folder / "x.$$$").string();
    const auto fresh = [&] {
        fs::remove(copy);
        return ::open(copy.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    };
    // Another user's file of a group of theirs: the list, its group and
    // the mode all have something to give.
    kit::FileFacts old;
    old.exists = true;
    old.owner = ::geteuid() + 1;
    old.group = kLab;
    old.mode = 0664;
    const kit::Attributes none;
    {
        const int fd = fresh();
        ASSERT_GE(fd, 0);
        kit::FileOperationFaults counting;
        EXPECT_EQ(kit::giveReadersOf(fd, old, none), Given::given);
        ::close(fd);
        EXPECT_EQ(counting.calls(FileOperation::owner), 1);
        EXPECT_EQ(counting.calls(FileOperation::attributes), 2);
        EXPECT_EQ(counting.calls(FileOperation::mode), 1);
        EXPECT_NE(testsupport::attributeOf(copy, testsupport::kAccessList), testsupport::noAttribute());
    }
    const struct {
        const char* what;
        FileOperation operation;
        int call, error;
    } failures[] = {
        {"the group", FileOperation::owner, 1, EIO},
        {"the copy's list removed", FileOperation::attributes, 1, EIO},
        {"the mode", FileOperation::mode, 1, EIO},
        {"the list", FileOperation::attributes, 2, ENOSPC},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        const int fd = fresh();
        ASSERT_GE(fd, 0);
        kit::FileOperationFaults faults;
        faults.failCall(f.operation, f.call, f.error);
        kit::forgetFileError();
        EXPECT_EQ(kit::giveReadersOf(fd, old, none), Given::failed);
        EXPECT_EQ(kit::lastFileError(), std::strerror(f.error));
        ::close(fd);
    }
    kit::forgetFileError();
    EXPECT_EQ(kit::giveReadersOf(-1, old, none), Given::failed);
    EXPECT_EQ(kit::lastFileError(), std::strerror(EBADF));
    {
        SCOPED_TRACE("an old list of no known form");
        const int fd = fresh();
        ASSERT_GE(fd, 0);
        kit::Attributes unknown;
        unknown.list.emplace_back(testsupport::kAccessList, std::string("\3\0\0\0", 4));
        EXPECT_EQ(kit::giveReadersOf(fd, old, unknown), Given::refused);
        ::close(fd);
        EXPECT_EQ(modeOf(copy), 0600u);
        EXPECT_EQ(testsupport::attributeOf(copy, testsupport::kAccessList), testsupport::noAttribute());
    }
    fs::remove_all(folder);
}

}  // namespace
