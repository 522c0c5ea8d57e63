// What the window counts as saved: a text or a document only once its save
// said the file holds it. A save that does not happen (refused, a question
// answered No, a failure cancelled) leaves the input text changed, with its
// "*" in the title and "Modified" in the status bar, so that the close
// check and Exit ask again; and a Save As that does not happen leaves the
// name, the title and the recent files as they were.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "core/runtime/settings.h"
#include "kit/controls/tabcontrol.h"
#include "kit/dialogs/filedialog.h"
#include "kit/system/filenames.h"
#include "tests/app/expected_texts.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/another_user.h"

namespace {

using shelltest::ShellTest;

const std::string oldInput = "old\r\n";

class Unsaved : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    // The input view in front, its text replaced by "777".
    void changeInput(qProgram& p) {
        p.tabs()->selectTab(qProgram::inputTab);
        kittest::settle();
        pasteInput(p.inputView(), {"777"});
    }
    static std::string modifiedShown() { return theStatusBar->shownText(qProgStatusBar::modified); }
};

void giveTo(const std::string& file, uid_t user, gid_t group, mode_t mode) {
    ASSERT_EQ(::chown(file.c_str(), user, group), 0) << file << ": " << std::strerror(errno);
    ASSERT_EQ(::chmod(file.c_str(), mode), 0) << file << ": " << std::strerror(errno);
}

std::string inFolder(std::string text, const std::string& folder) {
    for (std::size_t at = text.find("<dir>"); at != std::string::npos; at = text.find("<dir>", at + folder.size()))
        text.replace(at, 5, folder);
    return text;
}

// A lab's folder (root's, of the group 100 its members write in) holding a
// program and its input file x.txt, and a road on which saving x.txt does
// not happen. A member of the lab (uid 1001 in groups 1001 and 100), or
// whoever runs the test where the road needs no member, changes the text,
// closes the window with Ctrl+F4 and answers Yes; the save does not
// happen, and says why.
struct UnsavedRoad {
    const char* name;
    bool byMember;
    // Sets the lab's files up (as root) in the folder, x.txt being there.
    std::function<void(const std::string& folder)> make;
    // What the save meets.
    std::function<void(kit::FileOperationFaults&, const std::string& folder)> fault;
    // The answer to the save's box.
    int answer;
    // The save's box: its text; or, where the failure's wording is the
    // save's own, the lines its text holds below "Unable to Save   " (the
    // reason, with the file where it is part of it). "<dir>" stands for
    // the lab's folder.
    std::string text;
    std::vector<std::string> holds;
    int style;
    // What x.txt holds afterwards.
    std::string after;
};

std::ostream& operator<<(std::ostream& out, const UnsavedRoad& road) { return out << road.name; }

const UnsavedRoad unsavedRoads[] = {
    // A colleague's input file that only its owner writes.
    {"ReadOnlyRefused", true, [](const std::string& folder) { giveTo(folder + "/x.txt", 1000, 100, 0644); }, {},
     kit::answer::ok, "Unable to Save   \n<dir>/x.txt is read-only", {}, kit::mb::ok | kit::mb::iconHand, oldInput},
    // The member's own file with a colleague's backup beside it, in a
    // folder whose files only their owners move: the question, answered No.
    {"NoToTheQuestion", true,
     [](const std::string& folder) {
         giveTo(folder, 0, 100, 03775);
         giveTo(folder + "/x.txt", 1001, 100, 0664);
         shelltest::writeFile(folder + "/x~.txt", "older\r\n");
         giveTo(folder + "/x~.txt", 1000, 100, 0644);
     },
     {}, kit::answer::no,
     "Save x.txt without keeping its previous version?   \nThe old backup <dir>/x~.txt cannot be moved aside: " +
         std::string(std::strerror(EPERM)),
     {}, kit::mb::yesNo | kit::mb::iconQuestion | kit::mb::defaultButton2, oldInput},
    // Another file put under the name while the new text is written.
    {"ChangedDuringTheSaveThenCancel", false, [](const std::string&) {},
     [](kit::FileOperationFaults& faults, const std::string& folder) {
         faults.watch([folder, done = false](kit::FileOperation operation) mutable {
             if (operation != kit::FileOperation::write || done) return;
             done = true;
             shelltest::writeFile(folder + "/other", "another's\r\n");
             std::filesystem::rename(folder + "/other", folder + "/x.txt");
         });
     },
     kit::answer::cancel, "", {"<dir>/x.txt", "<dir>/x.txt changed during the save"},
     kit::mb::retryCancel | kit::mb::iconHand, "another's\r\n"},
    // The disk full as the written text leaves the stdio buffer: every
    // byte was taken, and the save still fails.
    {"FullDiskThenCancel", false, [](const std::string&) {},
     [](kit::FileOperationFaults& faults, const std::string&) {
         faults.failCall(kit::FileOperation::flush, 1, ENOSPC);
     },
     kit::answer::cancel, "", {std::strerror(ENOSPC)}, kit::mb::retryCancel | kit::mb::iconHand, oldInput},
};

