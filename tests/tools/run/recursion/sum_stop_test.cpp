// A recursion that never ends, whose levels each put texts together into
// a text of their own, stops at the budget at one depth on every way: the
// general path, the op-by-op fast paths (where a concatenation that an
// assignment takes at once is one step) and the bodies' internal code,
// whether the run goes in whole slices or is cut at every few statements.
// A level is charged the room its texts hold, so every way must leave a
// variable holding the room the general actions leave it: a text that held
// a long text and then takes a short sum holds what a new short text holds,
// not the long text's room.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tests/tools/corpus.h"
#include "tests/tools/run/recursion/recursion_listings.h"
#include "tests/tools/run_support.h"

namespace {

// The budget of every case: a few hundred levels of 3,000 characters each.
constexpr std::size_t budget = 1000000;

// f(n) records n in the main body's s, runs `body` (a statement at line
// 11), then gives f(n + 1) at line 13: it ends only at the budget, and s
// tells how deep it went. Its locals are a text t and a text vector v of
// one text, both empty at first; the globals name texts of 3,000, 20, 15,
// 2, 1 and no characters.
std::string listing(const std::string& body) {
    const std::string f =
        "  proc f args=1 types=real,real\n    var f real\n    param n\n    var t string\n    var v string\n"
        "    BIND_ARGS 1\n    STATEMENT_LINE 10\n    PUSH_VAR n\n    SELECT_MAIN_VARS\n    ASSIGN s\n"
        "    SELECT_FRAME_VARS\n    PUSH_GLOBAL empty\n    ASSIGN t\n    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n"
        "    PUSH_GLOBAL empty\n    DIMENSION v\n    STATEMENT_LINE 11\n" +
        body + "    STATEMENT_LINE 13\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    ADD\n    CALL f\n    RETURN_VALUE\n"
               "  endproc\n";
    std::string program = recursion::program(recursion::callAt(1, "f", "zero"), f);
    const std::string globals = "  global long string const = \"" + std::string(3000, 'x') +
                                "\"\n  global of20 string const = \"twenty characters...\"\n"
                                "  global of15 string const = \"fifteen letters\"\n"
                                "  global empty string const = \"\"\n  global a string const = \"a\"\n"
                                "  global bb string const = \"bb\"\n";
    program.insert(program.find("  proc MAIN"), globals);
    return program;
}

// target = x & y (pushes of x and y), and v[1] = x & y.
std::string sum(const std::string& x, const std::string& y, const std::string& target = "t") {
    return "    PUSH_" + x + "\n    PUSH_" + y + "\n    CONCAT\n    ASSIGN " + target + "\n";
}
std::string sumIntoElement(const std::string& x, const std::string& y) {
    return "    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n    PUSH_" + x + "\n    PUSH_" + y +
           "\n    CONCAT\n    ASSIGN_SUBARRAY v\n";
}
const std::string longText = "    PUSH_GLOBAL long\n    ASSIGN t\n";
const std::string longElement = "    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL long\n    ASSIGN_SUBARRAY v\n";
// A sum that is a temporary of its own: the value a concatenation leaves
// on the stack for the next one.
const std::string twentyAndEmpty = "    PUSH_GLOBAL of20\n    PUSH_GLOBAL empty\n    CONCAT\n";
const std::string aAndBb = "    PUSH_GLOBAL a\n    PUSH_GLOBAL bb\n    CONCAT\n";

struct Body {
    const char* what;
    std::string ops;
};

// How a run of the listing ended, and how deep it went (s), on one way:
// 0 the general path, 1 the fast paths, 2 the internal code; in whole
// slices, or with a stepping clock that ends a slice every few statements.
std::string stop(const std::string& program, int way, bool cut) {
    runtest::SteppingClock clock(13);
    std::unique_ptr<kit::ScopedClock> useClock;
    if (cut) useClock = std::make_unique<kit::ScopedClock>(clock);
    runtest::Program p(program);
    if (!p.linked()) return "not linked";
    p.ex().setRecursionBudget(budget);
    return runtest::pathReport(p, way > 0, nullptr, {"s"}, way == 2);
}

TEST(DeepRecursion, ALevelThatPutsTextsTogetherStopsAtOneDepthOnEveryWay) {
    const std::vector<Body> bodies = {
        {"a long text, then a short sum", longText + sum("GLOBAL a", "GLOBAL bb")},
        {"an empty text, then a short sum", sum("GLOBAL a", "GLOBAL bb")},
        {"an empty text, then a sum of 22 characters", sum("GLOBAL of20", "GLOBAL bb")},
        {"an empty text, then a sum of 35 characters", sum("GLOBAL of20", "GLOBAL of15")},
        {"a long text, then a sum of 35 characters", longText + sum("GLOBAL of20", "GLOBAL of15")},
        {"a sum of 22 characters, then one of 35", sum("GLOBAL of20", "GLOBAL bb") + sum("GLOBAL of20", "GLOBAL of15")},
        {"a sum of 35 characters, then one of 22", sum("GLOBAL of20", "GLOBAL of15") + sum("GLOBAL of20", "GLOBAL bb")},
        {"a long text, then itself and a short one", longText + sum("VAR t", "GLOBAL bb")},
        {"a long text, then a short one and itself", longText + sum("GLOBAL bb", "VAR t")},
        {"a long text, then itself twice", longText + sum("VAR t", "VAR t")},
        {"a long text, then a short temporary sum and a short text",
         longText + aAndBb + "    PUSH_GLOBAL bb\n    CONCAT\n    ASSIGN t\n"},
        {"an empty text, then a temporary sum of 20 characters and 15 more",
         twentyAndEmpty + "    PUSH_GLOBAL of15\n    CONCAT\n    ASSIGN t\n"},
        {"a long text, then a temporary sum of 20 characters and 15 more",
         longText + twentyAndEmpty + "    PUSH_GLOBAL of15\n    CONCAT\n    ASSIGN t\n"},
        {"a long text, then a short temporary sum and itself", longText + aAndBb + "    PUSH_VAR t\n    CONCAT\n    ASSIGN t\n"},
        {"a long text, then a short text added to it", longText + "    PUSH_GLOBAL bb\n    CONCAT_STORE t\n"},
        {"a long element, then a short sum into it", longElement + sumIntoElement("GLOBAL a", "GLOBAL bb")},
        {"an empty element, then a sum of 35 characters into it", sumIntoElement("GLOBAL of20", "GLOBAL of15")},
        {"a long element, then a short text added to it",
         longElement + "    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL bb\n    CONCAT_ASSIGN_ELEM v\n"},
        {"a long element, then the vector and a short text", longElement + sum("VAR v", "GLOBAL bb", "v")},
        {"a long element, then a short sum into a text", longElement + sum("GLOBAL a", "GLOBAL bb")},
    };
    const corpus::NotKept notKept;
    for (const Body& b : bodies) {
        const std::string program = listing(b.ops);
        const std::string general = stop(program, 0, false);
        // Every case ends at the budget, at the call, some levels down.
        EXPECT_EQ(general.rfind("result -36 status 0 | Fatal Error at line 14: Memory allocation failed", 0), 0u)
            << b.what << ": " << general;
        EXPECT_EQ(general.find("s = undefined"), std::string::npos) << b.what;
        for (int way = 0; way < 3; ++way)
            for (bool cut : {false, true}) {
                if (way == 0 && !cut) continue;
                EXPECT_EQ(stop(program, way, cut), general)
                    << b.what << ", way " << way << (cut ? ", cut into slices" : ", whole slices");
            }
    }
}

}  // namespace
