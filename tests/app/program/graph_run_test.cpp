// Graphs in a running program's window: a Report graph bound by the
// listing's object statement (a plain name and an indexed name in an
// imported module) follows the stores of the program; a graph the program
// inserts into the Draft keeps the values of its moment; both save as
// documents that read back frozen; an insertion that runs out of memory is
// refused and ends the run with an output error, leaking nothing.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/docfile.h"
#include "core/runtime/heap.h"
#include "kit/draw/bitmap.h"
#include "document/embed/factories.h"
#include "objects/graph/graph.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;
using shelltest::values;

class GraphRun : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    qProgram& openProgram(const std::string& name, const std::string& listing) {
        qProgram* p = open(assemble(name, listing));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    void run(qProgram& p) {
        send(cmd::run);
        passes(1);
    }
    static qGraph* graphOf(qDocView* d, int index = 0) {
        return dynamic_cast<qGraph*>(d->model().objects.liveObject(index));
    }
    // The document file read back.
    std::unique_ptr<qDocModel> readBack(const std::string& file) {
        qFileStream in(file.c_str(), 'r');
        in.skip(72);  // the header
        std::unique_ptr<qDocModel> doc;
        EXPECT_EQ(docfile::readDocumentBody(in, doc, dir + "/"), 0u);
        return doc;
    }
};

// A Report graph of y and of x.2 in the module Mod; the program stores into
// y, pauses, stores into stage only, pauses, ends.
const std::string boundProgram = R"(report "\o0"
reportobject graph y=y y=Mod.MAIN:x.2 legend="x" yaxis=0,10
program
  import Mod "mod.cvp"
  proc MAIN main
    var y real
    var stage real
    var one real const = 1
    var two real const = 2
    STATEMENT_LINE 0
    PUSH_VAR one
    ASSIGN stage
    PUSH_VAR two
    ASSIGN y
    PAUSE
    STATEMENT_LINE 1
    PUSH_VAR two
    ASSIGN stage
    PAUSE
    STATEMENT_LINE 2
    END_BODY
  endproc
  ref Mod.MAIN args=-1 vars=1
end
module Mod
  proc MAIN main
    var x real
    END_BODY
  endproc
end
)";

TEST_F(GraphRun, AReportGraphFollowsTheStoresOfItsVariables) {
    qProgram& p = openProgram("bound.cvx", boundProgram);
    qGraph* g = graphOf(p.report());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->traceCount, 2);
    EXPECT_EQ(g->traces[1].bareNames[0], "Mod.MAIN:x");
    EXPECT_EQ(g->traces[1].indexes[0], 2u);
    run(p);
    ASSERT_NE(g->traces[0].current[0], nullptr);
    ASSERT_NE(g->traces[1].current[0], nullptr);  // bound in the module
    EXPECT_EQ(g->traces[0].current[0], mainVar(p, "y"));
    // The drawing consumes what the checks mark: the test notes the stage of
    // the program at each refresh that drew the graph anew (its kept
    // drawing changed).
    std::vector<double> marked;
    auto picture = [g] {
        std::vector<std::uint32_t> px;
        if (const kit::Bitmap* b = g->cacheBitmap)
            for (int y = 0; y < b->height(); ++y)
                for (int x = 0; x < b->width(); ++x) {
                    std::uint32_t c = 0;
                    b->pixel(x, y, &c);
                    px.push_back(c);
                }
        return px;
    };
    std::vector<std::uint32_t> last = picture();
    probe(p.report()).afterObjectRefresh = [&] {
        std::vector<std::uint32_t> now = picture();
        if (now != last) marked.push_back(real(p, "stage"));
        last = std::move(now);
    };
    for (int i = 0; i < 1000 && (p.runState().executing || p.runState().requestPending); ++i) {
        idlePass();
        qVar* y = mainVar(p, "y");
        if (y->value) {
            EXPECT_EQ(y->flags & qVar::VAR_CHANGED, 0);  // the refresh cleared the mark
        }
    }
    probe(p.report()).afterObjectRefresh = nullptr;
    EXPECT_FALSE(p.runState().executing);
    EXPECT_EQ(marked, std::vector<double>{1.0});
    EXPECT_EQ(real(p, "stage"), 2);
}

