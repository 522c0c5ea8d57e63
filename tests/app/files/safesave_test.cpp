// Saving through the backup scheme: two saves and their backup, a saved
// Report that opens again as a document window, every failing step (a
// rename, a write, a flush, a close, a sync, the backup's second name, the
// permissions) answered Cancel (the file and its backup as they were, no
// temporary left) and Retry (saved after all), the name holding a whole
// file at every step, the roads a save takes where a second name or an
// owner is refused, and the Save As
// dialogs' names and questions: the type a typed name's extension chooses
// in each of them. The names a save takes for itself among files whose
// names are a temporary's, a backup's or both: which it wrote to, and that
// no file but the target and its backup changed, whether the save
// succeeded, failed at any step or ran out of room on the disk. Saves to
// names that are symbolic links, chains of them or links to nowhere, and to
// files with a second name: the file the links lead to is saved, the links
// stay, every name of the file stays one, and no name loses its content. The temporary file's
// permissions while it is written, and the name a refused save names.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "app/files/safesave.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/formdialog.h"
#include "kit/system/filenames.h"
#include "tests/app/files/save_support.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;
using shelltest::readFile;
using namespace savetest;

class Saving : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
        program = assemble("demo.cvx", "report \"Saved text\"\n" + shelltest::sumProgram(10, false));
        p = open(program);
        ASSERT_NE(p, nullptr);
    }
    // The files of the test's folder.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Save Report As, choosing `name`; the questions answered `answers`.
    int saveReportAs(const std::string& name, std::vector<int> answers = {}, int filter = 0) {
        kit::ScriptedAnswerer boxes(std::move(answers));
        kit::ScriptedFileChooser chooser({{true, path(name), filter}});
        return p->saveAs(qProgram::saveKindReport);
    }
    std::string program;
    qProgram* p = nullptr;
};

TEST(SafeSaveNames, BackupTemporaryAndParkedNames) {
    const qFileName f(".rep", "/w/demo.rep");
    const safesave::Names n = safesave::namesOf(f);
    EXPECT_EQ(n.file, "/w/demo.rep");
    EXPECT_EQ(n.backup, "/w/demo~.rep");
    EXPECT_EQ(n.temporary, "/w/demo.$$$");
    EXPECT_EQ(n.parked, "/w/demo~.$$$");
}

// One save among files of the user's: the target, the file the new
// content went to while it was written, the backup, and the files beside
// them (each holding its own name as its bytes, the target "old", its
// backup "older").
struct SavedName {
    const char* target;
    const char* temporary;
    const char* backup;
    std::vector<const char*> beside;
};

std::ostream& operator<<(std::ostream& out, const SavedName& s) {
    out << s.target << " beside";
    for (const char* b : s.beside) out << " " << b;
    return out;
}

const SavedName savedNames[] = {
    {"x.rep", "x.$$$", "x~.rep", {}},
    // The temporary's and the parked backup's first names are the user's.
    {"x.rep", "x.1.$$$", "x~.rep", {"x.$$$", "x~.$$$"}},
    // The target is called as its temporary would be, and its backup as
    // its parked backup would be.
    {"x.$$$", "x.1.$$$", "x~.$$$", {}},
    {"x.$$$", "x.2.$$$", "x~.$$$", {"x.1.$$$", "x.rep", "x~.rep", "x~.1.$$$"}},
    {"x", "x.$$$", "x~", {"x.rep"}},
    {"x", "x.1.$$$", "x~", {"x.$$$", "x~.$$$"}},
    {"x.bak", "x.$$$", "x~.bak", {"x.rep", "x~.rep"}},
    // Names whose base is another's backup's.
    {"x~.rep", "x~.$$$", "x~~.rep", {"x.rep", "x.$$$"}},
    {"x~.rep", "x~.1.$$$", "x~~.rep", {"x.rep", "x~.$$$", "x.$$$"}},
    {"x~", "x~.$$$", "x~~", {"x"}},
    {"x~.$$$", "x~.1.$$$", "x~~.$$$", {"x.$$$", "x~~.1.$$$"}},
    {"x.1.$$$", "x.1.1.$$$", "x.1~.$$$", {"x.$$$"}},
};

class SavedNames : public ::testing::TestWithParam<SavedName> {
protected:
    void SetUp() override {
        dir = shelltest::freshFolder();
        const SavedName& s = GetParam();
        before = {{s.target, "old"}, {s.backup, "older"}};
        for (const char* b : s.beside) before[b] = b;
        fill(dir, before);
    }
    // Saves "new" into the target; `seen` gets the files that appeared in
    // the folder while the content was written.
    int save(std::vector<std::string>* seen = nullptr) {
        const qFileName target(nullptr, (dir + "/" + GetParam().target).c_str());
        return safesave::save(target, "Test", 'w', [&](qFileStream& out) {
            if (seen) {
                for (const auto& [name, bytes] : contentsOf(dir))
                    if (!before.count(name)) seen->push_back(name);
            }
            out.writeBytes("new", 3);
            return out.error() == 0;
        });
    }
    // What a successful save leaves: the new content, the old one as the
    // backup, everything else as it was.
    Folder saved() const {
        Folder after = before;
        after[GetParam().target] = "new";
        after[GetParam().backup] = "old";
        return after;
    }
    std::string dir;
    Folder before;
};

