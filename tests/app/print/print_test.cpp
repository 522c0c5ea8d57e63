// Printing through the application: the print manager's choices and its
// refusals without a printer, the status box that a job runs under (its
// page label, Cancel), a PDF saved as every file is (a failed save told in
// the save's box alone; Print to File over a colleague's file, a read-only
// one, a file with a second name and a link), the Print command of the
// program window writing a real PDF of a document with headers, footers,
// page numbers and objects (read back with poppler's tools), a print held
// while the document lays out or a program runs, and the input file's
// Print.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <regex>
#include <sstream>

#include "app/print/printdialogs.h"
#include "app/print/printmanager.h"
#include "app/shell_fixture.h"
#include "core/draw/printerdisplay.h"
#include "kit/controls/tabcontrol.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/formdialog.h"
#include "kit/print/print_job.h"
#include "kit/print/print_queues.h"
#include "kit/print/printsetup.h"
#include "kit/print/queue_wait.h"
#include "kit/system/clock.h"
#include "kit/system/filenames.h"
#include "support/another_user.h"
#include "support/command_output.h"
#include "tools/listing/bodybuilder.h"

namespace {

using namespace shelltest;

constexpr const char* kNoPrinter = "No Printers Installed!\nUse Operating System\nto install a printer.";

std::string run(const std::string& command) { return testsupport::commandOutput(command); }

// poppler's tools read the PDFs; without them the checks cannot be made,
// which is a failure, not a skip.
void requirePoppler() {
    for (const char* tool : {"/usr/bin/pdfinfo", "/usr/bin/pdftotext", "/usr/bin/pdffonts"})
        ASSERT_TRUE(std::filesystem::exists(tool)) << tool << " is missing (poppler-utils)";
}

std::string pageText(const std::string& pdf, int page) {
    const std::string k = std::to_string(page);
    return run("/usr/bin/pdftotext -layout -f " + k + " -l " + k + " '" + pdf + "' -");
}

// A view of n blank pages that lets a test act on each page.
class Pages : public kit::Printable {
public:
    explicit Pages(int n) : n_(n) {}
    bool printSetup(kit::Display&) override { return true; }
    bool printPage(kit::Display& printer) override {
        ++printed;
        if (onPage) onPage(printed);
        printer.textOut(100, 100, "x", 1);
        return true;
    }
    bool nextPage() override { return printed < n_; }
    int printed = 0;
    std::function<void(int)> onPage;

private:
    int n_;
};

class Printing : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        kit::refuseUnscriptedMessages(true);
    }

    // The document the PDF checks read: its paper from the printer, a
    // header of each variant, footers with the page number, two objects
    // and enough paragraphs (one of them long) for eight pages or so.
    static tools::Bytes longDocument() {
        std::vector<std::string> paragraphs;
        for (int i = 0; i < 120; ++i) {
            std::string p = "Paragraph " + std::to_string(i) + " of the printed document";
            if (i % 17 == 5)
                for (int k = 0; k < 40; ++k) p += " and more words to fill a long paragraph";
            paragraphs.push_back(p);
        }
        tools::BodyImage b = tools::plainBody(paragraphs);
        // Paper from the printer; first-page and left-page headers and
        // footers used; widow and orphan control.
        b.flags = 0x0020 | 0x0040 | 0x0080 | 0x0100 | 0x0200 | 0x0400 | 0x0800;
        auto para = [](const tools::Bytes& t) {
            tools::ParagraphImage p;
            p.text = t;
            return p;
        };
        auto text = [](const std::string& s) { return tools::Bytes(s.begin(), s.end()); };
        auto join = [](tools::Bytes a, const tools::Bytes& b) {
            a.insert(a.end(), b.begin(), b.end());
            return a;
        };
        b.lists[0] = {para(text("Normal header"))};
        b.lists[1] = {para(text("First header"))};
        b.lists[2] = {para(text("Left header"))};
        b.lists[3] = {para(join(text("Normal footer page "), tools::code::pageNumber()))};
        b.lists[4] = {para(join(text("First footer page "), tools::code::pageNumber()))};
        b.lists[5] = {para(join(text("Left footer page "), tools::code::pageNumber()))};
        const tools::BodyImage form = tools::longFormBody();
        b.objects = {form.objects[2], form.objects[3]};
        b.lists[6].insert(b.lists[6].begin() + 3,
                          para(join(join(join(text("Objects "), tools::code::object(0)), text(" and ")), tools::code::object(1))));
        return tools::bodyBytes(b);
    }

    static std::string hex(const tools::Bytes& bytes) {
        std::string out;
        char digits[3];
        for (std::uint8_t b : bytes) {
            std::snprintf(digits, sizeof digits, "%02X", b);
            out += digits;
        }
        return out;
    }

    qProgram* openLongDocument() {
        return open(assemble("demo.cvx", "reportbody " + hex(longDocument()) + "\n" + sumProgram(3, false)));
    }

    // The Print command with the Print dialog's answer scripted and the
    // file chosen in Print to File.
    void print(const kit::DialogStep& step, const std::string& file, kit::Window* focus = nullptr) {
        // The pane the user clicked into last.
        if (focus) {
            focus->setFocus();
            kittest::settle();
        }
        kit::ScriptedDialogs dialogs;
        dialogs.push(step);
        kit::ScriptedFileChooser chooser({{true, file, 0}});
        kit::ScriptedAnswerer boxes;
        send(cmd::print);
        EXPECT_EQ(dialogs.shown().size(), 1u);
        EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
    }
};

