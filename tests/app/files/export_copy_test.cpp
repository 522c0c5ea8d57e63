// The program window's RTF export and Copy as a person meets them: Save As
// RTF through the backup scheme (a failed write leaves the old export and
// its backup as they were; a save while the document still lays out
// exports every paragraph; a document window keeps its own name), and
// Ctrl+C in the real frame putting the own format, the text and the
// picture of an object on the application's clipboard.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/bars/statusbar.h"
#include "app/services/appglobals.h"
#include "kit/dialogs/filedialog.h"
#include "kit/metafile/wmf.h"
#include "kit/system/filenames.h"
#include "kit/window/clipboard.h"
#include "kit/window/input.h"
#include "tests/app/shell_fixture.h"
#include "tools/listing/bodybuilder.h"
#include "tools/listing/bytewriter.h"
#include "tools/runner.h"

namespace {

using shelltest::readFile;
using shelltest::ShellTest;

class ExportAndCopy : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    qProgram* openWith(const std::string& documents) {
        return open(assemble("demo.cvx", documents + shelltest::sumProgram(3, false)));
    }
    int saveAs(qProgram* p, int kind, const std::string& name, int filter, std::vector<int> answers = {}) {
        kit::ScriptedAnswerer boxes(std::move(answers));
        kit::ScriptedFileChooser chooser({{true, path(name), filter}});
        return p->saveAs(kind);
    }
};

TEST_F(ExportAndCopy, AFailedRtfWriteLeavesTheOldExportAndItsBackup) {
    qProgram* p = openWith("report \"one\"\n");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(saveAs(p, qProgram::saveKindReport, "demo.rtf", 1), 1);
    qAppDocument& report = document(p->report());
    report.insertParagraph(report.mainTextStart(), "two", 3, false);
    report.relayoutAll(false);
    {
        kit::ScriptedAnswerer boxes;
        ASSERT_EQ(p->saveReport(), 1);
    }
    const std::string file = readFile(path("demo.rtf"));
    const std::string backup = readFile(path("demo~.rtf"));
    ASSERT_NE(file.find("two\\par"), std::string::npos) << file;
    ASSERT_EQ(backup.find("two\\par"), std::string::npos) << backup;
    report.insertParagraph(report.mainTextStart(), "three", 5, false);
    report.relayoutAll(false);
    for (int n : {1, 2}) {
        kit::FileOperationFaults faults;
        faults.failCall(kit::FileOperation::write, n);
        kit::ScriptedAnswerer boxes({kit::answer::cancel});
        EXPECT_EQ(p->saveReport(), 0) << n;
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Unable to Save   \n" + path("demo.rtf") + "\n" + std::strerror(EIO));
        EXPECT_EQ(readFile(path("demo.rtf")), file) << n;
        EXPECT_EQ(readFile(path("demo~.rtf")), backup) << n;
        EXPECT_FALSE(std::filesystem::exists(path("demo.$$$")));
    }
}

TEST_F(ExportAndCopy, ASaveWhileTheDocumentLaysOutExportsEveryParagraph) {
    qProgram* p = openWith("draft \"first\"\n");
    ASSERT_NE(p, nullptr);
    qAppDocument& draft = document(p->draft());
    for (int i = 0; i < 200; ++i) {
        const std::string text = "line " + std::to_string(i);
        draft.insertParagraphAfter(draft.mainTextStart() + i, text.data(), static_cast<int>(text.size()));
    }
    draft.relayoutAll(false);
    draft.registerIdle(true);
    ASSERT_TRUE(draft.isBusy());
    ASSERT_EQ(saveAs(p, qProgram::saveKindDraft, "draft.rtf", 1), 1);
    EXPECT_EQ(theStatusBar->itemText(qProgStatusBar::message), "Document saved");
    const std::string rtf = readFile(path("draft.rtf"));
    std::size_t at = rtf.find("first\\par");
    ASSERT_NE(at, std::string::npos);
    for (int i = 0; i < 200; ++i) {
        at = rtf.find("line " + std::to_string(i) + "\\par", at);
        ASSERT_NE(at, std::string::npos) << i;
    }
}

TEST_F(ExportAndCopy, ADocumentWindowExportsRtfAndKeepsItsName) {
    qProgram* p = openWith("report \"kept\"\n");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(saveAs(p, qProgram::saveKindReport, "copy.rep", 0), 1);
    qProgram* doc = open(path("copy.rep"));
    ASSERT_NE(doc, nullptr);
    const std::string title = doc->title();
    ASSERT_EQ(saveAs(doc, qProgram::saveKindReport, "copy.rtf", 1), 1);
    EXPECT_NE(readFile(path("copy.rtf")).find("kept\\par}"), std::string::npos);
    EXPECT_EQ(doc->reportFileName().full, path("copy.rep"));
    EXPECT_EQ(doc->title(), title);
}