TEST_P(SavedNames, TheSaveWritesToAFreeNameAndChangesNoOtherFile) {
    const SavedName& s = GetParam();
    kit::ScriptedAnswerer boxes;
    std::vector<std::string> seen;
    ASSERT_EQ(save(&seen), 1);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(seen, std::vector<std::string>{s.temporary});
    EXPECT_EQ(contentsOf(dir), saved());
    // A new file of that name: no backup is made, and the new content is
    // not written under the target's name before it is complete.
    before.erase(s.target);
    before.erase(s.backup);
    fill(dir, before);
    seen.clear();
    ASSERT_EQ(save(&seen), 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen[0], s.target);
    Folder after = before;
    after[s.target] = "new";
    EXPECT_EQ(contentsOf(dir), after);
}

// Every step of the save failing in turn (a rename, a write, a flush, a
// close, the backup's second name, a sync, the permissions): Cancel leaves
// every file as it was, Retry saves.
TEST_P(SavedNames, AFailedSaveLeavesEveryFileAsItWas) {
    const StepCalls calls = stepsOf([&] { return save(); });
    // The backup parked (a second try where the first name to park it
    // under is taken) and the new file renamed over the name; the old
    // file's second name is the backup; the new file and the folder synced.
    EXPECT_GE(calls.at(kit::FileOperation::rename), 2);
    EXPECT_EQ(calls.at(kit::FileOperation::link), 1);
    EXPECT_EQ(calls.at(kit::FileOperation::sync), 2);
    EXPECT_EQ(calls.at(kit::FileOperation::mode), 1);
    failEveryStep(
        calls, [&] { fill(dir, before); }, [&] { return save(); },
        [&](const kit::ShownMessage&) { EXPECT_EQ(contentsOf(dir), before); },
        [&] { EXPECT_EQ(contentsOf(dir), saved()); },
        [&](const kit::ShownMessage& box) { expectOnlyNamedFilesBeside(dir, contentsOf(dir), saved(), box); });
}

// A file the disk has no room for, as it fails for any user, root too:
// the process may not write a file past a size. The write fails ("File too
// large"), Cancel leaves every file as it was.
TEST_P(SavedNames, ASaveTheDiskHasNoRoomForLeavesEveryFileAsItWas) {
    const SavedName& s = GetParam();
    const qFileName target(nullptr, (dir + "/" + s.target).c_str());
    const std::string big(64 * 1024, 'n');
    struct sigaction was {};
    ASSERT_EQ(::sigaction(SIGXFSZ, nullptr, &was), 0);
    kit::failWritesPastFileSizeLimit();
    rlimit limit{}, room{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    room = limit;
    room.rlim_cur = 4096;
    kit::ScriptedAnswerer boxes({kit::answer::cancel});
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &room), 0);
    const int result = safesave::save(target, "Test", 'w', [&](qFileStream& out) {
        out.writeBytes(big.data(), static_cast<std::uint32_t>(big.size()));
        return out.error() == 0;
    });
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::sigaction(SIGXFSZ, &was, nullptr);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Unable to Save   \n" + dir + "/" + s.target + "\n" + std::strerror(EFBIG));
    EXPECT_EQ(contentsOf(dir), before);
}

