// The run loop's fast paths against its general path. Each program mixes
// operands that the fast paths take (real scalars, boolean jumps, texts
// assigned at once) with operands that only the general path takes (complex
// values, vectors, NaNs, undefined variables, a full stack) in the same
// statements, and ends with errors that must latch at the right line with
// the right name. Every program runs twice, with the fast paths on and off,
// and both runs must give the expected report: the run's answer, the
// message of the error that ended it, the printed text and the main
// variables.
#include <cstdint>
#include <iomanip>
#include <sstream>
#include <string>

#include "interp/module/optable.h"
#include "kit/system/clock.h"
#include "tests/tools/run_support.h"

namespace {

// A program of globals, one main body of `vars` and `body`, and `procs`.
// The body begins by leaving two reals and a boolean in its stack's pools,
// which the fast paths of named operands need.
std::string program(const std::string& vars, const std::string& body, const std::string& procs = "") {
    // The pieces are pasted as they stand, so `vars` and `body` must end with a newline. `procs`
    // follows the main body, and cases also use it to declare more globals, such as `ten`, which
    // the main body already names. The opening ops compute 1 + 1 twice and 1 < 1 once, then pop
    // all three results, so `body` begins on an empty stack. At their deepest they hold four
    // values (2, 2, 1, 1), which just fits the case that declares `stack 4`; a deeper opening
    // would fail there before its body ran.
    return "program\n"
           "  global zero real const = 0\n"
           "  global one real const = 1\n"
           "  global two real const = 2\n"
           "  global half real const = 0.5\n"
           "  global a real const = 7\n"
           "  global b real const = 2\n"
           "  global big real const = 1e300\n"
           "  global z complex const = (1,2)\n"
           "  global s1 string const = \"ab\"\n"
           "  global s2 string const = \"cd\"\n"
           "  global nan real const data=000000000000f87f\n"
           "  global snan real const data=010000000000f07f\n"
           "  proc MAIN main\n" +
           vars +
           "    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    ADD\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    ADD\n"
           "    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    CMP_LT\n    POP\n    POP\n    POP\n" +
           body + "    END_BODY\n  endproc\n" + procs + "end\n";
}

TEST(FastPaths, GiveTheGeneralPathsResultsAndErrorWords) {
    // Each entry holds a title, a program and the expected report. To work out a report, trace the
    // ops. In the jump into the middle of a sequence, the first pass adds 1 to a pushed 2, so k
    // starts at 3, and seven more passes bring it to 10; eight passes adding 2 give s = 16. In the
    // loop with every comparison, k runs from 0 to 9: 7 < k holds for 8 and 9 (s = 2), k equals s
    // just at 0 (t = 1), k <= 2 holds three times (u = 3) and k > 2 seven times (r = 7).
    const std::vector<runtest::PathCase> cases = {
        {"a real sum times a complex value, a complex value plus a real",
         program("    var r complex\n    var s complex\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL a\n    PUSH_GLOBAL b\n    ADD\n    PUSH_GLOBAL z\n    MUL\n"
                 "    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL z\n    PUSH_GLOBAL a\n    ADD\n    ASSIGN s\n"),
         "result 0 status 3 |  | r = 9+18i | s = 8+2i"},
        {"a real scalar with a vector, an element in a real sum",
         program("    var v real\n    var r real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    PUSH_GLOBAL a\n    BUILD_VECTOR 3\n"
                 "    ASSIGN v\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL a\n    PUSH_VAR v\n    MUL\n    PUSH_GLOBAL b\n    ADD\n"
                 "    ASSIGN r\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n"
                 "    PUSH_GLOBAL a\n    ADD\n    ASSIGN s\n"),
         "result 0 status 3 |  | r = 9 16 51 | s = 9 | v = 1 2 7"},
        {"elements of a vector read, written, grown, counted from 0, and a NaN element",
         program("    var v real\n    var r real\n    var s real\n    var t real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    PUSH_GLOBAL a\n    BUILD_VECTOR 3\n"
                 "    ASSIGN v\n    PUSH_GLOBAL zero\n    ASSIGN r\n    PUSH_GLOBAL zero\n    ASSIGN s\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n"
                 "    PUSH_GLOBAL two\n    PUSH_GLOBAL one\n    ADD\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n"
                 "    ADD\n    ASSIGN r\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n    PUSH_VAR r\n    ASSIGN_SUBARRAY v\n"
                 "    STATEMENT_LINE 3\n    PUSH_GLOBAL four\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL a\n"
                 "    ASSIGN_SUBARRAY v\n"
                 "    STATEMENT_LINE 4\n    SET_INDEX_BASE 0\n    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n"
                 "    PUSH_INDEXED v\n    ASSIGN s\n    SET_INDEX_BASE 1\n"
                 "    STATEMENT_LINE 5\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL nan\n"
                 "    ASSIGN_SUBARRAY v\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n"
                 "    PUSH_GLOBAL one\n    ADD\n    ASSIGN t\n",
                 "  global four real const = 4\n"),
         "result 0 status 3 |  | r = 9 | s = 2 | t = nan | v = 9 nan 7 7"},
        {"a vector grown one element at a time in a loop, and past its end counted from 0",
         program("    var v real\n    var k real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL a\n    BUILD_VECTOR 1\n    ASSIGN v\n    PUSH_GLOBAL one\n"
                 "    ASSIGN k\n"
                 "top:\n    STATEMENT_LINE 1\n    PUSH_GLOBAL one\n    ADD_STORE k\n"
                 "    STATEMENT_LINE 2\n    PUSH_VAR k\n    PUSH_INDEX_FRAME 1\n    PUSH_VAR k\n    ASSIGN_SUBARRAY v\n"
                 "    STATEMENT_LINE 3\n    PUSH_VAR k\n    PUSH_GLOBAL ten\n    CMP_LT\n    JUMP_IF_TRUE top\n"
                 "    STATEMENT_LINE 4\n    SET_INDEX_BASE 0\n    PUSH_GLOBAL ten\n    PUSH_INDEX_FRAME 1\n"
                 "    PUSH_GLOBAL a\n    ASSIGN_SUBARRAY v\n    SET_INDEX_BASE 1\n",
                 "  global ten real const = 10\n"),
         "result 0 status 3 |  | k = 10 | v = 7 2 3 4 5 6 7 8 9 10 7"},
        {"an element at a fraction",
         program("    var v real\n    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN v\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL half\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    ASSIGN r\n"
                 "    STATEMENT_LINE 2\n"),
         "result -14 status 1 | Error at line 2: Index not integer (half)    |  | r = undefined | v = 1 2"},
        {"an element past the end, read and written",
         program("    var v real\n    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN v\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL a\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL two\n    ASSIGN_SUBARRAY v\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL big\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    ASSIGN r\n"
                 "    STATEMENT_LINE 3\n"),
         "result -15 status 1 | Error at line 3: Index out of range (big)    |  | r = undefined | v = 1 2 0 0 0 0 2"},
        {"an overflowing product stops the run at the end of its statement",
         program("    var r real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL a\n    PUSH_GLOBAL zero\n    ADD\n    ASSIGN s\n"
                 "    PUSH_GLOBAL a\n    ASSIGN r\n    PUSH_GLOBAL zero\n    ADD_STORE s\n"
                 "    STATEMENT_LINE 4\n    PUSH_GLOBAL big\n    PUSH_GLOBAL big\n    MUL\n    ASSIGN r\n"
                 "    STATEMENT_LINE 5\n    PUSH_GLOBAL one\n    ADD_STORE s\n"),
         "result -1 status 1 | Error at line 5: Numeric overflow    |  | r = inf | s = 7"},
        {"an overflowing store into a variable",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL big\n    ASSIGN r\n    PUSH_GLOBAL one\n    MUL_STORE r\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL big\n    MUL_STORE r\n"
                 "    STATEMENT_LINE 3\n"),
         "result -1 status 1 | Error at line 3: Numeric overflow    |  | r = inf"},
        {"a division by zero latches at its line and the run goes on; the second error is dropped",
         program("    var r real\n    var s real\n    var e real\n",
                 "    STATEMENT_LINE 0\n    STOP_ON_ERROR_OFF\n    PUSH_GLOBAL one\n    PUSH_GLOBAL zero\n    SUB\n"
                 "    ASSIGN s\n    PUSH_GLOBAL one\n    ASSIGN r\n    PUSH_GLOBAL zero\n    ADD_STORE r\n"
                 "    STATEMENT_LINE 7\n    PUSH_GLOBAL one\n    PUSH_GLOBAL zero\n    DIV\n    ASSIGN r\n"
                 "    STATEMENT_LINE 8\n    PUSH_GLOBAL big\n    PUSH_GLOBAL big\n    MUL\n    ASSIGN s\n"
                 "    STATEMENT_LINE 9\n    PUSH_ERROR_CODE\n    ASSIGN e\n"),
         "result -2 status 3 | Error at line 8: Division by zero    |  | r = inf | s = inf | e = 2"},
        {"a division by zero into a variable",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL a\n    ASSIGN r\n    PUSH_GLOBAL zero\n    ADD_STORE r\n"
                 "    STATEMENT_LINE 3\n    PUSH_GLOBAL zero\n    DIV_STORE r\n    STATEMENT_LINE 4\n"),
         "result -2 status 1 | Error at line 4: Division by zero    |  | r = inf"},
        {"a comparison with NaN leaves no flag for the next checked operation",
         program("    var r real\n    var s real\n    var e real\n",
                 "    STATEMENT_LINE 0\n    STOP_ON_ERROR_OFF\n    PUSH_GLOBAL a\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL nan\n    PUSH_GLOBAL a\n    CMP_LT\n    JUMP_IF_TRUE skip\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL a\n    PUSH_GLOBAL b\n    ADD\n    ASSIGN s\n"
                 "skip:\n"
                 "    STATEMENT_LINE 3\n    PUSH_ERROR_CODE\n    ASSIGN e\n"),
         "result 0 status 3 |  | r = 7 | s = 9 | e = 0"},
        {"NaNs compared equal and unequal, a signalling one among them: no flag is left for the next checked op",
         program("    var r real\n    var s real\n    var e real\n",
                 "    STATEMENT_LINE 0\n    STOP_ON_ERROR_OFF\n    PUSH_GLOBAL a\n    ASSIGN r\n    PUSH_GLOBAL zero\n"
                 "    ASSIGN s\n"
                 "    STATEMENT_LINE 1\n    PUSH_VAR r\n    PUSH_GLOBAL nan\n    CMP_EQ\n    JUMP_IF_TRUE skip\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    ADD_STORE s\n"
                 "    STATEMENT_LINE 3\n    PUSH_GLOBAL snan\n    PUSH_VAR r\n    CMP_NE\n    JUMP_IF_FALSE skip\n"
                 "    STATEMENT_LINE 4\n    PUSH_GLOBAL one\n    ADD_STORE s\n"
                 "skip:\n    STATEMENT_LINE 5\n    PUSH_ERROR_CODE\n    ASSIGN e\n"),
         "result 0 status 3 |  | r = 7 | s = 2 | e = 0"},
        // The assignment's copy quiets the NaN; the flag it raises is the
        // assignment's own, which checks nothing.
        {"a signalling NaN assigned, then a checked operation",
         program("    var r real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL a\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL snan\n    ASSIGN r\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL a\n    PUSH_GLOBAL b\n    SUB\n    ASSIGN s\n"
                 "    STATEMENT_LINE 3\n"),
         "result 0 status 3 |  | r = nan | s = 5"},
        {"an undefined operand is named",
         program("    var u real\n    var r real\n",
                 "    STATEMENT_LINE 5\n    PUSH_VAR u\n    PUSH_GLOBAL a\n    ADD\n    ASSIGN r\n    STATEMENT_LINE 6\n"),
         "result -26 status 1 | Error at line 6: Undefined variable (u)    |  | r = undefined | u = undefined"},
        {"a cleared error leaves its name to no later error",
         program("    var u real\n    var r real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    STOP_ON_ERROR_OFF\n    PUSH_GLOBAL a\n    ASSIGN r\n    PUSH_GLOBAL a\n"
                 "    ASSIGN s\n"
                 "    STATEMENT_LINE 1\n    PUSH_VAR u\n    PUSH_GLOBAL a\n    ADD\n    ASSIGN r\n"
                 "    STATEMENT_LINE 2\n    CLEAR_ERROR\n"
                 "    STATEMENT_LINE 3\n    PUSH_GLOBAL big\n    PUSH_GLOBAL big\n    MUL\n    ASSIGN r\n"),
         "result -1 status 3 | Error at line 4: Numeric overflow    |  | r = inf | s = 7 | u = undefined"},
        {"an assignment to a by-reference parameter changes the caller's variable",
         program("    var k real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL a\n    ASSIGN k\n"
                 "    STATEMENT_LINE 1\n    PUSH_VAR k\n    CALL inc\n    POP\n"
                 "    STATEMENT_LINE 2\n    PUSH_VAR k\n    CALL inc\n    POP\n",
                 "  proc inc args=1 types=unset,real\n    var inc unset\n    param x\n    BIND_ARGS 1\n"
                 "    STATEMENT_LINE 10\n    PUSH_VAR x\n    PUSH_GLOBAL one\n    ADD\n    ASSIGN x\n"
                 "    STATEMENT_LINE 11\n    PUSH_GLOBAL two\n    ADD_STORE x\n    RETURN\n  endproc\n"),
         "result 0 status 3 |  | k = 13"},
        {"a constant passed to a parameter that changes is a copy",
         program("    var r real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL half\n    CALL g\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL half\n    ASSIGN s\n",
                 "  proc g args=1 types=real,real\n    var g real\n    param x\n    BIND_ARGS 1\n"
                 "    STATEMENT_LINE 10\n    PUSH_GLOBAL one\n    ADD_STORE x\n    PUSH_VAR x\n    RETURN_VALUE\n"
                 "  endproc\n"),
         "result 0 status 3 |  | r = 1.5 | s = 0.5"},
        {"each recursion copy keeps its own local: f(3) + f(3) = 2 (30 + 20 + 10 + 0)",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL b\n    PUSH_GLOBAL one\n    ADD\n    CALL f\n"
                 "    PUSH_GLOBAL b\n    PUSH_GLOBAL one\n    ADD\n    CALL f\n    ADD\n    ASSIGN r\n",
                 "  global ten real const = 10\n"
                 "  proc f args=1 types=real,real\n    var f real\n    param n\n    var t real\n    var w real\n"
                 "    BIND_ARGS 1\n"
                 "    STATEMENT_LINE 20\n    PUSH_VAR n\n    PUSH_GLOBAL ten\n    MUL\n    ASSIGN t\n"
                 "    STATEMENT_LINE 21\n    PUSH_VAR n\n    PUSH_GLOBAL zero\n    CMP_GT\n    JUMP_IF_FALSE last\n"
                 "    STATEMENT_LINE 22\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL f\n    ASSIGN w\n"
                 "    STATEMENT_LINE 23\n    PUSH_VAR t\n    PUSH_VAR w\n    ADD\n    RETURN_VALUE\n"
                 "last:\n    STATEMENT_LINE 24\n    PUSH_GLOBAL zero\n    RETURN_VALUE\n  endproc\n"),
         "result 0 status 3 |  | r = 120"},
        {"a function that sets no result",
         program("    var r real\n",
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL a\n    CALL f\n    ASSIGN r\n    STATEMENT_LINE 3\n",
                 "  proc f args=1 types=real,real\n    var f real\n    param x\n    BIND_ARGS 1\n    RETURN\n"
                 "  endproc\n"),
         "result -27 status 1 | Error at line 3: Function didn't return a value (f)    |  | r = undefined"},
        {"a pooled function result carries no name into a later error",
         program("    var r real\n    var s string\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    CALL f\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL one\n    CALL f\n    ASSIGN r\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    ADD\n    PUSH_GLOBAL s1\n    CONCAT\n"
                 "    ASSIGN s\n",
                 "  proc f args=1 types=real,real\n    var f real\n    param x\n    BIND_ARGS 1\n    PUSH_VAR x\n"
                 "    RETURN_VALUE\n  endproc\n"),
         "result -25 status 3 | Error at line 3: Type error    |  | r = 1 | s = undefined"},
        {"texts joined and assigned, the variable itself on the right",
         program("    var t string\n    var u string\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL s1\n    PUSH_GLOBAL s2\n    CONCAT\n    ASSIGN t\n"
                 "    STATEMENT_LINE 1\n    PUSH_VAR t\n    PUSH_VAR t\n    CONCAT\n    ASSIGN t\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL s2\n    PUSH_VAR t\n    CONCAT\n    ASSIGN t\n"
                 "    STATEMENT_LINE 3\n    PUSH_VAR t\n    PUSH_GLOBAL s1\n    CONCAT\n    PUSH_GLOBAL s2\n    CONCAT\n"
                 "    ASSIGN u\n"),
         "result 0 status 3 |  | t = cdabcdabcd | u = cdabcdabcdabcd"},
        {"a text assigned to a real variable",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL a\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL s1\n    PUSH_GLOBAL s2\n    CONCAT\n    ASSIGN r\n"
                 "    STATEMENT_LINE 2\n"),
         "result -25 status 1 | Error at line 2: Type error    |  | r = 7"},
        {"comparisons of a temporary in a loop: the sum of 1 .. 9",
         program("    var k real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN k\n    PUSH_GLOBAL zero\n    ASSIGN s\n"
                 "top:\n    STATEMENT_LINE 1\n    PUSH_VAR k\n    PUSH_GLOBAL one\n    ADD\n    PUSH_GLOBAL ten\n"
                 "    CMP_LT\n    JUMP_IF_FALSE done\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    ADD_STORE k\n    PUSH_VAR s\n    PUSH_VAR k\n    ADD\n"
                 "    ASSIGN s\n    JUMP top\ndone:\n"
                 "    STATEMENT_LINE 3\n    PUSH_VAR k\n    PUSH_GLOBAL a\n    CMP_GE\n    JUMP_IF_TRUE end\n"
                 "    PUSH_GLOBAL big\n    ASSIGN s\nend:\n"
                 "    STATEMENT_LINE 4\n    PUSH_VAR s\n    PUSH_GLOBAL a\n    CASE_EQ\n    POP\n    POP\n",
                 "  global ten real const = 10\n"),
         "result 0 status 3 |  | s = 45 | k = 9"},
        {"a jump on a real value",
         program("    var r real\n",
                 "    STATEMENT_LINE 3\n    PUSH_GLOBAL a\n    JUMP_IF_FALSE end\n    PUSH_GLOBAL a\n    ASSIGN r\n"
                 "end:\n    STATEMENT_LINE 4\n"),
         "result -25 status 1 | Error at line 4: Type error (a)    |  | r = undefined"},
        {"each comparison with each jump, of variables and globals, in a counted loop",
         program("    var k real\n    var r real\n    var s real\n    var t real\n    var u real\n    var e real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN k\n    PUSH_GLOBAL zero\n    ASSIGN r\n"
                 "    PUSH_GLOBAL zero\n    ASSIGN s\n    PUSH_GLOBAL zero\n    ASSIGN t\n    PUSH_GLOBAL zero\n"
                 "    ASSIGN u\n    PUSH_GLOBAL zero\n    ASSIGN e\n"
                 "top:\n    STATEMENT_LINE 1\n    PUSH_VAR k\n    PUSH_GLOBAL ten\n    CMP_GE\n    JUMP_IF_TRUE done\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL a\n    PUSH_VAR k\n    CMP_LT\n    JUMP_IF_FALSE notBig\n"
                 "    STATEMENT_LINE 3\n    PUSH_GLOBAL one\n    ADD_STORE s\n"
                 "notBig:\n    STATEMENT_LINE 4\n    PUSH_VAR k\n    PUSH_VAR s\n    CMP_NE\n    JUMP_IF_TRUE apart\n"
                 "    STATEMENT_LINE 5\n    PUSH_GLOBAL one\n    ADD_STORE t\n"
                 "apart:\n    STATEMENT_LINE 6\n    PUSH_VAR k\n    PUSH_GLOBAL two\n    CMP_LE\n    JUMP_IF_FALSE notSmall\n"
                 "    STATEMENT_LINE 7\n    PUSH_GLOBAL one\n    ADD_STORE u\n"
                 "notSmall:\n    STATEMENT_LINE 8\n    PUSH_VAR k\n    PUSH_GLOBAL b\n    CMP_GT\n    JUMP_IF_FALSE low\n"
                 "    STATEMENT_LINE 9\n    PUSH_GLOBAL one\n    ADD_STORE r\n"
                 "low:\n    STATEMENT_LINE 10\n    PUSH_GLOBAL b\n    PUSH_GLOBAL b\n    CMP_EQ\n    JUMP_IF_FALSE done\n"
                 "    STATEMENT_LINE 11\n    PUSH_GLOBAL one\n    ADD_STORE e\n    PUSH_GLOBAL one\n    ADD_STORE k\n"
                 "    JUMP top\ndone:\n    STATEMENT_LINE 12\n",
                 "  global ten real const = 10\n"),
         "result 0 status 3 |  | r = 7 | s = 2 | t = 1 | u = 3 | k = 10 | e = 10"},
        {"each arithmetic op assigned and stored, of variables and globals, a variable with itself",
         program("    var r real\n    var s real\n    var t real\n    var u real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL a\n    PUSH_GLOBAL b\n    SUB\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_VAR r\n    PUSH_GLOBAL two\n    MUL\n    ASSIGN s\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    PUSH_VAR s\n    DIV\n    ASSIGN t\n"
                 "    STATEMENT_LINE 3\n    PUSH_VAR s\n    PUSH_VAR r\n    ADD\n    ASSIGN u\n"
                 "    STATEMENT_LINE 4\n    PUSH_VAR u\n    PUSH_VAR u\n    ADD\n    ASSIGN u\n"
                 "    STATEMENT_LINE 5\n    PUSH_VAR r\n    SUB_STORE u\n    PUSH_GLOBAL two\n    DIV_STORE u\n"
                 "    PUSH_GLOBAL half\n    MUL_STORE s\n    PUSH_VAR s\n    ADD_STORE s\n    STATEMENT_LINE 6\n"),
         "result 0 status 3 |  | r = 5 | s = 10 | t = 0.1 | u = 12.5"},
        {"a complex value in each place of the sequences, and a vector tested by a jump",
         program("    var r complex\n    var s complex\n    var t complex\n    var u real\n    var v real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL z\n    PUSH_GLOBAL a\n    ADD\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL a\n    PUSH_GLOBAL z\n    MUL\n    ASSIGN s\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL z\n    PUSH_GLOBAL z\n    ADD\n    ASSIGN t\n"
                 "    STATEMENT_LINE 3\n    PUSH_GLOBAL a\n    PUSH_GLOBAL b\n    SUB\n    ASSIGN u\n"
                 "    STATEMENT_LINE 4\n    PUSH_GLOBAL z\n    ADD_STORE r\n    PUSH_GLOBAL a\n    ADD_STORE t\n"
                 "    STATEMENT_LINE 5\n    PUSH_GLOBAL z\n    PUSH_GLOBAL z\n    CMP_EQ\n    JUMP_IF_FALSE end\n"
                 "    STATEMENT_LINE 6\n    PUSH_GLOBAL a\n    PUSH_GLOBAL z\n    ADD\n    ASSIGN u\n"
                 "    STATEMENT_LINE 7\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN v\n"
                 "    STATEMENT_LINE 8\n    PUSH_VAR v\n    PUSH_GLOBAL one\n    CMP_GT\n    JUMP_IF_FALSE end\n"
                 "end:\n    STATEMENT_LINE 9\n"),
         "result -8 status 1 | Error at line 9: Dimension error    |  | r = 9+4i | s = 7+14i | t = 9+4i | u = 8+2i | v = 1 2"},
        {"overflow and division by zero in sequences with the stop off, and an infinite operand",
         program("    var r real\n    var s real\n    var t real\n    var e real\n",
                 "    STATEMENT_LINE 0\n    STOP_ON_ERROR_OFF\n    PUSH_GLOBAL a\n    PUSH_GLOBAL b\n    ADD\n    ASSIGN s\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL big\n    PUSH_GLOBAL big\n    MUL\n    ASSIGN r\n"
                 "    STATEMENT_LINE 2\n    PUSH_ERROR_CODE\n    ASSIGN e\n    CLEAR_ERROR\n"
                 "    STATEMENT_LINE 3\n    PUSH_VAR r\n    PUSH_GLOBAL one\n    SUB\n    ASSIGN t\n"
                 "    PUSH_VAR r\n    PUSH_VAR s\n    CMP_GT\n    JUMP_IF_FALSE end\n"
                 "    STATEMENT_LINE 4\n    PUSH_GLOBAL zero\n    DIV_STORE s\n    PUSH_GLOBAL one\n    ADD_STORE s\n"
                 "end:\n    STATEMENT_LINE 5\n    PUSH_VAR e\n    PUSH_ERROR_CODE\n    ADD\n    ASSIGN e\n"),
         "result -2 status 3 | Error at line 5: Division by zero    |  | r = inf | s = inf | t = inf | e = 3"},
        {"a jump into the middle of a sequence and onto the store of a push",
         program("    var k real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN k\n    PUSH_GLOBAL zero\n    ASSIGN s\n"
                 "    PUSH_GLOBAL two\n    JUMP middle\n"
                 "top:\n    STATEMENT_LINE 1\n    PUSH_VAR k\nmiddle:\n    PUSH_GLOBAL one\n    ADD\n    ASSIGN k\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL two\n    JUMP store\n"
                 "    STATEMENT_LINE 3\n    PUSH_GLOBAL one\nstore:\n    ADD_STORE s\n"
                 "    STATEMENT_LINE 4\n    PUSH_VAR k\n    PUSH_GLOBAL ten\n    CMP_LT\n    JUMP_IF_TRUE top\n",
                 "  global ten real const = 10\n"),
         "result 0 status 3 |  | s = 16 | k = 10"},
        {"a push onto a full stack",
         program("    var r real\n    stack 4\n",
                 "    STATEMENT_LINE 6\n    PUSH_GLOBAL a\n    PUSH_GLOBAL b\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n"
                 "    PUSH_GLOBAL half\n    ADD\n    ADD\n    ADD\n    ADD\n    ASSIGN r\n"),
         "result -37 status 0 | Fatal Error at line 7: Stack error    |  | r = undefined"},
    };
    // The variables appear in a report in the order of this list, not in the order a program
    // declares them, and a name the program lacks is left out. A case that declares k before s
    // therefore still expects `s = 45 | k = 9`. A variable with a new name has to be added here
    // before a case can check it, and reordering the list changes the expected text of many cases.
    // The blanks after an error message belong to the expected text too.
    runtest::expectOnBothPaths(cases, {"r", "s", "t", "u", "k", "e", "v"});
}

