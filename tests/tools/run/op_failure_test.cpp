// What the standard library throws inside an op ends the run at the op's
// line with the error that names it, on the general path, the op-by-op fast
// paths and the bodies' internal code: the frames are unwound, what the run
// did before stays, and the executor runs the program again. The op is an
// input dialog one level down in a function; its script throws what a
// container or an allocation inside the op would. (Every allocation of a
// run failing in turn is tests/allocfail's.)
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/dialogs/formdialog.h"
#include "kit/dialogs/message.h"
#include "tests/tools/run/recursion/recursion_listings.h"
#include "tests/tools/run_support.h"

namespace {

// r = 1 at line 2, then s = f(2) at line 3, where f asks for a with the
// input dialog at line 13 and returns it.
const std::string listing = [] {
    std::string l = recursion::program(
        "    STATEMENT_LINE 1\n    PUSH_GLOBAL one\n    ASSIGN r\n" + recursion::callAt(2, "f", "two", "s"),
        "  proc f args=1 types=real,real\n    var f real\n    param n\n    var a real\n    BIND_ARGS 1\n"
        "    STATEMENT_LINE 12\n    PUSH_GLOBAL prompt\n    PUSH_VAR a\n    INPUT_DIALOG 1\n"
        "    STATEMENT_LINE 13\n    PUSH_VAR a\n    RETURN_VALUE\n  endproc\n");
    l.insert(std::string("program\n").size(), "  global prompt string const = \"Value of a\"\n");
    return l;
}();

struct Thrown {
    const char* what;
    std::function<void()> raise;
    const char* message;
};

TEST(OpFailure, AnExceptionInsideAnOpEndsTheRunWithItsErrorAndTheRunGoesAgain) {
    const Thrown cases[] = {
        {"a length past what a string can hold", [] { throw std::length_error("basic_string::_M_create"); },
         "Fatal Error at line 13: Memory allocation failed   "},
        {"a failed allocation", [] { throw std::bad_alloc(); }, "Fatal Error at line 13: Memory allocation failed   "},
        {"an index outside a container", [] { throw std::out_of_range("vector::_M_range_check"); },
         "Fatal Error at line 13: Internal error   "},
        {"an empty function called", [] { throw std::bad_function_call(); },
         "Fatal Error at line 13: Internal error   "},
    };
    for (const Thrown& c : cases) {
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE(std::string(c.what) + ", way " + std::to_string(way));
            runtest::Program p(listing);
            ASSERT_TRUE(p.linked());
            p.ex().fastPaths = way > 0;
            p.ex().internalCode = way == 2;
            int status = -1;
            {
                kit::ScriptedDialogs dialogs([&](const kit::ShownDialog&) -> std::vector<kit::DialogStep> {
                    c.raise();
                    return {};
                });
                const int r = p.runToEnd(&status);
                ASSERT_LT(r, 0);
                EXPECT_EQ(p.ex().errorMessage(-r), c.message);
                ASSERT_EQ(dialogs.shown().size(), 1u);
            }
            EXPECT_EQ(status, 0);
            EXPECT_EQ(p.real("r"), 1);
            EXPECT_EQ(p.mainVar("s")->value, nullptr);
            // Back at the main body, nothing left on its stacks.
            EXPECT_EQ(p.ex().frame->proc, p.tree().code()->mainBody());
            EXPECT_EQ(p.ex().frame->caller, nullptr);
            EXPECT_TRUE(p.ex().stack->empty());
            EXPECT_EQ(p.ex().errorCode, 0);
            // Run again, as Run does in the window: the answer comes back.
            kit::ScriptedDialogs dialogs;
            dialogs.push(kit::DialogStep{{{101, "7"}}, {}, 1});
            p.ex().init(p.tree().code(), "./");
            EXPECT_EQ(p.runToEnd(&status), 0);
            EXPECT_EQ(status, qExecutor::statusEnd);
            EXPECT_EQ(p.real("s"), 7);
        }
    }
}

// A test's question that nobody scripted is the test's own failure: it
// leaves the run as it was thrown.
TEST(OpFailure, AQuestionWithoutItsScriptIsTheTestsFailure) {
    runtest::Program p(listing);
    ASSERT_TRUE(p.linked());
    kit::ScriptedDialogs none;
    int status = -1;
    EXPECT_THROW(p.runToEnd(&status), kit::UnscriptedQuestion);
}

}  // namespace