// "x_rep_beside_x_____x_____": the row's target and the files beside it.
std::string savedNameRow(const ::testing::TestParamInfo<SavedName>& info) {
    std::string name;
    auto add = [&](const char* text) {
        for (const char* c = text; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    };
    add(info.param.target);
    if (!info.param.beside.empty()) name += "_beside";
    for (const char* b : info.param.beside) {
        name += "_";
        add(b);
    }
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(AmongTheirNamesakes, SavedNames, ::testing::ValuesIn(savedNames), savedNameRow);


// A save of "new" to a name that is, or leads through, a symbolic link, or
// whose file has a second name: the folders before, where the temporary
// file is made, and the folders after a successful save.
struct LinkedSave {
    const char* what;
    const char* target;
    const char* temporary;
    Tree before;
    Tree after;
    // The file has other names: it is rewritten in place, its old bytes
    // copied to the backup first.
    bool inPlace = false;
};

std::ostream& operator<<(std::ostream& out, const LinkedSave& s) { return out << s.what; }

const LinkedSave linkedSaves[] = {
    {"LinkIntoAnotherFolder", "a/x.rep", "b/y.$$$",
     {{"a/x.rep", "-> ../b/y.rep"}, {"b/y.rep", "old"}, {"b/y~.rep", "older"}},
     {{"a/x.rep", "-> ../b/y.rep"}, {"b/y.rep", "new"}, {"b/y~.rep", "old"}}},
    // The link is the backup's name: the file it leads to keeps its data
    // as its own backup.
    {"LinkToItsOwnBackupsName", "x.rep", "x~.$$$",
     {{"x.rep", "-> x~.rep"}, {"x~.rep", "data"}},
     {{"x.rep", "-> x~.rep"}, {"x~.rep", "new"}, {"x~~.rep", "data"}}},
    {"ChainOfTwoLinks", "x.rep", "b/y.$$$",
     {{"x.rep", "-> @/b/mid.rep"}, {"b/mid.rep", "-> y.rep"}, {"b/y.rep", "old"}},
     {{"x.rep", "-> @/b/mid.rep"}, {"b/mid.rep", "-> y.rep"}, {"b/y.rep", "new"}, {"b/y~.rep", "old"}}},
    {"LinkToNowhere", "x.rep", "b/y.$$$",
     {{"x.rep", "-> b/y.rep"}, {"b/other", "other"}},
     {{"x.rep", "-> b/y.rep"}, {"b/other", "other"}, {"b/y.rep", "new"}}},
    {"LinkToNowhereAtTheBackupsName", "x.rep", "x.$$$",
     {{"x.rep", "old"}, {"x~.rep", "-> gone.rep"}},
     {{"x.rep", "new"}, {"x~.rep", "old"}}},
    {"BackupsNameALinkToTheFile", "x.rep", "x.$$$",
     {{"x.rep", "old"}, {"x~.rep", "-> x.rep"}},
     {{"x.rep", "new"}, {"x~.rep", "old"}}},
    // The backup's name is a second name of the file the link leads to, and
    // a folder elsewhere holds a third: that one stays a name of the file,
    // which gets the new content, and the backup is a copy of the old.
    {"BackupsNameASecondNameOfTheFile", "a/x.rep", "b/y.$$$",
     {{"a/x.rep", "-> ../b/y.rep"}, {"b/y.rep", "old"}, {"b/y~.rep", "=> b/y.rep"}, {"c/z.rep", "=> b/y.rep"}},
     {{"a/x.rep", "-> ../b/y.rep"}, {"b/y.rep", "new"}, {"b/y~.rep", "old"}, {"c/z.rep", "=> b/y.rep"}},
     true},
    // The backup's name alone is a second name of the file: no other name
    // keeps the file, which is replaced.
    {"BackupsNameTheOnlySecondName", "x.rep", "x.$$$",
     {{"x.rep", "old"}, {"x~.rep", "=> x.rep"}},
     {{"x.rep", "new"}, {"x~.rep", "old"}}},
    // A second name (a backup scheme's, a shared folder's) stays a name of
    // the file.
    {"SecondName", "x.rep", "x.$$$",
     {{"x.rep", "old"}, {"x~.rep", "older"}, {"z/y.rep", "=> x.rep"}},
     {{"x.rep", "new"}, {"x~.rep", "old"}, {"z/y.rep", "=> x.rep"}},
     true},
    {"LinkToAFileWithASecondName", "x.rep", "b/y.$$$",
     {{"x.rep", "-> b/y.rep"}, {"b/y.rep", "old"}, {"z.rep", "=> b/y.rep"}},
     {{"x.rep", "-> b/y.rep"}, {"b/y.rep", "new"}, {"b/y~.rep", "old"}, {"z.rep", "=> b/y.rep"}},
     true},
    // The backup's name is a symbolic link to the file, which has a second
    // name: the link is no name of the file, which is kept.
    {"BackupsNameALinkToAFileWithASecondName", "x.rep", "x.$$$",
     {{"x.rep", "old"}, {"x~.rep", "-> x.rep"}, {"z/y.rep", "=> x.rep"}},
     {{"x.rep", "new"}, {"x~.rep", "old"}, {"z/y.rep", "=> x.rep"}},
     true},
    {"PlainFile", "x.rep", "x.$$$",
     {{"x.rep", "old"}, {"x~.rep", "older"}},
     {{"x.rep", "new"}, {"x~.rep", "old"}}},
};

class LinkedSaves : public ::testing::TestWithParam<LinkedSave> {
protected:
    void SetUp() override {
        dir = shelltest::freshFolder();
        build(dir, GetParam().before);
    }
    // Saves "new" into the target; `seen` gets the names that appeared
    // while the content was written.
    int save(std::vector<std::string>* seen = nullptr) {
        const qFileName target(nullptr, (dir + "/" + GetParam().target).c_str());
        return safesave::save(target, "Test", 'w', [&](qFileStream& out) {
            if (seen) {
                for (const auto& [name, what] : treeOf(dir))
                    if (!GetParam().before.count(name)) seen->push_back(name);
            }
            out.writeBytes("new", 3);
            return out.error() == 0;
        });
    }
    std::string dir;
};

// Saved through the links into the file they lead to, the temporary file
// beside it, the links as they were; no name of the file loses its
// content.
TEST_P(LinkedSaves, SaveTheFileTheLinksLeadTo) {
    kit::ScriptedAnswerer boxes;
    std::vector<std::string> seen;
    ASSERT_EQ(save(&seen), 1);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(seen, std::vector<std::string>{GetParam().temporary});
    EXPECT_EQ(treeOf(dir), GetParam().after);
}

// Every step of the save failing in turn: Cancel leaves every name as it
// was, links and links to nowhere included; Retry saves.
TEST_P(LinkedSaves, AFailedSaveLeavesEveryNameAsItWas) {
    const StepCalls calls = stepsOf([&] { return save(); });
    EXPECT_GT(calls.at(kit::FileOperation::rename), 0);
    failEveryStep(
        calls, [&] { build(dir, GetParam().before); }, [&] { return save(); },
        [&](const kit::ShownMessage&) { EXPECT_EQ(treeOf(dir), GetParam().before); },
        [&] { EXPECT_EQ(treeOf(dir), GetParam().after); },
        [&](const kit::ShownMessage& box) { expectOnlyNamedFilesBeside(dir, treeOf(dir), GetParam().after, box); });
}

// A save ended at any moment (the process killed, the power cut) between
// two of its steps: the name holds the old file or the new one, whole, at
// every step of a replacement. A file rewritten in place holds part of the
// new content while it is rewritten, and then its backup holds the old
// content whole. The new content is long enough to take several writes.
TEST_P(LinkedSaves, AtEveryStepTheNameHoldsAWholeFile) {
    const LinkedSave& s = GetParam();
    std::string fresh;
    for (int i = 0; fresh.size() < 200000; ++i) fresh += "line " + std::to_string(i) + "\n";
    std::string file;
    for (const auto& [name, what] : s.after)
        if (what == "new") file = name;
    ASSERT_FALSE(file.empty());
    const auto old = s.before.find(file);
    const std::string backup = safesave::namesOf(qFileName(nullptr, (dir + "/" + file).c_str())).backup.substr(dir.size() + 1);
    std::vector<std::pair<std::string, Tree>> moments;
    {
        kit::FileOperationFaults watching;
        watching.watch([&](kit::FileOperation operation) { moments.push_back({nameOf(operation), treeOf(dir)}); });
        kit::ScriptedAnswerer boxes;
        const qFileName target(nullptr, (dir + "/" + s.target).c_str());
        ASSERT_EQ(safesave::save(target, "Test", 'w',
                                 [&](qFileStream& out) {
                                     out.writeBytes(fresh.data(), static_cast<std::uint32_t>(fresh.size()));
                                     return out.error() == 0;
                                 }),
                  1);
    }
    moments.push_back({"the end", treeOf(dir)});
    ASSERT_GT(moments.size(), 5u);
    int partial = 0;
    for (std::size_t i = 0; i < moments.size(); ++i) {
        const Tree& tree = moments[i].second;
        SCOPED_TRACE("before step " + std::to_string(i + 1) + ", " + moments[i].first);
        const auto now = tree.find(file);
        const bool whole = now == tree.end() ? old == s.before.end()
                                             : now->second == fresh || (old != s.before.end() && now->second == old->second);
        if (whole) continue;
        ++partial;
        ASSERT_TRUE(s.inPlace) << file << " holds " << (now == tree.end() ? "nothing" : "part of a file");
        ASSERT_TRUE(tree.count(backup));
        EXPECT_EQ(tree.at(backup), old->second);
    }
    // Only a rewrite in place may be seen half done, with the old bytes in
    // the backup.
    if (!s.inPlace) {
        EXPECT_EQ(partial, 0);
    }
    EXPECT_EQ(moments.back().second.at(file), fresh);
}

INSTANTIATE_TEST_SUITE_P(ThroughLinks, LinkedSaves, ::testing::ValuesIn(linkedSaves),
                         [](const ::testing::TestParamInfo<LinkedSave>& info) { return std::string(info.param.what); });

// While the new content is written, the temporary file is its user's
// alone; the renames then give it the replaced file's permissions, or a
// new file's under the umask.
TEST(SafeSaveModes, TheTemporaryIsItsUsersAloneUntilItIsInPlace) {
    const struct {
        int mode;  // the file's before the save; -1: no file
        mode_t umask;
        unsigned after;
    } cases[] = {{0600, 022, 0600}, {0640, 022, 0640}, {-1, 022, 0644}, {-1, 002, 0664}};
    const std::string dir = shelltest::freshFolder();
    const std::string file = dir + "/x.rep";
    const mode_t before = ::umask(022);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " under umask " + std::to_string(c.umask));
        ::umask(c.umask);
        std::filesystem::remove(file);
        if (c.mode >= 0) {
            shelltest::writeFile(file, "old");
            ::chmod(file.c_str(), static_cast<mode_t>(c.mode));
        }
        kit::ScriptedAnswerer boxes;
        unsigned whileWritten = 0;
        ASSERT_EQ(safesave::save(qFileName(nullptr, file.c_str()), "Test", 'w',
                                 [&](qFileStream& out) {
                                     struct stat info {};
                                     if (::stat((dir + "/x.$$$").c_str(), &info) == 0) whileWritten = info.st_mode & 0777;
                                     out.writeBytes("new", 3);
                                     return out.error() == 0;
                                 }),
                  1);
        EXPECT_EQ(whileWritten, 0600u);
        struct stat info {};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.after);
    }
    ::umask(before);
}

