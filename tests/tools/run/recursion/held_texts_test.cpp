// What a recursion level holds in a vector of texts is counted again at each
// call it makes only when the texts changed since its last call: the level
// must be charged what it holds after every way its texts change. A level
// that makes a call, changes its texts and calls again is compared with one
// that changes them first and then makes both calls: the texts went through
// the same ops, so at the second call both hold the same bytes and the
// copies must count the same; a level that kept the count of its first call
// would be charged what it held before the change.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/tools/run/recursion/recursion_listings.h"
#include "tests/tools/run_support.h"

namespace {

// f(n): n < 1 pauses and gives 0; n > 1 gives f(n - 1), so that f(1) runs
// in a recursion copy; f(1) dimensions names with three texts of 27
// characters, then calls f(0) twice, the ops `change` before the first call
// (`early`) or between the two.
std::string listing(const std::string& change, bool early) {
    const std::string first = "    STATEMENT_LINE 13\n    PUSH_GLOBAL zero\n    CALL f\n    POP\n";
    const std::string second = "    STATEMENT_LINE 15\n    PUSH_GLOBAL zero\n    CALL f\n    RETURN_VALUE\n";
    const std::string changed = "    STATEMENT_LINE 14\n" + change;
    const std::string f =
        "  proc f args=1 types=real,real\n    var f real\n    param n\n    var names string\n    BIND_ARGS 1\n"
        "    STATEMENT_LINE 10\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_FALSE f_on\n"
        "    PAUSE\n    PUSH_GLOBAL zero\n    RETURN_VALUE\nf_on:\n    STATEMENT_LINE 11\n    PUSH_VAR n\n"
        "    PUSH_GLOBAL one\n    CMP_GT\n    JUMP_IF_FALSE f_holds\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n"
        "    CALL f\n    RETURN_VALUE\nf_holds:\n    STATEMENT_LINE 12\n    PUSH_GLOBAL three\n"
        "    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL name\n    DIMENSION names\n" +
        (early ? changed + first : first + changed) + second + "  endproc\n";
    std::string program = recursion::program(recursion::callAt(1, "f", "two"), f);
    const std::string globals =
        "  global three real const = 3\n  global ten real const = 10\n  global twenty real const = 20\n"
        "  global name string const = \"the name of a child node 27\"\n"
        "  global longer string const = \"a text longer than any that the array held before it was stored there\"\n"
        "  global brief string const = \"short\"\n";
    program.insert(program.find("  proc MAIN"), globals);
    return program;
}

struct Change {
    const char* what;
    std::string ops;
};

TEST(HeldTexts, ALevelIsChargedWhatItsTextsHoldAfterEveryWayTheyChange) {
    const std::vector<Change> changes = {
        {"a longer vector assigned",
         "    PUSH_GLOBAL name\n    PUSH_GLOBAL longer\n    PUSH_GLOBAL name\n    PUSH_GLOBAL longer\n"
         "    PUSH_GLOBAL name\n    BUILD_VECTOR 5\n    ASSIGN names\n"},
        {"as many longer texts assigned",
         "    PUSH_GLOBAL longer\n    PUSH_GLOBAL longer\n    PUSH_GLOBAL longer\n    BUILD_VECTOR 3\n    ASSIGN names\n"},
        {"a shorter vector of short texts assigned",
         "    PUSH_GLOBAL brief\n    PUSH_GLOBAL brief\n    BUILD_VECTOR 2\n    ASSIGN names\n"},
        {"grown by a store past its end",
         "    PUSH_GLOBAL ten\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL longer\n    ASSIGN_SUBARRAY names\n"},
        {"a longer text stored in an element",
         "    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL longer\n    ASSIGN_SUBARRAY names\n"},
        {"a text added to an element",
         "    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL longer\n    CONCAT_ASSIGN_ELEM names\n"},
        {"texts added to every element", "    PUSH_GLOBAL longer\n    CONCAT_STORE names\n"},
        {"dimensioned again, larger",
         "    PUSH_GLOBAL twenty\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL longer\n    DIMENSION names\n"},
        {"freed", "    PUSH_VAR names\n    RELEASE_VARS 1\n"},
    };
    for (const Change& c : changes) {
        std::size_t charged[2][3] = {};
        for (int early = 0; early < 2; ++early) {
            for (int way = 0; way < 3; ++way) {
                runtest::Program p(listing(c.ops, early == 1));
                ASSERT_TRUE(p.linked()) << c.what;
                p.ex().fastPaths = way > 0;
                p.ex().internalCode = way == 2;
                int status = 0;
                for (int pause = 0; pause < 2; ++pause) {
                    ASSERT_EQ(p.runToPause(&status), 0) << c.what << ", way " << way << ", pause " << pause;
                    ASSERT_EQ(status, qExecutor::statusPause) << c.what << ", way " << way << ", pause " << pause;
                }
                charged[early][way] = p.ex().recursionBytes();
                EXPECT_EQ(p.runToEnd(&status), 0) << c.what << ", way " << way;
                EXPECT_EQ(p.real("r"), 0) << c.what << ", way " << way;
            }
        }
        for (int way = 0; way < 3; ++way) {
            EXPECT_EQ(charged[0][way], charged[1][way]) << c.what << ", way " << way;
            EXPECT_EQ(charged[0][way], charged[0][0]) << c.what << ", way " << way;
        }
    }
}

// Counts the walks of the texts of vectors of texts while it lives.
struct WalksCounted {
    static inline std::uint64_t walks = 0;
    WalksCounted() {
        walks = 0;
        qVar::textsWalked = [] { ++walks; };
    }
    ~WalksCounted() { qVar::textsWalked = nullptr; }
    WalksCounted(const WalksCounted&) = delete;
    WalksCounted& operator=(const WalksCounted&) = delete;
};

// The point of keeping the count: a level whose texts did not change since
// its last call is not walked again at its next one. f(1) above with no
// change between its two calls is walked at the first only; with a change,
// at both.
TEST(HeldTexts, AnUnchangedLevelIsNotWalkedAgainAtItsNextCall) {
    const Change changed = {"an element stored", "    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL longer\n"
                                                 "    ASSIGN_SUBARRAY names\n"};
    for (const Change& c : {Change{"nothing", ""}, changed}) {
        for (int way = 0; way < 3; ++way) {
            runtest::Program p(listing(c.ops, false));
            ASSERT_TRUE(p.linked()) << c.what;
            p.ex().fastPaths = way > 0;
            p.ex().internalCode = way == 2;
            int status = 0;
            std::uint64_t walks[2] = {};
            for (int pause = 0; pause < 2; ++pause) {
                const WalksCounted counted;
                ASSERT_EQ(p.runToPause(&status), 0) << c.what << ", way " << way << ", pause " << pause;
                walks[pause] = WalksCounted::walks;
            }
            EXPECT_EQ(walks[0], 1u) << c.what << ", way " << way;
            EXPECT_EQ(walks[1], c.ops.empty() ? 0u : 1u) << c.what << ", way " << way;
            EXPECT_EQ(p.runToEnd(&status), 0) << c.what << ", way " << way;
        }
    }
}

}  // namespace
