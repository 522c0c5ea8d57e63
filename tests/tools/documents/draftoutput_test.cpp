// Program output end to end: listings assembled with the test assembler, run
// by the executor into a real Draft (the document editor in a window, its
// lines broken with the fixed metrics of the editor tests and painted into
// the pane's picture), slice by slice as the program window runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "document/editor/doceditor.h"
#include "document/embed/keptobject.h"
#include "document/embed/object.h"
#include "document/embed/outputobjects.h"
#include "document/para/paraspec.h"
#include "interp/run/executor.h"
#include "kit/dialogs/message.h"
#include "tests/document/doc_bytes.h"
#include "tests/document/docedit_fixture.h"
#include "tests/document/docpane_fixture.h"
#include "tests/tools/run_support.h"
#include "tools/draftrun.h"

namespace {

using doctest::Bytes;

// A program whose main body runs `body` after line 0's statement mark.
std::string program(const std::string& body, const std::string& vars = "") {
    return "program\n"
           "  proc MAIN main\n" +
           vars +
           "    STATEMENT_LINE 0\n" + body +
           "    END_BODY\n"
           "  endproc\n"
           "end\n";
}

// A string variable and the op that prints it.
std::string print(const std::string& var, const char* op = "PRINT_TEXT") {
    return "    PUSH_VAR " + var + "\n    " + op + " 1\n";
}

std::string vectorData(const std::vector<double>& v) {
    std::string hex;
    char buf[3];
    for (double d : v) {
        unsigned char b[8];
        std::memcpy(b, &d, 8);
        for (unsigned char c : b) {
            std::snprintf(buf, sizeof buf, "%02X", c);
            hex += buf;
        }
    }
    return hex;
}

class DraftOutput : public doctest::PaneFixture {
protected:
    // An empty Draft in the window, painting, laid out, not interactive and
    // taking program output, as the program window starts a run.
    void makeDraft() {
        makePane();
        editor->makeDraft();
        ASSERT_TRUE(editor->initEmptyDocument());
        idleUntilDone();
        editor->setCaretEnabled(false);
        editor->beginProgramOutput();
    }

    // Runs the listing to its end into the Draft; the last answer.
    int run(const std::string& listing) {
        prog = std::make_unique<runtest::Program>(listing, editor.get());
        EXPECT_TRUE(prog->linked());
        int status = 0;
        return prog->runToEnd(&status);
    }

    std::string text(int k) {
        qEditLine* l = editor->lineRecord(para(k));
        return l && l->text ? std::string(l->text, static_cast<std::size_t>(l->length)) : std::string();
    }
    // Main-text paragraphs (the separator after the last not counted).
    int paragraphs() { return editor->lineCount() - 1 - para(0); }
    // The caret as (main-text paragraph, offset).
    std::pair<int, int> caret() { return {editor->caret.paragraph - para(0), editor->caret.offset}; }
    int lineCountOf(int k) {
        int n = 0;
        for (const qDocLine* l = editor->paraSpec(para(k))->lines; l; l = l->next) ++n;
        return n;
    }