// Saves that take another road than a second name and a rename: a file
// system without second names (the backup is a copy of the old file), a
// refused permission change (the save fails), and an old backup that cannot be removed once the new file
// is in place (the save succeeded and says what stayed).
TEST(SafeSaveRoads, WhereASecondNameOrAnOwnerIsRefused) {
    const std::string dir = shelltest::freshFolder();
    const std::string file = dir + "/x.rep";
    const Folder before{{"x.rep", "old"}, {"x~.rep", "older"}};
    const auto save = [&] {
        return safesave::save(qFileName(nullptr, file.c_str()), "Test", 'w', [](qFileStream& out) {
            out.writeBytes("new", 3);
            return out.error() == 0;
        });
    };
    const auto inode = [](const std::string& name) {
        struct stat info {};
        return ::stat(name.c_str(), &info) == 0 ? info.st_ino : ino_t{0};
    };
    {
        SCOPED_TRACE("no second names");
        fill(dir, before);
        const ino_t old = inode(file);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::link, 1, EPERM);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(save(), 1);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(contentsOf(dir), (Folder{{"x.rep", "new"}, {"x~.rep", "old"}}));
        EXPECT_NE(inode(dir + "/x~.rep"), old);
    }
    {
        SCOPED_TRACE("a permission change refused");
        fill(dir, before);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::mode, 1, EPERM);
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        EXPECT_EQ(save(), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Unable to Save   \n" + file + "\n" + std::strerror(EPERM));
        EXPECT_EQ(contentsOf(dir), before);
    }
    {
        SCOPED_TRACE("an old backup that stays");
        fill(dir, before);
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::remove, 1);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(save(), 1);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Saved, but unable to remove " + dir + "/x~.$$$   \n" + std::strerror(EIO));
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconExclamation);
        EXPECT_EQ(contentsOf(dir), (Folder{{"x.rep", "new"}, {"x~.rep", "old"}, {"x~.$$$", "older"}}));
    }
}