class UnsavedRoads : public Unsaved, public ::testing::WithParamInterface<UnsavedRoad> {};

TEST_P(UnsavedRoads, TheTextStaysChangedAndTheCloseCheckAsksAgain) {
    const UnsavedRoad& road = GetParam();
    if (road.byMember && ::geteuid() != 0)
        GTEST_SKIP() << "needs root: it gives the lab's files to its members and saves as one of them";
    // The test's own folder may lie in one that only root enters.
    const testsupport::SharedFolder lab;
    ASSERT_FALSE(lab.path().empty()) << lab.error();
    const std::string folder = lab.path().string() + "/lab";
    std::filesystem::create_directories(folder);
    if (road.byMember) giveTo(folder, 0, 100, 02775);
    shelltest::writeFile(folder + "/x.txt", oldInput);
    std::string error;
    ASSERT_TRUE(tools::assembleListing("input \"x.txt\"\n" + shelltest::sumProgram(10, false), folder + "/prog.cvx",
                                       error))
        << error;
    road.make(folder);
    qProgram* p = open(folder + "/prog.cvx");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->inputFileName().full, folder + "/x.txt");
    changeInput(*p);
    const std::string title = "prog.cvx: input file - x.txt (in " + folder + "/)*";
    ASSERT_EQ(p->title(), title);
    ASSERT_EQ(modifiedShown(), "Modified");
    std::string question = expected::inputChangedNamed;
    question.replace(question.find("<input>"), 7, folder + "/x.txt");

    {
        kit::ScriptedAnswerer boxes({kit::answer::yes, road.answer});
        kit::FileOperationFaults faults;
        if (road.fault) road.fault(faults, folder);
        std::optional<testsupport::ActingAs> member;
        if (road.byMember) {
            member.emplace(1001, std::vector<gid_t>{1001, 100});
            ASSERT_TRUE(member->acting());
        }
        app().postKeyForTesting(kit::vk::f1 + 3, kit::mod::ctrl);
        kittest::settle();
        member.reset();
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[0].text, question);
        EXPECT_EQ(boxes.shown()[0].caption, "Close");
        const kit::ShownMessage& box = boxes.shown()[1];
        if (!road.text.empty()) {
            EXPECT_EQ(box.text, inFolder(road.text, folder));
        } else {
            EXPECT_EQ(box.text.rfind("Unable to Save   \n", 0), 0u) << box.text;
            for (const std::string& part : road.holds)
                EXPECT_NE(box.text.find("\n" + inFolder(part, folder)), std::string::npos) << box.text;
        }
        EXPECT_EQ(box.caption, "Input File");
        EXPECT_EQ(box.style, road.style);
    }
    EXPECT_EQ(shelltest::readFile(folder + "/x.txt"), road.after);
    // The window stays, its text changed, and says so.
    ASSERT_EQ(frame->programCount(), 1);
    EXPECT_TRUE(p->inputView()->isModified());
    EXPECT_EQ(inputLines(p->inputView()), std::vector<std::string>{"777"});
    EXPECT_EQ(p->title(), title);
    EXPECT_EQ(modifiedShown(), "Modified");
    // The close box asks again, and so does Exit; Cancel keeps the window.
    const std::pair<const char*, std::function<void()>> asking[] = {
        {"Close", [p] { p->close(); }},
        {"Exit", [this] { frame->sendCommand(cmd::exit, 0); }},
    };
    for (const auto& [caption, ask] : asking) {
        SCOPED_TRACE(caption);
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        ask();
        kittest::settle();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, question);
        EXPECT_EQ(boxes.shown()[0].caption, caption);
        EXPECT_EQ(frame->programCount(), 1);
    }
    kit::ScriptedAnswerer boxes({kit::answer::no});
    send(cmd::close);
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(frame->programCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(SaveNotDone, UnsavedRoads, ::testing::ValuesIn(unsavedRoads),
                         [](const ::testing::TestParamInfo<UnsavedRoad>& info) { return std::string(info.param.name); });

// A save that happened marks the text saved: the "*" and "Modified" go,
// and the window closes without a question. Undo comes back to the text
// before it, which is modified again, and Redo to the saved one.
TEST_F(Unsaved, ASavedTextIsNoLongerModified) {
    shelltest::writeFile(path("x.txt"), oldInput);
    qProgram* p = open(assemble("named.cvx", "input \"x.txt\"\n" + shelltest::sumProgram(10, false)));
    ASSERT_NE(p, nullptr);
    changeInput(*p);
    ASSERT_TRUE(p->inputView()->isModified());
    {
        kit::ScriptedAnswerer boxes;
        EXPECT_EQ(p->saveInputFile(), 1);
        EXPECT_TRUE(boxes.shown().empty());
    }
    EXPECT_EQ(shelltest::readFile(path("x.txt")), "777\r\n");
    EXPECT_FALSE(p->inputView()->isModified());
    EXPECT_EQ(p->title(), "named.cvx: input file - x.txt (in " + dir + "/)");
    EXPECT_EQ(modifiedShown(), "");
    inputEditor(p->inputView()).undo();
    EXPECT_TRUE(p->inputView()->isModified());
    EXPECT_EQ(modifiedShown(), "Modified");
    inputEditor(p->inputView()).redo();
    EXPECT_FALSE(p->inputView()->isModified());
    kit::ScriptedAnswerer boxes;
    send(cmd::close);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(frame->programCount(), 0);
}

// Save As whose save does not happen (a full disk, then Cancel): the
// window keeps the name it had (the next Save As proposes it, the close
// check names it), and no name joins the recent files; the new name is
// taken only by a save that happened.
TEST_F(Unsaved, ASaveAsThatDidNotHappenKeepsTheNameItHad) {
    qProgram* p = open(assemble("demo.cvx", shelltest::sumProgram(10, false)));
    ASSERT_NE(p, nullptr);
    changeInput(*p);
    int recent = theSettings->lastFiles.count();
    const std::string report = path("demo.rep"), draft = path("demo.drf");
    const struct {
        const char* what;
        int kind;
        const char* name;
        std::function<std::string()> shown;  // the window's name of the file
    } kinds[] = {
        {"the Report", qProgram::saveKindReport, "r.rep", [p] { return p->reportFileName().full; }},
        {"the Draft", qProgram::saveKindDraft, "d.drf", [p] { return p->draftFileName().full; }},
        {"the input file", qProgram::saveKindInput, "i.txt", [p] { return p->inputFileName().full; }},
    };
    const std::string before[] = {report, draft, ""};
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        const auto& c = kinds[k];
        SCOPED_TRACE(c.what);
        {
            kit::FileOperationFaults faults;
            faults.failCall(kit::FileOperation::write, 1, ENOSPC);
            kit::ScriptedAnswerer boxes({kit::answer::cancel});
            kit::ScriptedFileChooser chooser({{true, path(c.name), 0}});
            EXPECT_EQ(p->saveAs(c.kind), 0);
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].style, kit::mb::retryCancel | kit::mb::iconHand);
        }
        EXPECT_EQ(c.shown(), before[k]);
        EXPECT_EQ(theSettings->lastFiles.count(), recent);
        EXPECT_FALSE(std::filesystem::exists(path(c.name)));
        {
            kit::ScriptedFileChooser chooser;
            p->saveAs(c.kind);
            ASSERT_EQ(chooser.shown().size(), 1u);
            const std::string proposed = chooser.shown()[0].request.initialName;
            EXPECT_EQ(proposed, c.kind == qProgram::saveKindInput ? path("demo.txt") : path("demo"));
        }
        {
            kit::ScriptedAnswerer boxes;
            kit::ScriptedFileChooser chooser({{true, path(c.name), 0}});
            EXPECT_EQ(p->saveAs(c.kind), 1);
            EXPECT_TRUE(boxes.shown().empty());
        }
        EXPECT_EQ(c.shown(), path(c.name));
        // A saved Report or Draft joins the recent files.
        if (c.kind != qProgram::saveKindInput) ++recent;
        EXPECT_EQ(theSettings->lastFiles.count(), recent);
    }
    EXPECT_FALSE(p->inputView()->isModified());
    EXPECT_EQ(p->title(), "demo.cvx: input file - i.txt (in " + dir + "/)");
}

}  // namespace
