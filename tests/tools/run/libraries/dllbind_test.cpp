// Binding user libraries before a run: the forms a library name is tried
// in, one load per name, the messages of what cannot be bound, the unload
// statement and binding again on the next run, and memory running out.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "kit/dialogs/message.h"
#include "kit/foreign/sharedlib.h"
#include "tests/tools/run/libraries/dll_support.h"
#include "tools/runner.h"

namespace {

namespace fs = std::filesystem;

// Takes its set-up from BindingTest, so `bindUserLibraries` is in place whenever a test below
// links. The last test is a plain TEST and so links without that binder.
class DllBinding : public dlltest::BindingTest {};

// A program file in its own folder, opened and linked as the program
// window does, with an executor for running it.
class Opened {
public:
    // `write` runs inside the initialiser of `tree_`, so the program file is on disk before the
    // tree is given its path. A failed read is a non-fatal EXPECT: the object still exists, and
    // `read_` keeps `link` from going further.
    Opened(const std::string& folder, const std::string& listing) : tree_(write(folder, listing)) {
        read_ = progfile::readProgramFile(tree_).bodyRead && tree_.code();
        EXPECT_TRUE(read_) << tree_.failureText;
    }

    // Links (binding the libraries); the message the window would show.
    bool link(std::string* message = nullptr) {
        qString text;
        // When the program was not read, the && stops before `linkForRun`, and `message` receives
        // the text as it was constructed.
        const bool linked = read_ && tree_.linkForRun(text);
        if (message) *message = text;
        return linked;
    }
    // Dereferences the tree's module unchecked, so it needs a program that was read; most tests
    // assert `link()` first.
    qExModule& code() { return *tree_.code(); }

    // A run from the start; its last answer.
    int run(int* status) {
        // A new executor per call makes a second `run` begin at the start again. `ex()` points at
        // nothing until the first call.
        ex_ = std::make_unique<qExecutor>(&output_, nullptr, nullptr);
        ex_->init(tree_.code(), "./");
        int r = 0, n = 0;
        do {
            // A negative result is an error and ends the loop, as does 0 together with
            // `statusEnd`; 0 with another status means the program has more to do. The counter
            // stops a program that never ends after 1000 calls.
            r = ex_->run(0, status);
        } while (r >= 0 && !(r == 0 && *status == qExecutor::statusEnd) && ++n < 1000);
        return r;
    }
    qExecutor& ex() { return *ex_; }
    // A missing variable, or one without a value, reads as -12345 through `realOf`, so the
    // comparison fails instead of the test crashing.
    double real(const char* name) { return dlltest::realOf(code().mainBody()->variableByName(name, false)); }

private:
    // Static because it is called while no member exists yet. The name is fixed, so a second
    // Opened in the same folder replaces the first one's program; the runner test uses this.
    static std::string write(const std::string& folder, const std::string& listing) {
        fs::create_directories(folder);
        const std::string path = folder + "/p.cvx";
        std::string error;
        EXPECT_TRUE(tools::assembleListing(listing, path, error)) << error;
        return path;
    }

