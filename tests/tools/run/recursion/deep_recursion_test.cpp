// Recursions that never reach their base case and recursions that go deep
// on purpose, on the general path, the op-by-op fast paths and the bodies'
// internal code: a runaway one ends with the memory error once its copies
// would pass the run's budget (or with the stack error when it recurses
// through nested runs), the same on every way, and the memory the run takes
// stays within the budget; a deep one gives its value. (Every allocation of
// a short recursive run failing in turn is tests/allocfail's.)
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "interp/run/frames.h"
#include "tests/support/counted_bytes.h"
#include "tests/support/memory_limit.h"
#include "tests/tools/corpus.h"
#include "tests/tools/run/libraries/dll_support.h"
#include "tests/tools/run/recursion/recursion_listings.h"
#include "tests/tools/run_support.h"

namespace {

using namespace recursion;

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when it
// cannot be read.
long long statusBytes(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::atoll(line.c_str() + field.size() + 1) * 1024;
    return -1;
}

// The peak of the process's resident memory starts again from what it holds
// now.
void restartPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct Case {
    const char* what;
    std::string listing;
    std::string expected;
    RecursionBudget budget;
    // The most a run may take (0: all of the budget): the frames' figure
    // where the levels hold scalars only.
    std::size_t most = 0;
    // What one level holds beyond its frame and scalars (the array of its
    // local), which a run may hold twice over beyond the budget: the first
    // level runs in the function's own record, which is no copy and is
    // charged nothing, and the level whose call the budget refuses made its
    // array before that call counted it.
    std::size_t level = 0;
};

// What a run takes is bounded twice. The heap counts the blocks it hands
// out, the frames and values of the levels, exactly. The process's resident
// memory covers besides what comes from the C++ allocator (the characters
// of texts), but it may be more than the blocks: the system faults whole
// huge pages in where it grants them, so the huge page at either end of
// what the run filled may come in whole (`rounding`), and a sanitizer
// build's heap gives every block room around it and keeps freed blocks a
// while before it hands their memory out again, so that there a level takes
// up to twice its memory (`heapFactor`).
#if defined(__SANITIZE_ADDRESS__)
constexpr long long heapFactor = 2;
#else
constexpr long long heapFactor = 1;
#endif
constexpr long long rounding = 2 * (2 << 20);

constexpr std::size_t mib = std::size_t{1} << 20;
constexpr RecursionBudget small{8 * mib, 8 * mib};
constexpr RecursionBudget roomy{96 * mib, 96 * mib};
// Frames as small as `small`, what the levels hold beside them as much as
// `roomy`: the default budget's shape.
constexpr RecursionBudget split{8 * mib, 96 * mib};

// Each case on the three ways, under its budget: the same end (answer,
// message, text, variables) and the same op count on each, and what each
// run took beyond what the process held before it (the most the heap's
// blocks held at once, and the peak of resident memory) no more than the
// case allows. The runs of a case are made in a child process under a
// memory limit of its own (twice what the case allows), so that a budget
// that no longer holds fails the case, not the machine.
void expectTheSameEndWithinTheBudget(const std::vector<Case>& cases) {
    const corpus::NotKept notKept;
    for (const Case& c : cases) {
        const long long most = static_cast<long long>((c.most ? c.most : c.budget.all) + 2 * c.level);
        const long long mostResident = heapFactor * most + rounding;
        const testsupport::ChildRun run = testsupport::runWithinMemory(2 * heapFactor * most, [&] {
            // What a process takes once, on its first run on each way, is
            // not a case's.
            for (int way = 0; way < 3; ++way)
                runtest::pathReport(program(callAt(1, "f", "two"), linear("f", "f", 11)), way > 0, nullptr, {}, way == 2);
            std::ostringstream out;
            for (int way = 0; way < 3; ++way) {
                runtest::Program p(c.listing);
                if (p.linked()) p.ex().setRecursionBudget(c.budget);
                const long long before = statusBytes("VmRSS");
                restartPeak();
                std::uint64_t ops = 0;
                const testsupport::CountedBytes counted;
                const std::string report = runtest::pathReport(p, way > 0, &ops, {"r", "s", "u"}, way == 2);
                out << report << '\n' << ops << '\n' << counted.peak() << ' ' << statusBytes("VmHWM") - before << '\n';
            }
            return out.str();
        });
        EXPECT_EQ(run.failure, "") << c.what;
        std::istringstream answer(run.answer);
        std::string report, ops[3];
        long long blocks = 0, resident = 0;
        for (int way = 0; way < 3; ++way) {
            std::getline(answer, report);
            std::getline(answer, ops[way]);
            answer >> blocks >> resident;
            answer.ignore(1);
            EXPECT_EQ(report, c.expected) << c.what << ", way " << way;
            EXPECT_LT(blocks, most) << c.what << ", way " << way << ": the heap's blocks";
            EXPECT_LT(resident, mostResident) << c.what << ", way " << way << ": resident memory";
        }
        EXPECT_EQ(ops[1], ops[0]) << c.what;
        EXPECT_EQ(ops[2], ops[0]) << c.what;
    }
}

const char* const outOfMemory = "Fatal Error at line 14: Memory allocation failed    |  | r = undefined | s = undefined";

TEST(DeepRecursion, ARunawayEndsWithTheMemoryErrorAndADeepOneGivesItsValue) {
    const std::string f = linear("f", "f", 11);
    const std::string a = linear("a", "b", 11);
    const std::string b = linear("b", "a", 11);
    expectTheSameEndWithinTheBudget({
        {"linear, stopping on errors", program(callAt(1, "f", "big"), f),
         std::string("result -36 status 0 | ") + outOfMemory + " | u = undefined", small},
        {"linear, errors latched", program(callAt(1, "f", "big"), f, true),
         std::string("result -36 status 0 | ") + outOfMemory + " | u = undefined", small},
        {"linear, a division by zero trapped at every level",
         program(callAt(1, "t", "big"), linear("t", "t", 11, divides), true),
         std::string("result -36 status 0 | ") + outOfMemory + " | u = undefined", small},
        {"linear, a division by zero stopping the run at the first level",
         program(callAt(1, "t", "big"), linear("t", "t", 11, divides)),
         "result -2 status 0 | Error at line 13: Division by zero    |  | r = undefined | s = undefined | u = undefined",
         small},
        {"mutual", program(callAt(1, "a", "big"), a + b),
         std::string("result -36 status 0 | ") + outOfMemory + " | u = undefined", small},
        {"a tree in the light form, after fib(15) left spare copies",
         program(callAt(1, "fib", "fifteen") + callAt(2, "fib", "big", "s"), fib),
         "result -36 status 0 | Fatal Error at line 32: Memory allocation failed    |  | r = 610 | s = undefined | "
         "u = undefined",
         small},
        {"linear, 100,000 levels", program(callAt(1, "f", "deep"), f),
         "result 0 status 3 |  | r = 100000 | s = undefined | u = 0", roomy},
    });
}

// r = f(levels, w), w an array of `elements` reals and each level passing
// the next w + 1: a recursion `levels` deep whose levels each hold a
// vector of their own (names of the globals of program()).
std::string levelsHolding(const std::string& levels, const std::string& elements) {
    return program("    STATEMENT_LINE 1\n    PUSH_GLOBAL " + elements + "\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL zero\n"
                   "    DIMENSION w\n    PUSH_GLOBAL " + levels + "\n    PUSH_VAR w\n    CALL f\n    ASSIGN r\n",
                   passing("f", 20, vectorPlusOne), false, "    var w real\n");
}

// The end of a run that the budget stops at `line`.
std::string atLine(int line) {
    return "result -36 status 0 | Fatal Error at line " + std::to_string(line) +
           ": Memory allocation failed    |  | r = undefined | s = undefined | u = undefined";
}

const std::string arrayInALocal =
    "    PUSH_GLOBAL lots\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL zero\n    DIMENSION w\n";
// What that array takes of the heap: its 100,000 reals and its records.
constexpr std::size_t arrayInALocalBytes = 100000 * sizeof(double) + 1024;

// Levels that hold more than scalars count what they hold: a recursion
// that runs away with a vector argument growing at each level, a text
// argument growing so, a 30 x 30 matrix or an array of 100,000 reals in a
// local of each level ends at the budget all the same; one that goes 2,000
// levels deep, each holding a vector of 1,000 reals, gives its value.
TEST(DeepRecursion, ARunawayWhoseLevelsHoldValuesEndsAtTheBudget) {
    const std::string matrix = "    PUSH_GLOBAL thirty\n    IDENTITY_MATRIX\n    ASSIGN m\n";
    expectTheSameEndWithinTheBudget({
        {"a vector argument grown at each level", program(callWithTwoAt(1, "f", "big", "one"), passing("f", 20, vectorGrown)),
         atLine(23), small},
        {"a text argument grown at each level", program(callWithTwoAt(1, "f", "big", "text"), passing("f", 20, textGrown)),
         atLine(23), small},
        {"a 30 x 30 matrix in a local", program(callAt(1, "f", "big"), linear("f", "f", 11, matrix, "    var m real\n")),
         atLine(14), small},
        {"100,000 reals in a local", program(callAt(1, "f", "big"), linear("f", "f", 11, arrayInALocal, "    var w real\n")),
         atLine(14), small, 0, arrayInALocalBytes},
        {"2,000 levels each holding a vector of 1,000 reals",
         levelsHolding("twoThousand", "thousand"),
         "result 0 status 3 |  | r = 2000 | s = undefined | u = 0", roomy},
    });
}

// A budget whose frames may take less than all the levels hold (as the
// default's do): a runaway of scalar levels stops at the frames' figure, a
// recursion whose levels hold vectors goes past it to its end, and a
// runaway whose levels hold arrays stops at the budget's whole.
TEST(DeepRecursion, LevelsHoldingDataGoPastTheFramesFigureToTheWholeBudget) {
    expectTheSameEndWithinTheBudget({
        {"a runaway of scalar levels", program(callAt(1, "f", "big"), linear("f", "f", 11)), atLine(14), split,
         split.frames},
        {"100 levels each holding a vector of 100,000 reals (80 MB)", levelsHolding("hundred", "lots"),
         "result 0 status 3 |  | r = 100 | s = undefined | u = 0", split},
        {"a runaway whose levels hold 100,000 reals in a local",
         program(callAt(1, "f", "big"), linear("f", "f", 11, arrayInALocal, "    var w real\n")), atLine(14), split, 0,
         arrayInALocalBytes},
    });
}

// f(n) = f(n - 1) + f(0), a level holding 1,200,000 reals (more than the
// budget) when it makes its second call, which the fast paths make without
// the callee's frame: that call fails at the budget on every way alike.
TEST(DeepRecursion, ACallWithoutTheCalleesFrameMeetsTheBudgetAsAnyCall) {
    const std::string f = "  proc f args=1 types=real,real\n    var f real\n    param n\n    var a real\n    var w real\n"
                          "    BIND_ARGS 1\n    STATEMENT_LINE 11\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n"
                          "    JUMP_IF_FALSE f_rec\n    PUSH_GLOBAL zero\n    RETURN_VALUE\nf_rec:\n    STATEMENT_LINE 12\n"
                          "    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL f\n    ASSIGN a\n    STATEMENT_LINE 13\n"
                          "    PUSH_GLOBAL plenty\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL zero\n    DIMENSION w\n"
                          "    STATEMENT_LINE 14\n    PUSH_GLOBAL zero\n    CALL f\n    PUSH_VAR a\n    ADD\n    RETURN_VALUE\n"
                          "  endproc\n";
    const std::string listing = program(callAt(1, "f", "twelve"), f);
    std::uint64_t ops[3] = {};
    for (int way = 0; way < 3; ++way) {
        runtest::Program p(listing);
        if (p.linked()) p.ex().setRecursionBudget(small);
        EXPECT_EQ(runtest::pathReport(p, way > 0, &ops[way], {"r", "s", "u"}, way == 2),
                  std::string("result -36 status 0 | ") +
                      "Fatal Error at line 15: Memory allocation failed    |  | r = undefined | s = undefined | "
                      "u = undefined")
            << "way " << way;
    }
    EXPECT_EQ(ops[1], ops[0]);
    EXPECT_EQ(ops[2], ops[0]);
}

// f(12), then f(2), each level but the deepest holding an array of 1,000
// reals in a local and the deepest pausing the run: at the first pause the
// copies count the levels' arrays; at the second the copies left over from
// f(12), kept for reuse, hold no value of theirs.
TEST(DeepRecursion, LevelsCountTheirArraysAndReturnedOnesKeepNone) {
    const std::string f = "  proc f args=1 types=real,real\n    var f real\n    param n\n    var w real\n    BIND_ARGS 1\n"
                          "    STATEMENT_LINE 11\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_FALSE f_rec\n"
                          "    PAUSE\n    STATEMENT_LINE 12\n    PUSH_GLOBAL zero\n    RETURN_VALUE\nf_rec:\n"
                          "    STATEMENT_LINE 13\n    PUSH_GLOBAL thousand\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL zero\n"
                          "    DIMENSION w\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL f\n    PUSH_GLOBAL one\n"
                          "    ADD\n    RETURN_VALUE\n  endproc\n";
    const std::string listing = program(callAt(1, "f", "twelve") + callAt(2, "f", "two", "s"), f);
    constexpr std::size_t arrays = 11 * 1000 * sizeof(double);
    for (int way = 0; way < 3; ++way) {
        runtest::Program p(listing);
        ASSERT_TRUE(p.linked()) << way;
        p.ex().fastPaths = way > 0;
        p.ex().internalCode = way == 2;
        int status = 0;
        p.runToPause(&status);
        ASSERT_EQ(status, qExecutor::statusPause) << way;
        // The copies of levels 2 to 12 count their arrays (the first level
        // runs in the procedure's own record, and the deepest pauses before
        // it makes one).
        EXPECT_GT(p.ex().recursionBytes(), arrays) << way;
        EXPECT_LT(p.ex().recursionBytes(), arrays + 13 * 2000) << way;
        status = 0;
        p.runToPause(&status);
        ASSERT_EQ(status, qExecutor::statusPause) << way;
        const qTemplateFrame* t = p.ex().frame->templateFrame();
        ASSERT_EQ(t->spareCount(), 10) << way;
        for (int j = 1; j <= t->spareCount(); ++j) {
            const qFrame* spare = t->spareFromTop(j);
            // Variable 1 is the parameter's slot, empty between calls.
            for (int i : {0, 2})
                EXPECT_EQ(spare->vars[i]->value, nullptr) << "way " << way << ", spare " << j << ", variable " << i;
        }
        EXPECT_EQ(p.runToEnd(&status), 0) << way;
        EXPECT_EQ(p.real("r"), 12) << way;
        EXPECT_EQ(p.real("s"), 2) << way;
    }
}

// A library function that calls a program function back (back_loop of
// tests/tools/userlibs/back.c: f(0) + f(1) + f(2)), the function a
// recursion that runs away; and a function whose root search evaluates an
// expression that calls the function again, nested runs in nested runs.
class DeepRecursionInNestedRuns : public dlltest::BindingTest {};

TEST_F(DeepRecursionInNestedRuns, EndsWithTheMemoryOrTheStackError) {
    const std::string g = "  proc g args=1 types=real,real\n    var g real\n    param x\n    BIND_ARGS 1\n"
                          "    STATEMENT_LINE 20\n    PUSH_GLOBAL big\n    CALL f\n    RETURN_VALUE\n  endproc\n";
    const std::string lib =
        "  dllproc lib args=2 alias=\"back_loop\"\n    desc 8 0 1 0 0\n    desc 11 0 0 0 0\n"
        "      back 8 0 1 0 0 0\n      back 8 0 1 0 0 0\n    desc 5 0 1 0 0\n    var lib real\n  endproc\n";
    std::string callBack = program("    STATEMENT_LINE 1\n    PUSH_VAR f\n    PUSH_GLOBAL two\n    CALL lib\n    ASSIGN r\n",
                                   g + linear("f", "f", 11) + lib, false,
                                   "    var f function target=g receiver=lib param=1\n");
    callBack.insert(std::string("program\n").size(), "  dll \"a.dll\"\n");
    expectTheSameEndWithinTheBudget({
        {"a runaway recursion called back from a library (its error is the library call's)", callBack,
         "result -36 status 0 | Fatal Error at line 2: Memory allocation failed    |  | r = undefined | s = undefined | "
         "u = undefined",
         small},
        {"a recursion through root searches", program(callAt(1, "h", "one"), rootSearch),
         "result -37 status 0 | Fatal Error at line 41: Stack error: call-backs nested more than 64 deep    |  | "
         "r = undefined | s = undefined | u = undefined",
         small},
    });
}

}  // namespace