    std::unique_ptr<runtest::Program> prog;
};

// --- the edge cases of the output position --------------------------------------------------------------

TEST_F(DraftOutput, PrintedLinesMakeParagraphsAndTheCaretFollows) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> paragraphs;
        std::pair<int, int> caret;
    } cases[] = {
        {"a line into an empty Draft", print("abc", "PRINT_LINE"), {"abc ", ""}, {1, 0}},
        {"two texts join", print("a") + print("b"), {"a b "}, {0, 4}},
        {"an empty print changes nothing", "    PRINT_TEXT 0\n", {""}, {0, 0}},
        {"a lone line feed splits at the caret", print("a") + "    PRINT_LINE 0\n" + print("b"), {"a ", "b "}, {1, 2}},
        // The layout turns the stray line feed into a 0 byte.
        {"a page: line feed and page break stay in the paragraph", print("a", "PRINT_PAGE") + print("b"),
         {std::string("a \0\fb ", 6)}, {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeDraft();
        ASSERT_EQ(run(program(c.body, "    var a string const = \"a\"\n    var b string const = \"b\"\n"
                                      "    var abc string const = \"abc\"\n")),
                  0);
        ASSERT_EQ(paragraphs(), static_cast<int>(c.paragraphs.size()));
        for (int k = 0; k < paragraphs(); ++k) EXPECT_EQ(text(k), c.paragraphs[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(caret(), c.caret);
        // Laid out when the op returned: nothing waits; nothing to undo.
        EXPECT_FALSE(editor->isBusy());
        EXPECT_EQ(editor->canUndo(), 0);
        for (int k = 0; k < paragraphs(); ++k) EXPECT_NE(editor->paraSpec(para(k))->lines, nullptr) << k;
    }
}

TEST_F(DraftOutput, APrintPageOpensANewPage) {
    makeDraft();
    ASSERT_EQ(run(program(print("a", "PRINT_PAGE") + print("b", "PRINT_LINE"),
                          "    var a string const = \"first\"\n    var b string const = \"second\"\n")),
              0);
    ASSERT_EQ(editor->pageCount(), 2);
    // The page break code ends page 0; "second" opens page 1.
    EXPECT_EQ(text(0), std::string("first \0\fsecond ", 15));
    EXPECT_EQ(editor->pages.at(1).firstParagraph, para(0));
    EXPECT_EQ(editor->pages.at(1).firstLine, 1);
    EXPECT_EQ(editor->pages.at(1).pageBreak, 1);
    EXPECT_EQ(caret(), std::make_pair(1, 0));
    EXPECT_EQ(editor->caret.page, 1);
}

TEST_F(DraftOutput, AGraphAfterTextEndsItsParagraph) {
    makeDraft();
    const std::string vars = "    var x string const = \"x\"\n    var y real const dims=3 data=" +
                             vectorData({1, 4, 9}) + "\n    var t string const = \"squares\"\n";
    ASSERT_EQ(run(program(print("x") + "    PUSH_VAR y\n    PUSH_VAR y\n    PUSH_VAR y\n    PUSH_VAR t\n"
                                       "    INSERT_GRAPH 1\n",
                          vars)),
              0);
    ASSERT_EQ(paragraphs(), 2);
    EXPECT_EQ(text(0), std::string("x \x15\x20\x20", 5) + std::string(1, '\0'));
    EXPECT_EQ(text(1), "");
    EXPECT_EQ(caret(), std::make_pair(1, 0));
    qObject* graph = editor->objects.liveObject(0);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->getTypeId(), 'G');
    // Three by two units of the document.
    const double unit = editor->docInfo.unitsInch ? 25.4 : 25.0;
    EXPECT_DOUBLE_EQ(graph->width, 3 * unit);
    EXPECT_DOUBLE_EQ(graph->height, 2 * unit);
    // The anchor's line is as high as the graph.
    EXPECT_GT(editor->paraSpec(para(0))->lines->height, 49.0);
}

TEST_F(DraftOutput, AfterAPauseOutputGoesOnAtTheEndNotAtTheMovedCaret) {
    makeDraft();
    ASSERT_EQ(run(program(print("a", "PRINT_LINE") + print("a", "PRINT_LINE"), "    var a string const = \"one\"\n")),
              0);
    editor->endProgramOutput();
    // Back where the run's output began.
    EXPECT_EQ(caret(), std::make_pair(0, 0));
    editor->setCaretEnabled(true);
    editor->moveToDocumentStart();
    editor->setCaretEnabled(false);
    editor->beginProgramOutput();
    EXPECT_EQ(caret(), std::make_pair(2, 0));
    ASSERT_EQ(run(program(print("a"), "    var a string const = \"two\"\n")), 0);
    EXPECT_EQ(text(2), "two ");
    EXPECT_EQ(paragraphs(), 3);
}

TEST_F(DraftOutput, ClearDraftLeavesOneEmptyParagraphAndOutputStartsThere) {
    makeDraft();
    ASSERT_EQ(run(program(print("a", "PRINT_LINE") + print("a", "PRINT_LINE"), "    var a string const = \"one\"\n")),
              0);
    editor->endProgramOutput();
    editor->clearAll();
    EXPECT_EQ(paragraphs(), 1);
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(editor->objects.count(), 0);
    editor->setUrgent();
    idleUntilDone();
    editor->beginProgramOutput();
    EXPECT_EQ(caret(), std::make_pair(0, 0));
    ASSERT_EQ(run(program(print("a"), "    var a string const = \"two\"\n")), 0);
    EXPECT_EQ(text(0), "two ");
    EXPECT_EQ(paragraphs(), 1);
}

TEST_F(DraftOutput, APrintLoopKeepsTheEndOfTheOutputInView) {
    makeDraft();
    const std::string listing = "program\n  proc MAIN main\n    var i real\n    var one real const = 1\n"
                                "    var zero real const = 0\n    var limit real const = 60\n    STATEMENT_LINE 0\n"
                                "    PUSH_VAR zero\n    ASSIGN i\ntop:\n    STATEMENT_LINE 1\n"
                                "    PUSH_VAR i\n    PUSH_VAR limit\n    CMP_LT\n    JUMP_IF_FALSE done\n"
                                "    PUSH_VAR one\n    ADD_STORE i\n    PUSH_VAR i\n    PRINT_LINE 1\n    JUMP top\n"
                                "done:\n    STATEMENT_LINE 2\n    END_BODY\n  endproc\nend\n";
    ASSERT_EQ(run(listing), 0);
    ASSERT_EQ(paragraphs(), 61);
    EXPECT_EQ(text(59), "60 ");
    EXPECT_EQ(caret(), std::make_pair(60, 0));
    // 61 lines of 21 pixels in a pane of 320: scrolled, the caret's line
    // inside the view.
    EXPECT_GT(editor->vertScrollInfo.position, 0);
    const kit::Rect view = editor->getViewRect();
    EXPECT_GE(editor->rowOf(editor->caret.y - editor->caret.lineHeight), view.top);
    EXPECT_LE(editor->rowOf(editor->caret.y), view.bottom);
}

// --- long prints ---------------------------------------------------------------------------------------------

TEST_F(DraftOutput, A100000BytePrintArrivesWhole) {
    makeDraft();
    // Nine fields of 11,111 characters and the line feed: 100,000 bytes.
    std::string pushes;
    for (int i = 0; i < 9; ++i) pushes += "    PUSH_VAR seven\n";
    ASSERT_EQ(run(program("    SET_FIELD_WIDTH 11111\n" + pushes + "    PRINT_LINE 9\n", "    var seven real const = 7\n")),
              0);
    // Paragraphs of at most 32,667 bytes, then the empty paragraph the run
    // started in, where the caret stands.
    ASSERT_EQ(paragraphs(), 5);
    std::string all;
    for (int k = 0; k < 4; ++k) {
        EXPECT_LE(text(k).size(), 32667u);
        all += text(k);
    }
    std::string field = std::string(11110, ' ') + "7", expected;
    for (int i = 0; i < 9; ++i) expected += field;
    EXPECT_EQ(all, expected);
    EXPECT_EQ(text(0).size(), 32667u);
    EXPECT_EQ(text(4), "");
    EXPECT_EQ(caret(), std::make_pair(4, 0));
    EXPECT_EQ(editor->outputFailed, 0);
    EXPECT_FALSE(editor->isBusy());
}

TEST_F(DraftOutput, TextPastAFullParagraphGoesOnInTheNext) {
    makeDraft();
    const std::string big(32660, 'x');
    editor->insertText(big.data(), big.size());
    editor->insertText("0123456789", 10);
    ASSERT_EQ(paragraphs(), 2);
    EXPECT_EQ(text(0), big);
    EXPECT_EQ(text(1), "0123456789");
    EXPECT_EQ(caret(), std::make_pair(1, 10));
    // The next print goes on after it; its line feed ends that paragraph.
    editor->insertText("ab\n", 3);
    ASSERT_EQ(paragraphs(), 3);
    EXPECT_EQ(text(1), "0123456789ab");
    EXPECT_EQ(caret(), std::make_pair(2, 0));
    // A fallback text that ends in a line feed puts the caret into the
    // paragraph the line feed makes, inside the store.
    editor->insertText(big.data(), big.size());
    const std::string more = std::string(20, 'y') + "\n";
    editor->insertText(more.data(), more.size());
    ASSERT_EQ(paragraphs(), 5);
    EXPECT_EQ(text(3), std::string(20, 'y'));
    EXPECT_EQ(text(4), "");
    EXPECT_EQ(caret(), std::make_pair(4, 0));
    EXPECT_LT(editor->caret.paragraph, editor->lineCount());
    EXPECT_EQ(editor->outputFailed, 0);
}

TEST_F(DraftOutput, EveryByteValueIsStoredAndLaidOutWithCodesCutAtTheParagraphEnd) {
    makeDraft();
    // All 256 byte values starting at the object code 21, after so many
    // bytes that the paragraph ends two bytes into that code.
    std::string text(32667 - 2, 'w');
    for (int b = 0; b < 256; ++b) text += static_cast<char>((21 + b) & 0xFF);
    editor->insertText(text.data(), text.size());
    // Two paragraphs of text before the empty one the output started in.
    ASSERT_EQ(paragraphs(), 3);
    EXPECT_EQ(this->text(0).size(), 32667u);
    EXPECT_EQ(this->text(0).substr(32665), std::string("\x15\x16", 2));
    EXPECT_EQ(this->text(1).size(), 254u);
    EXPECT_EQ(this->text(2), "");
    EXPECT_EQ(caret(), std::make_pair(1, 254));
    EXPECT_FALSE(editor->isBusy());
    for (int k = 0; k < 3; ++k) EXPECT_NE(editor->paraSpec(para(k))->lines, nullptr);
    // Printed again after itself and painted, the whole document scrolled
    // through: still clean.
    editor->insertText(text.data(), text.size());
    const std::size_t paints = editor->painted.size();
    for (int line = 0; line <= editor->vertScrollInfo.maximum; line += 4) showAt(0, line);
    EXPECT_GT(editor->painted.size(), paints + 2);
    EXPECT_EQ(editor->outputFailed, 0);
}

// --- graphs and tables saved and read back -------------------------------------------------------------

TEST_F(DraftOutput, AGraphAndATableAreSavedWithTheDraftAndReadBackByteExact) {
    makeDraft();
    const std::string vars = "    var y real const dims=3 data=" + vectorData({1, 4, 9}) + "\n    var x real const dims=3 data=" +
                             vectorData({1, 2, 3}) + "\n    var name string const = \"squares\"\n";
    const std::string listing = program(
        "    PUSH_VAR y\n    PUSH_VAR x\n    PUSH_VAR x\n    PUSH_VAR name\n    INSERT_GRAPH 1\n"
        "    PUSH_VAR x\n    PUSH_VAR name\n    PUSH_VAR y\n    PUSH_VAR y\n    INSERT_TABLE 2\n",
        vars);
    ASSERT_EQ(run(listing), 0);
    ASSERT_EQ(editor->objects.count(), 2);
    auto* graph = dynamic_cast<qKeptObject*>(editor->objects.liveObject(0));
    auto* table = dynamic_cast<qKeptObject*>(editor->objects.liveObject(1));
    ASSERT_TRUE(graph && table);
    EXPECT_EQ(graph->getTypeId(), 'G');
    EXPECT_EQ(table->getTypeId(), 'T');
    // The graph: one trace named y, x, x, legend "squares", then the styles.
    doctest::ByteWriter head;
    head.i16(1).str("y").str("x").str("x").str("squares");
    EXPECT_EQ(Bytes(graph->bytes(), graph->bytes() + head.bytes.size()), head.bytes);
    // After the 32 styles the keep byte; after layout, titles, two axes
    // and the legend the trace's snapshot mask: Y, X and third all usable.
    ASSERT_GT(graph->size(), 805u);
    EXPECT_EQ(graph->bytes()[24 + 32 * 19], 4);
    EXPECT_EQ(graph->bytes()[24 + 32 * 19 + 1 + 52 + 13 + 2 * 42 + 22], 7);
    // The table: two columns, x headed "squares", y headed by its own name.
    doctest::ByteWriter columns;
    columns.i16(2).str("x").str("squares").u8(16).u8(2).u8(0).u8(2).str("y").str("y").u8(16).u8(2).u8(0).u8(2);
    columns.u8(3).u32(0).i16(3).u8(0).i16(0).u8(10).i16(0).i16(1).u8(3).u8(1);
    EXPECT_EQ(doctest::hex(Bytes(table->bytes(), table->bytes() + columns.bytes.size())), doctest::hex(columns.bytes));
    EXPECT_EQ(table->flags & (qObject::kWidthLock | qObject::kSizeLock), qObject::kWidthLock | qObject::kSizeLock);

    editor->endProgramOutput();
    const Bytes saved = doctest::written([&](qFileStream& out) { EXPECT_EQ(editor->writeBody(out), 1); }, "draft.bin");
    qDocModel back("/nonexistent-program-folder/");
    int ok = 0;
    doctest::readBack(saved, [&](qFileStream& in) { ok = back.readBody(in); });
    ASSERT_EQ(ok, 1);
    ASSERT_EQ(back.objects.count(), 2);
    for (int i = 0; i < 2; ++i) {
        qObject* b = back.objects.liveObject(i);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getTypeId(), i == 0 ? 'G' : 'T');
    }
    const Bytes again = doctest::written([&](qFileStream& out) { EXPECT_EQ(back.writeBody(out), 1); }, "again.bin");
    EXPECT_EQ(again, saved);
}

TEST_F(DraftOutput, ATableShowsAtMost999RowsAndAMatrixColumnNone) {
    makeDraft();
    const std::string vars = "    var long real const dims=5000 data=" + std::string(5000 * 16, '0') +
                             "\n    var m real const dims=2,2 data=" + vectorData({1, 2, 3, 4}) + "\n";
    ASSERT_EQ(run(program("    PUSH_VAR m\n    PUSH_VAR m\n    INSERT_TABLE 1\n"
                          "    PUSH_VAR m\n    PUSH_VAR m\n    PUSH_VAR long\n    PUSH_VAR long\n    INSERT_TABLE 2\n",
                          vars)),
              0);
    auto* matrixOnly = dynamic_cast<qKeptObject*>(editor->objects.liveObject(0));
    auto* both = dynamic_cast<qKeptObject*>(editor->objects.liveObject(1));
    ASSERT_TRUE(matrixOnly && both);
    // The row count follows the column records: i16 count, one column of
    // "m" (4 + 4 + 4 bytes; "long" 7 + 7 + 4), flags, first element.
    auto rows = [](const qKeptObject* t, std::size_t columnBytes) {
        std::int16_t n = 0;
        std::memcpy(&n, t->bytes() + 2 + columnBytes + 1 + 4, 2);
        return n;
    };
    EXPECT_EQ(rows(matrixOnly, 12), 0);
    EXPECT_EQ(rows(both, 12 + 18), 999);
}

TEST_F(DraftOutput, ATableThatCannotBeBuiltLeavesNothing) {
    makeDraft();
    ASSERT_EQ(run(program(print("a"), "    var a string const = \"a\"\n")), 0);
    qVar* columns[4][qOutputTarget::maxTraces] = {};
    columns[0][0] = columns[1][0] = prog->mainVar("a");
    kit::ScriptedAnswerer answers;
    {
        heap::FailureGuard noMemory(0);
        editor->insertTable(columns, 1);
    }
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Cannot insert Table");
    EXPECT_EQ(answers.shown()[0].caption, "Pelmor");
    EXPECT_EQ(editor->outputFailed, 1);
    EXPECT_EQ(editor->objects.count(), 0);
    EXPECT_EQ(paragraphs(), 1);
    EXPECT_EQ(text(0), "a ");
}

TEST_F(DraftOutput, ATableWhoseAnchorCannotGoInLeavesItsEntryFree) {
    makeDraft();
    ASSERT_EQ(run(program(print("a"), "    var a string const = \"a\"\n")), 0);
    qVar* columns[4][qOutputTarget::maxTraces] = {};
    columns[0][0] = columns[1][0] = prog->mainVar("a");
    // The allocations of building the table's record and of the list's
    // first entries; the next one, for the anchor's paragraph, fails.
    heap::resetCounters();
    delete outputobjects::makeTable(&editor->docInfo, columns, 1);
    const std::uint64_t build = heap::attempts();
    kit::ScriptedAnswerer answers;
    {
        heap::FailureGuard noMemory(build + 1);
        editor->insertTable(columns, 1);
    }
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Cannot insert Table");
    EXPECT_EQ(editor->outputFailed, 1);
    ASSERT_EQ(editor->objects.count(), 1);
    EXPECT_EQ(editor->objects.entry(0)->object, nullptr);
    EXPECT_EQ(editor->objects.entry(0)->flags, 0);
    EXPECT_EQ(paragraphs(), 1);
    EXPECT_EQ(text(0), "a ");
}

// --- the busy protocol ------------------------------------------------------------------------------------

TEST_F(DraftOutput, APrintWaitsWhileTheClearedDraftLaysOutUnderTheUrgentFlag) {
    makeDraft();
    prog = std::make_unique<runtest::Program>(
        program(print("a", "PRINT_LINE") + "    CLEAR_DRAFT\n" + print("b", "PRINT_LINE"),
                "    var a string const = \"before\"\n    var b string const = \"after\"\n"),
        editor.get());
    int status = 0;
    // The first print goes in, Clear Draft empties the Draft and queues its
    // relayout, the second print finds the Draft busy.
    EXPECT_EQ(prog->slice(&status), qExecutor::resultSuspended);
    EXPECT_EQ(editor->flushRequested, 1);
    EXPECT_TRUE(editor->isBusy());
    EXPECT_EQ(paragraphs(), 1);
    EXPECT_EQ(text(0), "");
    // Dispatched again while still busy: suspended again, nothing printed.
    EXPECT_EQ(prog->slice(&status), qExecutor::resultSuspended);
    // The non-interactive Draft works its relayout off in the idle passes.
    EXPECT_GT(idleUntilDone(), 1);
    EXPECT_FALSE(editor->isBusy());
    EXPECT_EQ(editor->flushRequested, 0);
    EXPECT_EQ(prog->slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusEnd);
    ASSERT_EQ(paragraphs(), 2);
    EXPECT_EQ(text(0), "after ");
    EXPECT_EQ(text(1), "");
}

// --- the driver ---------------------------------------------------------------------------------------------

class DraftDriver : public DraftOutput {
protected:
    void makeDraft() {
        makePane();
        editor->makeDraft();
        ASSERT_TRUE(editor->initEmptyDocument());
    }
    std::string path(const std::string& listing, const std::string& name) {
        return runtest::writeProgram(name, listing);
    }
    // Runs the program through the driver in idle passes.
    void runThrough(tools::DraftRun& run) {
        run.start();
        int passes = 0;
        while (run.running() && passes++ < 100000) app().runIdlePasses(1);
    }
};

TEST_F(DraftDriver, RunsInIdlePassesReadsAndClearsTheNewOutputFlag) {
    makeDraft();
    tools::DraftRun run(*editor);
    ASSERT_TRUE(run.open(path(program(print("a", "PRINT_LINE") + print("a", "PRINT_LINE"),
                                      "    var a string const = \"line\"\n"),
                              "driver_ok.cvx")));
    // The Draft is still laying out its empty document: the run waits.
    run.start();
    EXPECT_TRUE(editor->isBusy());
    app().runIdlePasses(1);
    EXPECT_GE(run.waits(), 1);
    EXPECT_EQ(editor->flushRequested, 1);
    int passes = 0;
    while (run.running() && passes++ < 1000) app().runIdlePasses(1);
    EXPECT_EQ(run.finalStatus(), "End of program");
    EXPECT_EQ(run.executor().outputPending, 0);
    EXPECT_EQ(text(0), "line ");
    EXPECT_EQ(text(1), "line ");
    // The run's bracket is closed: interactive again, the caret where the
    // output began.
    EXPECT_EQ(editor->interactive, 1);
    EXPECT_EQ(editor->programOutput, 0);
    EXPECT_EQ(caret(), std::make_pair(0, 0));
}

TEST_F(DraftDriver, ARefusedStoreBecomesAnOutputErrorAtItsLine) {
    makeDraft();
    idleUntilDone();
    tools::DraftRun run(*editor);
    const std::string listing = "program\n  proc MAIN main\n    var a string const = \"refused\"\n"
                                "    STATEMENT_LINE 0\n    STATEMENT_LINE 1\n    STATEMENT_LINE 2\n" +
                                print("a", "PRINT_LINE") + "    END_BODY\n  endproc\nend\n";
    ASSERT_TRUE(run.open(path(listing, "driver_refused.cvx")));
    kit::ScriptedAnswerer answers;
    run.start();
    {
        heap::FailureGuard noMemory(0);
        while (run.running()) run.slice();
    }
    // Silent in the Draft; the driver's message names the print's line.
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Error at line 3: Output error   ");
    EXPECT_EQ(answers.shown()[0].caption, "Pelmor");
    EXPECT_EQ(run.finalStatus(), "Error at line 3: Output error   ");
    EXPECT_EQ(text(0), "");
}

TEST_F(DraftDriver, AFullObjectListRefusesTheGraphAndLeavesNothing) {
    makeDraft();
    idleUntilDone();
    for (int i = 0; i < qDocModel::kMaxObjects; ++i)
        ASSERT_EQ(editor->objects.add(new qKeptObject('G', &editor->docInfo)), i);
    tools::DraftRun run(*editor);
    const std::string vars = "    var y real const dims=3 data=" + vectorData({1, 4, 9}) + "\n";
    ASSERT_TRUE(run.open(path(program("    PUSH_VAR y\n    PUSH_VAR y\n    PUSH_VAR y\n    PUSH_VAR y\n"
                                      "    INSERT_GRAPH 1\n",
                                      vars),
                              "driver_full.cvx")));
    kit::ScriptedAnswerer answers;
    runThrough(run);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].text, "Cannot insert Graph");
    EXPECT_EQ(answers.shown()[0].style & kit::mb::iconMask, kit::mb::iconExclamation);
    EXPECT_EQ(answers.shown()[1].text, "Error at line 1: Output error   ");
    EXPECT_EQ(paragraphs(), 1);
    EXPECT_EQ(text(0), "");
    EXPECT_EQ(editor->objects.count(), qDocModel::kMaxObjects);
}

}  // namespace