// A file of another owner, whom the new file cannot be given (the
// system's refusal stands in for a user's): the file is kept and
// rewritten in place, its owner as it was, its backup a copy.
TEST(SafeSaveRoads, AFileWhoseOwnerANewFileCannotBeGivenIsKept) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: it gives the file to another user";
    const std::string dir = shelltest::freshFolder();
    const std::string file = dir + "/x.rep";
    fill(dir, {{"x.rep", "old"}, {"x~.rep", "older"}});
    ASSERT_EQ(::chown(file.c_str(), 1000, 100), 0);
    struct stat was {};
    ASSERT_EQ(::stat(file.c_str(), &was), 0);
    kit::FileOperationFaults faults;
    faults.failCall(kit::FileOperation::owner, 1, EPERM);
    kit::ScriptedAnswerer boxes;
    EXPECT_EQ(safesave::save(qFileName(nullptr, file.c_str()), "Test", 'w',
                             [](qFileStream& out) {
                                 out.writeBytes("new", 3);
                                 return out.error() == 0;
                             }),
              1);
    EXPECT_TRUE(boxes.shown().empty());
    // Refused to the new file, given to the backup's copy.
    EXPECT_EQ(faults.calls(kit::FileOperation::owner), 2);
    EXPECT_EQ(contentsOf(dir), (Folder{{"x.rep", "new"}, {"x~.rep", "old"}}));
    struct stat now {};
    ASSERT_EQ(::stat(file.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, was.st_ino);
    EXPECT_EQ(now.st_uid, 1000u);
    EXPECT_EQ(now.st_gid, 100u);
    struct stat backup {};
    ASSERT_EQ(::stat((dir + "/x~.rep").c_str(), &backup), 0);
    EXPECT_EQ(backup.st_uid, 1000u);
    EXPECT_EQ(backup.st_gid, 100u);
    EXPECT_EQ(backup.st_mode & 07777, was.st_mode & 07777);
}

// A save that cannot make its file names the name that failed: the
// temporary's when the file system refuses it for its length (the target's
// own name, shorter, is not the one at fault), the target's when its links
// never end. Nothing in the folder changes.
TEST(SafeSaveRefusals, TheMessageNamesTheNameThatFailed) {
    const std::string longest(251, 'n');  // with ".rep", as long as a name may be
    const struct {
        std::string target;
        Tree before;
        std::string named;
        int error;
    } cases[] = {
        // The first temporary's name is taken: the numbered one is too long.
        {longest + ".rep", {{longest + ".rep", "old"}, {longest + ".$$$", "the user's"}}, longest + ".1.$$$",
         ENAMETOOLONG},
        // No extension: the temporary's name is longer than the target's.
        {longest + "n", {{longest + "n", "old"}}, longest + "n.$$$", ENAMETOOLONG},
        {"x.rep", {{"x.rep", "-> y.rep"}, {"y.rep", "-> x.rep"}}, "x.rep", ELOOP},
        // Only an ordinary file is replaced, through a link too.
        {"x.rep", {{"x.rep/inner", "data"}}, "x.rep", EISDIR},
        {"x.rep", {{"x.rep", "-> d"}, {"d/inner", "data"}}, "x.rep", EISDIR},
        {"x.rep", {{"x.rep", "| pipe"}}, "x.rep", 0},
    };
    const std::string dir = shelltest::freshFolder();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        build(dir, c.before);
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(safesave::save(qFileName(nullptr, (dir + "/" + c.target).c_str()), "Test", 'w',
                                 [](qFileStream& out) {
                                     out.writeBytes("new", 3);
                                     return out.error() == 0;
                                 }),
                  0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text,
                  "Unable to open " + c.named + "   \n" + (c.error ? std::strerror(c.error) : "Is a named pipe"));
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconHand);
        EXPECT_EQ(treeOf(dir), c.before);
    }
}