// The program inserts a graph of the expression y + 1 (a temporary the op
// pops) with the legend "shifted", then stores into y.
const std::string insertingProgram = R"(program
  proc MAIN main
    var y real
    var start real const dims=3 data=000000000000f03f00000000000000400000000000000840
    var none real
    var one real const = 1
    var ten real const = 10
    var title string const = "shifted"
    STATEMENT_LINE 5
    PUSH_VAR start
    ASSIGN y
    STATEMENT_LINE 6
    PUSH_VAR y
    PUSH_VAR one
    ADD
    PUSH_VAR none
    PUSH_VAR none
    PUSH_VAR title
    INSERT_GRAPH 1
    STATEMENT_LINE 7
    PUSH_VAR ten
    ASSIGN y
    STATEMENT_LINE 8
    END_BODY
  endproc
end
)";

TEST_F(GraphRun, AnInsertedGraphKeepsTheValuesOfItsMoment) {
    qProgram& p = openProgram("insert.cvx", insertingProgram);
    kit::ScriptedAnswerer boxes;
    run(p);
    runToRest(p);
    for (const auto& b : boxes.shown()) ADD_FAILURE() << b.text;
    qGraph* g = graphOf(p.draft());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->traceCount, 1);
    EXPECT_NE(g->graphFlags & qGraph::keepData, 0);
    EXPECT_EQ(g->traces[0].nameText, "shifted");
    EXPECT_EQ(values(g->traces[0].current[0]), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(g->traces[0].current[1], nullptr);
    EXPECT_EQ(real(p, "y"), 10);

    // Saved as a Draft file it reads back frozen, and saves the same bytes.
    const std::string first = save(p.draft(), "draft.drf");
    std::unique_ptr<qDocModel> back = readBack(first);
    ASSERT_TRUE(back);
    auto* again = dynamic_cast<qGraph*>(back->objects.liveObject(0));
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->graphFlags & qGraph::keepData, 0);
    EXPECT_EQ(values(again->traces[0].current[0]), (std::vector<double>{2, 3, 4}));
    const std::string second = path("again.drf");
    {
        qFileStream out(second.c_str(), 'w');
        ASSERT_EQ(docfile::writeDocumentFile(out, *back), 1);
        ASSERT_TRUE(out.close());
    }
    EXPECT_EQ(shelltest::readFile(first), shelltest::readFile(second));
}

TEST_F(GraphRun, AProgramsGraphOfTwentyTracesKeepsSixteen) {
    std::string ops = "    STATEMENT_LINE 0\n    PUSH_VAR start\n    ASSIGN y\n";
    for (int i = 0; i < 20; ++i) ops += "    PUSH_VAR y\n    PUSH_VAR none\n    PUSH_VAR none\n    PUSH_VAR title\n";
    ops += "    INSERT_GRAPH 20\n";
    const std::string listing = shelltest::mainProgram(
        "", "    var y real\n    var none real\n    var title string const = \"t\"\n"
            "    var start real const dims=3 data=000000000000f03f00000000000000400000000000000840\n",
        ops);
    qProgram& p = openProgram("twenty.cvx", listing);
    kit::ScriptedAnswerer boxes;
    run(p);
    runToRest(p);
    EXPECT_TRUE(boxes.shown().empty());
    qGraph* g = graphOf(p.draft());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->traceCount, 16);
    // On a file 16 styles, on a tape all 32.
    const std::string file = path("twenty.bin");
    std::uint64_t fileBytes = 0;
    {
        qFileStream out(file.c_str(), 'w');
        ASSERT_EQ(g->writeToFile(out), 1);
        ASSERT_TRUE(out.close());
        fileBytes = shelltest::readFile(file).size();
    }
    qTape tape(64);
    g->writeToTape(tape);
    EXPECT_EQ(tape.position(), fileBytes - 1 + 16 * 19);
}