TEST(PageNumbers, AreReadAsTheDialogReadsThem) {
    struct Case {
        const char* text;
        std::int32_t value;
    } cases[] = {{"3", 3},   {"2", 2},      {" 12abc", 12},         {"", 0},       {"99999999999", 2147483647},
                 {"abc", 0}, {"-4", 0},     {"\t 7", 7},            {"0", 0},      {"2147483647", 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(readPageNumber(c.text), c.value) << c.text;
}

TEST_F(Printing, TheDialogsChoicesAreKeptAndCancelKeepsThem) {
    startFrame();
    ASSERT_NE(thePrintManager, nullptr);
    ASSERT_TRUE(thePrintManager->hasPrinter());
    qPrintManager& m = *thePrintManager;
    EXPECT_EQ(m.all, 1);
    {
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{{printdlg::from, "3"}, {printdlg::to, "2"}}, {{printdlg::pages, 1}}, 1});
        m.printDocument(frame.get());
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].caption, "Print Document");
        EXPECT_EQ(dialogs.shown()[0].texts.at(printdlg::printerName), "PDF file");
    }
    EXPECT_NE(m.dialogResult, 0);
    EXPECT_EQ(m.all, 0);
    EXPECT_EQ(m.currentPage, 0);
    EXPECT_EQ(m.fromPage, 3);
    EXPECT_EQ(m.toPage, 2);
    {
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{{printdlg::from, "9"}}, {{printdlg::all, 1}}, 2});
        m.printDocument(frame.get());
    }
    EXPECT_EQ(m.dialogResult, 0);
    EXPECT_EQ(m.all, 0);
    EXPECT_EQ(m.fromPage, 3);
    EXPECT_EQ(m.toPage, 2);
    {
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{}, {{printdlg::selection, 1}}, 1});
        m.printEditor(frame.get());
        EXPECT_EQ(dialogs.shown()[0].caption, "Print Editor's Content");
    }
    EXPECT_EQ(m.selection, 1);
    EXPECT_EQ(m.all, 0);
}

TEST_F(Printing, TheFieldsOfTheDocumentDialogChooseTheirRange) {
    startFrame();
    qPrintDlg dialog(frame.get(), *thePrintManager, 1, "Print Document");
    dialog.showModeless();
    kittest::settle();
    // Into To: Pages is chosen.
    dialog.focusControl(printdlg::to);
    kittest::settle();
    EXPECT_EQ(dialog.choice, printdlg::pages);
    EXPECT_TRUE(dialog.isChecked(printdlg::pages));
    EXPECT_FALSE(dialog.isChecked(printdlg::all));
    // All empties the fields and unchecks Pages.
    dialog.setControlText(printdlg::from, "4");
    dialog.setControlText(printdlg::to, "6");
    dialog.focusControl(1);
    dialog.pressButton(printdlg::all);
    kittest::settle();
    EXPECT_EQ(dialog.controlText(printdlg::from), "");
    EXPECT_EQ(dialog.controlText(printdlg::to), "");
    EXPECT_FALSE(dialog.isChecked(printdlg::pages));
    // Pages moves into From.
    dialog.pressButton(printdlg::pages);
    kittest::settle();
    EXPECT_EQ(dialog.focusedControl(), printdlg::from);
    dialog.cancel();
}

TEST_F(Printing, WithoutAPrinterEveryPathSaysSo) {
    for (std::uint32_t how : {qPrintManager::kNoDisplay, qPrintManager::kNoDevice}) {
        failPrinterForTesting(how);
        startFrame();
        ASSERT_NE(thePrintManager, nullptr);
        EXPECT_EQ(thePrintManager->flags, 0x400u | how);
        EXPECT_EQ(thePrintManager->display(), nullptr);
        qProgram* p = open(assemble("demo.cvx", "report \"Text\"\n" + sumProgram(3, false)));
        ASSERT_NE(p, nullptr);
        kit::ScriptedAnswerer boxes;
        send(cmd::print);
        send(cmd::printerSetup);
        thePrintManager->printDocument(frame.get());
        EXPECT_FALSE(thePrintManager->setupPrinter(frame.get()));
        Pages view(1);
        EXPECT_FALSE(thePrintManager->runPrintJob(frame.get(), view, "x", 0, path("x.pdf")));
        ASSERT_EQ(boxes.shown().size(), 5u);
        EXPECT_EQ(boxes.shown()[0].text, std::string(kNoPrinter) + "   ");
        EXPECT_EQ(boxes.shown()[0].caption, "Print");
        EXPECT_EQ(boxes.shown()[1].text, kNoPrinter);
        EXPECT_EQ(boxes.shown()[1].caption, "Printer Setup");
        EXPECT_EQ(boxes.shown()[2].text, "Printer driver not found");
        EXPECT_EQ(boxes.shown()[2].caption, "Print");
        EXPECT_EQ(boxes.shown()[3].text, "Printer driver not found");
        EXPECT_EQ(boxes.shown()[3].caption, "Printer Setup");
        EXPECT_EQ(boxes.shown()[4].text, "Cannot Create Print Job");
        EXPECT_EQ(boxes.shown()[4].caption, "Print");
        EXPECT_EQ(view.printed, 0);
        EXPECT_FALSE(std::filesystem::exists(path("x.pdf")));
    }
}

// --- the status box ---------------------------------------------------------------------------------

TEST_F(Printing, TheStatusBoxCountsFromItsOffsetAndClosesWithTheJob) {
    startFrame();
    qPrinterDisplay& printer = *thePrintManager->display();
    for (int pages : {1, 4}) {
        qPrintStatusDlg status(frame.get(), "Document: demo", 6);
        Pages view(pages);
        std::vector<std::string> labels;
        view.onPage = [&](int) { labels.push_back(status.controlText(printdlg::pageNumber)); };
        kit::PrintJob job(printer, view);
        job.setOutputFile(path("status.pdf"));
        const std::size_t tasks = app().idleTaskCount();
        EXPECT_TRUE(status.run(job));
        EXPECT_FALSE(status.isRunning());
        EXPECT_LE(app().idleTaskCount(), tasks);
        EXPECT_EQ(status.controlText(printdlg::documentName), "Document: demo");
        std::vector<std::string> expected;
        for (int k = 1; k <= pages; ++k) expected.push_back(std::to_string(6 + k));
        EXPECT_EQ(labels, expected);
        EXPECT_TRUE(std::filesystem::exists(path("status.pdf")));
    }
}