TEST_F(Saving, TwoSavesLeaveTheFirstVersionAsTheBackup) {
    ASSERT_EQ(saveReportAs("demo.rep"), 1);
    EXPECT_EQ(theStatusBar->itemText(qProgStatusBar::message), "Document saved");
    const std::string first = readFile(path("demo.rep"));
    p->report()->model().insertParagraph(p->report()->model().mainTextStart(), "more", 4, false);
    ASSERT_EQ(saveReportAs("demo.rep", {kit::answer::yes}), 1);
    EXPECT_EQ(readFile(path("demo~.rep")), first);
    EXPECT_NE(readFile(path("demo.rep")), first);
    EXPECT_EQ(files(), (std::vector<std::string>{"demo.cvx", "demo.rep", "demo~.rep"}));
}

TEST_F(Saving, ASavedReportOpensAsADocumentWindow) {
    ASSERT_EQ(saveReportAs("copy.rep"), 1);
    const std::string bytes = readFile(path("copy.rep"));
    ASSERT_GT(bytes.size(), 72u);
    std::uint32_t flags = 0;
    std::memcpy(&flags, bytes.data() + 40, 4);
    EXPECT_EQ(flags, 0x67u);
    EXPECT_EQ(bytes.substr(0, 2), "\xAA\xAA");
    EXPECT_EQ(bytes.substr(48, 24), std::string(24, '\0'));
    qProgram* doc = open(path("copy.rep"));
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->isDocumentOnly());
    EXPECT_EQ(doc->report()->plainText(), "Saved text");
    EXPECT_EQ(doc->title(), "Document - copy.rep (in " + dir + "/)");
}

TEST_F(Saving, EveryFailingStepLeavesFileAndBackupAsTheyWere) {
    // A file and a backup to keep.
    ASSERT_EQ(saveReportAs("demo.rep"), 1);
    p->report()->model().insertParagraph(p->report()->model().mainTextStart(), "two", 3, false);
    ASSERT_EQ(saveReportAs("demo.rep", {kit::answer::yes}), 1);
    const std::string file = readFile(path("demo.rep"));
    const std::string backup = readFile(path("demo~.rep"));
    p->report()->model().insertParagraph(p->report()->model().mainTextStart(), "three", 5, false);
    // How often one save calls each operation.
    const StepCalls calls = stepsOf([&] { return p->saveReport(); });
    // Put the two versions back.
    shelltest::writeFile(path("demo.rep"), file);
    shelltest::writeFile(path("demo~.rep"), backup);
    EXPECT_EQ(calls.at(kit::FileOperation::rename), 2);
    EXPECT_EQ(calls.at(kit::FileOperation::link), 1);
    EXPECT_EQ(calls.at(kit::FileOperation::flush), 1);
    EXPECT_EQ(calls.at(kit::FileOperation::close), 1);
    EXPECT_EQ(calls.at(kit::FileOperation::sync), 2);
    EXPECT_GT(calls.at(kit::FileOperation::write), 10);
    const std::string saved = [&] {
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(p->saveReport(), 1);
        const std::string s = readFile(path("demo.rep"));
        shelltest::writeFile(path("demo.rep"), file);
        shelltest::writeFile(path("demo~.rep"), backup);
        return s;
    }();
    ASSERT_NE(saved, file);
    const std::vector<std::string> before = files();
    const auto putBack = [&] {
        shelltest::writeFile(path("demo.rep"), file);
        shelltest::writeFile(path("demo~.rep"), backup);
        // What a save that named it left goes.
        for (const std::string& name : files())
            if (std::find(before.begin(), before.end(), name) == before.end()) std::filesystem::remove(path(name));
    };
    failEveryStep(
        calls, putBack, [&] { return p->saveReport(); },
        [&](const kit::ShownMessage& box) {
            // The file on the second line, the system's reason on the third.
            EXPECT_EQ(box.text, "Unable to Save   \n" + path("demo.rep") + "\n" + std::strerror(EIO));
            EXPECT_EQ(box.caption, "Report");
            EXPECT_EQ(box.style, kit::mb::retryCancel | kit::mb::iconHand);
            EXPECT_EQ(readFile(path("demo.rep")), file);
            EXPECT_EQ(readFile(path("demo~.rep")), backup);
            EXPECT_EQ(files(), before);
        },
        [&] {
            EXPECT_EQ(readFile(path("demo.rep")), saved);
            EXPECT_EQ(readFile(path("demo~.rep")), file);
            EXPECT_EQ(files(), before);
        },
        [&](const kit::ShownMessage& box) {
            EXPECT_EQ(box.caption, "Report");
            EXPECT_EQ(readFile(path("demo.rep")), saved);
            EXPECT_EQ(readFile(path("demo~.rep")), file);
            for (const std::string& name : files())
                if (std::find(before.begin(), before.end(), name) == before.end()) {
                    const std::vector<std::string> named = filesNamedIn(box.text);
                    EXPECT_NE(std::find(named.begin(), named.end(), path(name)), named.end()) << name;
                }
        });
}