// Ctrl+C in the frame on the whole Report, which ends after a picture:
// the application's clipboard offers the own format, the text (Windows-1252
// made Unicode, CR LF kept) and the picture, which a reader of metafiles
// shows at the object's aspect.
TEST_F(ExportAndCopy, CtrlCPutsTheOwnFormatTheTextAndThePicture) {
    tools::BodyImage body = tools::plainBody({"\x80\x93\x94 quoted", ""});
    body.objects.push_back(tools::record::bitmapPicture(30, 20));
    tools::Bytes& last = body.lists[6].back().text;
    const tools::Bytes anchor = tools::code::object(0);
    last.insert(last.end(), anchor.begin(), anchor.end());
    qProgram* p = openWith("reportbody " + tools::hexText(tools::bodyBytes(body)) + "\n");
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->currentDocument(), p->report());
    kit::clipboard().setText("earlier");
    send(cmd::selectAll);
    app().postKeyForTesting('C', kit::mod::ctrl);
    kittest::settle();
    passes(3);

    kit::Clipboard& clipboard = kit::clipboard();
    std::string utf8;
    ASSERT_TRUE(clipboard.get("text/plain", utf8));
    EXPECT_EQ(utf8, "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D quoted\n#\n");

    // The own format ends with the two paragraph records and the end mark.
    tools::ByteWriter records;
    // (Select All takes the last paragraph's end too.)
    auto record = [&](const std::string& text, bool withEnd) {
        records.i16(static_cast<std::int16_t>(text.size() + (withEnd ? 1 : 0)));
        records.u8(0);
        for (int i = 0; i < 5; ++i) records.u8(0xFF);
        for (int i = 0; i < 3; ++i) records.f32(-1e38f);
        records.i16(0);
        for (std::uint8_t b : {0xDF, 0xDF, 0xDF, 0x70, 0xFF}) records.u8(b);
        for (char c : text) records.u8(static_cast<std::uint8_t>(c));
        if (withEnd) records.u8(10);
    };
    record("\x80\x93\x94 quoted", true);
    record(std::string(anchor.begin(), anchor.end()), true);
    records.i16(-1);
    std::string own;
    ASSERT_TRUE(clipboard.data("Pelmor-Document", own));
    const std::string tail(records.bytes.begin(), records.bytes.end());
    ASSERT_GE(own.size(), tail.size());
    EXPECT_EQ(own.substr(own.size() - tail.size()), tail);

    std::string wmf;
    ASSERT_TRUE(clipboard.metafile(wmf));
    const std::string file = path("copied.wmf");
    shelltest::writeFile(file, wmf);
    const std::string svg = path("copied.svg");
    ASSERT_EQ(std::system(("wmf2svg -o '" + svg + "' '" + file + "' 2>/dev/null").c_str()), 0) << "wmf2svg";
    const std::string picture = readFile(svg);
    auto attribute = [&](const char* name) {
        const std::size_t at = picture.find(std::string(" ") + name + "=\"");
        return at == std::string::npos ? 0.0 : std::atof(picture.c_str() + at + std::strlen(name) + 3);
    };
    ASSERT_GT(attribute("height"), 0) << picture.substr(0, 400);
    EXPECT_NEAR(attribute("width") / attribute("height"), 3020.0 / 2020.0, 0.02) << picture.substr(0, 400);
}

// A program that prints lines with a tab and accented bytes around a graph
// and a table, run by the runner's document run and in the program window
// and saved from there as RTF (Save Draft As): LibreOffice reads every line
// in order from both.
TEST_F(ExportAndCopy, PrintedLinesReachLibreOfficeFromTheRunnerAndFromSaveDraftAs) {
    ASSERT_EQ(std::system("command -v soffice >/dev/null 2>&1"), 0) << "soffice is missing";
    auto vector = [](std::initializer_list<double> values) {
        tools::ByteWriter w;
        for (double v : values) w.f64(v);
        return tools::hexText(w.bytes);
    };
    const std::string listing =
        "program\n  proc MAIN main\n"
        "    var l1 string const = \"one\\ttab\"\n    var l2 string const = \"caf\\xE9 na\\xEFve \\x80\"\n"
        "    var l3 string const = \"after the graph\"\n    var l4 string const = \"last line\"\n"
        "    var y real const dims=3 data=" + vector({1, 4, 9}) + "\n    var x real const dims=3 data=" +
        vector({1, 2, 3}) + "\n    var name string const = \"squares\"\n"
        "    STATEMENT_LINE 0\n    PUSH_VAR l1\n    PRINT_LINE 1\n    PUSH_VAR l2\n    PRINT_LINE 1\n"
        "    PUSH_VAR y\n    PUSH_VAR x\n    PUSH_VAR x\n    PUSH_VAR name\n    INSERT_GRAPH 1\n"
        "    PUSH_VAR l3\n    PRINT_LINE 1\n"
        "    PUSH_VAR x\n    PUSH_VAR name\n    PUSH_VAR y\n    PUSH_VAR y\n    INSERT_TABLE 2\n"
        "    PUSH_VAR l4\n    PRINT_LINE 1\n    END_BODY\n  endproc\nend\n";
    const std::string program = assemble("printing.cvx", listing);

    tools::DocumentOutput out{tools::findDocumentOption("--draft-rtf"), path("runner.rtf")};
    ASSERT_NE(out.option, nullptr);
    const tools::RunReport report = tools::runProgramFile(program, 0, {}, {out});
    ASSERT_EQ(report.finalStatus, "End of program") << report.failure;
    ASSERT_TRUE(report.unwritten.empty());

    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    send(cmd::run);
    runToRest(*p);
    ASSERT_EQ(saveAs(p, qProgram::saveKindDraft, "window.rtf", 1), 1);

    const std::string office = path("office");
    std::string command = "cd '" + dir + "' && soffice -env:UserInstallation=file://" + office +
                          " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" + path("out") +
                          "' runner.rtf window.rtf >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* name : {"runner", "window"}) {
        std::istringstream text(readFile(path("out/" + std::string(name) + ".txt")));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);)
            if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
        // (A printed TAB byte stays in the Draft as a tab code that does not
        // fit, a no-op: no reader shows it.)
        const std::vector<std::string> printed = {"onetab ", "caf\xC3\xA9 na\xC3\xAFve \xE2\x82\xAC ",
                                                  "after the graph ", "last line "};
        std::size_t next = 0;
        for (const std::string& line : lines)
            if (next < printed.size() && line.find(printed[next]) != std::string::npos) ++next;
        EXPECT_EQ(next, printed.size()) << name << ": " << readFile(path("out/" + std::string(name) + ".txt"));
    }
}

}  // namespace