TEST_F(Printing, CancelAfterThePageTwoLeavesNoFileAndTheOlderOneAsItWas) {
    startFrame();
    writeFile(path("older.pdf"), "older");
    qPrintStatusDlg status(frame.get(), "Document: demo", 0);
    Pages view(10);
    view.onPage = [&](int page) {
        // The user's click arrives between two pages.
        if (page == 2) app().post([&] { status.pressButton(2); });
    };
    kit::PrintJob job(*thePrintManager->display(), view);
    job.setOutputFile(path("older.pdf"));
    const std::size_t tasks = app().idleTaskCount();
    EXPECT_FALSE(status.run(job));
    EXPECT_TRUE(status.wasCancelled());
    EXPECT_EQ(view.printed, 2);
    EXPECT_FALSE(job.isPrinting());
    EXPECT_EQ(readFile(path("older.pdf")), "older");
    EXPECT_LE(app().idleTaskCount(), tasks);
}

// The PDF is saved as every file is: a failed step is told in the save's
// own box under "Print", with the system's reason below, and that box is
// the only one. Cancel ends the print with the older file and its backup
// as they were; Retry saves, and the older file becomes the backup.
TEST_F(Printing, AFailedSaveOfThePdfIsToldInTheSavesBoxAlone) {
    startFrame();
    const struct {
        kit::FileOperation failing;
        int answer;
    } cases[] = {{kit::FileOperation::write, kit::answer::cancel},
                 {kit::FileOperation::rename, kit::answer::cancel},
                 {kit::FileOperation::rename, kit::answer::retry}};
    for (const auto& c : cases) {
        const bool retried = c.answer == kit::answer::retry;
        SCOPED_TRACE(retried ? "Retry" : "Cancel");
        writeFile(path("older.pdf"), "older");
        writeFile(path("older~.pdf"), "oldest");
        Pages view(3);
        kit::ScriptedAnswerer boxes({c.answer});
        kit::FileOperationFaults faults;
        faults.failCall(c.failing, 1);
        EXPECT_EQ(thePrintManager->runPrintJob(frame.get(), view, "Document: demo", 0, path("older.pdf")), retried);
        EXPECT_EQ(view.printed, 3);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Unable to Save   \n" + path("older.pdf") + "\n" + std::strerror(EIO));
        EXPECT_EQ(boxes.shown()[0].caption, "Print");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::retryCancel | kit::mb::iconHand);
        EXPECT_EQ(readFile(path("older.pdf")).substr(0, 5), retried ? "%PDF-" : "older");
        EXPECT_EQ(readFile(path("older~.pdf")), retried ? "older" : "oldest");
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"older.pdf", "older~.pdf"}));
    }
}

// A PDF whose file cannot be made is told as a save that cannot make its
// file tells it: a stop box naming the file, the system's reason on its
// second line; no other box follows it.
TEST_F(Printing, APdfThatCannotBeWrittenGivesTheSystemsReason) {
    startFrame();
    struct Case {
        const char* why;
        std::string file;
        int error;
    } cases[] = {
        {"a missing folder", path("gone") + "/x.pdf", ENOENT},
        {"a file for a folder", path("plain.txt") + "/x.pdf", ENOTDIR},
    };
    writeFile(path("plain.txt"), "plain");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Pages view(2);
        kit::ScriptedAnswerer boxes;
        EXPECT_FALSE(thePrintManager->runPrintJob(frame.get(), view, "Document: demo", 0, c.file));
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, std::string("Unable to open x.pdf   \n") + std::strerror(c.error));
        EXPECT_EQ(boxes.shown()[0].caption, "Print");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconHand);
        EXPECT_FALSE(std::filesystem::exists(c.file));
    }
}

// --- the Print command and the PDF ------------------------------------------------------------------

// A printed PDF is made as any new file: the user's umask says who reads it.
TEST_F(Printing, APrintedPdfFollowsTheUmask) {
    startFrame();
    ASSERT_NE(open(assemble("demo.cvx", "report \"Printed\"\n" + sumProgram(3, false))), nullptr);
    const mode_t before = ::umask(022);
    for (mode_t mask : {mode_t{022}, mode_t{077}}) {
        SCOPED_TRACE(mask);
        ::umask(mask);
        const std::string pdf = path("mode" + std::to_string(mask) + ".pdf");
        print(kit::DialogStep{{}, {}, 1}, pdf);
        EXPECT_EQ(static_cast<unsigned>(std::filesystem::status(pdf).permissions()), 0666u & ~mask);
    }
    ::umask(before);
}

// --- Print to File over a file that is there ---------------------------------------------------

// The names under a folder, each with what it is: "-> TARGET" a symbolic
// link, "=> NAME" a second name of the file NAME (the one before it in the
// names' order), "PDF" a printed document, any other file its bytes.
using Names = std::map<std::string, std::string>;

Names namesUnder(const std::string& dir) {
    namespace fs = std::filesystem;
    Names names;
    std::map<std::pair<dev_t, ino_t>, std::string> firstName;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = e.path().lexically_relative(dir).string();
        struct stat info {};
        if (e.is_symlink()) {
            names[name] = "-> " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file() && ::stat(e.path().c_str(), &info) == 0) {
            const std::string bytes = shelltest::readFile(e.path().string());
            names[name] = bytes.rfind("%PDF-", 0) == 0 ? "PDF" : bytes;
            const auto [first, made] = firstName.insert({{info.st_dev, info.st_ino}, name});
            if (!made) names[std::max(name, first->second)] = "=> " + std::min(name, first->second);
        }
    }
    return names;
}

void makeNames(const std::string& dir, const Names& names) {
    namespace fs = std::filesystem;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& [name, what] : names) {
            const bool named = what.rfind("-> ", 0) == 0 || what.rfind("=> ", 0) == 0;
            if (named != (pass == 1)) continue;
            const fs::path at = fs::path(dir) / name;
            fs::create_directories(at.parent_path());
            if (what.rfind("-> ", 0) == 0) fs::create_symlink(what.substr(3), at);
            else if (what.rfind("=> ", 0) == 0) fs::create_hard_link(fs::path(dir) / what.substr(3), at);
            else shelltest::writeFile(at.string(), what);
        }
}