    // Declared before `output_` and `ex_`, hence destroyed after them: the executor holds pointers
    // to both the tree's code and the output.
    qProgramTree tree_;
    qTextOutput output_;
    std::unique_ptr<qExecutor> ex_;
    bool read_ = false;
};

// Empties the folder first, so libraries left by an earlier run cannot satisfy a lookup. A second
// call with the same name therefore wipes what the test has put there.
std::string folderNamed(const std::string& name) {
    const std::string folder = fs::path(::testing::TempDir()) / "pelmor_dll_binding" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// "which" of each listed library into r0, r1, ...
std::string whichProgram(const std::vector<std::string>& libraries) {
    std::string text = "program\n";
    for (const std::string& l : libraries) text += "  dll \"" + l + "\"\n";
    text += "  proc MAIN main\n";
    for (std::size_t i = 0; i < libraries.size(); ++i) text += "    var r" + std::to_string(i) + " real\n";
    text += "    STATEMENT_LINE 0\n";
    for (std::size_t i = 0; i < libraries.size(); ++i)
        text += "    CALL w" + std::to_string(i) + "\n    ASSIGN r" + std::to_string(i) + "\n";
    text += "    END_BODY\n  endproc\n";
    // `dll=` ties procedure w<i> to library <i> of the list, and the alias makes all of them look
    // up "which". For {"a.dll", "b.dll"}, w1 has dll=1 and its answer lands in r1. The libraries
    // answer 1 (a), 2 (b) and 3 (c3), which tells the tests which file was really loaded.
    for (std::size_t i = 0; i < libraries.size(); ++i)
        text += "  dllproc w" + std::to_string(i) + " args=0 alias=\"which\" dll=" + std::to_string(i) +
                "\n    desc 5 0 1 0 0\n    var w" + std::to_string(i) + " real\n  endproc\n";
    return text + "end\n";
}

TEST_F(DllBinding, ANameIsTriedAsGivenThenAsSoThenAsLibSo) {
    const std::string plain = folderNamed("plain");
    dlltest::copyLibrary("a.dll", plain);
    dlltest::copyLibrary("b.so", plain);
    dlltest::copyLibrary("libc3.so", plain);
    {
        // The three names take one form each: "a.dll" exists as given, "b.dll" is found as "b.so",
        // and "c3.dll" as "libc3.so".
        Opened p(plain, whichProgram({"a.dll", "b.dll", "c3.dll"}));
        ASSERT_TRUE(p.link());
        int status = 0;
        ASSERT_EQ(p.run(&status), 0);
        EXPECT_EQ(p.real("r0"), 1);
        EXPECT_EQ(p.real("r1"), 2);
        EXPECT_EQ(p.real("r2"), 3);
    }
    // An earlier form wins: "b.dll" as given (here library a), "c3.so"
    // (library b) before "libc3.so".
    dlltest::copyLibrary("a.dll", plain, "b.dll");
    dlltest::copyLibrary("b.so", plain, "c3.so");
    Opened p(plain, whichProgram({"b.dll", "c3.dll"}));
    ASSERT_TRUE(p.link());
    int status = 0;
    ASSERT_EQ(p.run(&status), 0);
    // The later forms are still in the folder: "b.so" would have given 2 here, and "libc3.so" 3
    // for r1.
    EXPECT_EQ(p.real("r0"), 1);
    EXPECT_EQ(p.real("r1"), 2);
}

TEST_F(DllBinding, NamesWithFoldersAreResolvedLikeStoredPaths) {
    const std::string folder = folderNamed("paths");
    dlltest::copyLibrary("a.dll", folder);
    dlltest::copyLibrary("b.so", folder + "/sub");
    // A relative folder lies in the program's; a Windows folder that does
    // not exist here is replaced by it.
    Opened p(folder, whichProgram({"sub\\\\b.dll", "C:\\\\nowhere\\\\a.dll"}));
    ASSERT_TRUE(p.link());
    int status = 0;
    ASSERT_EQ(p.run(&status), 0);
    // 2 comes from b, so the folder "sub" and the change from ".dll" to ".so" were applied to the
    // same name.
    EXPECT_EQ(p.real("r0"), 2);
    EXPECT_EQ(p.real("r1"), 1);
}

TEST_F(DllBinding, OnlyTheProgramsFolderIsSearched) {
    // The library lies in the current folder, not in the program's.
    const std::string folder = folderNamed("elsewhere");
    // The current folder belongs to the whole process, so it is kept here to be put back for the
    // other tests.
    const fs::path cwd = fs::current_path();
    dlltest::copyLibrary("a.dll", folderNamed("cwd"));
    // The path is spelled out because another `folderNamed("cwd")` would delete the library just
    // copied.
    fs::current_path(fs::path(::testing::TempDir()) / "pelmor_dll_binding" / "cwd");
    // Must exist before `link`, since it collects the message boxes that binding shows.
    kit::ScriptedAnswerer answers;
    Opened p(folder, whichProgram({"a.dll"}));
    EXPECT_FALSE(p.link());
    // Restored before the ASSERT, which would leave the test at once and keep the changed folder.
    fs::current_path(cwd);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Cannot open DLL: \"a.dll\"");
}

TEST_F(DllBinding, WhatCannotBeBoundIsShownOneBoxEach) {
    // Five procedures, three outcomes. `gone` belongs to the library that fails to open and gets
    // no box of its own; `nothere`, `novar` (pops=-1, reported as a variable) and `far` (dll=5
    // with two libraries listed) get one each; `under` is bound. With the box for the library that
    // makes four.
    const std::string listing =
        "program\n  dll \"missing.dll\"\n  dll \"a.dll\"\n  proc MAIN main\n    END_BODY\n  endproc\n"
        "  dllproc gone args=0 dll=0\n    desc 8 0 1 0 0\n    var gone real\n  endproc\n"
        "  dllproc nothere args=0 dll=1\n    desc 8 0 1 0 0\n    var nothere real\n  endproc\n"
        "  dllproc novar args=0 pops=-1 dll=1\n    desc 5 0 1 0 0\n    var novar real\n  endproc\n"
        "  dllproc far args=0 dll=5\n    desc 8 0 1 0 0\n    var far real\n  endproc\n"
        "  dllproc under args=1 dll=1\n    desc 8 0 1 0 0\n    desc 8 0 1 0 0\n    var under real\n  endproc\n"
        "end\n";
    kit::ScriptedAnswerer answers;
    Opened p(dlltest::libraryFolder(), listing);
    std::string message;
    EXPECT_FALSE(p.link(&message));
    EXPECT_EQ(message, "Missing functions - cannot run program   ");
    const char* expected[] = {"Cannot open DLL: \"missing.dll\"", "Unresolved DLL function \"nothere\"",
                              "Unresolved DLL variable \"novar\"", "Unresolved DLL function \"far\""};
    // Fatal, because the loop below indexes `shown()` by the expected count.
    ASSERT_EQ(answers.shown().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(answers.shown()[i].text, expected[i]);
        EXPECT_EQ(answers.shown()[i].caption, "Pelmor");
        EXPECT_EQ(answers.shown()[i].style, kit::mb::ok | kit::mb::iconExclamation);
    }
    // Found only with a leading underscore: bound without a word.
    EXPECT_NE(p.code().procs[5]->dllFunc.entry, nullptr);
    // Both handles are on the same file, which the process loads once, so the addresses can be
    // compared. Index 5 is `under`, as MAIN is procedure 0.
    EXPECT_EQ(p.code().procs[5]->dllFunc.entry, dlltest::libraryA().symbol("_under"));
}

TEST_F(DllBinding, ANameListedTwiceIsLoadedOnce) {
    Opened p(dlltest::libraryFolder(), whichProgram({"a.dll", "a.dll"}));
    ASSERT_TRUE(p.link());
    qExModule& m = p.code();
    // Checked first, since two null handles would also be equal.
    ASSERT_NE(m.dllHandles[0], nullptr);
    EXPECT_EQ(m.dllHandles[0], m.dllHandles[1]);
    // Binding again releases the shared handle once (the sanitizers watch)
    // and loads once more.
    ASSERT_TRUE(p.link());
    EXPECT_EQ(m.dllHandles[0], m.dllHandles[1]);
    // One unload by name clears both list entries and the entry points of w0 and w1, procedures 1
    // and 2 after MAIN.
    ASSERT_TRUE(m.unloadDll("a.dll"));
    EXPECT_EQ(m.dllHandles[0], nullptr);
    EXPECT_EQ(m.dllHandles[1], nullptr);
    EXPECT_EQ(m.procs[1]->dllFunc.entry, nullptr);
    EXPECT_EQ(m.procs[2]->dllFunc.entry, nullptr);
    // A name no module lists changes nothing.
    ASSERT_TRUE(m.unloadDll("other.dll"));
}

TEST_F(DllBinding, ImportedModulesLoadFromTheProgramsFolder) {
    const std::string folder = folderNamed("imports");
    dlltest::copyLibrary("b.so", folder);
    // The module is stored under "lib\lib.cvp", while b.so lies beside the program; the answer 2
    // shows that the module's own folder is not needed.
    const std::string listing =
        "program\n  import Lib \"lib\\\\lib.cvp\"\n  proc MAIN main\n    var r real\n    STATEMENT_LINE 0\n"
        "    CALL Lib.get\n    ASSIGN r\n    END_BODY\n  endproc\n  ref Lib.get args=0 vars=1\nend\n"
        "module Lib\n  dll \"b.dll\"\n  proc MAIN main\n    END_BODY\n  endproc\n"
        "  dllproc get args=0 alias=\"which\"\n    desc 5 0 1 0 0\n    var get real\n  endproc\nend\n";
    Opened p(folder, listing);
    ASSERT_TRUE(p.link());
    int status = 0;
    ASSERT_EQ(p.run(&status), 0);
    EXPECT_EQ(p.real("r"), 2);
}

TEST_F(DllBinding, AfterUnloadingACallIsUnresolvedUntilTheNextRunBindsAgain) {
    const std::string listing =
        "program\n  dll \"a.dll\"\n  proc MAIN main\n    var r real\n    var again real\n"
        "    var name string const = \"a.dll\"\n    STATEMENT_LINE 0\n    CALL which\n    ASSIGN r\n"
        "    PUSH_VAR name\n    UNLOAD_DLL 1\n    STATEMENT_LINE 1\n    CALL which\n    ASSIGN again\n"
        "    END_BODY\n  endproc\n"
        "  dllproc which args=0\n    desc 5 0 1 0 0\n    var which real\n  endproc\nend\n";
    Opened p(dlltest::libraryFolder(), listing);
    // The first round ends with the library unloaded, so the second succeeds only if `link` loads
    // it again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(p.link());
        int status = 0;
        EXPECT_EQ(p.run(&status), -10000) << round;
        EXPECT_EQ(p.real("r"), 1) << round;
        EXPECT_EQ(p.ex().errorMessage(10000), "DLL Error at line 2: Unresolved DLL function \"which\"   ");
        EXPECT_EQ(p.code().dllHandles[0], nullptr);
    }
    // Unloading everything (no operand) works the same.
    std::string all = listing;
    const std::string named = "    PUSH_VAR name\n    UNLOAD_DLL 1\n";
    all.replace(all.find(named), named.size(), "    UNLOAD_DLL 0\n");
    Opened q(dlltest::libraryFolder(), all);
    ASSERT_TRUE(q.link());
    int status = 0;
    EXPECT_EQ(q.run(&status), -10000);
    EXPECT_EQ(q.real("r"), 1);
}

