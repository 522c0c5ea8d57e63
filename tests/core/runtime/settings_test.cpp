/*
 * Checks how recent files, recent programs and option values are kept in an ini file, and how the
 * recent files appear in a menu. Most tests put bytes in a private folder or let a qPelInfo write
 * them, then open another qPelInfo and compare what it reads. The lists are there once the object
 * is opened, while option values are fetched through readValue. Order matters when writing: save()
 * starts the file anew with the two lists, and each writeValue() appends a section after them.
 * Writes can also be held and released as one replacement of the file.
 */
#include "core/runtime/settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/controls/menu.h"
#include "kit/system/safe_save.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // Inside the test program's private home, so parallel runs never meet.
        folder_ = fs::path(std::getenv("HOME")) /
                  (std::string("settings-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run may have left, so an old ini file is not read as this
        // test's own.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        // Only the path is set. A test that does not call writeFile starts without a file.
        path_ = (folder_ / "Pelmor.ini").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Each call reads the file afresh, so it plays the part of a new program start.
    qPelInfo open() const { return qPelInfo("/opt/pelmor/", path_); }

    void writeFile(const std::string& bytes) const {
        // Binary mode keeps the line ends exactly as given, and the temporary stream closes at the
        // end of the statement, so the bytes can be read back at once.
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string readFile() const {
        std::ifstream in(path_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int filesInFolder() const {
        return static_cast<int>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
    std::string path_;
};

std::vector<std::string> recentFiles(const qPelInfo& info) {
    std::vector<std::string> names;
    for (int i = 0; i < info.lastFiles.count(); ++i) names.push_back(info.lastFiles.at(i));
    return names;
}

std::vector<std::string> programs(const qPelInfo& info) {
    return {info.lastPrograms.paths, info.lastPrograms.paths + info.lastPrograms.count};
}

// The buffer is filled with the fallback first because readValue leaves it alone when it finds no
// value. The result "default" therefore means nothing was read, and "" means the section is there
// but empty.
std::string value(const qPelInfo& info, const char* section, const char* fallback = "default") {
    char buffer[64];
    std::strcpy(buffer, fallback);
    info.readValue(section, buffer, sizeof buffer);
    return buffer;
}

using Names = std::vector<std::string>;

// The file as the exit writes it: the lists, then the option sections.
const char kSaved[] =
    "[lastfiles]\r\n/home/Ann/Orbit.CVP\r\n/home/ann/notes.rep\r\n/data/Run 2.cvp\r\n"
    "[programs]\r\n/home/Ann/Orbit.CVP\r\n/srv/Lib.cvp\r\n"
    "[desktop]\r\n1 0 640 480\r\n[editor]\r\nCourier New 10\r\n[document]\r\n2 2 2 2\r\n";

// save() has to come first: it drops the sections already in the file, so values written before it
// would be lost.
void exitSave(qPelInfo& info) {
    info.save();
    info.writeValue("desktop", "1 0 640 480");
    info.writeValue("editor", "Courier New 10");
    info.writeValue("document", "2 2 2 2");
}

TEST_F(Settings, TheFileLivesInTheUsersConfigurationFolder) {
    const qPelInfo info;
    EXPECT_EQ(info.iniPath, std::string(std::getenv("XDG_CONFIG_HOME")) + "/pelmor/Pelmor.ini");
    ASSERT_FALSE(info.progDir.empty());
    // The folder ends in a slash so that a file name can be appended directly, as the next check
    // does.
    EXPECT_EQ(info.progDir.back(), '/');
    EXPECT_TRUE(fs::exists(info.progDir + "tests_core"));
}

TEST_F(Settings, ExitWritesTheListsAndSectionsAndTheNextStartReadsThemBack) {
    {
        qPelInfo info = open();
        EXPECT_EQ(info.iniPath, path_);
        EXPECT_EQ(recentFiles(info), Names{});
        // Added from oldest to newest, since each add goes to the front; the list and the file
        // then hold them in the reverse of this order.
        for (const char* name : {"/data/Run 2.cvp", "/home/ann/notes.rep", "/home/Ann/Orbit.CVP"})
            info.lastFiles.add(name);
        // Programs, unlike files, stay in the order they were added.
        info.lastPrograms.add("/home/Ann/Orbit.CVP");
        info.lastPrograms.add("/srv/Lib.cvp");
        exitSave(info);
    }
    EXPECT_EQ(readFile(), kSaved);

    qPelInfo next = open();
    // Reading must keep the order of the lines. Adding each name to the front again would turn the
    // list round at each start.
    EXPECT_EQ(recentFiles(next), (Names{"/home/Ann/Orbit.CVP", "/home/ann/notes.rep", "/data/Run 2.cvp"}));
    EXPECT_EQ(programs(next), (Names{"/home/Ann/Orbit.CVP", "/srv/Lib.cvp"}));
    EXPECT_EQ(value(next, "desktop"), "1 0 640 480");
    EXPECT_EQ(value(next, "editor"), "Courier New 10");
    EXPECT_EQ(value(next, "document"), "2 2 2 2");

    // An older file opened again comes first at the start after.
    next.lastFiles.add("/data/Run 2.cvp");
    exitSave(next);
    EXPECT_EQ(recentFiles(open()), (Names{"/data/Run 2.cvp", "/home/Ann/Orbit.CVP", "/home/ann/notes.rep"}));
}

TEST_F(Settings, AFileCutAfterAnyLineReadsTheLinesThatAreThere) {
    std::vector<std::size_t> lineEnds;
    const std::string saved = kSaved;
    // Each entry is the offset just past a line feed, so a cut there keeps whole lines.
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (saved[i] == '\n') lineEnds.push_back(i + 1);
    const Names allFiles{"/home/Ann/Orbit.CVP", "/home/ann/notes.rep", "/data/Run 2.cvp"};
    const Names allPrograms{"/home/Ann/Orbit.CVP", "/srv/Lib.cvp"};

    for (std::size_t lines = 0; lines <= lineEnds.size(); ++lines) {
        SCOPED_TRACE(lines);
        // With no lines kept there is no line end to look up, hence the separate case for 0.
        writeFile(saved.substr(0, lines == 0 ? 0 : lineEnds[lines - 1]));
        const qPelInfo info = open();
        // Lines: 0 header, 1-3 files, 4 header, 5-6 programs, 7 header, 8 value, ...
        const std::size_t files = lines <= 1 ? 0 : std::min<std::size_t>(lines - 1, 3);
        // Five lines reach only as far as the [programs] header. Six give one program, and seven
        // or more give both.
        const std::size_t progs = lines <= 5 ? 0 : std::min<std::size_t>(lines - 5, 2);
        EXPECT_EQ(recentFiles(info), Names(allFiles.begin(), allFiles.begin() + files));
        EXPECT_EQ(programs(info), Names(allPrograms.begin(), allPrograms.begin() + progs));
        // A header with nothing after it gives an empty value.
        EXPECT_EQ(value(info, "desktop"), lines < 8 ? "default" : lines == 8 ? "" : "1 0 640 480");
        // The [document] header is the twelfth line, so 12 lines end with the bare header and 13
        // bring its value.
        EXPECT_EQ(value(info, "document"), lines < 12 ? "default" : lines == 12 ? "" : "2 2 2 2");
    }

    // Cut anywhere, even inside a line: whatever is read is what was there.
    for (std::size_t bytes = 0; bytes <= saved.size(); ++bytes) {
        writeFile(saved.substr(0, bytes));
        const qPelInfo info = open();
        // A path cut short may be read as a shorter name, such as "/home/Ann/Or", so each name
        // need only match the beginning of the one saved.
        for (int i = 0; i < info.lastFiles.count(); ++i)
            EXPECT_EQ(allFiles[i].compare(0, info.lastFiles.at(i).size(), info.lastFiles.at(i)), 0) << bytes;
    }
}

struct DamagedCase {
    const char* what;
    std::string contents;
    Names files;
    Names programs;
};

TEST_F(Settings, DamagedOrForeignFilesAreReadAsFarAsTheyAreValid) {
    const std::string longLine(5000, 'x');
    std::string binary;
    // 131 is odd, so 256 steps in a row give each byte value once. The data thus holds zeros, line
    // ends and brackets, and is the same in each run.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
    // A bad line ends only its own section: after the overlong line "/b" is lost, but [programs]
    // is still read. The s suffix keeps the length of a literal, without which the text would stop
    // at its zero byte.
    const DamagedCase cases[] = {
        {"empty section", "[lastfiles]\r\n[programs]\r\n/p1\r\n", {}, {"/p1"}},
        {"seven lines keep five", "[lastfiles]\n/1\n/2\n/3\n/4\n/5\n/6\n/7\n", {"/1", "/2", "/3", "/4", "/5"}, {}},
        {"nine programs keep eight", "[programs]\n/1\n/2\n/3\n/4\n/5\n/6\n/7\n/8\n/9\n", {},
         {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}},
        {"overlong line ends the section", "[lastfiles]\n/a\n" + longLine + "\n/b\n[programs]\n/p\n", {"/a"}, {"/p"}},
        {"overlong header is no header", "[lastfiles]" + longLine + "\n/a\n", {}, {}},
        {"binary bytes end the section", "[lastfiles]\n/a\n/b\x01\x02\xff\n/c\n"s, {"/a"}, {}},
        {"zero byte ends the section", "[lastfiles]\n/a\n/b\0c\n/d\n"s, {"/a"}, {}},
        {"empty line ends the section", "[lastfiles]\r\n/a\r\n\r\n/b\r\n", {"/a"}, {}},
        {"no sections", "just some text\nof another program\n", {}, {}},
        {"binary file", binary, {}, {}},
        {"binary after the lists", "[lastfiles]\n/a\n[programs]\n/p\n" + binary, {"/a"}, {"/p"}},
        {"a bracket inside a path is no header", "/x[lastfiles]\n/a\n", {}, {}},
        {"headers are case-sensitive", "[LastFiles]\n/a\n", {}, {}},
        {"Windows names are kept as written", "[lastfiles]\r\nC:\\Work\\Test.CVP\r\n", {"C:\\Work\\Test.CVP"}, {}},
        {"last line without a line end", "[programs]\n/p", {}, {"/p"}},
    };
    for (const DamagedCase& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.contents);
        const qPelInfo info = open();
        EXPECT_EQ(recentFiles(info), c.files);
        EXPECT_EQ(programs(info), c.programs);
        // The result is not compared; the call only has readValue go through the same damaged
        // bytes.
        value(info, "desktop");
    }
}

TEST_F(Settings, ReadValueKeepsTheDefaultUnlessTheSectionHasAValueLine) {
    const qPelInfo missing = open();
    EXPECT_EQ(value(missing, "editor"), "default");

    writeFile("[lastfiles]\r\n[editor]\r\n[document]\r\n2 2\r\n[desktop]\r\n" + std::string(5000, 'x') +
              "\r\n[long]\r\n0123456789\r\n");
    const qPelInfo info = open();
    EXPECT_EQ(value(info, "editor"), "");  // the next header follows directly
    EXPECT_EQ(value(info, "document"), "2 2");
    EXPECT_EQ(value(info, "desktop"), "default");  // no readable value line
    EXPECT_EQ(value(info, "options"), "default");  // no such section

    // Four bytes leave room for three characters and the closing zero, so "0123456789" is cut to
    // "012".
    char small[4] = "abc";
    info.readValue("long", small, sizeof small);
    EXPECT_STREQ(small, "012");
}

TEST_F(Settings, RecentFilesAreOrderedByUseAndLimitedToFive) {
    qLastFiles files;
    kit::Menu menu;
    menu.appendItem(100, "&Open...");
    // A null name adds nothing and only brings the menu in line with the list. An empty list adds
    // no separator either.
    files.updateMenu(&menu, kRecentFileCommand, nullptr);  // nothing to show
    EXPECT_EQ(menu.itemCount(), 1);

    // Lists the menu without its Open item, writing a separator as "-".
    auto items = [&] {
        std::vector<std::string> texts;
        for (int i = 0; i < menu.itemCount(); ++i) {
            if (menu.isSeparator(i)) texts.push_back("-");
            else if (menu.itemId(i) != 100) {
                // Command numbers follow the position shown. The separator is already in texts, so
                // the first file sees size 1 and must have kRecentFileCommand + 0.
                EXPECT_EQ(menu.itemId(i), kRecentFileCommand + static_cast<int>(texts.size()) - 1);
                texts.push_back(menu.itemText(i));
            }
        }
        return texts;
    };
    for (const char* name : {"a", "b", "c"}) files.updateMenu(&menu, kRecentFileCommand, name);
    EXPECT_EQ(items(), (Names{"-", "&1 c", "&2 b", "&3 a"}));

    // A name already in the list moves to the front and is not entered twice.
    files.updateMenu(&menu, kRecentFileCommand, "a");
    EXPECT_EQ(items(), (Names{"-", "&1 a", "&2 c", "&3 b"}));

    // The list goes from a c b to d a c b, then e d a c b; f is the sixth name and pushes b off
    // the end.
    for (const char* name : {"d", "e", "f"}) files.updateMenu(&menu, kRecentFileCommand, name);
    EXPECT_EQ(items(), (Names{"-", "&1 f", "&2 e", "&3 d", "&4 a", "&5 c"}));  // b was used least recently
    EXPECT_EQ(files.count(), 5);
    // An index past the last name gives an empty string.
    EXPECT_EQ(files.at(5), "");

    files.updateMenu(&menu, kRecentFileCommand, "R&D.cvp");  // a name's own "&" shows
    // In menu text a single "&" marks the access key, so one that belongs to the name is doubled.
    EXPECT_EQ(items()[1], "&1 R&&D.cvp");
    files.updateMenu(&menu, kRecentFileCommand, "");  // ignored, the items stay
    // Six is the separator and five files.
    EXPECT_EQ(items().size(), 6u);

    // A name taken off: the later ones move up; the slot it held serves
    // the next new name, and the separator goes with the last item.
    EXPECT_FALSE(files.remove(&menu, kRecentFileCommand, "b"));
    EXPECT_TRUE(files.remove(&menu, kRecentFileCommand, "e"));
    EXPECT_EQ(items(), (Names{"-", "&1 R&&D.cvp", "&2 f", "&3 d", "&4 a"}));
    files.updateMenu(&menu, kRecentFileCommand, "g");
    EXPECT_EQ(items(), (Names{"-", "&1 g", "&2 R&&D.cvp", "&3 f", "&4 d", "&5 a"}));
    for (const char* name : {"a", "R&D.cvp", "g", "d", "f"}) EXPECT_TRUE(files.remove(&menu, kRecentFileCommand, name));
    EXPECT_EQ(files.count(), 0);
    // Only the Open item remains, so the separator went too.
    EXPECT_EQ(menu.itemCount(), 1);
    files.updateMenu(&menu, kRecentFileCommand, "h");
    EXPECT_EQ(items(), (Names{"-", "&1 h"}));
}

TEST_F(Settings, StartUpMenuShowsTheListReadFromTheFile) {
    writeFile("[lastfiles]\r\n/x/One.cvp\r\n/x/two.cvp\r\n");
    qPelInfo info = open();
    kit::Menu menu;
    // At start-up the null name shows the names read from the file without counting one as newly
    // used.
    info.lastFiles.updateMenu(&menu, kRecentFileCommand, nullptr);
    ASSERT_EQ(menu.itemCount(), 3);
    EXPECT_TRUE(menu.isSeparator(0));
    EXPECT_EQ(menu.itemText(1), "&1 /x/One.cvp");
    EXPECT_EQ(menu.itemId(2), kRecentFileCommand + 1);
}

TEST_F(Settings, AFailedRewriteLeavesTheOldFile) {
    writeFile(kSaved);
    qPelInfo info = open();
    info.lastFiles.add("/new.cvp");
    // Makes the replacement step of the next save fail, after which the old bytes must still be in
    // place.
    kit::failNextReplaceForTesting();
    info.save();
    EXPECT_EQ(readFile(), kSaved);
    EXPECT_EQ(filesInFolder(), 1);  // no temporary file is left behind

    // An unwritable place: nothing is written and nothing is reported.
    qPelInfo nowhere("/opt/pelmor/", (folder_ / "missing" / "Pelmor.ini").string());
    // The folder "missing" does not exist, and saving must not create it.
    exitSave(nowhere);
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

TEST_F(Settings, HeldWritesReplaceTheFileOnceWithAllOfThem) {
    const std::string old = "[desktop]\r\n0 0 320 200\r\n";
    writeFile(old);
    qPelInfo info = open();
    for (const char* name : {"/data/Run 2.cvp", "/home/ann/notes.rep", "/home/Ann/Orbit.CVP"}) info.lastFiles.add(name);
    info.lastPrograms.add("/home/Ann/Orbit.CVP");
    info.lastPrograms.add("/srv/Lib.cvp");
    info.holdWrites();
    exitSave(info);
    // While writes are held, neither the save nor the three values reach the file.
    EXPECT_EQ(readFile(), old);
    info.releaseWrites();
    // The old [desktop] section is gone: the held save starts the contents anew, just as a direct
    // one does.
    EXPECT_EQ(readFile(), kSaved);

    // The one replacement failing leaves the old file whole.
    writeFile(old);
    info.holdWrites();
    exitSave(info);
    // Set after the held writes, so it strikes the release. It fails a single replacement; if the
    // release made several, a later one would succeed and change the old file.
    kit::failNextReplaceForTesting();
    info.releaseWrites();
    EXPECT_EQ(readFile(), old);
    EXPECT_EQ(filesInFolder(), 1);
}

// An exit that would write the bytes the file holds leaves the file alone
// (its time stays); one byte more replaces it.
TEST_F(Settings, AnExitThatChangesNothingLeavesTheFileAsItIs) {
    writeFile(kSaved);
    // An hour back is far enough for a rewrite to show in the file time even where the clock is
    // coarse.
    const auto old = fs::last_write_time(path_) - std::chrono::hours(1);
    fs::last_write_time(path_, old);
    qPelInfo info = open();
    // Holding lets the finished contents be compared with the file as a whole. Written one by one,
    // the save alone would already differ from it.
    info.holdWrites();
    exitSave(info);
    info.releaseWrites();
    EXPECT_EQ(readFile(), kSaved);
    EXPECT_EQ(fs::last_write_time(path_), old);

    // Now the lists differ, so the same sequence has to write.
    info.lastFiles.add("/new.cvp");
    info.holdWrites();
    exitSave(info);
    info.releaseWrites();
    EXPECT_NE(readFile(), kSaved);
    EXPECT_NE(fs::last_write_time(path_), old);
    EXPECT_EQ(recentFiles(open()).front(), "/new.cvp");
}

TEST_F(Settings, AppendingWithoutASaveKeepsTheFileAndCutsTheValueAtALineBreak) {
    writeFile("[lastfiles]\n/a");
    qPelInfo info = open();
    info.writeValue("editor", "Arial 12\r\n[lastfiles]");
    // The file did not end its last line, so a line end is put before the header; otherwise
    // "/a[editor]" would be read as a name. The value stops at its first line break, which keeps
    // the text after it from becoming a second [lastfiles] header.
    EXPECT_EQ(readFile(), "[lastfiles]\n/a\r\n[editor]\r\nArial 12\r\n");
    EXPECT_EQ(recentFiles(open()), Names{"/a"});
}

TEST_F(Settings, NamesThatCannotBeOneLineAreNotSaved) {
    qPelInfo info = open();
    // Read back, the second name would become two lines and the third would look like a section
    // header, so both are left out of the file.
    for (const char* name : {"/ok.cvp", "/two\nlines.cvp", "[header]"}) info.lastFiles.add(name);
    info.save();
    // The [programs] header is written even when its list is empty.
    EXPECT_EQ(readFile(), "[lastfiles]\r\n/ok.cvp\r\n[programs]\r\n");
}

}  // namespace
