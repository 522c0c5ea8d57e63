// The headless runner: a program file in, its output, final status and
// main-body variables out.
#include "kit/dialogs/message.h"
#include "tests/tools/run_support.h"
#include "tools/runner.h"
#include "tools/scripted_user.h"

namespace {

// The listing multiplies two global constants into p (6 * 7 = 42), copies a global text into s and
// prints p. The variable named never is declared but not assigned, so the test also shows how an
// unset variable is listed.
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
    // The body holds eleven ops and has no jumps, so a count of one per listed op just passes this
    // bound.
    EXPECT_GT(report.ops, 10u);
    // The exact text fixes the order of the report: printed output first, then the final status,
    // then the main variables in the order they are declared. The globals six, seven and hello do
    // not appear.
    EXPECT_EQ(tools::formatReport(report), "42 \nEnd of program\np = 42\ns = hello\nnever = undefined\n");
}

TEST(Runner, ReportsTheErrorThatStoppedTheRun) {
    const std::string path = runtest::writeProgram(
        "runner_error.cvx",
        "program\n  global one real const = 1\n  proc MAIN main\n    var u real\n    var r real\n"
        "    STATEMENT_LINE 6\n    PUSH_VAR u\n    PUSH_GLOBAL one\n    ADD\n    ASSIGN r\n"
        "    STATEMENT_LINE 7\n    END_BODY\n  endproc\nend\n");
    const tools::RunReport report = tools::runProgramFile(path);
    // A run that stops on an error still counts as ran; the error shows in the negative result and
    // in the final status.
    ASSERT_TRUE(report.ran);
    EXPECT_EQ(report.result, -26);
    EXPECT_EQ(report.finalStatus, "Error at line 7: Undefined variable (u)   ");
}

TEST(Runner, RefusesWhatCannotBeRun) {
    // Only the presence of a reason is checked here, not its wording.
    const tools::RunReport missing = tools::runProgramFile(::testing::TempDir() + "/no_such_program.cvx");
    EXPECT_FALSE(missing.ran);
    EXPECT_FALSE(missing.failure.empty());

    // The program reads well enough but refers to f in gone.cvp, which this test never writes, so
    // it is refused when its references are linked, before any op runs.
    const std::string path = runtest::writeProgram(
        "runner_unlinked.cvx",
        "program\n  import Gone \"gone.cvp\"\n  proc MAIN main\n    END_BODY\n  endproc\n"
        "  ref Gone.f args=0 vars=1\nend\n");
    const tools::RunReport unlinked = tools::runProgramFile(path);
    EXPECT_FALSE(unlinked.ran);
    EXPECT_EQ(unlinked.failure, "Missing functions - cannot run program   ");
}