// A loop of statements that the fast paths run without leaving their own
// loop: a comparison with its jump, a sum assigned, a store, a jump back.
std::string straightLoop(const std::string& limit) {
    return "program\n  global zero real const = 0\n  global one real const = 1\n"
           "  global limit real const = " + limit + "\n"
           "  proc MAIN main\n    var i real\n    var s real\n"
           "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN i\n    PUSH_GLOBAL zero\n    ASSIGN s\n"
           "top:\n    STATEMENT_LINE 1\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n    CMP_LT\n    JUMP_IF_FALSE done\n"
           "    STATEMENT_LINE 2\n    PUSH_VAR s\n    PUSH_VAR i\n    ADD\n    ASSIGN s\n"
           "    PUSH_GLOBAL one\n    ADD_STORE i\n    JUMP top\n"
           "done:\n    STATEMENT_LINE 3\n    END_BODY\n  endproc\nend\n";
}

// Each slice of the loop ends at a statement boundary, with the boundary's
// line reported, and the slices together do what one run without the fast
// paths does: the same sum and the same count of ops.
TEST(FastPaths, SlicesOfAStraightLoopEndAtStatementBoundaries) {
    // The substituted clock keeps the slice ends from depending on the speed of the machine. It is
    // declared before `useClock`, which is given it, so it is destroyed after it.
    runtest::QuietSteppingClock clock(1);
    kit::ScopedClock useClock(clock);
    // This run is the reference for the sliced one below. The fast paths have to be switched off
    // before the first op runs, or its op count would not be purely that of the general path.
    runtest::Program general(straightLoop("30000"));
    general.ex().fastPaths = false;
    int status = 0;
    ASSERT_EQ(general.runToEnd(&status), 0);
    // The sum of 0 to 29999 is 30000 * 29999 / 2 = 449985000. All partial sums are whole numbers
    // far below 2^53, so a double holds them exactly and the order of work cannot blur the result.
    EXPECT_DOUBLE_EQ(general.real("s"), 449985000);

    // The same program text is run again with the `fastPaths` flag left as the constructor set it,
    // this time one slice per call.
    runtest::Program p(straightLoop("30000"));
    int slices = 0;
    // Each turn asks for one slice and continues from where the last one stopped, because p keeps
    // its state between the calls. The count is raised before the test for the end, so `slices`
    // includes the slice that finishes the program.
    for (;;) {
        ASSERT_EQ(p.slice(&status), 0);
        ++slices;
        if (status == qExecutor::statusEnd) break;
        // This bound turns a run that makes no progress into a failure instead of an endless test.
        // It must be an ASSERT, since an EXPECT would report the problem and go on looping.
        ASSERT_LT(slices, 1000);
        // The main body's line-report flag, at the boundary that yielded.
        EXPECT_EQ(status, 1);
        // The executor rests on the boundary op itself, not in the middle of a statement. A fast
        // path that stopped halfway through a sequence, for example between the ADD and its
        // ASSIGN, would show another op here.
        EXPECT_EQ(p.ex().op, static_cast<int>(qOp::STATEMENT_LINE));
        // A slice that yields leaves the deadline at 0, which means that no slice is open. The
        // next boundary then sets a new deadline; the pause test below brings about the same state
        // by hand with setDeadline(0).
        EXPECT_EQ(p.ex().deadline, 0u);
        // Read at a yield, i must still be short of the limit, which shows that the slice was cut
        // inside the loop and not after its last pass.
        EXPECT_LT(p.real("i"), 30000);
    }
    // The finishing slice is counted, so more than two slices means at least two yields. The loop
    // has thus been resumed after a yield and has then yielded again.
    EXPECT_GT(slices, 2);
    EXPECT_DOUBLE_EQ(p.real("s"), 449985000);
    EXPECT_DOUBLE_EQ(p.real("i"), 30000);
    // Equal counts need each op of a joined sequence to be counted singly, so PUSH_VAR,
    // PUSH_GLOBAL, CMP_LT and JUMP_IF_FALSE make four ops even when they run as one step. They
    // also need a boundary that yielded not to be counted a second time when the next slice
    // resumes there. Results alone would not reveal either mistake.
    EXPECT_EQ(p.ex().opCount, general.ex().opCount);
}