// Print to File onto "x.pdf" in a lab's folder (root's, of the lab's group
// 100, which its members write in), over what is there: who prints (root,
// or a member of the lab: uid 1001 in groups 1001 and 100), the names in
// the folder before, the file that "x.pdf" leads to with the owner, group
// and permissions it is given (owner 0: as root made it), and the names
// after; none when the print is refused and every name is as it was.
struct PrintedOver {
    const char* what;
    bool byMember;
    Names before;
    const char* file;
    unsigned owner, group, mode;
    Names after;
};

std::ostream& operator<<(std::ostream& out, const PrintedOver& p) { return out << p.what; }

const PrintedOver printedOver[] = {
    // A colleague's PDF that the lab's group writes: the file keeps its
    // owner, group and permissions, its old bytes go to the backup.
    {"AColleaguesSharedPdfByAMember", true, {{"x.pdf", "old"}}, "x.pdf", 1000, 100, 0664,
     {{"x.pdf", "PDF"}, {"x~.pdf", "old"}}},
    {"AColleaguesSharedPdfByRoot", false, {{"x.pdf", "old"}}, "x.pdf", 1000, 100, 0664,
     {{"x.pdf", "PDF"}, {"x~.pdf", "old"}}},
    // A colleague's PDF that only its owner writes: the save's box says
    // the member may not, and the file stays.
    {"AColleaguesReadOnlyPdf", true, {{"x.pdf", "old"}}, "x.pdf", 1000, 100, 0644, {}},
    // A second name stays a name of the file, which gets the document.
    {"APdfWithASecondName", false, {{"x.pdf", "old"}, {"z/y.pdf", "=> x.pdf"}}, "x.pdf", 0, 0, 0,
     {{"x.pdf", "PDF"}, {"x~.pdf", "old"}, {"z/y.pdf", "=> x.pdf"}}},
    // A link stays the link; the file it leads to gets the document, its
    // backup beside it.
    {"ALinkToAPdf", false, {{"x.pdf", "-> shelf/y.pdf"}, {"shelf/y.pdf", "old"}}, "shelf/y.pdf", 0, 0, 0,
     {{"x.pdf", "-> shelf/y.pdf"}, {"shelf/y.pdf", "PDF"}, {"shelf/y~.pdf", "old"}}},
    {"AMembersLinkToAColleaguesSharedPdf", true, {{"x.pdf", "-> shelf/y.pdf"}, {"shelf/y.pdf", "old"}},
     "shelf/y.pdf", 1000, 100, 0664,
     {{"x.pdf", "-> shelf/y.pdf"}, {"shelf/y.pdf", "PDF"}, {"shelf/y~.pdf", "old"}}},
};

class PrintingOver : public Printing, public ::testing::WithParamInterface<PrintedOver> {};

// The Print command, the file chosen, the question before replacing it
// answered Yes: the document is saved into the file as every file is
// saved, keeping what the file is.
TEST_P(PrintingOver, TheFileKeepsItsOwnerGroupModeAndNames) {
    const PrintedOver& p = GetParam();
    if ((p.byMember || p.owner != 0) && ::geteuid() != 0)
        GTEST_SKIP() << "needs root: it gives the file to another user and prints as a member of its group";
    // The test's own folder may lie in one that only root enters.
    const testsupport::SharedFolder lab;
    ASSERT_FALSE(lab.path().empty()) << lab.error();
    const std::string folder = lab.path().string() + "/lab";
    makeNames(folder, p.before);
    // The lab's folders, root's and its group's, where root runs the test.
    for (const auto& e : std::filesystem::recursive_directory_iterator(lab.path()))
        if (::geteuid() == 0 && e.is_directory() && !e.is_symlink()) {
            ASSERT_EQ(::lchown(e.path().c_str(), 0, 100), 0);
            ASSERT_EQ(::chmod(e.path().c_str(), 02775), 0);
        }
    ASSERT_EQ(::chmod(lab.path().c_str(), 0755), 0);
    const std::string file = folder + "/" + p.file;
    if (p.owner != 0) {
        ASSERT_EQ(::chown(file.c_str(), p.owner, p.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), p.mode), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    startFrame();
    ASSERT_NE(open(assemble("demo.cvx", "report \"Printed\"\n" + sumProgram(3, false))), nullptr);
    const bool refused = p.after.empty();
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{}, {}, 1});
    kit::ScriptedFileChooser chooser({{true, folder + "/x.pdf", 0}});
    kit::ScriptedAnswerer boxes({kit::answer::yes, kit::answer::cancel});
    {
        std::optional<testsupport::ActingAs> member;
        if (p.byMember) {
            member.emplace(1001, std::vector<gid_t>{1001, 100});
            ASSERT_TRUE(member->acting());
        }
        send(cmd::print);
    }
    ASSERT_EQ(boxes.shown().size(), refused ? 2u : 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Replace existing\n" + folder + "/x.pdf?   ");
    EXPECT_EQ(boxes.shown()[0].caption, "Print to File");
    if (refused) {
        // The save's own box: the file, which must be kept, is read-only; no
        // Retry can change that.
        EXPECT_EQ(boxes.shown()[1].text, "Unable to Save   \n" + folder + "/x.pdf is read-only");
        EXPECT_EQ(boxes.shown()[1].caption, "Print");
        EXPECT_EQ(boxes.shown()[1].style, kit::mb::ok | kit::mb::iconHand);
    }
    EXPECT_EQ(namesUnder(folder), refused ? p.before : p.after);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    if (refused) {
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    }
}

INSTANTIATE_TEST_SUITE_P(PrintToFile, PrintingOver, ::testing::ValuesIn(printedOver),
                         [](const ::testing::TestParamInfo<PrintedOver>& info) { return std::string(info.param.what); });

