/*
 * Checks how a program file and the modules it imports are opened into one tree, linked and
 * released. Listings are assembled into a temporary file, asmtest::Opened reads it, and the tests
 * look at three stages: bodyRead and failureText for the opening, problems and exModule() for the
 * compiled modules, and linkForRun() for the binding of calls. The stages fail separately: a
 * missing or cyclic import still opens and is stopped at linkForRun(), while code that fails
 * verification fails the opening itself. Records sit in rootList() and in each module's imports in
 * the order of the import lines, and the indexes used here rely on that.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/asm_support.h"
#include "interp/module/module.h"
#include "interp/module/function.h"

namespace {

// Returns the path rather than an open tree, so a test can open the same file again, for example
// with the disassembler. The name matters: failure texts quote it.
std::string opened(const std::string& name, const std::string& listing) {
    std::string path = asmtest::tempPath(name);
    asmtest::writeFile(path, asmtest::assemble(listing));
    return path;
}

// A library module whose main body holds x and which offers `name`.
std::string library(const std::string& module, const std::string& imports, const std::string& name,
                    const std::string& refs = "") {
    // MAIN becomes procedure 0 and the named one procedure 1, so the first line in refs becomes
    // procedure 2. The imports and refs strings are pasted in unchanged, so each must be empty or
    // consist of whole lines ending in a newline.
    return "module " + module + "\n" + imports + "  proc MAIN main\n    var x real\n    END_BODY\n  endproc\n  proc " +
           name + " args=0 types=real\n    var " + name + " real\n    RETURN\n  endproc\n" + refs + "end\n";
}

TEST(ModuleTree, AFileImportedTwiceIsReadOnceAndShared) {
    // Two spellings of one file: the path comparison is on the lower-cased
    // resolved path.
    std::string path = opened("shared.cvx",
                              "program\n  import A \"a.cvp\"\n  import B \"b.cvp\"\n"
                              "  proc MAIN main\n    END_BODY\n  endproc\n  ref A.fa args=0 vars=1\n  ref B.fb args=0 vars=1\nend\n" +
                                  library("A", "  import C \"c.cvp\"\n", "fa", "  ref C.fc args=0 vars=1\n") +
                                  library("C", "", "fc") +
                                  library("B", "  import C \"C.CVP\"\n", "fb", "  ref C.fc args=0 vars=1\n"));
    asmtest::Opened o(path);
    ASSERT_TRUE(o.bodyRead);
    ASSERT_NE(o.tree.code(), nullptr);
    qModule* a = o.tree.rootList().modules[0];
    qModule* b = o.tree.rootList().modules[1];
    ASSERT_NE(a->imports, nullptr);
    ASSERT_NE(b->imports, nullptr);
    qModule* cUnderA = a->imports->modules[0];
    qModule* cUnderB = b->imports->modules[0];
    // The compiled code hangs on the record that was read first, the one under A. The record under
    // B keeps a null proc and reaches the code through resolveLink().
    EXPECT_NE(cUnderA->proc, nullptr);
    EXPECT_EQ(cUnderB->proc, nullptr);
    EXPECT_EQ(cUnderB->resolveLink(), cUnderA);
    // Without this check the comparison below would also pass if neither record had a compiled
    // module.
    ASSERT_NE(cUnderA->exModule(), nullptr);
    EXPECT_EQ(cUnderA->exModule(), cUnderB->exModule());

    qString message;
    ASSERT_TRUE(o.tree.linkForRun(message)) << message;
    // Both importers call into the one compiled copy.
    EXPECT_EQ(a->exModule()->procs[2]->boundModule, cUnderA->exModule());
    // Index 2 is the ref line, after MAIN at 0 and fb at 1.
    EXPECT_EQ(b->exModule()->procs[2]->boundModule, cUnderA->exModule());

    // The disassembler sees the shared module once.
    std::string error;
    auto listing = tools::disassembleFile(path, error);
    ASSERT_TRUE(listing) << error;
    // If C were listed twice, the last match would lie beyond the first.
    EXPECT_EQ(listing->find("module C\n"), listing->rfind("module C\n"));
}

TEST(ModuleTree, AShallowerLaterRecordOwnsTheSharedImportList) {
    // C is read under A (depth 2), then the program names it directly
    // (depth 1): the code stays on the first record, the list changes owner.
    const std::string folder = "  folder \"C:\\\\p\\\\\"\n";
    // A comes before C in the program, and A's own imports are read before the program's next one.
    // That order is what makes the deeper record of C the first one.
    std::string path = opened("owner.cvx",
                              "flags 0x7\nprogram\n" + folder + "  import A \"a.cvp\"\n  import C \"c.cvp\"\n"
                              "  proc MAIN main\n    END_BODY\n  endproc\nend\n" +
                                  library("A", folder + "  import C \"c.cvp\"\n", "fa") +
                                  library("C", folder + "  import D \"d.cvp\"\n", "fc") + library("D", "", "fd"));
    asmtest::Opened o(path);
    ASSERT_TRUE(o.bodyRead);
    qModule* a = o.tree.rootList().modules[0];
    qModule* directC = o.tree.rootList().modules[1];
    ASSERT_NE(a->imports, nullptr);
    qModule* deepC = a->imports->modules[0];
    ASSERT_NE(deepC->proc, nullptr);
    EXPECT_EQ(directC->proc, nullptr);
    EXPECT_EQ(directC->resolveLink(), deepC);
    EXPECT_EQ(deepC->importerDepth(), 2);
    EXPECT_EQ(directC->importerDepth(), 1);
    ASSERT_NE(deepC->imports, nullptr);
    // The list is still reached through deepC, but its owner is the record with the smaller depth,
    // 1 against 2. Code that goes from a list to its owner therefore need not come back to the
    // record it started from.
    EXPECT_EQ(deepC->imports->owner, directC);
}

// The chain is program, Lib, Lib2, then Lib again. The refusal falls on Lib2, whose import closes
// the loop, and the message names that import.
TEST(ModuleTree, AnImportCycleIsRefusedNamingTheModule) {
    // Every list resolves against the same stored folder (flag 0x40 off),
    // so Lib2's import names the file that Lib was read from.
    std::string path = opened("cycle.cvx",
                              "flags 0x7\nprogram\n  folder \"C:\\\\p\\\\\"\n  import Lib \"lib.cvp\"\n"
                              "  proc MAIN main\n    END_BODY\n  endproc\n  ref Lib.f args=0 vars=1\nend\n" +
                                  library("Lib", "  folder \"C:\\\\p\\\\\"\n  import Lib2 \"lib2.cvp\"\n", "f",
                                          "  ref Lib2.g args=0 vars=1\n") +
                                  library("Lib2", "  folder \"C:\\\\p\\\\\"\n  import Lib \"lib.cvp\"\n", "g"));
    asmtest::Opened o(path);
    ASSERT_TRUE(o.bodyRead);
    // One entry only: Lib is not reported a second time for the same loop.
    ASSERT_EQ(o.tree.problems.size(), 1u);
    EXPECT_EQ(o.tree.problems[0], "Module \"Lib2\" is refused: its imports lead back to it through \"Lib\"");
    qString message;
    // With Lib2 refused, Lib's reference to Lib2.g has nothing to bind to, although the file
    // itself opened.
    EXPECT_FALSE(o.tree.linkForRun(message));
    EXPECT_EQ(message, "Missing functions - cannot run program   ");
}

TEST(ModuleTree, AModuleImportingTheProgramItselfIsRefused) {
    // The path is needed before the listing is assembled, because Lib's import line has to name
    // this very file; opened() would give it too late.
    std::string path = asmtest::tempPath("self.cvx");
    asmtest::writeFile(path, asmtest::assemble("program\n  import Lib \"lib.cvp\"\n  proc MAIN main\n    END_BODY\n"
                                               "  endproc\nend\n" +
                                               library("Lib", "  import Program \"" + path + "\"\n", "f")));
    asmtest::Opened o(path);
    ASSERT_TRUE(o.bodyRead);
    ASSERT_EQ(o.tree.problems.size(), 1u);
    // "Program" is the name that Lib's import line gives the file, not something taken from
    // self.cvx.
    EXPECT_EQ(o.tree.problems[0], "Module \"Lib\" is refused: its imports lead back to it through \"Program\"");
    // A refused module keeps its record in the list and only lacks a compiled module, so callers
    // must test exModule() for null.
    EXPECT_EQ(o.tree.rootList().modules[0]->exModule(), nullptr);
}

// The listing has an import line for Gone but no module of that name. The program's own code is
// still there after opening; only the unbound reference to Gone.f stops the run.
TEST(ModuleTree, MissingModuleOpensButDoesNotRun) {
    std::string path = opened("missing.cvx",
                              "program\n  import Gone \"gone.cvp\"\n  proc MAIN main\n    END_BODY\n  endproc\n"
                              "  ref Gone.f args=0 vars=1\nend\n");
    asmtest::Opened o(path);
    ASSERT_TRUE(o.bodyRead);
    ASSERT_NE(o.tree.code(), nullptr);
    qString message;
    EXPECT_FALSE(o.tree.linkForRun(message));
    EXPECT_EQ(message, "Missing functions - cannot run program   ");
}

TEST(ModuleTree, OpenFailuresAndMissingCode) {
    tools::Bytes bytes = asmtest::assemble("program\n  proc MAIN main\n    END_BODY\n  endproc\nend\n");
    // The loops below overwrite bytes 52 to 59, so the file must reach past them.
    ASSERT_GT(bytes.size(), 60u);
    // The header's module-list offset is at byte 52, the code offset at 56.
    tools::Bytes noList = bytes;
    // An offset of zero in all four bytes stands for an absent part. Without the module list the
    // opening fails; without the code, further down, it succeeds and linkForRun() reports the
    // lack.
    for (int i = 52; i < 56; ++i) noList[static_cast<std::size_t>(i)] = 0;
    std::string path = asmtest::tempPath("prog.cvx");
    asmtest::writeFile(path, noList);
    {
        asmtest::Opened o(path);
        EXPECT_FALSE(o.bodyRead);
        // The text carries the bare file name, without its folder, and the comparison includes the
        // three trailing spaces.
        EXPECT_EQ(o.tree.failureText, "Unable to open prog.cvx: Read error.\n[  40]   ");
    }
    tools::Bytes noCode = bytes;
    for (int i = 56; i < 60; ++i) noCode[static_cast<std::size_t>(i)] = 0;
    asmtest::writeFile(path, noCode);
    {
        asmtest::Opened o(path);
        EXPECT_TRUE(o.bodyRead);
        EXPECT_EQ(o.tree.code(), nullptr);
        qString message;
        EXPECT_FALSE(o.tree.linkForRun(message));
        EXPECT_EQ(message, "No compiled code.   ");
    }
    // The number is printed in hexadecimal, padded with spaces to four places: 0x1c3 gives "[
    // 1c3]", as 0x40 gives "[  40]" above.
    EXPECT_EQ(treemessages::openFailure("a.cvx", "File not found.", 0x1c3),
              "Unable to open a.cvx: File not found.\n[ 1c3]   ");
}

// Code that cannot be read in its stored form leaves the file open with code() null. This differs
// from code that reads but fails verification, where the opening fails.
TEST(ModuleTree, RawFormsReachTheReader) {
    const struct {
        const char* what;
        const char* module;  // the program's module lines
        bool hasCode;
    } cases[] = {
        {"intact", "  proc MAIN main\n    END_BODY\n  endproc\n", true},
        {"no procedures counted", "  count procs=0\n  proc MAIN main\n    END_BODY\n  endproc\n", false},
        {"a negative route count", "  count routes=-1\n  proc MAIN main\n    END_BODY\n  endproc\n", false},
        // It stores 35 when it runs; the verifier lets it pass.
        {"a gap code", "  proc MAIN main\n    op 59 0\n    END_BODY\n  endproc\n", true},
        {"bytes after a record", "  proc MAIN main\n    END_BODY\n    raw ff\n  endproc\n", false},
        {"a stack of 0", "  proc MAIN main\n    stack 0\n    END_BODY\n  endproc\n", false},
    };
    for (const auto& c : cases) {
        std::string path = opened("raw.cvx", std::string("program\n") + c.module + "end\n");
        asmtest::Opened o(path);
        // The label tells which row failed, since the rows share one file name.
        ASSERT_TRUE(o.bodyRead) << c.what;
        EXPECT_EQ(o.tree.code() != nullptr, c.hasCode) << c.what;
    }
}

TEST(ModuleTree, AModuleThatFailsVerificationIsRefusedByName) {
    // A refused module is a damaged file: the opening fails and says which
    // module and why, never that the program has no code.
    std::string path = opened("damaged.cvx",
                              "program\n  import Lib \"lib.cvp\"\n  proc MAIN main\n    END_BODY\n  endproc\n"
                              "  ref Lib.h args=0 vars=1\nend\n"
                              "module Lib\n  proc MAIN main\n    END_BODY\n  endproc\n  proc h args=0 types=real\n"
                              "    var h real\n    PUSH_VAR #5\n    RETURN\n  endproc\nend\n");
    asmtest::Opened o(path);
    EXPECT_FALSE(o.bodyRead);
    ASSERT_EQ(o.tree.problems.size(), 1u);
    // Procedures and ops count from 0, so h after MAIN is procedure 1. It declares one variable,
    // which leaves 0 as the only valid index; 5 is out of range.
    EXPECT_EQ(o.tree.problems[0], "Module \"Lib\" is damaged: procedure 1 \"h\", op 0: PUSH_VAR names variable 5 of 1");
    // The failure text wraps the same problem text in the file name and the number.
    EXPECT_EQ(o.tree.failureText, "Unable to open damaged.cvx: Module \"Lib\" is damaged: procedure 1 \"h\", op 0: "
                                  "PUSH_VAR names variable 5 of 1\n[  40]   ");
    EXPECT_EQ(o.tree.rootList().modules[0]->exModule(), nullptr);

    // The program's own code is named by its file.
    std::string own = opened("own.cvx", "program\n  proc MAIN main\n    JUMP #0\n    END_BODY\n  endproc\nend\n");
    asmtest::Opened p(own);
    EXPECT_FALSE(p.bodyRead);
    EXPECT_EQ(p.tree.code(), nullptr);
    ASSERT_EQ(p.tree.problems.size(), 1u);
    // The body has no labels, so even label 0 is out of range.
    EXPECT_EQ(p.tree.problems[0], "Module \"own.cvx\" is damaged: procedure 0 \"MAIN\", op 0: JUMP names label 0 of 0");
    EXPECT_EQ(p.tree.failureText, "Unable to open own.cvx: Module \"own.cvx\" is damaged: procedure 0 \"MAIN\", op 0: "
                                  "JUMP names label 0 of 0\n[  40]   ");
}

TEST(ModuleTree, AModuleWhoseCodeGoesAwayUnbindsTheProgramFromIt) {
    std::string path = opened("release.cvx",
                              "program\n  import A \"a.cvp\"\n  import B \"b.cvp\"\n"
                              "  proc MAIN main\n    END_BODY\n  endproc\n  ref A.fa args=0 vars=1\nend\n" +
                                  library("A", "", "fa") + library("B", "", "fb"));
    asmtest::Opened o(path);
    ASSERT_TRUE(o.bodyRead);
    qString message;
    ASSERT_TRUE(o.tree.linkForRun(message)) << message;
    int resets = 0;
    int rebinds = 0;
    // The hooks are set after linking, so the counters start at zero for the deletions below.
    o.tree.resetRun = [&] { ++resets; };
    o.tree.rebindObjects = [&] { ++rebinds; };
    // This is the program's reference to A.fa, after MAIN at 0. It belongs to the program's code,
    // not to A, so it can still be examined once A is deleted.
    qExFunction* fa = o.tree.code()->procs[1];
    ASSERT_NE(fa->boundModule, o.tree.code());

    auto& imports = o.tree.rootList().modules;
    qModule* b = imports[1];
    // pop_back() drops only the pointer. The record has to leave the list before it is deleted, or
    // the list would keep a dangling entry.
    imports.pop_back();
    delete b;  // nothing of the program was bound into B
    // Deleting a module with code resets the run even when nothing was bound into it; objects are
    // rebound only when a binding was lost.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(rebinds, 0);

    qModule* a = imports[0];
    imports.pop_back();
    delete a;
    // The counters add up over both deletions: a second reset, and the first rebind.
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(rebinds, 1);
    // The binding is cleared rather than left pointing at the freed module, so a later link finds
    // the function missing.
    EXPECT_EQ(fa->boundModule, nullptr);
    EXPECT_FALSE(o.tree.linkForRun(message));
    EXPECT_EQ(message, "Missing functions - cannot run program   ");
}

}  // namespace
