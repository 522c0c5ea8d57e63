// Saving through the backup scheme: two saves and their backup, a saved
// Report that opens again as a document window, every failing rename,
// write, flush and close answered Cancel (the file and its backup as they
// were, no temporary left) and Retry (saved after all), and the Save As
// dialog's names and questions.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "app/files/safesave.h"
#include "kit/dialogs/filedialog.h"
#include "kit/system/filenames.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;
using shelltest::readFile;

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

TEST_F(Saving, EveryFailingFileOperationLeavesFileAndBackupAsTheyWere) {
    // A file and a backup to keep.
    ASSERT_EQ(saveReportAs("demo.rep"), 1);
    p->report()->model().insertParagraph(p->report()->model().mainTextStart(), "two", 3, false);
    ASSERT_EQ(saveReportAs("demo.rep", {kit::answer::yes}), 1);
    const std::string file = readFile(path("demo.rep"));
    const std::string backup = readFile(path("demo~.rep"));
    p->report()->model().insertParagraph(p->report()->model().mainTextStart(), "three", 5, false);
    // How often one save calls each operation.
    int calls[4] = {};
    {
        kit::FileOperationFaults counting;
        kit::ScriptedAnswerer boxes;
        ASSERT_EQ(p->saveReport(), 1);
        for (int op = 0; op < 4; ++op) calls[op] = counting.calls(static_cast<kit::FileOperation>(op));
        // Put the two versions back.
        shelltest::writeFile(path("demo.rep"), file);
        shelltest::writeFile(path("demo~.rep"), backup);
    }
    EXPECT_EQ(calls[static_cast<int>(kit::FileOperation::rename)], 3);
    EXPECT_EQ(calls[static_cast<int>(kit::FileOperation::flush)], 1);
    EXPECT_EQ(calls[static_cast<int>(kit::FileOperation::close)], 1);
    EXPECT_GT(calls[static_cast<int>(kit::FileOperation::write)], 10);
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
    for (int op = 0; op < 4; ++op) {
        const auto operation = static_cast<kit::FileOperation>(op);
        for (int n = 1; n <= calls[op]; ++n) {
            SCOPED_TRACE("operation " + std::to_string(op) + " call " + std::to_string(n));
            {
                kit::FileOperationFaults faults;
                faults.failCall(operation, n);
                kit::ScriptedAnswerer boxes({kit::answer::cancel});
                EXPECT_EQ(p->saveReport(), 0);
                ASSERT_EQ(boxes.shown().size(), 1u);
                // The system's reason on the second line.
                EXPECT_EQ(boxes.shown()[0].text, std::string("Unable to Save   \n") + std::strerror(EIO));
                EXPECT_EQ(boxes.shown()[0].caption, "Report");
                EXPECT_EQ(boxes.shown()[0].style, kit::mb::retryCancel | kit::mb::iconHand);
            }
            EXPECT_EQ(readFile(path("demo.rep")), file);
            EXPECT_EQ(readFile(path("demo~.rep")), backup);
            EXPECT_EQ(files(), before);
            {
                kit::FileOperationFaults faults;
                faults.failCall(operation, n);
                kit::ScriptedAnswerer boxes({kit::answer::retry});
                EXPECT_EQ(p->saveReport(), 1);
                EXPECT_EQ(boxes.shown().size(), 1u);
            }
            EXPECT_EQ(readFile(path("demo.rep")), saved);
            EXPECT_EQ(readFile(path("demo~.rep")), file);
            EXPECT_EQ(files(), before);
            shelltest::writeFile(path("demo.rep"), file);
            shelltest::writeFile(path("demo~.rep"), backup);
        }
    }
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

TEST_F(Saving, UnderAllATypedExtensionOfTheDialogsOwnTypesIsKept) {
    const struct {
        int kind;
        const char* typed;
        const char* saved;
        bool rtf;
    } cases[] = {
        {qProgram::saveKindDraft, "x.rtf", "x.rtf", true},   {qProgram::saveKindDraft, "x.drf", "x.drf", false},
        {qProgram::saveKindDraft, "w.foo", "w.drf", false},  {qProgram::saveKindDraft, "y.RTF", "y.RTF", true},
        {qProgram::saveKindReport, "x.rep", "x.rep", false}, {qProgram::saveKindReport, "z.drf", "z.rep", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        kit::ScriptedAnswerer boxes;
        kit::ScriptedFileChooser chooser({{true, path(c.typed), 2}});
        EXPECT_EQ(p->saveAs(c.kind), 1);
        EXPECT_TRUE(boxes.shown().empty());
        const qFileName& name = c.kind == qProgram::saveKindDraft ? p->draftFileName() : p->reportFileName();
        EXPECT_EQ(name.full, path(c.saved));
        EXPECT_EQ(readFile(path(c.saved)).rfind("{\\rtf1", 0) == 0, c.rtf);
    }
}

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
        kit::ScriptedFileChooser chooser({{true, path("report.rep"), 1}});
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