TEST_F(GraphRun, AReportSavedWithItsDataReadsBackFrozen) {
    qProgram& p = openProgram("bound.cvx", boundProgram);
    run(p);
    runToRest(p);
    const std::string file = save(p.report(), "report.rep");
    std::unique_ptr<qDocModel> back = readBack(file);
    ASSERT_TRUE(back);
    auto* g = dynamic_cast<qGraph*>(back->objects.liveObject(0));
    ASSERT_NE(g, nullptr);
    EXPECT_NE(g->graphFlags & qGraph::keepData, 0);
    EXPECT_TRUE(g->traces[0].frozen());
    EXPECT_EQ(values(g->traces[0].current[0]), std::vector<double>{2});
    // x never got a value: nothing of it was kept.
    EXPECT_EQ(g->traces[1].current[0], nullptr);
}

TEST_F(GraphRun, AnInsertionWithoutMemoryIsRefused) {
    static qProgramObjectHook real = nullptr;
    static std::uint64_t failAt = 0;
    static std::int64_t leaked = 0;
    real = programGraphHook();
    ASSERT_NE(real, nullptr);
    // The graph's allocations fail from the n-th on while it is made; a
    // graph made first without failures settles the Draft's colour table.
    setProgramGraphHook([](qDocInfo* owner, qVar* const (*tables)[qOutputTarget::maxTraces], int count) {
        delete real(owner, tables, count);
        const std::int64_t live = heap::liveBlocks();
        qObject* made;
        {
            heap::FailureGuard fail(failAt);
            made = real(owner, tables, count);
        }
        if (!made) leaked += heap::liveBlocks() - live;
        return made;
    });
    bool made = false;
    for (failAt = 0; failAt < 60 && !made; ++failAt) {
        SCOPED_TRACE(failAt);
        qProgram& p = openProgram("insert-" + std::to_string(failAt) + ".cvx", insertingProgram);
        kit::ScriptedAnswerer boxes;
        run(p);
        runToRest(p);
        made = graphOf(p.draft()) != nullptr;
        if (!made) {
            ASSERT_EQ(boxes.shown().size(), 2u);
            EXPECT_EQ(boxes.shown()[0].text.rfind("Cannot insert Graph", 0), 0u);
            // The line the program stands at when the window sees the failure.
            const std::string& error = boxes.shown()[1].text;
            EXPECT_EQ(error.rfind("Error at line ", 0), 0u) << error;
            EXPECT_NE(error.find(": Output error   "), std::string::npos) << error;
        }
    }
    setProgramGraphHook(real);
    EXPECT_TRUE(made);
    EXPECT_GT(failAt, 2u);
    EXPECT_EQ(leaked, 0);
}

TEST_F(GraphRun, ADamagedGraphFailsItsDocumentAndLeavesTheOthers) {
    qProgram& p = openProgram("bound.cvx", boundProgram);
    run(p);
    runToRest(p);
    const std::string good = shelltest::readFile(save(p.report(), "good.rep"));
    // The graph's record: its letter, then the common part (the tag, two
    // f64 and the flags), then the trace count, made 33.
    const std::size_t at = good.find("G\x0c");
    ASSERT_NE(at, std::string::npos);
    std::string damaged = good;
    damaged[at + 19] = 33;
    damaged[at + 20] = 0;
    shelltest::writeFile(path("damaged.rep"), damaged);
    kit::ScriptedAnswerer boxes;
    EXPECT_EQ(open(path("damaged.rep")), nullptr);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_NE(boxes.shown()[0].text.find("damaged.rep: Read error."), std::string::npos) << boxes.shown()[0].text;
    // The window that was open keeps its documents as they were.
    EXPECT_EQ(frame->activeProgram(), &p);
    qGraph* g = graphOf(p.report());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->traceCount, 2);
    EXPECT_EQ(shelltest::readFile(save(p.report(), "again.rep")), good);
}

}  // namespace
