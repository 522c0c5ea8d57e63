// The verifier follows the variable table that SELECT_MAIN_VARS,
// SELECT_FRAME_VARS and CALL select along every path, across labels and
// jumps: small programs that it lets pass run to their end, and the ones
// it refuses are refused at opening with the module and the reason.
#include <string>

#include "tests/tools/run_support.h"
#include "tools/runner.h"

namespace {

// The main body has three variables, r, k = 2 and m = 5, and puts g(3)
// into r. A procedure's variable 3 and above exist only in its own table.
std::string callingG(const std::string& procedures, const std::string& imports = "") {
    // The pieces are joined in a fixed order: imports directly after "program", then MAIN, then
    // the caller's procedures. MAIN is therefore procedure 0 and the first procedure passed in, g,
    // is procedure 1, which is the number the expected refusals quote. Variables are numbered from
    // 0 in order of declaration, so r, k and m are 0 to 2 and index 3 is already outside the main
    // table.
    return "program\n" + imports +
           "  global zero real const = 0\n"
           "  global one real const = 1\n"
           "  global two real const = 2\n"
           "  global three real const = 3\n"
           "  global five real const = 5\n"
           "  proc MAIN main\n"
           "    var r real\n"
           "    var k real\n"
           "    var m real\n"
           "    STATEMENT_LINE 0\n"
           "    PUSH_GLOBAL two\n"
           "    ASSIGN k\n"
           "    PUSH_GLOBAL five\n"
           "    ASSIGN m\n"
           "    STATEMENT_LINE 1\n"
           "    PUSH_GLOBAL three\n"
           "    CALL g\n"
           "    ASSIGN r\n"
           "    STATEMENT_LINE 2\n"
           "    END_BODY\n"
           "  endproc\n" +
           procedures + "end\n";
}

// g(x) with its result, x, a spare local u and t, which only g's table has.
const char* const gHead =
    "  proc g args=1 types=real,real\n"
    "    var g real\n"
    "    param x\n"
    "    var u real\n"
    "    var t real\n"
    "    BIND_ARGS 1\n";

// The parameter is declared as "-", so the body reads it by number: variable 0 is the result f and
// variable 1 the argument. The jump to the very next line changes nothing in the result, f(1) = 1,
// but puts a label between BIND_ARGS and the read.
const char* const issueListing =
    "program\n"
    "  global one real const = 1\n"
    "  proc Main main\n"
    "    var r real\n"
    "    STATEMENT_LINE 0\n"
    "    PUSH_GLOBAL one\n"
    "    CALL f\n"
    "    ASSIGN r\n"
    "    STATEMENT_LINE 1\n"
    "    END_BODY\n"
    "  endproc\n"
    "  proc f args=1 types=real,real\n"
    "    var f real\n"
    "    param -\n"
    "    BIND_ARGS 1\n"
    "    JUMP L0\n"
    "L0:\n"
    "    PUSH_VAR #1\n"
    "    RETURN_VALUE\n"
    "  endproc\n"
    "end\n";

struct RunCase {
    const char* what;
    std::string listing;
    // What the main body's r must hold at the end, which makes a read from the wrong table visible
    // as a wrong number.
    double r;
};

// All of these programs select tables correctly on every path, so the verifier must accept them
// and the run must give the computed value.
TEST(VerifierPaths, ProgramsThatMixLabelsJumpsSelectionsAndCallsRunToTheirEnd) {
    // With x = 3, k = 2 and m = 5 the results are: 2 * 3 = 6 for the visit to the main table; 5
    // for the branches, since 3 > 2 takes the path that pushes m; 2 added in three rounds = 6 for
    // the loop; h(2) + 3 = 4 + 3 = 7 for the call; 5 + 3 = 8 for the selection kept across a
    // label; 3 for the count up to x; and twice(5) + 3 = 13 for the module reference.
    const RunCase cases[] = {
        {"the issue's program: a parameter after a label", issueListing, 1},
        {"a label after a visit to the main table",
         callingG(std::string(gHead) +
                  "    SELECT_MAIN_VARS\n    PUSH_VAR k\n    SELECT_FRAME_VARS\n    ASSIGN t\n    JUMP L0\n"
                  "L0:\n    PUSH_VAR t\n    PUSH_VAR x\n    MUL\n    RETURN_VALUE\n  endproc\n"),
         6},
        {"branches that both come back to the frame's table meet at a label",
         callingG(std::string(gHead) +
                  "    PUSH_VAR x\n    SELECT_MAIN_VARS\n    PUSH_VAR k\n    SELECT_FRAME_VARS\n    CMP_GT\n"
                  "    JUMP_IF_FALSE Small\n    SELECT_MAIN_VARS\n    PUSH_VAR m\n    SELECT_FRAME_VARS\n    JUMP Join\n"
                  "Small:\n    PUSH_VAR x\nJoin:\n    ASSIGN t\n    PUSH_VAR t\n    RETURN_VALUE\n  endproc\n"),
         5},
        {"a loop whose body reads the main table",
         callingG(std::string(gHead) +
                  "    PUSH_GLOBAL zero\n    ASSIGN u\n    PUSH_GLOBAL zero\n    ASSIGN t\n"
                  "Top:\n    PUSH_VAR u\n    PUSH_VAR x\n    CMP_LT\n    JUMP_IF_FALSE Done\n"
                  "    PUSH_GLOBAL one\n    ADD_STORE u\n    SELECT_MAIN_VARS\n    PUSH_VAR k\n    SELECT_FRAME_VARS\n"
                  "    ADD_STORE t\n    JUMP Top\nDone:\n    PUSH_VAR t\n    RETURN_VALUE\n  endproc\n"),
         6},
        {"a call comes back on the caller's own table",
         callingG(std::string(gHead) +
                  "    SELECT_MAIN_VARS\n    PUSH_VAR k\n    CALL h\n    ASSIGN t\n    JUMP L0\n"
                  "L0:\n    PUSH_VAR t\n    PUSH_VAR x\n    ADD\n    RETURN_VALUE\n  endproc\n"
                  "  proc h args=1 types=real,real\n    var h real\n    param y\n    BIND_ARGS 1\n"
                  "    PUSH_VAR y\n    PUSH_VAR y\n    MUL\n    RETURN_VALUE\n  endproc\n"),
         7},
        {"the main table stays selected across a label",
         callingG("  proc g args=1 types=real,real\n    var g real\n    param x\n    BIND_ARGS 1\n"
                  "    SELECT_MAIN_VARS\n    JUMP L0\nL0:\n    PUSH_VAR m\n    SELECT_FRAME_VARS\n    PUSH_VAR x\n"
                  "    ADD\n    RETURN_VALUE\n  endproc\n"),
         8},
        {"a body that ends in a jump back",
         callingG(std::string(gHead) +
                  "    PUSH_GLOBAL zero\n    ASSIGN t\nTop:\n    PUSH_VAR t\n    PUSH_VAR x\n    CMP_GE\n"
                  "    JUMP_IF_FALSE More\n    PUSH_VAR t\n    RETURN_VALUE\nMore:\n    PUSH_GLOBAL one\n"
                  "    ADD_STORE t\n    JUMP Top\n  endproc\n"),
         3},
        {"a reference called on the main table into a module whose main body is empty",
         callingG(std::string(gHead) +
                  "    SELECT_MAIN_VARS\n    PUSH_VAR m\n    CALL Lib.twice\n    ASSIGN t\n    PUSH_VAR t\n"
                  "    PUSH_VAR x\n    ADD\n    RETURN_VALUE\n  endproc\n"
                  "  ref Lib.twice args=1 types=real,real vars=2\n",
                  "  import Lib \"lib.cvp\"\n") +
             "module Lib\n  proc MAIN main\n  endproc\n  proc twice args=1 types=real,real\n    var twice real\n"
             "    param y\n    BIND_ARGS 1\n    PUSH_VAR y\n    PUSH_VAR y\n    ADD\n    RETURN_VALUE\n  endproc\nend\n",
         13},
    };
    for (const RunCase& c : cases) {
        runtest::Program p(c.listing, nullptr, "paths.cvx");
        // An unlinked Program has no executor, so ex() must not be used on it. The constructor
        // returns without a test failure when the file cannot be read, hence the explicit failure
        // here; continuing lets the remaining cases run.
        if (!p.linked()) {
            ADD_FAILURE() << c.what << ": not opened or not linked";
            continue;
        }
        int status = -1;
        // runToEnd also gives up after 100000 slices, and the answer can then still be 0. Only the
        // answer together with statusEnd proves that the program finished.
        EXPECT_EQ(p.runToEnd(&status), 0) << c.what;
        EXPECT_EQ(status, qExecutor::statusEnd) << c.what;
        // Checked apart from r, because a right result alone would not show that every variable
        // access stayed within its table.
        EXPECT_EQ(p.ex().variableRangeFaults, 0u) << c.what;
        EXPECT_DOUBLE_EQ(p.real("r"), c.r) << c.what;
    }
}

struct RefusalCase {
    const char* what;
    std::string listing;
    // The procedure and op numbers in it start at 0, and labels take no op number. After gHead,
    // BIND_ARGS is op 0, so the first op a case adds is op 1.
    const char* reason;  // after "Unable to open refused.cvx: "
};

// "3 of 3" means index 3 in a table of three, whose last index is 2. The same index is valid in
// g's own table, where t is variable 3 of four, so the refusal depends on the table selected on
// the path. In the loop case op 1 is fine on the first pass and fails only through the jump back
// to Top. The last three cases are out of range whichever table is selected: variable 4 of 4,
// label 2 where there are none, and index count 9, which must stay below 9.
TEST(VerifierPaths, WhatAPathMakesUnsafeIsRefusedAtOpening) {
    // Each program takes the path that the verifier refuses, so run without
    // the verifier (the property check does) it addresses the wrong table.
    const RefusalCase cases[] = {
        {"a label reached only with the main table selected",
         callingG(std::string(gHead) + "    SELECT_MAIN_VARS\n    JUMP L0\nL0:\n    PUSH_VAR #3\n    RETURN_VALUE\n"
                                       "  endproc\n"),
         "procedure 1 \"g\", op 3: PUSH_VAR names variable 3 of 3 in the main body's table"},
        {"one way into a label comes from the main table",
         callingG(std::string(gHead) + "    PUSH_FALSE\n    JUMP_IF_TRUE Join\n    SELECT_MAIN_VARS\nJoin:\n"
                                       "    PUSH_VAR #3\n    SELECT_FRAME_VARS\n    RETURN_VALUE\n  endproc\n"),
         "procedure 1 \"g\", op 4: PUSH_VAR names variable 3 of 3 in the main body's table"},
        {"a loop's way back carries the main table",
         callingG(std::string(gHead) + "Top:\n    PUSH_VAR #3\n    POP\n    SELECT_MAIN_VARS\n    PUSH_TRUE\n"
                                       "    JUMP_IF_TRUE Top\n    SELECT_FRAME_VARS\n    PUSH_VAR x\n    RETURN_VALUE\n"
                                       "  endproc\n"),
         "procedure 1 \"g\", op 1: PUSH_VAR names variable 3 of 3 in the main body's table"},
        {"a library procedure leaves the main table selected",
         callingG(std::string(gHead) + "    SELECT_MAIN_VARS\n    PUSH_VAR k\n    CALL cube\n    ASSIGN #3\n"
                                       "    PUSH_VAR x\n    RETURN_VALUE\n  endproc\n"
                                       "  dllproc cube args=1 alias=\"cube\"\n    desc 8 0 1 0 0\n"
                                       "    desc 8 0 1 0 0\n    var cube real\n  endproc\n"),
         "procedure 1 \"g\", op 4: ASSIGN names variable 3 of 3 in the main body's table"},
        {"RETURN_VALUE on a main table without variables",
         "program\n  proc MAIN main\n    STATEMENT_LINE 0\n    CALL g\n    POP\n    END_BODY\n  endproc\n"
         "  proc g args=0 types=real\n    var g real\n    SELECT_MAIN_VARS\n    PUSH_TRUE\n    RETURN_VALUE\n"
         "  endproc\nend\n",
         "procedure 1 \"g\", op 2: RETURN_VALUE names variable 0 of 0 in the main body's table"},
        {"a variable beyond both tables", callingG(std::string(gHead) + "    PUSH_VAR #4\n    RETURN_VALUE\n  endproc\n"),
         "procedure 1 \"g\", op 1: PUSH_VAR names variable 4 of 4"},
        {"a label the op list does not have",
         callingG(std::string(gHead) + "    JUMP #2\n    PUSH_VAR x\n    RETURN_VALUE\n  endproc\n"),
         "procedure 1 \"g\", op 1: JUMP names label 2 of 0"},
        {"more index entries than a frame holds",
         callingG(std::string(gHead) + "    PUSH_INDEX_FRAME 9\n    PUSH_VAR x\n    RETURN_VALUE\n  endproc\n"),
         "procedure 1 \"g\", op 1: PUSH_INDEX_FRAME names index count 9 of 9"},
    };
    for (const RefusalCase& c : cases) {
        // writeProgram expects the listing to assemble, so a bad operand has to get through the
        // assembler and be stopped at opening. Every case reuses the same file name, which the
        // expected message contains.
        const tools::RunReport report = tools::runProgramFile(runtest::writeProgram("refused.cvx", c.listing));
        EXPECT_FALSE(report.ran) << c.what;
        // The whole message is compared, including its ending, so a change in the wording of the
        // runner's or the loader's text shows up here too.
        EXPECT_EQ(report.failure, "Unable to open refused.cvx: Module \"refused.cvx\" is damaged: " +
                                      std::string(c.reason) + "\n[  40]   ")
            << c.what;
    }
}

TEST(VerifierPaths, TheIssuesProgramRunsThroughTheRunner) {
    // This goes through the runner from file to formatted report, where the first test drives the
    // executor directly.
    const tools::RunReport report = tools::runProgramFile(runtest::writeProgram("issue35.cvx", issueListing));
    ASSERT_TRUE(report.ran) << report.failure;
    EXPECT_EQ(tools::formatReport(report), "End of program\nr = 1\n");
}

TEST(VerifierPaths, EndOfFileWithANegativeOperandLoads) {
    // A negative operand asks whether the program's input text is at its
    // end; without an input text the op stores 10 naming "Input".
    for (const char* operand : {"#-1", "#-2", "#-32768"}) {
        // The program has one variable, so a negative operand taken for a variable number would be
        // out of range. Linking must succeed all the same. -32768 is the lowest value a signed
        // 16-bit number can hold.
        runtest::Program p("program\n  proc MAIN main\n    var done bool\n    STATEMENT_LINE 0\n    END_OF_FILE " +
                               std::string(operand) + "\n    ASSIGN done\n    STATEMENT_LINE 1\n    END_BODY\n"
                               "  endproc\nend\n",
                           nullptr, "eof.cvx");
        // The checks below use the executor, which exists only after linking, so the test stops
        // here otherwise.
        ASSERT_TRUE(p.linked()) << operand;
        int status = -1;
        // The run loop answers an error as its negated code: error 10 comes back as -10.
        EXPECT_EQ(p.runToEnd(&status), -10) << operand;
        EXPECT_STREQ(p.ex().errorName, "Input");
        EXPECT_EQ(p.ex().variableRangeFaults, 0u) << operand;
    }
}

// A reference's target is known only once the tree is linked: the same
// procedure body is fine when the reference binds to a procedure with a
// body (its return selects the caller's table) and refused before the run
// when it binds to a library procedure (which leaves the main table).
TEST(VerifierPaths, AReferencesTargetDecidesAfterLinking) {
    // g, its reference and MAIN stay the same; only the procedure that Lib supplies under the name
    // twice differs between the two programs. In g the call is op 3 and the ASSIGN to t, variable
    // 3, is op 4.
    auto program = [](const std::string& library) {
        return callingG(std::string(gHead) +
                        "    SELECT_MAIN_VARS\n    PUSH_VAR k\n    CALL Lib.twice\n    ASSIGN t\n    PUSH_VAR t\n"
                        "    RETURN_VALUE\n  endproc\n  ref Lib.twice args=1 types=real,real vars=2\n",
                        "  import Lib \"lib.cvp\"\n") +
               "module Lib\n  proc MAIN main\n    END_BODY\n  endproc\n" + library + "end\n";
    };
    const tools::RunReport body = tools::runProgramFile(runtest::writeProgram(
        "bound_body.cvx", program("  proc twice args=1 types=real,real\n    var twice real\n    param y\n"
                                  "    BIND_ARGS 1\n    PUSH_VAR y\n    PUSH_VAR y\n    ADD\n    RETURN_VALUE\n"
                                  "  endproc\n")));
    ASSERT_TRUE(body.ran) << body.failure;
    // twice(2) = 4 goes into t and is returned as r. Had the main table still been selected, t
    // would have had no place in it.
    EXPECT_EQ(tools::formatReport(body), "End of program\nr = 4\nk = 2\nm = 5\n");

    const std::string path = runtest::writeProgram(
        "bound_library.cvx",
        program("  dllproc twice args=1 alias=\"twice\"\n    desc 8 0 1 0 0\n    desc 8 0 1 0 0\n    var twice real\n"
                "  endproc\n"));
    // The tree is opened by hand because runtest::Program reports a failed link as a test failure,
    // while here the link has to fail.
    qProgramTree tree(path);
    // Reading must succeed: at this point nothing in the file itself is refused, and only the link
    // settles where the reference leads.
    ASSERT_TRUE(progfile::readProgramFile(tree).bodyRead) << tree.failureText;
    qString message;
    EXPECT_FALSE(tree.linkForRun(message));
    // The message carries no "Unable to open" part, since the file did open and the refusal comes
    // from linkForRun.
    EXPECT_EQ(message, "Module \"bound_library.cvx\" is damaged: procedure 1 \"g\", op 4: ASSIGN names variable 3 "
                       "of 3 in the main body's table   ");
    // Without the verifier the program still links (the tools list it).
    qProgramTree unverified(path);
    // The switch is set before the file is read, as Program's constructor does it. The same file
    // then links, which shows that the refusal above comes from the verifier alone.
    unverified.verify = false;
    ASSERT_TRUE(progfile::readProgramFile(unverified).bodyRead);
    EXPECT_TRUE(unverified.linkForRun(message)) << message;
}

// BIND_CALLEE changes where a procedure number's calls go, to a binding
// that SELECT_CALLEE chose: a number it may send to a library procedure
// may come back with the main table still selected. Only the numbers it
// names are affected.
TEST(VerifierPaths, RebindingDecidesAfterLinking) {
    // The argument names the procedure whose calls are redirected to cube. MAIN does the rebinding
    // before it calls g, and g calls h while the main table is selected, then assigns t, variable
    // 3 of its own table.
    auto program = [](const char* rebound) {
        return "program\n  global three real const = 3\n  proc MAIN main\n    var r real\n    var k real\n"
               "    var m real\n    STATEMENT_LINE 0\n    PUSH_GLOBAL three\n    ASSIGN k\n    SELECT_CALLEE cube\n"
               "    BIND_CALLEE " + std::string(rebound) + "\n    PUSH_GLOBAL three\n    CALL g\n    ASSIGN r\n"
               "    STATEMENT_LINE 1\n    END_BODY\n  endproc\n" + gHead +
               "    SELECT_MAIN_VARS\n    PUSH_VAR k\n    CALL h\n    ASSIGN t\n    PUSH_VAR t\n    RETURN_VALUE\n"
               "  endproc\n  proc h args=1 types=real,real\n    var h real\n    param y\n    BIND_ARGS 1\n"
               "    PUSH_VAR y\n    RETURN_VALUE\n  endproc\n  proc other args=0 types=real\n    var other real\n"
               "    RETURN\n  endproc\n  dllproc cube args=1 alias=\"cube\"\n    desc 8 0 1 0 0\n    desc 8 0 1 0 0\n"
               "    var cube real\n  endproc\nend\n";
    };
    // Another number is rebound: h's calls still come back on g's table.
    const tools::RunReport fine = tools::runProgramFile(runtest::writeProgram("rebind_other.cvx", program("other")));
    ASSERT_TRUE(fine.ran) << fine.failure;
    // k is 3 and h returns its argument, so r = h(3) = 3. No op assigns m, so it is reported as
    // undefined. The rebound procedure other is not called, so the library procedure never runs.
    EXPECT_EQ(tools::formatReport(fine), "End of program\nr = 3\nk = 3\nm = undefined\n");

    const tools::RunReport refused = tools::runProgramFile(runtest::writeProgram("rebind_h.cvx", program("h")));
    EXPECT_FALSE(refused.ran);
    // With h possibly leading to cube, the main table may still be selected after CALL at op 3,
    // and the ASSIGN at op 4 needs index 3 where the main table ends at 2.
    EXPECT_EQ(refused.failure, "Module \"rebind_h.cvx\" is damaged: procedure 1 \"g\", op 4: ASSIGN names variable 3 "
                               "of 3 in the main body's table   ");
}

}  // namespace