TEST(Runner, TheCommandLineGivesTheAnswersInOrderAndTheProgramLast) {
    tools::RunCommandLine line;
    std::string error;
    // Picks and dialog answers are interleaved on purpose: each kind goes to its own list and
    // keeps its own order. --cancel takes a place in the dialog list as an empty optional, which
    // stays distinct from the empty text given by the last --answer.
    ASSERT_TRUE(tools::parseRunCommandLine({"--pick", "2", "--answer", "caf\xC3\xA9.txt", "--stats", "--cancel",
                                            "--input", "d\xC3\xA9.txt", "--pick", "0", "--answer", "", "prog.cvx"},
                                           line, error))
        << error;
    EXPECT_TRUE(line.stats);
    EXPECT_FALSE(line.general);
    EXPECT_EQ(line.program, "prog.cvx");
    // The input file name is converted like the answers: the two UTF-8 bytes C3 A9 become the
    // single byte E9.
    EXPECT_EQ(line.inputFile, "d\xE9.txt");
    EXPECT_EQ(line.answers.picks, (std::vector<int>{2, 0}));
    // Texts become Windows-1252.
    EXPECT_EQ(line.answers.dialogs,
              (std::vector<std::optional<std::string>>{"caf\xE9.txt", std::nullopt, std::string()}));
    EXPECT_FALSE(line.fixedSlices);

    // The same line object is parsed into again, so stats, true after the first call, must be
    // reset by the parser and not merely left alone.
    ASSERT_TRUE(tools::parseRunCommandLine({"--general", "--fixed-slices", "prog.cvx"}, line, error)) << error;
    EXPECT_TRUE(line.general);
    EXPECT_TRUE(line.fixedSlices);
    EXPECT_FALSE(line.stats);

    // The first rows lack a program or an option's value, or give a pick that is not a number or
    // is negative. Then come an unknown option, an option after the program, and two programs.
    const std::vector<std::string> bad[] = {
        {}, {"--stats"}, {"--pick"}, {"--pick", "x", "p.cvx"}, {"--pick", "-1", "p.cvx"}, {"--answer"}, {"--input"},
        {"--reply", "p.cvx"}, {"p.cvx", "--cancel"}, {"a.cvx", "b.cvx"},
        // A text without a Windows-1252 form: an answer too, which a file
        // dialog would take as a name.
        {"--answer", "\xCE\xA9.txt", "p.cvx"}, {"--answer", "a\xFF", "p.cvx"},
    };
    for (const std::vector<std::string>& args : bad) {
        // Cleared on each pass, so that a message left by the previous row cannot satisfy the
        // check below.
        error.clear();
        EXPECT_FALSE(tools::parseRunCommandLine(args, line, error)) << args.size();
        EXPECT_FALSE(error.empty());
    }
}

// A program that asks twice through a menu and three times through a file
// dialog, and once with a message box.
std::string askingProgram() {
    std::string ops = "    STATEMENT_LINE 0\n";
    // Each menu offers the two items alpha and beta and stores its result in its own variable, so
    // the test can tell which answer went to which menu.
    for (const char* var : {"m1", "m2"})
        ops += "    PUSH_VAR x\n    PUSH_VAR x\n    PUSH_VAR a\n    PUSH_VAR b\n    BUILD_VECTOR 2\n"
               "    MENU_CHOICE\n    ASSIGN " + std::string(var) + "\n";
    // The filter table is one row of two texts, a label and a pattern. It is built once, before
    // the dialogs that share it.
    ops += "    PUSH_VAR d\n    PUSH_VAR p\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 1\n    ASSIGN filters\n";
    for (const char* var : {"f1", "f2", "f3"})
        ops += "    PUSH_VAR a\n    PUSH_VAR name\n    PUSH_VAR filters\n    FILE_SAVE_DIALOG\n    ASSIGN " +
               std::string(var) + "\n";
    ops += "    PUSH_VAR a\n    PUSH_VAR b\n    ASK_YES_NO 1\n    ASSIGN yes\n";
    // The six variables that receive answers are declared first, because the test compares just
    // the first six entries of the report.
    return "program\n  proc MAIN main\n    var m1 real\n    var m2 real\n    var f1 string\n    var f2 string\n"
           "    var f3 string\n    var yes real\n    var x real const = 5\n    var a string const = \"alpha\"\n"
           "    var b string const = \"beta\"\n    var d string const = \"Text\"\n"
           "    var p string const = \"*.txt\"\n    var name string const = \"out.txt\"\n    var filters string\n" +
           ops + "    STATEMENT_LINE 1\n    END_BODY\n  endproc\nend\n";
}