TEST_F(DllBinding, TheUnloadStatementChecksItsOperand) {
    // UNLOAD_DLL 1 wants one string. The cases give it an empty stack, a real, a string without a
    // value and a string with a dimension.
    struct Case {
        const char* push;
        int code;
        const char* message;
    } cases[] = {
        {"", 37, "Fatal Error at line 1: Stack error   "},
        {"    PUSH_VAR n\n", 25, "Error at line 1: Type error (n)   "},
        {"    PUSH_VAR u\n", 26, "Error at line 1: Undefined variable (u)   "},
        {"    PUSH_VAR t\n", 8, "Error at line 1: Dimension error (t)   "},
    };
    for (const Case& c : cases) {
        Opened p(dlltest::libraryFolder(),
                 "program\n  dll \"a.dll\"\n  proc MAIN main\n    var n real const = 1\n    var u string\n"
                 "    var t string const dims=1 data=01006100\n    STATEMENT_LINE 0\n" +
                     std::string(c.push) + "    UNLOAD_DLL 1\n    STATEMENT_LINE 1\n    END_BODY\n  endproc\nend\n");
        ASSERT_TRUE(p.link());
        int status = 0;
        EXPECT_EQ(p.run(&status), -c.code) << c.message;
        EXPECT_EQ(p.ex().errorMessage(c.code), c.message);
        // A refused operand must leave the library loaded.
        EXPECT_NE(p.code().dllHandles[0], nullptr) << c.message;
    }
}

