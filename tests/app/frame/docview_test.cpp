// The Report and the Draft of a program window are real documents: a
// program run in the window leaves in the Draft the paragraphs that the
// headless runner prints, laid out on pages; the Draft saved as a document
// file opens again with the same text.
#include <filesystem>
#include <string>
#include <vector>

#include "document/para/paraspec.h"
#include "kit/dialogs/filedialog.h"
#include "tests/app/shell_fixture.h"
#include "tools/runner.h"

namespace {

using shelltest::ShellTest;

class DocViews : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }

    // The main text's paragraphs as stored.
    static std::vector<std::string> paragraphs(qDocView* view) {
        qDocModel& m = view->model();
        std::vector<std::string> result;
        for (int line = m.mainTextStart(); line < m.lineCount() && m.paraSpec(line); ++line)
            result.emplace_back(m.textAt(line, 0), static_cast<std::size_t>(m.lineLength(line)));
        return result;
    }

    static std::vector<std::string> linesOf(const std::string& text) {
        std::vector<std::string> lines(1);
        for (char c : text) {
            if (c == '\n')
                lines.emplace_back();
            else
                lines.back().push_back(c);
        }
        return lines;
    }
};

// A line printed and cleared away, a heading printed in two pieces, then
// the running sums of 1 .. 200, a line each: more than a page.
const std::string printingProgram = shelltest::mainProgram(
    "  global one real const = 1\n  global zero real const = 0\n  global limit real const = 200\n",
    "    var gone string const = \"cleared away\"\n    var head string const = \"Sums\"\n"
    "    var tail string const = \"of 1 .. n\"\n    var i real\n    var s real\n",
    "    STATEMENT_LINE 0\n    PUSH_VAR gone\n    PRINT_LINE 1\n    CLEAR_DRAFT\n"
    "    STATEMENT_LINE 1\n    PUSH_VAR head\n    PRINT_TEXT 1\n    PUSH_VAR tail\n    PRINT_LINE 1\n"
    "    STATEMENT_LINE 2\n    PUSH_GLOBAL zero\n    ASSIGN i\n    PUSH_GLOBAL zero\n    ASSIGN s\n"
    "top:\n    STATEMENT_LINE 3\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n    CMP_LT\n"
    "    JUMP_IF_FALSE done\n    STATEMENT_LINE 4\n    PUSH_GLOBAL one\n    ADD_STORE i\n"
    "    PUSH_VAR i\n    ADD_STORE s\n    PUSH_VAR i\n    PUSH_VAR s\n    PRINT_LINE 2\n"
    "    JUMP top\ndone:\n    STATEMENT_LINE 5\n");