TEST_F(Saving, ATargetThatCannotBeMadeIsSaidWithTheSystemsReason) {
    // A folder that is not there, and a file taken for a folder.
    shelltest::writeFile(path("plain"), "x");
    const struct {
        const char* name;
        int error;
    } cases[] = {{"gone/r.rep", ENOENT}, {"plain/r.rep", ENOTDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kit::ScriptedAnswerer boxes;
        kit::ScriptedFileChooser chooser({{true, path(c.name), 0}});
        EXPECT_EQ(p->saveAs(qProgram::saveKindReport), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, std::string("Unable to open r.rep   \n") + std::strerror(c.error));
        EXPECT_EQ(boxes.shown()[0].caption, "Report");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconHand);
    }
}

// Saved files are made as any new file under the umask, and a file saved
// again keeps the mode its user gave it.
TEST_F(Saving, NewFilesFollowTheUmaskAndReplacedOnesKeepTheirMode) {
    ASSERT_NE(p->inputView(), nullptr);
    const struct {
        int kind;
        const char* name;
        int filter;
    } files[] = {{qProgram::saveKindReport, "doc.rep", 0},
                 {qProgram::saveKindDraft, "doc.rtf", 1},
                 {qProgram::saveKindInput, "input.txt", 0}};
    const mode_t before = ::umask(022);
    for (mode_t mask : {mode_t{022}, mode_t{077}}) {
        ::umask(mask);
        for (const auto& f : files) {
            SCOPED_TRACE(std::string(f.name) + " under umask " + std::to_string(mask));
            std::filesystem::remove(path(f.name));
            kit::ScriptedAnswerer boxes({kit::answer::yes});
            kit::ScriptedFileChooser chooser({{true, path(f.name), f.filter}});
            ASSERT_EQ(p->saveAs(f.kind), 1);
            EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(path(f.name)).permissions()), 0666u & ~mask);
            std::filesystem::permissions(path(f.name), std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write |
                                                           std::filesystem::perms::group_read);
            kit::ScriptedFileChooser again({{true, path(f.name), f.filter}});
            ASSERT_EQ(p->saveAs(f.kind), 1);
            EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(path(f.name)).permissions()), 0640u);
        }
    }
    ::umask(before);
}

// One name typed into a Save As dialog: the dialog, the filter selected in
// it, the name typed, the file written and what that file is.
enum class Written { document, rtf, pdf, text };

struct TypedName {
    const char* dialog;
    int filter;
    const char* typed;
    const char* saved;
    Written what;
};

std::ostream& operator<<(std::ostream& out, const TypedName& t) {
    return out << t.dialog << ", filter " << t.filter << ", " << t.typed;
}

// How each kind of file begins: a document file with its header's marker
// and signature, RTF, PDF, the input file's text.
std::string beginningOf(Written what) {
    switch (what) {
        case Written::document: return std::string("\xAA\xAA\x07\0Corvane\0", 12);
        case Written::rtf: return "{\\rtf1";
        case Written::pdf: return "%PDF-";
        case Written::text: return "first line";
    }
    return {};
}

// A typed extension that is one of the dialog's types chooses that type,
// whichever filter is selected; any other is replaced (Report, Draft) or
// kept (input file, PDF) as the filter says, and no extension takes the
// default one.
const TypedName typedNames[] = {
    {"Save Report As", 0, "n.rtf", "n.rtf", Written::rtf},
    {"Save Report As", 0, "n.RTF", "n.RTF", Written::rtf},
    {"Save Report As", 0, "n.pdf", "n.rep", Written::document},
    {"Save Report As", 0, "n", "n.rep", Written::document},
    {"Save Report As", 1, "n.rep", "n.rep", Written::document},
    {"Save Report As", 1, "n.txt", "n.rtf", Written::rtf},
    {"Save Report As", 1, "n", "n.rtf", Written::rtf},
    {"Save Report As", 2, "n.rtf", "n.rtf", Written::rtf},
    {"Save Report As", 2, "n.rep", "n.rep", Written::document},
    {"Save Report As", 2, "n.drf", "n.rep", Written::document},
    {"Save Draft As", 0, "n.rtf", "n.rtf", Written::rtf},
    {"Save Draft As", 0, "n.rep", "n.drf", Written::document},
    {"Save Draft As", 1, "n.drf", "n.drf", Written::document},
    {"Save Draft As", 2, "n.RTF", "n.RTF", Written::rtf},
    {"Save Draft As", 2, "n.foo", "n.drf", Written::document},
    {"Save Document As", 0, "n.rtf", "n.rtf", Written::rtf},
    {"Save Document As", 1, "n.rep", "n.rep", Written::document},
    {"Save Input File As", 0, "n.txt", "n.txt", Written::text},
    {"Save Input File As", 0, "n.csv", "n.csv", Written::text},
    {"Save Input File As", 0, "n", "n.txt", Written::text},
    {"Save Input File As", 1, "n.rtf", "n.rtf", Written::text},
    {"Print to File", 0, "n.pdf", "n.pdf", Written::pdf},
    {"Print to File", 0, "n", "n.pdf", Written::pdf},
    {"Print to File", 0, "n.rtf", "n.rtf", Written::pdf},
};

class TypedNames : public ShellTest, public ::testing::WithParamInterface<TypedName> {};