TEST_F(DllBinding, MemoryRunningOutAtEachStepIsRefusedCleanly) {
    Opened p(dlltest::libraryFolder(), whichProgram({"a.dll", "b.dll", "c3.dll"}));
    ASSERT_TRUE(p.link());
    qExModule& m = p.code();
    heap::resetCounters();
    // Counted on a module that is already bound, so this pass does the same work, releasing and
    // loading, as the ones repeated below. `attempts` then gives the number of allocations to fail
    // in turn.
    ASSERT_TRUE(bindUserLibraries(m));
    const std::uint64_t steps = heap::attempts();
    ASSERT_GE(steps, 3u);
    for (std::uint64_t n = 0; n < steps; ++n) {
        kit::ScriptedAnswerer answers;
        {
            // The inner block ends the failing before the assertions, which allocate memory
            // themselves.
            heap::FailureGuard failing(n);
            EXPECT_FALSE(bindUserLibraries(m)) << n;
        }
        ASSERT_FALSE(answers.shown().empty()) << n;
        EXPECT_EQ(answers.shown()[0].text, "Memory allocation error.");
    }
    // Nothing was left half bound: the next binding is whole.
    ASSERT_TRUE(bindUserLibraries(m));
    int status = 0;
    ASSERT_EQ(p.run(&status), 0);
    EXPECT_EQ(p.real("r2"), 3);
}

TEST(DllRunner, TheHeadlessRunnerBindsLibrariesAndReportsWhatFailed) {
    const std::string folder = folderNamed("runner");
    dlltest::copyLibrary("b.so", folder);
    // Opened is used here just to write p.cvx; it is not linked, and the runner opens the file by
    // its path.
    Opened write(folder, whichProgram({"b.dll"}));
    tools::RunReport report = tools::runProgramFile(folder + "/p.cvx");
    ASSERT_TRUE(report.ran) << report.failure;
    EXPECT_EQ(report.variables[0], "r0 = 2");

    Opened missing(folder, whichProgram({"missing.dll"}));
    report = tools::runProgramFile(folder + "/p.cvx");
    EXPECT_FALSE(report.ran);
    // The box text and the link message arrive in one string, a line each, as the runner has no
    // window to show them in.
    EXPECT_EQ(report.failure, "Cannot open DLL: \"missing.dll\"\nMissing functions - cannot run program   ");
    // The runner's binder is its own: linking elsewhere binds nothing.
    EXPECT_EQ(qExModule::dllBinder, nullptr);
}

}  // namespace