TEST_F(Printing, TheReportPrintsToAPdfWithItsPagesHeadersFootersAndNumbers) {
    requirePoppler();
    startFrame();
    qProgram* p = openLongDocument();
    ASSERT_NE(p, nullptr);
    qAppDocument& report = document(p->report());
    const int pages = report.pageCount();
    ASSERT_GE(pages, 6);
    const std::string pdf = path("demo.pdf");
    {
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{}, {}, 1});
        kit::ScriptedFileChooser chooser({{true, pdf, 0}});
        kit::ScriptedAnswerer boxes;
        send(cmd::print);
        ASSERT_EQ(chooser.shown().size(), 1u);
        EXPECT_EQ(chooser.shown()[0].request.title, "Print to File");
        EXPECT_EQ(chooser.shown()[0].request.initialName, path("demo.pdf"));
        EXPECT_EQ(chooser.shown()[0].request.defaultExtension, ".pdf");
        ASSERT_EQ(chooser.shown()[0].request.filters.size(), 1u);
        EXPECT_EQ(chooser.shown()[0].request.filters[0].description, "PDF (*.pdf)");
        EXPECT_TRUE(boxes.shown().empty());
    }
    EXPECT_EQ(report.printing, 0);
    EXPECT_EQ(report.docInfo.screenDisplay, &report.display());
    const std::string info = run("/usr/bin/pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+" + std::to_string(pages) + "\\n"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+595(\\.\\d+)? x 842(\\.\\d+)? pts \\(A4\\)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Title:\\s+Pelmor - Document: demo.cvx\\n"))) << info;
    // Every face is embedded.
    const std::string fonts = run("/usr/bin/pdffonts '" + pdf + "'");
    std::istringstream rows(fonts);
    std::string row;
    int faces = 0;
    for (int n = 0; std::getline(rows, row); ++n) {
        if (n < 2 || row.empty()) continue;
        ++faces;
        EXPECT_TRUE(std::regex_search(row, std::regex(" yes +(yes|no) +(yes|no) +\\d+ +\\d+$"))) << row;
    }
    EXPECT_GT(faces, 0) << fonts;
    // Each page: its header variant, its footer with its number.
    for (int k = 1; k <= pages; ++k) {
        const std::string text = pageText(pdf, k);
        const char* variant = k == 1 ? "First" : k % 2 == 0 ? "Left" : "Normal";
        EXPECT_NE(text.find(std::string(variant) + " header"), std::string::npos) << k << "\n" << text;
        EXPECT_TRUE(std::regex_search(text, std::regex(std::string(variant) + " footer page " + std::to_string(k) + "\\b")))
            << k << "\n" << text;
    }
    // Each page's first body line at the left margin (31.75 mm = 90 pt)
    // and at one height on every page, the continued paragraphs too.
    const std::string box = run("/usr/bin/pdftotext -bbox '" + pdf + "' -");
    std::vector<double> firstX, firstY;
    std::istringstream lines(box);
    std::string line;
    bool afterHeader = false;
    while (std::getline(lines, line)) {
        if (line.find("<page ") != std::string::npos) afterHeader = false;
        std::smatch m;
        if (!std::regex_search(line, m, std::regex("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\".*>([^<]*)</word>"))) continue;
        if (m[3] == "header") {
            afterHeader = true;
            continue;
        }
        if (afterHeader) {
            firstX.push_back(std::stod(m[1]));
            firstY.push_back(std::stod(m[2]));
            afterHeader = false;
        }
    }
    ASSERT_EQ(static_cast<int>(firstX.size()), pages) << box.substr(0, 2000);
    for (int k = 0; k < pages; ++k) {
        EXPECT_NEAR(firstX[k], 90.0, 0.6) << k;
        EXPECT_NEAR(firstY[k], firstY[0], 0.6) << k;
    }
}

TEST_F(Printing, PagesThreeToFivePrintThreePagesNumberedThreeToFive) {
    requirePoppler();
    startFrame();
    qProgram* p = openLongDocument();
    ASSERT_NE(p, nullptr);
    const std::string pdf = path("range.pdf");
    kit::Window* report = &document(p->report());
    print(kit::DialogStep{{{printdlg::from, "3"}, {printdlg::to, "5"}}, {{printdlg::pages, 1}}, 1}, pdf, report);
    const std::string info = run("/usr/bin/pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+3\\n"))) << info;
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(std::regex_search(pageText(pdf, k), std::regex("footer page " + std::to_string(k + 2) + "\\b"))) << k;

    // 5 to 2: no job, no file.
    print(kit::DialogStep{{{printdlg::from, "5"}, {printdlg::to, "2"}}, {{printdlg::pages, 1}}, 1}, path("none.pdf"),
          report);
    EXPECT_FALSE(std::filesystem::exists(path("none.pdf")));
}

TEST_F(Printing, AfterPrinterSetupToLetterAPaperFromPrinterDocumentPrintsOnLetter) {
    requirePoppler();
    startFrame();
    qProgram* p = openLongDocument();
    ASSERT_NE(p, nullptr);
    qAppDocument& report = document(p->report());
    ASSERT_NEAR(report.docInfo.paperHeight, 297.0, 0.05);
    {
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{}, {{kit::printsetup::paperList, 1}}, 1});
        send(cmd::printerSetup);
        ASSERT_EQ(dialogs.shown().size(), 1u);
    }
    ASSERT_EQ(thePrintManager->display()->setup().paper, kit::paper::letter);
    // The program windows read the printer again on the next idle pass.
    passes(2);
    settleDocuments(*p);
    EXPECT_NEAR(report.docInfo.paperHeight, 279.4, 0.05);
    EXPECT_NEAR(report.docInfo.paperWidth, 215.9, 0.05);
    const std::string pdf = path("letter.pdf");
    print(kit::DialogStep{{}, {}, 1}, pdf, &report);
    const std::string info = run("/usr/bin/pdfinfo '" + pdf + "'");
    EXPECT_TRUE(std::regex_search(info, std::regex("Page size:\\s+612 x 792 pts \\(letter\\)"))) << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+" + std::to_string(report.pageCount()) + "\\n")))
        << info;
}