TEST_F(DocViews, ARunLeavesTheRunnersOutputAsTheDraftsParagraphsAndASavedDraftReopensWithThem) {
    qProgram* p = open(assemble("sums.cvx", printingProgram));
    ASSERT_NE(p, nullptr);
    kit::ScriptedAnswerer errors;
    send(cmd::run);
    // While it runs, neither document takes input and the Draft takes the
    // program's output.
    passes(3);
    ASSERT_TRUE(p->runState().executing);
    for (qDocView* d : {p->report(), p->draft()}) {
        EXPECT_EQ(document(d).interactive, 0);
        EXPECT_EQ(document(d).windowInteractive, 0);
    }
    EXPECT_EQ(document(p->draft()).programOutput, 1);
    const int n = runToRest(*p);
    for (const auto& b : errors.shown()) ADD_FAILURE() << b.text;
    ASSERT_FALSE(p->runState().executing) << n << " passes";
    ASSERT_FALSE(p->runState().paused);

    const tools::RunReport reference = tools::runProgramFile(path("sums.cvx"));
    ASSERT_TRUE(reference.ran);
    ASSERT_EQ(reference.output.rfind("Sums of 1 .. n", 0), 0u) << reference.output.substr(0, 40);
    // Every printed line is a paragraph; the last line feed opened the
    // empty paragraph the caret stands in.
    const std::vector<std::string> expected = linesOf(reference.output);
    EXPECT_EQ(paragraphs(p->draft()), expected);
    EXPECT_EQ(p->draft()->plainText(), reference.output);
    // Laid out as it went in, over several pages; output mode is over.
    qAppDocument& draft = document(p->draft());
    EXPECT_GT(draft.pageCount(), 1);
    for (int line = draft.mainTextStart(); line < draft.lineCount() && draft.paraSpec(line); ++line)
        ASSERT_NE(draft.paraSpec(line)->lines, nullptr) << line;
    EXPECT_EQ(draft.programOutput, 0);
    for (qDocView* d : {p->report(), p->draft()}) {
        EXPECT_EQ(document(d).interactive, 1);
        EXPECT_EQ(document(d).windowInteractive, 1);
    }
    EXPECT_EQ(p->currentDocument(), p->draft());

    // Save Draft As: a document file, which opens as a document window
    // with the same paragraphs, also under a Report's name.
    {
        kit::ScriptedAnswerer boxes;
        kit::ScriptedFileChooser chooser({{true, path("sums.drf"), 0}});
        ASSERT_EQ(p->saveAs(qProgram::saveKindDraft), 1);
        EXPECT_TRUE(boxes.shown().empty());
    }
    std::filesystem::copy_file(path("sums.drf"), path("sums-draft.rep"));
    for (const char* name : {"sums.drf", "sums-draft.rep"}) {
        SCOPED_TRACE(name);
        kit::ScriptedAnswerer boxes;
        qProgram* doc = open(path(name));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(boxes.shown().empty());
        EXPECT_TRUE(doc->isDocumentOnly());
        EXPECT_EQ(paragraphs(doc->report()), expected);
        EXPECT_EQ(doc->report()->plainText(), reference.output);
        EXPECT_GT(document(doc->report()).pageCount(), 1);
    }
}

TEST_F(DocViews, TheReportShowsItsTextAndTheDocumentCommandsReachTheDocument) {
    qProgram* p = open(assemble("demo.cvx", "report \"Report text\"\n" + shelltest::sumProgram(3, false)));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->report()->plainText(), "Report text");
    EXPECT_EQ(p->currentDocument(), p->report());
    qAppDocument& report = document(p->report());
    ASSERT_TRUE(report.hasFocus);
    // Select All as the menu sends it selects the whole main text; the
    // ruler switch toggles the document's ruler.
    send(cmd::selectAll);
    EXPECT_FALSE(report.selectionEmpty());
    const bool ruler = report.rulerShown != 0;
    send(cmd::viewRuler);
    EXPECT_EQ(report.rulerShown != 0, !ruler);
    // The document is interactive: its Print button is on.
    EXPECT_TRUE(theProgBar->isEnabled(bar::print));
}

// Save As RTF exports the document through the safe save in text mode:
// the file holds the Report's text, its lines end in CR LF, and the status
// bar says it was saved.
TEST_F(DocViews, SavingAsRtfExportsTheDocumentWithCrLf) {
    qProgram* p = open(assemble("demo.cvx", "report \"Report text\" \"{braces}\"\n" + shelltest::sumProgram(3, false)));
    ASSERT_NE(p, nullptr);
    kit::ScriptedAnswerer boxes;
    kit::ScriptedFileChooser chooser({{true, path("demo.rtf"), 1}});
    EXPECT_EQ(p->saveAs(qProgram::saveKindReport), 1);
    EXPECT_TRUE(boxes.shown().empty());
    const std::string rtf = shelltest::readFile(path("demo.rtf"));
    EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\deflang1033\\deff0", 0), 0u) << rtf.substr(0, 80);
    EXPECT_NE(rtf.find("Report text\\par\r\n"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\{braces\\}\\par}"), std::string::npos) << rtf;
    // Every LF the writer wrote became CR LF.
    for (std::size_t i = rtf.find('\n'); i != std::string::npos; i = rtf.find('\n', i + 1))
        ASSERT_TRUE(i > 0 && rtf[i - 1] == '\r') << i;
}

}  // namespace