namespace {

// --- the executor's side ------------------------------------------------------------------------------------

TEST(OutputOps, APrintLongerThanTheOldBufferReachesTheTargetWhole) {
    qTextOutput out;
    std::string pushes;
    for (int i = 0; i < 4; ++i) pushes += "    PUSH_VAR seven\n";
    runtest::Program p(program("    SET_FIELD_WIDTH 10000\n" + pushes + "    PRINT_TEXT 4\n", "    var seven real const = 7\n"),
                       &out);
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    const std::string field = std::string(9999, ' ') + "7";
    EXPECT_EQ(out.text(), field + field + field + field);
}

TEST(OutputOps, ABusyTargetIsMarkedUrgentEachTimeTheOpWaits) {
    qTextOutput out;
    out.busyFlag = true;
    runtest::Program p(program(print("a", "PRINT_LINE"), "    var a string const = \"a\"\n"), &out);
    int status = 0;
    EXPECT_EQ(p.slice(&status), qExecutor::resultSuspended);
    EXPECT_EQ(p.slice(&status), qExecutor::resultSuspended);
    EXPECT_EQ(out.urgentMarks, 2);
    out.busyFlag = false;
    EXPECT_EQ(p.slice(&status), 0);
    EXPECT_EQ(out.urgentMarks, 2);
    EXPECT_EQ(out.text(), "a \n");
}

}  // namespace