// After Printer Setup turns the paper to landscape, the Draft of four runs
// (52 rows) prints every row on the pages it shows, on a queue and on the
// PDF file alike: a Draft that keeps its own page prints it on its own
// paper, the way it stands; one that takes its paper from the printer is
// laid out again for the landscape paper, on the screen too, and prints
// those pages.
TEST_F(Printing, AfterLandscapeTheDraftPrintsEveryRowOnThePagesItShows) {
    requirePoppler();
    using kit::orientation::landscape;
    using kit::orientation::portrait;
    const struct {
        const char* kind;
        bool queue;  // else the PDF file
        std::uint16_t flags;
        bool turned;       // the Draft's page turns with the printer
        kit::PrinterSetup job;  // on the queue
        const char* size;  // the printed page, as pdfinfo reads it
    } cases[] = {
        {"keeps its own page, on a queue", true, 0, false, {"Office", kit::paper::a4, portrait}, "595 x 842 pts \\(A4\\)"},
        {"follows the printer, on a queue", true, 0x0800, true, {"Office", kit::paper::letter, landscape},
         "792 x 612 pts \\(letter\\)"},
        {"keeps its own page, on the PDF file", false, 0, false, {}, "595 x 842 pts \\(A4\\)"},
        {"follows the printer, on the PDF file", false, 0x0800, true, {}, "842 x 595 pts \\(A4\\)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        std::optional<kit::ScriptedPrintQueues> queues;
        if (c.queue) queues.emplace(std::vector<std::string>{"Office"});
        startFrame();
        tools::BodyImage body = tools::plainBody({});
        body.flags = c.flags;
        qProgram* p = open(assemble("rows.cvx", "draftbody " + hex(tools::bodyBytes(body)) + "\n" + sumProgram(13, true)));
        ASSERT_NE(p, nullptr);
        for (int run = 0; run < 4; ++run) {
            send(cmd::run);
            runToRest(*p);
        }
        settleDocuments(*p);
        qAppDocument& draft = document(p->draft());
        const int shownBefore = draft.pageCount();
        {
            kit::ScriptedDialogs dialogs;
            dialogs.push(kit::DialogStep{{}, {{kit::printsetup::landscape, 1}}, 1});
            send(cmd::printerSetup);
            ASSERT_EQ(dialogs.shown().size(), 1u);
        }
        passes(2);
        settleDocuments(*p);
        EXPECT_EQ(draft.docInfo.paperWidth > draft.docInfo.paperHeight, c.turned);
        if (c.turned)
            EXPECT_GT(draft.pageCount(), shownBefore);
        else
            EXPECT_EQ(draft.pageCount(), shownBefore);
        const std::string pdf = path("rows.pdf");
        std::filesystem::remove(pdf);
        print(kit::DialogStep{{}, {}, 1}, pdf, &draft);
        if (queues) {
            ASSERT_EQ(queues->jobs.size(), 1u);
            EXPECT_EQ(queues->jobs[0].setup, c.job);
            writeFile(pdf, queues->jobs[0].pdf);
        }
        const std::string info = run("/usr/bin/pdfinfo '" + pdf + "'");
        EXPECT_TRUE(std::regex_search(info, std::regex(std::string("Page size:\\s+") + c.size))) << info;
        EXPECT_TRUE(std::regex_search(info, std::regex("Pages:\\s+" + std::to_string(draft.pageCount()) + "\\n")))
            << info;
        // Every run's thirteen rows, a step and its sum, four times over.
        std::istringstream text(run("/usr/bin/pdftotext -layout '" + pdf + "' -"));
        std::map<std::string, int> rows;
        for (std::string line; std::getline(text, line);) {
            std::smatch m;
            if (std::regex_match(line, m, std::regex("\\s*(\\d+)\\s+(\\d+)\\s*"))) ++rows[m[1].str() + " " + m[2].str()];
        }
        std::map<std::string, int> expected;
        for (int i = 1; i <= 13; ++i) expected[std::to_string(i) + " " + std::to_string(i * (i + 1) / 2)] = 4;
        EXPECT_EQ(rows, expected);
    }
}

// Setup in the Print dialog of the Print command changes the page of the
// documents on the screen, in every program window, as the Printer Setup
// command does, so that the screen shows what prints; Cancel in the Print
// dialog keeps the new page.
TEST_F(Printing, SetupFromThePrintDialogTurnsEveryWindowsPages) {
    startFrame();
    qProgram* other = openLongDocument();
    qProgram* p = openLongDocument();
    ASSERT_TRUE(other && p && other != p);
    for (bool landscape : {true, false}) {
        SCOPED_TRACE(landscape);
        {
            p->report()->window().setFocus();
            kittest::settle();
            kit::ScriptedDialogs dialogs;
            // Setup, then Cancel in the Print dialog; Landscape (or
            // Portrait again) and OK in Print Setup.
            dialogs.push({kit::DialogStep{{}, {}, printdlg::setup}, kit::DialogStep{{}, {}, 2}});
            dialogs.push(kit::DialogStep{
                {}, {{landscape ? kit::printsetup::landscape : kit::printsetup::portrait, 1}}, 1});
            send(cmd::print);
            ASSERT_EQ(dialogs.shown().size(), 2u);
            EXPECT_EQ(dialogs.shown()[1].caption, "Print Setup");
        }
        passes(2);
        for (qProgram* q : {p, other}) {
            settleDocuments(*q);
            const qAppDocument& report = document(q->report());
            EXPECT_EQ(report.docInfo.paperWidth > report.docInfo.paperHeight, landscape) << (q == p ? "its own" : "another");
        }
    }
}

// --- a print waiting for the document -----------------------------------------------------------------

TEST_F(Printing, APrintWaitsForTheLayoutAndARunAndIsDroppedWithItsWindow) {
    startFrame();
    qProgram* p = openLongDocument();
    ASSERT_NE(p, nullptr);
    ProbeView& view = probe(p->report());
    qAppDocument& report = view.document();
    const std::string pdf = path("pending.pdf");

    // The printer was set up anew: the page geometry read again lays the
    // document out again, and the print waits for it with its own choices
    // (pages 2 to 3).
    kit::PrinterSetup letter;
    letter.paper = kit::paper::letter;
    ASSERT_TRUE(thePrintManager->display()->applySetup(letter));
    ASSERT_FALSE(report.isBusy());
    {
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{{printdlg::from, "2"}, {printdlg::to, "3"}}, {{printdlg::pages, 1}}, 1});
        kit::ScriptedFileChooser chooser({{true, pdf, 0}});
        report.print("demo.cvx");
    }
    EXPECT_EQ(report.printPending, 1);
    EXPECT_EQ(report.printTaskRegistered, 1);
    // Another document's Print dialog changes the manager's choices, not
    // the pending print's.
    thePrintManager->all = 1;
    // A run holds it: the window is not interactive, and the layout done
    // meanwhile (the run's urgent flag) does not let it print into a
    // document that the run writes to.
    report.setInteractive(false);
    report.setUrgent();
    settleDocuments(*p);
    ASSERT_FALSE(report.isBusy());
    passes(3);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(report.printPending, 1);
    report.setInteractive(true);
    settleDocuments(*p);
    passes(2);
    EXPECT_EQ(report.printPending, 0);
    EXPECT_EQ(report.printTaskRegistered, 0);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    if (std::filesystem::exists("/usr/bin/pdfinfo")) {
        EXPECT_TRUE(std::regex_search(run("/usr/bin/pdfinfo '" + pdf + "'"), std::regex("Pages:\\s+2\\n")));
    }
    // Printed once: no task is left to print again.
    std::filesystem::remove(pdf);
    passes(3);
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // Pending when the window closes: dropped with it.
    kit::PrinterSetup a4;
    ASSERT_TRUE(thePrintManager->display()->applySetup(a4));
    {
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{}, {}, 1});
        kit::ScriptedFileChooser chooser({{true, pdf, 0}});
        report.print("demo.cvx");
    }
    ASSERT_EQ(report.printTaskRegistered, 1);
    const std::size_t tasks = app().idleTaskCount();
    send(cmd::close);
    EXPECT_EQ(frame->programCount(), 0);
    EXPECT_LT(app().idleTaskCount(), tasks);
    passes(3);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// --- a queue's printer ------------------------------------------------------------------------------