TEST_P(TypedNames, ChooseTheFileTheDialogWrites) {
    const TypedName& t = GetParam();
    startFrame();
    qProgram* p = open(assemble("demo.cvx", "report \"Saved text\"\n" + shelltest::sumProgram(3, false)));
    ASSERT_NE(p, nullptr);
    pasteInput(p->inputView(), {"first line", "second line"});
    const std::string dialog = t.dialog;
    if (dialog == "Save Document As") {
        kit::ScriptedAnswerer boxes;
        kit::ScriptedFileChooser chooser({{true, path("alone.rep"), 0}});
        ASSERT_EQ(p->saveAs(qProgram::saveKindReport), 1);
        p = open(path("alone.rep"));
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(p->isDocumentOnly());
    }
    kit::ScriptedAnswerer boxes;
    kit::ScriptedDialogs printDialog;
    printDialog.push(kit::DialogStep{{}, {}, 1});
    kit::ScriptedFileChooser chooser({{true, path(t.typed), t.filter}});
    if (dialog == "Print to File") {
        send(cmd::print);
    } else {
        const int kind = dialog == "Save Draft As"        ? qProgram::saveKindDraft
                         : dialog == "Save Input File As" ? qProgram::saveKindInput
                                                          : qProgram::saveKindReport;
        EXPECT_EQ(p->saveAs(kind), 1);
    }
    ASSERT_EQ(chooser.shown().size(), 1u);
    EXPECT_EQ(chooser.shown()[0].request.title, dialog);
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    const std::string written = readFile(path(t.saved));
    EXPECT_EQ(written.substr(0, beginningOf(t.what).size()), beginningOf(t.what));
    // Nothing under the name as typed, when another was written.
    if (std::string(t.typed) != t.saved) {
        EXPECT_FALSE(std::filesystem::exists(path(t.typed)));
    }
}

// "SaveReportAs_filter0_n_rtf": the row's dialog, filter and typed name.
std::string rowName(const ::testing::TestParamInfo<TypedName>& info) {
    std::string name;
    for (const char* c = info.param.dialog; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    name += "_filter" + std::to_string(info.param.filter) + "_";
    for (const char* c = info.param.typed; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EverySaveAsDialog, TypedNames, ::testing::ValuesIn(typedNames), rowName);

TEST_F(Saving, SaveAsNamesExtensionsAndTheReplaceQuestion) {
    // The "All" filter gives the default extension, the RTF filter ".rtf".
    {
        kit::ScriptedAnswerer boxes;
        kit::ScriptedFileChooser chooser({{true, path("notes.txt"), 2}});
        EXPECT_EQ(p->saveAs(qProgram::saveKindDraft), 1);
        EXPECT_EQ(p->draftFileName().full, path("notes.drf"));
        EXPECT_TRUE(std::filesystem::exists(path("notes.drf")));
        ASSERT_EQ(chooser.shown().size(), 1u);
        EXPECT_EQ(chooser.shown()[0].request.initialName, path("demo"));
        EXPECT_EQ(chooser.shown()[0].request.title, "Save Draft As");
    }
    {
        // The RTF filter exports under ".rtf".
        kit::ScriptedAnswerer boxes;
        kit::ScriptedFileChooser chooser({{true, path("report"), 1}});
        EXPECT_EQ(p->saveAs(qProgram::saveKindReport), 1);
        EXPECT_EQ(p->reportFileName().full, path("report.rtf"));
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_EQ(readFile(path("report.rtf")).rfind("{\\rtf1", 0), 0u);
        // The next Save As proposes RTF again.
        kit::ScriptedFileChooser again;
        p->saveAs(qProgram::saveKindReport);
        ASSERT_EQ(again.shown().size(), 1u);
        EXPECT_EQ(again.shown()[0].request.initialFilter, 1);
    }
    {
        // Over an existing file: No shows the dialog again, Cancel saves
        // nothing.
        shelltest::writeFile(path("taken.rep"), "keep");
        kit::ScriptedAnswerer boxes({kit::answer::no, kit::answer::cancel});
        kit::ScriptedFileChooser chooser({{true, path("taken.rep"), 0}, {true, path("taken.rep"), 0}});
        EXPECT_EQ(p->saveAs(qProgram::saveKindReport), 0);
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[0].text, "Replace existing\n" + path("taken.rep") + "?   ");
        EXPECT_EQ(boxes.shown()[0].caption, "Save As");
        EXPECT_EQ(chooser.shown().size(), 2u);
        EXPECT_EQ(readFile(path("taken.rep")), "keep");
    }
}

TEST_F(Saving, NothingIsSavedWhileTheProgramRuns) {
    send(cmd::run);
    passes(1);
    p->runStateForTesting().executing = true;
    p->updateRunUi();
    kit::ScriptedAnswerer boxes;
    send(cmd::saveReportAs);
    send(cmd::save);
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].text, "Cannot save while the program is running   ");
    EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
    EXPECT_EQ(boxes.shown()[1].text, "You must stop the Program before you save");
    EXPECT_EQ(boxes.shown()[1].caption, "Pelmor");
    EXPECT_EQ(p->saveReport(), 0);
    EXPECT_FALSE(std::filesystem::exists(path("demo.rep")));
    kit::ScriptedAnswerer closing({kit::answer::ok});
    frame->closeAll("Close All", false);
}

}  // namespace