// With the real clock the loop yields at a statement boundary.
TEST(FastPaths, AStraightLoopYieldsWithTheRealClock) {
    // No run can reach this limit: adding 1 to a double stops changing it at 2^53, about 9e15, so
    // i < 1e300 stays true. Only the clock can end the slice, and if the fast paths failed to look
    // at it from within their own loop, this test would hang rather than fail.
    runtest::Program p(straightLoop("1e300"));
    // The starting value is none of the statuses expected here, so the check for 1 also proves
    // that the slice wrote its status.
    int status = -1;
    ASSERT_EQ(p.slice(&status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(p.ex().op, static_cast<int>(qOp::STATEMENT_LINE));
    EXPECT_EQ(p.ex().deadline, 0u);
    // How far i gets depends on the machine, so the check asks just for progress: at least one
    // whole pass ran before the yield.
    EXPECT_GT(p.real("i"), 0);
}

// A loop of quiet boundaries, a pause, then `after`, which sets x.
std::string pauseAfterLoop(const char* after) {
    return std::string(
               "program\n  global zero real const = 0\n  global one real const = 1\n  global limit real const = 100\n"
               "  proc MAIN main\n    var i real\n    var x real\n"
               "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN i\n    PUSH_GLOBAL zero\n    ASSIGN x\n"
               "top:\n    STATEMENT_LINE 1\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n    CMP_LT\n    JUMP_IF_FALSE done\n"
               "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    ADD_STORE i\n    JUMP top\n"
               "done:\n    STATEMENT_LINE 3\n    PAUSE\n") +
           after + "    STATEMENT_LINE 5\n    END_BODY\n  endproc\nend\n";
}

// A latched error, a yield or a new slice written between two quiet
// boundaries (here while the run is paused) is seen by the next boundary,
// also one that begins a straight run (two stores of x, x = 2 at the end).
TEST(FastPaths, AStateWrittenBetweenQuietBoundariesIsSeenAtTheNextOne) {
    // One kind of interference and what the following slice should make of it. `write` is a plain
    // function pointer, so a lambda used for it may not capture anything and can act only through
    // the executor it is given. `x` is a factor and not a value: 1 means that the whole tail ran
    // and 0 that none of it did, which lets the same four cases serve tails with different
    // results.
    struct Case {
        const char* what;
        void (*write)(qExecutor&);
        int answer;      // of the slice after the pause
        int status;      // its status
        double x;        // x after it, in units of the tail's full effect
        bool newSlice;   // the boundary began a slice of its own
    };
    const Case cases[] = {
        {"nothing", [](qExecutor&) {}, 0, qExecutor::statusEnd, 1, false},
        {"a latched user break", [](qExecutor& ex) { ex.setLatchedCode(32); }, -32, 1, 0, false},
        {"a yield", [](qExecutor& ex) { ex.setYieldDue(1); }, 0, 1, 0, false},
        {"the slice's end", [](qExecutor& ex) { ex.setDeadline(0); }, 0, qExecutor::statusEnd, 1, true},
    };
    // `x` here is the value the variable has once all of `ops` has run, starting from 0.
    struct Tail {
        const char* ops;
        double x;
    };
    // The first tail is a single plain assignment. The second makes two additions in one
    // statement, 0 + 1 + 1 = 2, so a boundary that enters the run of stores without looking at the
    // state would leave x at 2 where 0 is expected.
    const Tail tails[] = {
        {"    STATEMENT_LINE 4\n    PUSH_GLOBAL one\n    ASSIGN x\n", 1},
        {"    STATEMENT_LINE 4\n    PUSH_GLOBAL one\n    ADD_STORE x\n    PUSH_GLOBAL one\n    ADD_STORE x\n", 2},
    };
    // The two tails and four cases make eight runs, each with its own clock and program, so
    // nothing written in one run reaches another. A failed ASSERT leaves the whole test and skips
    // the remaining runs, while a failed EXPECT lets them go on.
    for (const Tail& t : tails) {
        for (const Case& c : cases) {
            // All the runs share the checks below, so the trace is what tells a reader of a
            // failure which case and which tail it came from.
            SCOPED_TRACE(std::string(c.what) + " before " + t.ops);
            // The slice has to last until the pause, and a clock under the test's control makes
            // that repeatable. It is in place before the first slice sets a deadline.
            runtest::QuietSteppingClock clock(1);
            kit::ScopedClock useClock(clock);
            runtest::Program p(pauseAfterLoop(t.ops));
            int status = 0;
            // The first slice must run the whole loop and stop at PAUSE, not yield on the way.
            // These checks are ASSERTs because everything after them relies on that position: at i
            // = 100 the loop is over, and the next boundary is the one that begins the tail.
            ASSERT_EQ(p.slice(&status), 0);
            ASSERT_EQ(status, qExecutor::statusPause);
            ASSERT_DOUBLE_EQ(p.real("i"), 100);
            // Unlike a yield, a pause leaves its slice open, so the deadline is not 0 here. The
            // value is kept to tell later whether the old slice went on or a new one began.
            const std::uint32_t deadline = p.ex().deadline;
            ASSERT_NE(deadline, 0u);
            // The write falls between two calls of slice(), so the executor learns of it only by
            // reading its state at the next boundary. A fast path that held on to a copy of that
            // state from the quiet loop would miss it.
            c.write(p.ex());
            // The variable still holds the pause status, so it is reset to show that the second
            // slice writes a status of its own.
            status = -1;
            EXPECT_EQ(p.slice(&status), c.answer);
            EXPECT_EQ(status, c.status);
            // The factor scales the tail's full result: with the second tail, an undisturbed run
            // expects 1 * 2 = 2 and a stopped one 0 * 2 = 0. A value of 1 there would mean that
            // the run stopped between the two additions.
            EXPECT_DOUBLE_EQ(p.real("x"), c.x * t.x);
            // A new slice shows as a deadline that is neither 0 nor the one saved at the pause.
            // Both parts are needed: a yield sets the deadline to 0, which differs from the saved
            // value although no slice was begun, and an undisturbed run may simply keep the old
            // value. The comparison with `newSlice` works in both directions, so a slice that is
            // opened without need fails the test just as a missing one does.
            EXPECT_EQ(p.ex().deadline != 0 && p.ex().deadline != deadline, c.newSlice);
        }
    }
}

}  // namespace