// On a queue's printer the Print command asks for no file: the Report goes
// to the queue. A job the queue does not take is told as a PDF that cannot
// be written is: a stop box naming the printer, the reason on its second
// line, and nothing counts as printed. A queue that cannot be reached is
// named in the Print dialog as not available, as Print Setup names it.
TEST_F(Printing, AJobItsQueueDoesNotTakeNamesThePrinterAndWhy) {
    requirePoppler();
    const struct {
        const char* outcome;
        void (*change)(kit::ScriptedPrintQueues&);
        const char* reason;  // null: the queue took the job
        const char* shown;   // the printer as the Print dialog names it
    } cases[] = {
        {"accepted", nullptr, nullptr, "Office"},
        {"refused", [](kit::ScriptedPrintQueues& q) { q.refusing = {"Office"}; }, "The printer is not accepting jobs.",
         "Office"},
        {"no scheduler", [](kit::ScriptedPrintQueues& q) { q.schedulerRunning = false; },
         "The print service is not running.", "Office (not available)"},
        {"the queue gone", [](kit::ScriptedPrintQueues& q) { q.queues.clear(); }, "The printer is no longer installed.",
         "Office (not available)"},
        {"a hand-over that fails", [](kit::ScriptedPrintQueues& q) { q.failure = "Broken pipe"; }, "Broken pipe",
         "Office"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        kit::ScriptedPrintQueues queues({"Office"});
        startFrame();
        ASSERT_EQ(thePrintManager->display()->deviceName(), "Office");
        ASSERT_NE(open(assemble("demo.cvx", "report \"Printed\"\n" + sumProgram(3, false))), nullptr);
        if (c.change) c.change(queues);
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{});
        kit::ScriptedFileChooser chooser;
        kit::ScriptedAnswerer boxes;
        send(cmd::print);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].texts.at(printdlg::printerName), c.shown);
        EXPECT_TRUE(chooser.shown().empty());
        if (!c.reason) {
            EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
            ASSERT_EQ(queues.jobs.size(), 1u);
            EXPECT_EQ(queues.jobs[0].title, "Pelmor - Document: demo.cvx");
            const std::string pdf = path("queued.pdf");
            writeFile(pdf, queues.jobs[0].pdf);
            EXPECT_NE(pageText(pdf, 1).find("Printed"), std::string::npos) << pageText(pdf, 1);
            continue;
        }
        EXPECT_TRUE(queues.jobs.empty());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, std::string("Cannot print to Office   \n") + c.reason);
        EXPECT_EQ(boxes.shown()[0].caption, "Print");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconHand);
    }
}

// A print system that takes the job's requests and never answers them,
// asked before the first page or handed the document: while the job waits
// the window's events go on and the status box stays on the screen, its
// Cancel heard at once (no box then, nothing printed); left alone, the job
// ends at the wait's limit with a stop box that says why in words, within
// twenty seconds.
TEST_F(Printing, APrintSystemThatNeverAnswersLeavesTheWindowGoingAndIsTold) {
    for (const bool beforeFirstPage : {true, false}) {
        SCOPED_TRACE(beforeFirstPage ? "asked before the first page" : "handed the document");
        kit::ScriptedPrintQueues queues({"Office"});
        startFrame();
        kit::ManualClock clock(1000);
        kit::ScopedClock useClock(clock);
        const auto stallFrom = [&](Pages& view) {
            if (beforeFirstPage)
                queues.stalled = true;
            else
                view.onPage = [&](int page) { queues.stalled = page == 2; };
        };

        // Cancel (Escape in the status box) while the job waits.
        {
            qPrintStatusDlg status(frame.get(), "Document: demo", 0);
            Pages view(2);
            stallFrom(view);
            int steps = 0;
            bool handled = false, shown = false;
            queues.whileStalled = [&] {
                if (steps++ != 1) return;
                app().post([&] {
                    handled = true;
                    shown = status.isRunning() && status.isVisible() && status.isControlEnabled(2);
                });
                app().postKeyForTesting(kit::vk::escape);
            };
            kit::PrintJob job(*thePrintManager->display(), view);
            const kit::Millis began = clock.now();
            EXPECT_FALSE(status.run(job));
            EXPECT_TRUE(handled) << "the wait handled no event";
            EXPECT_TRUE(shown) << "the status box was not on the screen with its Cancel";
            EXPECT_TRUE(status.wasCancelled());
            EXPECT_LT(clock.now() - began, 1000u);
            EXPECT_EQ(view.printed, beforeFirstPage ? 0 : 2);
            EXPECT_FALSE(job.isPrinting());
            EXPECT_EQ(job.printerError(), "");
            EXPECT_TRUE(queues.jobs.empty());
        }

        // Left alone: the box, with the reason.
        queues.stalled = false;
        queues.whileStalled = nullptr;
        Pages view(2);
        stallFrom(view);
        kit::ScriptedAnswerer boxes;
        const kit::Millis began = clock.now();
        EXPECT_FALSE(thePrintManager->runPrintJob(frame.get(), view, "Document: demo", 0, ""));
        const kit::Millis waited = clock.now() - began;
        EXPECT_GE(waited, kit::QueueWait::answerLimitMs);
        EXPECT_LE(waited, 20000u);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Cannot print to Office   \nThe print service did not answer.");
        EXPECT_EQ(boxes.shown()[0].caption, "Print");
        EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconHand);
        EXPECT_TRUE(queues.jobs.empty());
    }
}

