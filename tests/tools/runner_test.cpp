// The headless runner: a program file in, its output, final status and
// main-body variables out.
#include "tests/tools/run_support.h"
#include "tools/runner.h"

namespace {

TEST(Runner, RunsToTheEndAndListsTheMainVariables) {
    const std::string path = runtest::writeProgram(
        "runner_ok.cvx",
        "program\n  global six real const = 6\n  global seven real const = 7\n  global hello string const = \"hello\"\n"
        "  proc MAIN main\n    var p real\n    var s string\n    var never real\n"
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL six\n    PUSH_GLOBAL seven\n    MUL\n    ASSIGN p\n"
        "    STATEMENT_LINE 1\n    PUSH_GLOBAL hello\n    ASSIGN s\n    PUSH_VAR p\n    PRINT_LINE 1\n"
        "    END_BODY\n  endproc\nend\n");
    const tools::RunReport report = tools::runProgramFile(path);
    ASSERT_TRUE(report.ran) << report.failure;
    EXPECT_EQ(report.result, 0);
    EXPECT_EQ(report.status, 3);
    EXPECT_GT(report.ops, 10u);
    EXPECT_EQ(tools::formatReport(report), "42 \nEnd of program\np = 42\ns = hello\nnever = undefined\n");
}

TEST(Runner, ReportsTheErrorThatStoppedTheRun) {
    const std::string path = runtest::writeProgram(
        "runner_error.cvx",
        "program\n  global one real const = 1\n  proc MAIN main\n    var u real\n    var r real\n"
        "    STATEMENT_LINE 6\n    PUSH_VAR u\n    PUSH_GLOBAL one\n    ADD\n    ASSIGN r\n"
        "    STATEMENT_LINE 7\n    END_BODY\n  endproc\nend\n");
    const tools::RunReport report = tools::runProgramFile(path);
    ASSERT_TRUE(report.ran);
    EXPECT_EQ(report.result, -26);
    EXPECT_EQ(report.finalStatus, "Error at line 7: Undefined variable (u)   ");
}

TEST(Runner, RefusesWhatCannotBeRun) {
    const tools::RunReport missing = tools::runProgramFile(::testing::TempDir() + "/no_such_program.cvx");
    EXPECT_FALSE(missing.ran);
    EXPECT_FALSE(missing.failure.empty());

    const std::string path = runtest::writeProgram(
        "runner_unlinked.cvx",
        "program\n  import Gone \"gone.cvp\"\n  proc MAIN main\n    END_BODY\n  endproc\n"
        "  ref Gone.f args=0 vars=1\nend\n");
    const tools::RunReport unlinked = tools::runProgramFile(path);
    EXPECT_FALSE(unlinked.ran);
    EXPECT_EQ(unlinked.failure, "Missing functions - cannot run program   ");
}

}  // namespace