TEST(Runner, TheScriptedUserAnswersMenusAndDialogsInTurnAndRefusesTheRest) {
    const std::string path = runtest::writeProgram("runner_asks.cvx", askingProgram());
    // Keeps the final slash, so a bare file name can be appended directly.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    struct Case {
        tools::UserAnswers answers;
        std::vector<std::string> variables;
    } cases[] = {
        // Relative names are taken in the folder the dialog opened in, the
        // program's own.
        {{{2, 1}, {"/data/one.txt", std::nullopt, "two.txt"}},
         {"m1 = 2", "m2 = 1", "f1 = /data/one.txt", "f2 = ", "f3 = " + folder + "two.txt", "yes = 0"}},
        // Nothing answered: the menus are dismissed, the dialogs cancelled.
        {{}, {"m1 = 0", "m2 = 0", "f1 = ", "f2 = ", "f3 = ", "yes = 0"}},
        {{{0, 9}, {std::string()}}, {"m1 = 0", "m2 = 0", "f1 = ", "f2 = ", "f3 = ", "yes = 0"}},
    };
    // In the last case a pick of 0 and a pick of 9, beyond the two items, both give 0, and an
    // empty text acts like a cancelled dialog. The message box gives 0 in every case, as no answer
    // list serves it.
    for (const Case& c : cases) {
        // The run is not handed this object; it answers by being alive while the program runs, so
        // it must be created first and outlive the call.
        tools::ScriptedUser user(c.answers);
        const tools::RunReport report = tools::runProgramFile(path);
        ASSERT_TRUE(report.ran) << report.failure;
        EXPECT_EQ(report.finalStatus, "End of program");
        std::vector<std::string> asked(report.variables.begin(), report.variables.begin() + 6);
        EXPECT_EQ(asked, c.variables);
    }
}

TEST(Runner, TheInputDialogTakesItsAnswersFromTheSameList) {
    // A file dialog, then two input dialogs.
    const std::string path = runtest::writeProgram(
        "runner_input.cvx",
        "program\n  proc MAIN main\n    var f string\n    var v real\n    var s string\n"
        "    var a string const = \"alpha\"\n    var name string const = \"out.txt\"\n"
        "    var d string const = \"Text\"\n    var p string const = \"*.txt\"\n    var filters string\n"
        "    var pv string const = \"Numbers\"\n    var ps string const = \"Name\"\n    STATEMENT_LINE 0\n"
        "    PUSH_VAR d\n    PUSH_VAR p\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 1\n    ASSIGN filters\n"
        "    PUSH_VAR a\n    PUSH_VAR name\n    PUSH_VAR filters\n    FILE_OPEN_DIALOG\n    ASSIGN f\n"
        "    PUSH_VAR pv\n    PUSH_VAR v\n    PUSH_VAR ps\n    PUSH_VAR s\n    INPUT_DIALOG 2\n"
        "    STATEMENT_LINE 1\n    END_BODY\n  endproc\nend\n");
    {
        // The file dialog uses up the first answer, so the input dialogs get the second and third.
        // The text for v is read as three numbers, while the text for s is kept byte for byte.
        tools::ScriptedUser user({{}, {"/x/in.txt", "1 2.5 -3", "caf\xe9 au lait"}});
        const tools::RunReport report = tools::runProgramFile(path);
        ASSERT_TRUE(report.ran) << report.failure;
        EXPECT_EQ(report.finalStatus, "End of program");
        EXPECT_EQ(std::vector<std::string>(report.variables.begin(), report.variables.begin() + 3),
                  (std::vector<std::string>{"f = /x/in.txt", "v = 1 2.5 -3", "s = caf\xe9 au lait"}));
    }
    // A cancel, or no answer left, stops the program with a user break; the
    // first target keeps its answer.
    for (const tools::UserAnswers& answers :
         {tools::UserAnswers{{}, {std::nullopt, "7", std::nullopt}}, tools::UserAnswers{{}, {std::nullopt, "7"}}}) {
        // The first empty answer cancels only the file dialog, and the program goes on. The 7 then
        // reaches v, and the break comes at the prompt for s.
        tools::ScriptedUser user(answers);
        const tools::RunReport report = tools::runProgramFile(path);
        ASSERT_TRUE(report.ran) << report.failure;
        EXPECT_EQ(report.finalStatus, "User Break   ");
        // Entries 1 and 2 are v and s, following f in declaration order.
        EXPECT_EQ(report.variables[1], "v = 7");
        EXPECT_EQ(report.variables[2], "s = undefined");
    }
}

}  // namespace