// --- the input file ---------------------------------------------------------------------------------

TEST_F(Printing, TheInputFilePrintsUnderItsTitleAndItsSelection) {
    requirePoppler();
    startFrame();
    qProgram* p = open(assemble("demo.cvx", sumProgram(3, false)));
    ASSERT_NE(p, nullptr);
    pasteInput(p->inputView(), {"first input line", "second input line", "third input line"});
    qEditor& editor = inputEditor(p->inputView());
    p->tabs()->selectTab(qProgram::inputTab);
    kittest::settle();
    const std::string all = path("input.pdf");
    print(kit::DialogStep{{}, {}, 1}, all);
    const std::string text = pageText(all, 1);
    EXPECT_NE(text.find(p->title()), std::string::npos) << text;
    EXPECT_NE(text.find("second input line"), std::string::npos) << text;
    EXPECT_NE(text.find("third input line"), std::string::npos) << text;

    // The selection alone: the second line.
    editor.selectDisplayRange(0, 1, 0, 2);
    ASSERT_TRUE(editor.hasSelection());
    const std::string part = path("part.pdf");
    {
        editor.setFocus();
        kittest::settle();
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{}, {{printdlg::selection, 1}}, 1});
        kit::ScriptedFileChooser chooser({{true, part, 0}});
        send(cmd::print);
    }
    const std::string selected = pageText(part, 1);
    EXPECT_NE(selected.find("second input line"), std::string::npos) << selected;
    EXPECT_EQ(selected.find("first input line"), std::string::npos) << selected;
    EXPECT_EQ(selected.find("third input line"), std::string::npos) << selected;

    // No selection: "No text selected", no file asked, nothing printed.
    editor.clearSelection();
    ASSERT_FALSE(editor.hasSelection());
    {
        editor.setFocus();
        kittest::settle();
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{}, {{printdlg::selection, 1}}, 1});
        kit::ScriptedFileChooser chooser;
        kit::ScriptedAnswerer boxes;
        send(cmd::print);
        EXPECT_TRUE(chooser.shown().empty());
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "No text selected");
        EXPECT_EQ(boxes.shown()[0].caption, "Print");
    }
}

// The input file prints in the editor's fixed-pitch face whatever the
// printer holds: before a Report and after one, whose own face the printer
// keeps when its job ends.
TEST_F(Printing, TheInputFilePrintsInTheEditorsFaceBeforeAndAfterAReport) {
    requirePoppler();
    startFrame();
    qProgram* p = open(assemble("demo.cvx", "report \"Printed\"\n" + sumProgram(3, false)));
    ASSERT_NE(p, nullptr);
    pasteInput(p->inputView(), {"x     y", "1.5   2.25", "10.5  20.25"});
    // The faces of a PDF's font list, without their subset tags.
    const auto faces = [](const std::string& pdf) {
        std::istringstream list(run("/usr/bin/pdffonts '" + pdf + "'"));
        std::vector<std::string> names;
        std::string line;
        for (int n = 0; std::getline(list, line); ++n) {
            if (n < 2) continue;
            std::string name = line.substr(0, line.find(' '));
            names.push_back(name.substr(name.find('+') + 1));
        }
        return names;
    };
    const std::pair<int, const char*> jobs[] = {
        {qProgram::inputTab, "before.pdf"}, {qProgram::reportTab, "report.pdf"}, {qProgram::inputTab, "after.pdf"}};
    for (const auto& [tab, file] : jobs) {
        p->tabs()->selectTab(tab);
        kittest::settle();
        print(kit::DialogStep{{}, {}, 1}, path(file));
    }
    EXPECT_NE(pageText(path("report.pdf"), 1).find("Printed"), std::string::npos);
    // The second column starts at one place on every row, as in the editor.
    std::istringstream after(pageText(path("after.pdf"), 1));
    std::vector<std::size_t> columns;
    for (std::string line; std::getline(after, line);)
        for (const char* second : {" y", " 2.25", " 20.25"})
            if (line.size() > std::strlen(second) && line.ends_with(second))
                columns.push_back(line.find_first_not_of(' ', line.find(' ', line.find_first_not_of(' '))));
    EXPECT_EQ(columns.size(), 3u);
    EXPECT_EQ(std::count(columns.begin(), columns.end(), columns.front()), 3) << pageText(path("after.pdf"), 1);
    const std::vector<std::string> input = faces(path("before.pdf"));
    EXPECT_EQ(input, std::vector<std::string>{"LiberationMono"});
    EXPECT_EQ(faces(path("after.pdf")), input);
    const std::vector<std::string> report = faces(path("report.pdf"));
    EXPECT_TRUE(std::find(report.begin(), report.end(), "LiberationMono") == report.end()) << report[0];
}

}  // namespace
