/*
 * Builds one listing with every named op, every procedure kind and an imported module, and checks
 * it two ways: file and back must give the same text, and the opened file must hold the values the
 * text states. The ops come from the op table itself, with operands that name things the listing
 * declares. The order of procedures, variables and labels in that listing fixes the indexes the
 * second check reads, so the two are changed together. Smaller tests cover computed stack sizes,
 * the example in the tools' README, and the line and message of refused listings.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/tools/asm_support.h"
#include "interp/module/module.h"
#include "interp/module/optable.h"
#include "interp/module/function.h"
#include "values/var/var.h"

namespace {

// One symbolic operand for every operand kind of the op table, each naming
// something the listing below declares.
std::string operandFor(qOperandKind kind) {
    // Each operand starts with the space that parts it from the op's name. The names x, g, f, L0
    // and E0 must be declared in canonicalListing, or the assembler finds no such variable or
    // label.
    switch (kind) {
        case qOperandKind::none: return "";
        case qOperandKind::variable: return " x";
        case qOperandKind::global: return " g";
        case qOperandKind::procedure: return " f";
        case qOperandKind::label: return " L0";
        case qOperandKind::expression: return " E0";
        case qOperandKind::count: return " 2";
        case qOperandKind::line: return " 7";
        case qOperandKind::mode: return " 1";
        case qOperandKind::setting: return " -3";
        case qOperandKind::flag: return " 1";
    }
    // A kind without a case above ends here with no operand, and the assembler then refuses an op
    // that needs one.
    return "";
}

// Every op of the table once, in code order, in the main body.
std::string everyOp() {
    std::string ops;
    // Entries not in use are skipped, so an op's place in the body equals its code only up to the
    // first gap in the table.
    for (const qOpInfo& info : opTable)
        if (info.used) ops += "    " + std::string(info.name) + operandFor(info.operand) + "\n";
    return ops;
}

// A program of every procedure kind and an imported module, written in
// the canonical form that the disassembler prints.
std::string canonicalListing() {
    // The text is compared character for character, so indentation, order and number forms must be
    // the printer's own. Things without a name are written by number: op 59 and op 1000 have no
    // name in the table, and #99 is an index that nothing declared has. The value
    // 1.0000000000000002 is the double next after 1 and is lost if fewer digits are printed. In
    // procedure f, the variable one is MAIN's: the name is found there because SELECT_MAIN_VARS
    // comes before it.
    return std::string(
               "flags 0x7\n"
               "input \"in.txt\"\n"
               "program\n"
               "  folder \"C:\\\\work\\\\\"\n"
               "  import Lib \"lib.cvp\"\n"
               "  global g real = 1.5\n"
               "  global label string = \"a \\\"b\\\"\"\n"
               "  global z complex = (1,-2.5)\n"
               "  global on bool const = true\n"
               "  global v real dims=2 data=000000000000f03f0000000000000040\n"
               "  global w real rank=1\n"
               "  shared x\n"
               "  route f h2 9\n"
               "  dll \"mylib.dll\"\n"
               "  dll -\n"
               "  proc MAIN main\n"
               "    var x real\n"
               "    var one real const = 1\n"
               "    var big real = 1.0000000000000002\n"
               "    var - real flags=0x07\n"
               "    var fr function target=f receiver=cfun param=2\n"
               "    var fq function target=#99 receiver=MAIN param=0 flags=0x17\n"
               "L0:\n") +
           everyOp() +
           "    op 59 0\n"
           "    op 1000 -4\n"
           "    PUSH_VAR #99\n"
           "    END_BODY\n"
           "  expr E0\n"
           "    PUSH_FRAME_VALUE\n"
           "    END_RUN\n"
           "  endproc\n"
           "  proc f args=2 types=real,real,string\n"
           "    var f real\n"
           "    param a\n"
           "    param -\n"
           "    var t real\n"
           "    stack 40\n"
           "    indexstack 3\n"
           "    labels L0 L1\n"
           "L1:\n"
           "    PUSH_VAR a\n"
           "    SELECT_MAIN_VARS\n"
           "    PUSH_VAR one\n"
           "    SELECT_FRAME_VARS\n"
           "    ADD_STORE t\n"
           "L0:\n"
           "    JUMP L1\n"
           "    RETURN_VALUE\n"
           "  endproc\n"
           "  ref Lib.h args=-1 vars=0\n"
           "  ref h2 args=1 types=real,bool vars=3\n"
           "  ref Lib.MAIN args=-1 vars=0\n"
           "  stub 13\n"
           "  stub 15\n"
           "  dllproc cfun args=3 alias=\"_cfun@8\" pops=8 dll=1\n"
           "    desc 8 0 1 0 0\n"
           "    desc 5 1 0 10 0\n"
           "    desc 11 0 1 0 0\n"
           "      back 8 0 1 0 0 0\n"
           "      back 8 1 0 -2 3 0\n"
           "    desc 12 0 0 0 0 entries=4\n"
           "    var cfun real\n"
           "  endproc\n"
           "end\n"
           "module Lib\n"
           "  proc MAIN main\n"
           "    var x real\n"
           "    END_BODY\n"
           "  endproc\n"
           "  proc h args=0 types=real\n"
           "    var h real\n"
           "    RETURN\n"
           "  endproc\n"
           "end\n";
}

TEST(AsmRoundTrip, ListingFileListingIsTheSameText) {
    std::string listing = canonicalListing();
    corpus::keepListing(listing);
    std::string path = asmtest::tempPath("roundtrip.cvx");
    std::string error;
    ASSERT_TRUE(tools::assembleListing(listing, path, error)) << error;
    auto back = tools::disassembleFile(path, error);
    ASSERT_TRUE(back) << error;
    // Equal text shows that nothing is lost on the way, but a mistake made alike in writing and
    // reading would cancel out. The next test therefore reads the file through the program's own
    // structures.
    EXPECT_EQ(*back, listing);
}

TEST(AsmRoundTrip, TheFileHoldsWhatTheListingSays) {
    std::string path = asmtest::tempPath("facts.cvx");
    asmtest::writeFile(path, asmtest::assemble(canonicalListing()));
    asmtest::Opened opened(path, false);
    ASSERT_TRUE(opened.headerRead);
    ASSERT_TRUE(opened.bodyRead);
    EXPECT_EQ(opened.header.flags, 0x7u);
    qExModule* m = opened.tree.code();
    ASSERT_NE(m, nullptr);
    // The eight are MAIN, f, the three refs, the two stubs and cfun. The procedures of module Lib
    // are not among them, nor is the shared x among the six globals.
    ASSERT_EQ(m->procCount, 8);
    EXPECT_EQ(m->globalCount, 6);

    // The main body: one op per table entry from its first block on, in
    // code order up to the first gap (0x3b); spot checks against the op
    // codes as the design numbers them (ASSIGN 0x11, JUMP 0x36 to label 0,
    // PUSH_INDEX_FRAME 0x34).
    const qExFunction& main = *m->procs[0];
    const qExOpArray* block = main.opList.body();
    ASSERT_NE(block, nullptr);
    // The table gives 271 ops, and four more follow them: op 59, op 1000, PUSH_VAR #99 and
    // END_BODY. The label takes no place, and the expression is counted separately. An op added to
    // the table moves this count and the two places 271 and 272 below.
    EXPECT_EQ(block->count(), 271 + 4);
    EXPECT_EQ(*block->at(0x11), (qExOp{0x11, 0}));
    EXPECT_EQ(*block->at(0x36), (qExOp{0x36, 0}));
    EXPECT_EQ(*block->at(0x34), (qExOp{0x34, 2}));
    EXPECT_EQ(*block->at(271), (qExOp{59, 0}));
    EXPECT_EQ(*block->at(272), (qExOp{1000, -4}));
    EXPECT_EQ(main.opList.expressionCount(), 1);
    EXPECT_EQ(main.varCount, 6);
    // A function reference: the entry (not stored), the target, the
    // receiving library procedure and the parameter position.
    const qVar* fr = main.vars[4];
    ASSERT_EQ(fr->dimCount, 4);
    // Procedures are numbered from 0 in the order of the listing, so the target f is 1 and the
    // receiver cfun, the last of the eight, is 7.
    EXPECT_EQ(fr->dims[0], 0u);
    EXPECT_EQ(fr->dims[1], 1u);
    EXPECT_EQ(fr->dims[2], 7u);
    EXPECT_EQ(fr->dims[3], 2u);
    // No procedure has the number 99; the target is kept as written.
    EXPECT_EQ(main.vars[5]->dims[1], 99u);

    // Procedure f: a result, two parameters, one local; the labels as
    // declared (L0 is the second definition).
    const qExFunction& f = *m->procs[1];
    EXPECT_EQ(f.argCount, 2);
    // The result variable f comes first, then a, the nameless parameter and the local t. The types
    // count the result too, so argTypes[2] is the second parameter's, the string.
    EXPECT_EQ(f.varCount, 4);
    EXPECT_EQ(f.argTypes[2], 2);
    EXPECT_EQ(f.stackSize, 40);
    // The labels line gives L0 the number 0 although L1 is defined first. L1 stands before the
    // first op, and five ops lie between it and L0, so they point to 0 and 5.
    EXPECT_EQ(f.opList.label(0).index, 5);
    EXPECT_EQ(f.opList.label(1).index, 0);

    EXPECT_TRUE(m->procs[2]->hasModuleName);
    EXPECT_EQ(m->procs[2]->moduleName, "Lib");
    EXPECT_EQ(m->procs[2]->entryName, "h");
    EXPECT_FALSE(m->procs[3]->hasModuleName);
    EXPECT_EQ(m->procs[3]->entryName, "h2");
    EXPECT_EQ(m->procs[5]->stub, 1);
    EXPECT_EQ(m->procs[6]->kind, 15);
    EXPECT_EQ(m->procs[6]->stub, 1);

    // With args=3 there are four descriptors, the result at 0. The third, at index 2, owns the two
    // back lines, and the fourth has the entries=4. Library 1 is the second dll line, the one
    // written as a dash, hence without a name.
    const qExFunction& dll = *m->procs[7];
    EXPECT_EQ(dll.dllFunc.alias, "_cfun@8");
    EXPECT_EQ(dll.dllFunc.callerPops, 8);
    EXPECT_EQ(dll.dllIndex, 1);
    ASSERT_NE(dll.dllParams[2].callback, nullptr);
    EXPECT_EQ(dll.dllParams[2].callback->entryCount, 2);
    EXPECT_EQ(dll.dllParams[3].storedEntries, 4);
    EXPECT_EQ(m->dllCount, 2);
    EXPECT_FALSE(m->dllHasName[1]);
}

TEST(AsmRoundTrip, ComputedStackSizesAndTheirOverride) {
    std::string listing =
        "program\n  proc MAIN main\n    var x real\n    PUSH_VAR x\n    PUSH_VAR x\n    PUSH_INDEX_FRAME 2\n"
        "    END_BODY\n  endproc\n  proc g args=0 types=real\n    var g real\n    stack 2\n    RETURN\n  endproc\nend\n";
    std::string path = asmtest::tempPath("stack.cvx");
    asmtest::writeFile(path, asmtest::assemble(listing));
    asmtest::Opened opened(path);
    ASSERT_NE(opened.tree.code(), nullptr);
    // Four ops: at most five values; one index frame: room for two.
    EXPECT_EQ(opened.tree.code()->procs[0]->stackSize, 5);
    EXPECT_EQ(opened.tree.code()->procs[0]->indexStackSize, 2);
    EXPECT_EQ(opened.tree.code()->procs[1]->stackSize, 2);
}

TEST(AsmListing, TheDocumentedExampleAssemblesAndLinks) {
    std::ifstream readme(std::string(PELMOR_TEST_DATA) + "/../../tools/README.md");
    ASSERT_TRUE(readme);
    std::string line, listing;
    bool inExample = false;
    // The heading itself starts with # and has to be tested first, or it would end the example at
    // once. Of the lines after it only those indented by four spaces are taken, without the
    // indent; prose and blank lines are left out.
    while (std::getline(readme, line)) {
        if (line == "### A complete example") inExample = true;
        else if (inExample && line.rfind("#", 0) == 0) break;  // the next section
        else if (inExample && line.rfind("    ", 0) == 0) listing += line.substr(4) + "\n";
    }
    // If the heading in the README is renamed, nothing is collected and the test stops here.
    ASSERT_FALSE(listing.empty());
    std::string path = asmtest::tempPath("example.cvx");
    asmtest::writeFile(path, asmtest::assemble(listing));
    asmtest::Opened o(path);
    ASSERT_TRUE(o.bodyRead);
    EXPECT_TRUE(o.tree.problems.empty());
    qString message;
    EXPECT_TRUE(o.tree.linkForRun(message)) << message;
}

TEST(AsmListing, ErrorsNameTheirLine) {
    struct Case {
        const char* listing;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"program\n  proc MAIN main\n    FLY\n  endproc\nend\n", 3, "unknown op \"FLY\""},
        {"program\n  proc MAIN main\n    PUSH_VAR nobody\n  endproc\nend\n", 3, "no variable named \"nobody\""},
        {"program\n  proc MAIN main\n    JUMP nowhere\n  endproc\nend\n", 3, "no label named \"nowhere\""},
        {"program\n  proc MAIN main\n    POP 3\n  endproc\nend\n", 3, "POP takes no operand"},
        {"program\n  proc MAIN main\n    ASSIGN\n  endproc\nend\n", 3, "ASSIGN needs an operand"},
        {"program\n  global s string = 3\nend\n", 2, "a string variable takes a text in quotes"},
        {"program\n  proc f args=2 types=real,real,real\n    var f real\n    param a\n  endproc\nend\n", 2,
         "procedure f declares 2 arguments but names 1"},
        {"module X\nend\n", 1, "the first module is the \"program\", the others are \"module NAME\""},
        {"program\n  proc MAIN main\n", 2, "the listing ends inside a module (no \"end\")"},
        {"program\n  folder \"open\n", 2, "a text without its closing quote"},
        {"program\n  proc MAIN main\n    END_BODY\n  endproc\n  dllproc d args=1\n    desc 8 0 1 0 0\n"
         "    var d real\n  endproc\nend\n",
         5, "library procedure d needs 2 descriptors (the result first)"},
        {"program\n  proc MAIN main\n    var f real target=MAIN receiver=MAIN param=1\n  endproc\nend\n", 3,
         "only a function variable names a target, receiver and parameter"},
        {"program\n  proc MAIN main\n    var f function target=MAIN param=1\n  endproc\nend\n", 3,
         "a function reference names its target and its receiver"},
        {"program\n  proc MAIN main\n    var f function target=MAIN receiver=nobody\n    END_BODY\n  endproc\nend\n",
         3, "no procedure named \"nobody\""},
    };
    for (const Case& c : cases) {
        tools::ListingError error;
        EXPECT_FALSE(tools::parseListing(c.listing, error)) << c.listing;
        EXPECT_EQ(error.line, c.line) << c.listing;
        EXPECT_EQ(error.message, c.message) << c.listing;
    }
}

}  // namespace
