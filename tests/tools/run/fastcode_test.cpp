// The bodies' internal code against the op-by-op fast paths and the general
// path. Each program is a loop whose statements the internal code runs as
// steps (a comparison with its jump, a sum assigned, an arithmetic store,
// jumps to labels), and a statement that the internal code does not run
// changes one operand of one step at the third pass: to another type, a
// vector, a matrix kind, an undefined value, a NaN, an overflowing value,
// or it latches an error. The step must then leave to the op list before
// the op it cannot do, so that every path gives the same report and the
// same count of ops.
#include <string>
#include <vector>

#include "interp/module/oplist.h"
#include "interp/module/optable.h"
#include "interp/module/fastcode.h"
#include "tests/tools/run_support.h"

namespace {

// The loop: i counts from 0 to 4; line 1 runs the step under test (`span`),
// then i += 1; at i = 2, line 2 runs `change`; line 3 tests i and jumps
// back. With `pools`, the body first leaves two reals and a boolean in its
// stack's pools, which the steps need.
std::string loop(const std::string& vars, const std::string& span, const std::string& change, bool pools = true,
                 const std::string& procs = "") {
    return "program\n"
           "  global zero real const = 0\n"
           "  global one real const = 1\n"
           "  global two real const = 2\n"
           "  global limit real const = 4\n"
           "  global big real const = 1e300\n"
           "  global mtwo real matrix = 2\n"
           "  global z complex const = (1,2)\n"
           "  global nan real const data=000000000000f87f\n"
           "  global snan real const data=010000000000f07f\n"
           "  proc MAIN main\n"
           "    var i real\n    var x real\n    var y real\n    var r real\n    var e real\n" +
           vars +
           (pools ? "    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    ADD\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n"
                    "    ADD\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    CMP_LT\n    POP\n    POP\n    POP\n"
                  : "") +
           "    STATEMENT_LINE 0\n    STOP_ON_ERROR_OFF\n    PUSH_GLOBAL zero\n    ASSIGN i\n    PUSH_GLOBAL two\n"
           "    ASSIGN x\n    PUSH_GLOBAL one\n    ASSIGN y\n    PUSH_GLOBAL zero\n    ASSIGN r\n"
           "top:\n    STATEMENT_LINE 1\n" +
           span +
           "    PUSH_GLOBAL one\n    ADD_STORE i\n"
           "    PUSH_VAR i\n    PUSH_GLOBAL two\n    CMP_NE\n    JUMP_IF_TRUE next\n"
           "    STATEMENT_LINE 2\n" +
           change +
           "next:\n    STATEMENT_LINE 3\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n    CMP_LT\n    JUMP_IF_TRUE top\n"
           "    STATEMENT_LINE 4\n    PUSH_ERROR_CODE\n    ASSIGN e\n    END_BODY\n  endproc\n" +
           procs + "end\n";
}

// The spans under test, each a step of the internal code.
const char* const sum = "    PUSH_VAR x\n    PUSH_VAR y\n    ADD\n    ASSIGN r\n";
const char* const product = "    PUSH_VAR x\n    PUSH_VAR y\n    MUL\n    ASSIGN r\n";
const char* const store = "    PUSH_VAR y\n    MUL_STORE r\n";
const char* const test = "    PUSH_VAR x\n    PUSH_VAR y\n    CMP_GT\n    JUMP_IF_FALSE skip\n"
                         "    PUSH_GLOBAL one\n    ADD_STORE r\nskip:\n";
// A sum popped, which leaves the status clean, and a boundary where a run
// starts: the step after it meets its operands itself at every pass.
const char* const settled = "    PUSH_GLOBAL zero\n    PUSH_GLOBAL zero\n    ADD\n    POP\n    STATEMENT_LINE 5\n";

TEST(InternalCode, LeavesEachStepBeforeTheOpItCannotDo) {
    // Matrix kinds with values: x and y marked, then given reals.
    const std::string matrices =
        "    MARK_MATRIX x\n    MARK_MATRIX y\n    PUSH_GLOBAL two\n    ASSIGN x\n    PUSH_GLOBAL one\n    ASSIGN y\n";
    const std::string ok = "result 0 status 3 |  | i = 4 | ";
    const std::vector<runtest::PathCase> cases = {
        {"the sum of reals", loop("", sum, ""), ok + "x = 2 | y = 1 | r = 3 | e = 0"},
        {"a complex head operand of a sum", loop("", sum, "    PUSH_GLOBAL z\n    ASSIGN x\n"),
         ok + "x = 1+2i | y = 1 | r = 2+2i | e = 0"},
        {"a complex second operand of a sum", loop("", sum, "    PUSH_GLOBAL z\n    ASSIGN y\n"),
         ok + "x = 2 | y = 1+2i | r = 3+2i | e = 0"},
        {"a vector operand of a sum",
         loop("", sum, "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN x\n"),
         ok + "x = 1 2 | y = 1 | r = 2 3 | e = 0"},
        {"an undefined operand of a sum", loop("", sum, "    PUSH_VAR y\n    RELEASE_VARS 1\n"),
         "result -26 status 3 | Error at line 2: Undefined variable (y)    |  | i = 4 | x = 2 | y = undefined | r = 2 "
         "| e = 26"},
        {"a quiet NaN operand of a sum", loop("", sum, "    PUSH_GLOBAL nan\n    ASSIGN x\n"),
         ok + "x = nan | y = 1 | r = nan | e = 0"},
        // (The assignment of a signalling NaN quiets it, and the flag that
        // raises is the assignment's, which checks nothing.)
        {"a signalling NaN operand of a sum", loop("", sum, "    PUSH_GLOBAL snan\n    ASSIGN y\n"),
         ok + "x = 2 | y = nan | r = nan | e = 0"},
        {"an overflowing product",
         loop("", product, "    PUSH_GLOBAL big\n    ASSIGN x\n    PUSH_GLOBAL big\n    ASSIGN y\n"),
         "result -1 status 3 | Error at line 2: Numeric overflow    |  | i = 4 | x = 1e+300 | y = 1e+300 | r = inf "
         "| e = 1"},
        {"a product of two undefined matrix kinds", loop("", product, "    MARK_MATRIX x\n    MARK_MATRIX y\n"),
         "result -8 status 3 | Error at line 3: Dimension error    |  | i = 4 | x = undefined | y = undefined | r = 2 "
         "| e = 8"},
        {"a product of two matrix-kind globals in the step itself",
         loop("", std::string(settled) + "    PUSH_GLOBAL mtwo\n    PUSH_GLOBAL mtwo\n    MUL\n    ASSIGN r\n", ""),
         "result -8 status 3 | Error at line 6: Dimension error (mtwo)    |  | i = 4 | x = 2 | y = 1 | r = 2 | e = 8"},
        {"a product of two matrix kinds", loop("", product, matrices),
         "result -8 status 3 | Error at line 3: Dimension error    |  | i = 4 | x = 2 | y = 1 | r = 2 | e = 8"},
        {"a sum into an undefined variable", loop("", sum, "    PUSH_VAR r\n    RELEASE_VARS 1\n"),
         ok + "x = 2 | y = 1 | r = 3 | e = 0"},
        {"a sum into a vector",
         loop("", sum, "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN r\n"),
         ok + "x = 2 | y = 1 | r = 3 | e = 0"},
        // The same with the pool's real put back, so that the step itself
        // meets the vector.
        {"a sum into a vector, reals pooled",
         loop("", sum,
              "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN r\n    PUSH_GLOBAL one\n"
              "    PUSH_GLOBAL one\n    ADD\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    ADD\n    POP\n    POP\n"),
         ok + "x = 2 | y = 1 | r = 3 | e = 0"},
        {"a sum after a latched division by zero",
         loop("", sum, "    PUSH_GLOBAL one\n    PUSH_GLOBAL zero\n    DIV\n    ASSIGN e\n"),
         "result -2 status 3 | Error at line 3: Division by zero    |  | i = 4 | x = 2 | y = 1 | r = 3 | e = 2"},
        // The error is latched between two boundaries; the next one, which
        // begins a run of steps, stops the run before them.
        {"stores after a division by zero that stops the run",
         loop("", sum,
              "    STOP_ON_ERROR_ON\n    PUSH_GLOBAL one\n    PUSH_GLOBAL zero\n    DIV\n    ASSIGN e\n"
              "    STATEMENT_LINE 5\n    PUSH_VAR y\n    ADD_STORE r\n    PUSH_VAR y\n    ADD_STORE r\n"),
         "result -2 status 1 | Error at line 3: Division by zero    |  | i = 2 | x = 2 | y = 1 | r = 3 | e = inf"},
        {"a sum without pooled records", loop("", sum, "", false), ok + "x = 2 | y = 1 | r = 3 | e = 0"},
        {"a store of reals", loop("", store, "    PUSH_GLOBAL two\n    ASSIGN r\n"), ok + "x = 2 | y = 1 | r = 2 | e = 0"},
        {"a store from a complex value", loop("", store, "    PUSH_GLOBAL z\n    ASSIGN y\n"),
         ok + "x = 2 | y = 1+2i | r = 0+0i | e = 0"},
        {"a store into an undefined variable", loop("", store, "    PUSH_VAR r\n    RELEASE_VARS 1\n"),
         "result -26 status 3 | Error at line 2: Undefined variable (r)    |  | i = 4 | x = 2 | y = 1 | r = undefined "
         "| e = 26"},
        {"an overflowing store",
         loop("", store, "    PUSH_GLOBAL big\n    ASSIGN r\n    PUSH_GLOBAL big\n    ASSIGN y\n"),
         "result -1 status 3 | Error at line 2: Numeric overflow    |  | i = 4 | x = 2 | y = 1e+300 | r = inf | e = 1"},
        {"a store of two undefined matrix kinds", loop("", store, "    MARK_MATRIX r\n    MARK_MATRIX y\n"),
         "result -8 status 3 | Error at line 3: Dimension error    |  | i = 4 | x = 2 | y = undefined | r = undefined "
         "| e = 8"},
        {"a store of two matrix kinds",
         loop("", store, "    MARK_MATRIX r\n    MARK_MATRIX y\n    PUSH_GLOBAL two\n    ASSIGN r\n    PUSH_GLOBAL one\n"
                         "    ASSIGN y\n"),
         "result -8 status 3 | Error at line 3: Dimension error    |  | i = 4 | x = 2 | y = 1 | r = 2 | e = 8"},
        {"a store of a signalling NaN", loop("", store, "    PUSH_GLOBAL snan\n    ASSIGN y\n"),
         ok + "x = 2 | y = nan | r = nan | e = 0"},
        {"a comparison of reals", loop("", test, "    PUSH_GLOBAL zero\n    ASSIGN x\n"),
         ok + "x = 0 | y = 1 | r = 2 | e = 0"},
        {"a comparison with a quiet NaN", loop("", test, "    PUSH_GLOBAL nan\n    ASSIGN x\n"),
         ok + "x = nan | y = 1 | r = 2 | e = 0"},
        {"a comparison with a signalling NaN", loop("", test, "    PUSH_GLOBAL snan\n    ASSIGN y\n"),
         ok + "x = 2 | y = nan | r = 2 | e = 0"},
        {"a comparison of a complex value", loop("", test, "    PUSH_GLOBAL z\n    ASSIGN y\n"),
         "result -6 status 3 | Error at line 2: Complex is illegal (y)    |  | i = 4 | x = 2 | y = 1+2i | r = 4 | e = 6"},
        {"a comparison with an undefined value", loop("", test, "    PUSH_VAR x\n    RELEASE_VARS 1\n"),
         "result -26 status 3 | Error at line 2: Undefined variable (x)    |  | i = 4 | x = undefined | y = 1 | r = 4 "
         "| e = 26"},
        {"a comparison without pooled records", loop("", test, "", false), ok + "x = 2 | y = 1 | r = 4 | e = 0"},
        {"a jump into the middle of a sum",
         loop("", "    PUSH_VAR x\nmid:\n    PUSH_VAR y\n    ADD\n    ASSIGN r\n", "    PUSH_VAR y\n    JUMP mid\n"),
         ok + "x = 2 | y = 1 | r = 3 | e = 0"},
    };
    runtest::expectOnBothPaths(cases, {"i", "x", "y", "r", "e"});
}

// Expression statements, whose values stand in registers: r = x + y * y,
// r = y / (x - limit) and r = (x + y) * mtwo, mtwo a real of the matrix
// kind (each of a form whose evaluation is made for it).
const char* const polynomial = "    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_VAR y\n    MUL\n    ADD\n    ASSIGN r\n";
const char* const quotient =
    "    PUSH_VAR y\n    PUSH_VAR x\n    PUSH_GLOBAL limit\n    SUB\n    DIV\n    ASSIGN r\n";
const char* const scaled = "    PUSH_VAR x\n    PUSH_VAR y\n    ADD\n    PUSH_GLOBAL mtwo\n    MUL\n    ASSIGN r\n";
// r = x + mtwo * mtwo and r = mtwo * mtwo / y, after a sum popped (which
// leaves the status clean) and a boundary where the run starts; r = x * y
// / y, of the chained form, and r = (x - y) * (x + y), of no form made for
// its shape.
const std::string nestedMatrix = std::string(settled) +
                                 "    PUSH_VAR x\n    PUSH_GLOBAL mtwo\n    PUSH_GLOBAL mtwo\n    MUL\n    ADD\n"
                                 "    ASSIGN r\n";
const std::string chainedMatrix = std::string(settled) +
                                  "    PUSH_GLOBAL mtwo\n    PUSH_GLOBAL mtwo\n    MUL\n    PUSH_VAR y\n    DIV\n"
                                  "    ASSIGN r\n";
const char* const chainedProduct =
    "    PUSH_VAR x\n    PUSH_VAR y\n    MUL\n    PUSH_VAR y\n    DIV\n    ASSIGN r\n";
const char* const fourPushes =
    "    PUSH_VAR x\n    PUSH_VAR y\n    SUB\n    PUSH_VAR x\n    PUSH_VAR y\n    ADD\n    MUL\n    ASSIGN r\n";

// mk() returns a real of the matrix kind: the caller's temporary that
// carries it goes to the pool of reals when popped.
const char* const matrixResult =
    "  proc mk args=0 types=real\n    var mk real\n    BIND_ARGS 0\n    STATEMENT_LINE 30\n    PUSH_GLOBAL mtwo\n"
    "    RETURN_VALUE\n  endproc\n";

TEST(InternalCode, LeavesAnExpressionBeforeTheOpItCannotDo) {
    const std::string ok = "result 0 status 3 |  | i = 4 | ";
    // Two sums popped: two reals back in the pool.
    const std::string refill = "    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    ADD\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n"
                               "    ADD\n    POP\n    POP\n";
    const std::vector<runtest::PathCase> cases = {
        {"an expression of reals", loop("", polynomial, ""), ok + "x = 2 | y = 1 | r = 3 | e = 0"},
        {"an expression with a global", loop("", quotient, ""), ok + "x = 2 | y = 1 | r = -0.5 | e = 0"},
        {"a complex operand in an expression", loop("", polynomial, "    PUSH_GLOBAL z\n    ASSIGN y\n"),
         ok + "x = 2 | y = 1+2i | r = -1+4i | e = 0"},
        {"a vector operand in an expression",
         loop("", polynomial, "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN x\n"),
         ok + "x = 1 2 | y = 1 | r = 2 3 | e = 0"},
        // The same with reals put back in the pool, so that the step itself
        // meets the operand.
        {"a complex operand in an expression, reals pooled",
         loop("", polynomial, "    PUSH_GLOBAL z\n    ASSIGN y\n" + refill), ok + "x = 2 | y = 1+2i | r = -1+4i | e = 0"},
        {"a vector operand in an expression, reals pooled",
         loop("", polynomial, "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN x\n" + refill),
         ok + "x = 1 2 | y = 1 | r = 2 3 | e = 0"},
        {"an undefined operand in an expression", loop("", polynomial, "    PUSH_VAR y\n    RELEASE_VARS 1\n"),
         "result -26 status 3 | Error at line 2: Undefined variable (y)    |  | i = 4 | x = 2 | y = undefined | r = 2 "
         "| e = 26"},
        {"a quiet NaN in an expression", loop("", polynomial, "    PUSH_GLOBAL nan\n    ASSIGN x\n"),
         ok + "x = nan | y = 1 | r = nan | e = 0"},
        {"a signalling NaN in an expression", loop("", polynomial, "    PUSH_GLOBAL snan\n    ASSIGN y\n"),
         ok + "x = 2 | y = nan | r = nan | e = 0"},
        {"an overflow at an expression's first op",
         loop("", polynomial, "    PUSH_GLOBAL big\n    ASSIGN y\n"),
         "result -1 status 3 | Error at line 2: Numeric overflow    |  | i = 4 | x = 2 | y = 1e+300 | r = inf | e = 1"},
        {"a division by zero at an expression's last op", loop("", quotient, "    PUSH_GLOBAL limit\n    ASSIGN x\n"),
         "result -2 status 3 | Error at line 2: Division by zero    |  | i = 4 | x = 4 | y = 1 | r = inf | e = 2"},
        {"an expression after a latched division by zero",
         loop("", polynomial, "    PUSH_GLOBAL one\n    PUSH_GLOBAL zero\n    DIV\n    ASSIGN e\n"),
         "result -2 status 3 | Error at line 3: Division by zero    |  | i = 4 | x = 2 | y = 1 | r = 3 | e = 2"},
        {"an expression without pooled records", loop("", polynomial, "", false), ok + "x = 2 | y = 1 | r = 3 | e = 0"},
        {"an expression into an undefined variable", loop("", polynomial, "    PUSH_VAR r\n    RELEASE_VARS 1\n"),
         ok + "x = 2 | y = 1 | r = 3 | e = 0"},
        {"a product of a sum and a matrix kind", loop("", scaled, "", true, matrixResult), ok + "x = 2 | y = 1 | r = 6 | e = 0"},
        // The sum takes the pooled record that held the matrix kind, plain
        // since it was pooled: its product with mtwo is one of scalars.
        {"a product of a sum made where a matrix kind was pooled, and a matrix kind",
         loop("", scaled, "    CALL mk\n    POP\n", true, matrixResult), ok + "x = 2 | y = 1 | r = 6 | e = 0"},
        // Each form of expression made for its shape meets a product of two
        // matrix kinds (mtwo * mtwo, the matrix product: an error) and fails
        // at its second op (the nested one by the NaN above; the sums of
        // `refill` leave the status clean, so that the step itself meets
        // the change); an expression of no such form (four pushes) is
        // evaluated item by item.
        {"a product of two matrix kinds in a nested expression", loop("", nestedMatrix, ""),
         "result -8 status 3 | Error at line 6: Dimension error (mtwo)    |  | i = 4 | x = 2 | y = 1 | r = 4 | e = 8"},
        {"a product of two matrix kinds in a chained expression", loop("", chainedMatrix, ""),
         "result -8 status 3 | Error at line 6: Dimension error (mtwo)    |  | i = 4 | x = 2 | y = 1 | r = 2 | e = 8"},
        {"an invalid operation at a chained expression's second op",
         loop("", chainedProduct, "    PUSH_GLOBAL zero\n    ASSIGN y\n" + refill),
         "result -4 status 3 | Error at line 2: Numeric error    |  | i = 4 | x = 2 | y = 0 | r = nan | e = 4"},
        {"an expression of four pushes", loop("", fourPushes, ""), ok + "x = 2 | y = 1 | r = 3 | e = 0"},
        {"a complex operand in an expression of four pushes, reals pooled",
         loop("", fourPushes, "    PUSH_GLOBAL z\n    ASSIGN y\n" + refill),
         ok + "x = 2 | y = 1+2i | r = 7-4i | e = 0"},
        {"a jump into the middle of an expression",
         loop("", "    PUSH_VAR x\nmid:\n    PUSH_VAR y\n    PUSH_VAR y\n    MUL\n    ADD\n    ASSIGN r\n",
              "    PUSH_VAR y\n    JUMP mid\n"),
         ok + "x = 2 | y = 1 | r = 3 | e = 0"},
    };
    runtest::expectOnBothPaths(cases, {"i", "x", "y", "r", "e"});
}

// Elements of a vector v of two reals (zeros at first): v[y] = x and
// r = x + v[y] (r = x * v[y] for the overflow), y = 1 the subscript, each a
// step of the internal code; the change at line 2 moves the subscript out of
// the vector or off a whole number, makes it a vector, makes v a scalar or a
// complex vector, releases an operand, or puts a NaN where the step reads.
const char* const vectorOfTwo = "    var v real\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL zero\n"
                                "    DIMENSION v\n";
const char* const elementWritten = "    PUSH_VAR y\n    PUSH_INDEX_FRAME 1\n    PUSH_VAR x\n    ASSIGN_SUBARRAY v\n";
const std::string elementRead = std::string(elementWritten) +
                                "    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    ADD\n"
                                "    ASSIGN r\n";
const std::string elementProduct = std::string(elementWritten) +
                                   "    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    MUL\n"
                                   "    ASSIGN r\n";

TEST(InternalCode, LeavesAnElementStepBeforeTheOpItCannotDo) {
    const std::string ok = "result 0 status 3 |  | i = 4 | ";
    const std::vector<runtest::PathCase> cases = {
        {"elements written and read", loop(vectorOfTwo, elementRead, ""), ok + "x = 2 | y = 1 | r = 4 | e = 0 | v = 2 0"},
        {"a subscript past the vector", loop(vectorOfTwo, elementRead, "    PUSH_GLOBAL limit\n    ASSIGN y\n"),
         "result 0 status 3 |  | i = 4 | x = 2 | y = 4 | r = 4 | e = 0 | v = 2 0 0 2"},
        {"a subscript that is no whole number",
         loop(vectorOfTwo, elementWritten, "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    DIV\n    ASSIGN y\n"),
         "result -14 status 3 | Error at line 2: Index not integer (y)    |  | i = 4 | x = 2 | y = 0.5 | r = 0 | e = 14 "
         "| v = 2 0"},
        // The failed read pushes no value, as a failed extraction does (it
        // pushed the pooled record's old value, which the paths left apart):
        // the sum of x and that is x on every path.
        {"a subscript that is no whole number, read",
         loop(vectorOfTwo, elementRead, "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    DIV\n    ASSIGN y\n"),
         "result -14 status 3 | Error at line 2: Index not integer (y)    |  | i = 4 | x = 2 | y = 0.5 | r = 2 | e = 14 "
         "| v = 2 0"},
        {"a vector subscript",
         loop(vectorOfTwo, elementWritten, "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN y\n"),
         ok + "x = 2 | y = 1 2 | r = 0 | e = 0 | v = 2 2"},
        {"a scalar v", loop(vectorOfTwo, elementRead, "    PUSH_GLOBAL one\n    ASSIGN v\n"), ok + "x = 2 | y = 1 | r = 4 | e = 0 | v = 2"},
        {"a complex vector v",
         loop(vectorOfTwo, elementRead, "    PUSH_GLOBAL z\n    PUSH_GLOBAL one\n    BUILD_VECTOR 2\n    ASSIGN v\n"), ok + "x = 2 | y = 1 | r = 4+0i | e = 0 | v = 2+0i 1+0i"},
        {"an undefined subscript", loop(vectorOfTwo, elementWritten, "    PUSH_VAR y\n    RELEASE_VARS 1\n"), "result -26 status 3 | Error at line 2: Undefined variable (y)    |  | i = 4 | x = 2 | y = undefined | r = 0 "
         "| e = 26 | v = 2 0"},
        {"an undefined value written", loop(vectorOfTwo, elementWritten, "    PUSH_VAR x\n    RELEASE_VARS 1\n"), "result -26 status 3 | Error at line 2: Undefined variable (x)    |  | i = 4 | x = undefined | y = 1 | r = 0 "
         "| e = 26 | v = 2 0"},
        {"an undefined v", loop(vectorOfTwo, elementRead, "    PUSH_VAR v\n    RELEASE_VARS 1\n"), ok + "x = 2 | y = 1 | r = 4 | e = 0 | v = 2"},
        {"a complex value written", loop(vectorOfTwo, elementWritten, "    PUSH_GLOBAL z\n    ASSIGN x\n"), ok + "x = 1+2i | y = 1 | r = 0 | e = 0 | v = 1+2i 0+0i"},
        {"a quiet NaN written and read", loop(vectorOfTwo, elementRead, "    PUSH_GLOBAL nan\n    ASSIGN x\n"), ok + "x = nan | y = 1 | r = nan | e = 0 | v = nan 0"},
        {"a signalling NaN read",
         loop(vectorOfTwo, std::string(settled) + "    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_INDEX_FRAME 1\n"
                                                  "    PUSH_INDEXED v\n    ADD\n    ASSIGN r\n",
              "    PUSH_VAR y\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL snan\n    ASSIGN_SUBARRAY v\n"),
         ok + "x = 2 | y = 1 | r = nan | e = 0 | v = nan 0"},
        {"an overflowing product with an element",
         loop(vectorOfTwo, elementProduct, "    PUSH_GLOBAL big\n    ASSIGN x\n"), "result -1 status 3 | Error at line 2: Numeric overflow    |  | i = 4 | x = 1e+300 | y = 1 | r = inf | e = 1 "
         "| v = 1e+300 0"},
        {"a product of a matrix kind and an element",
         loop(vectorOfTwo, elementProduct, "    MARK_MATRIX x\n    PUSH_GLOBAL two\n    ASSIGN x\n"), "result -8 status 3 | Error at line 3: Dimension error    |  | i = 4 | x = 2 | y = 1 | r = 4 | e = 8 | v = 2 0"},
        {"elements without pooled records", loop(vectorOfTwo, elementRead, "", false), ok + "x = 2 | y = 1 | r = 4 | e = 0 | v = 2 0"},
        {"a jump into the middle of an element read",
         loop(vectorOfTwo, "    PUSH_VAR x\nmid:\n    PUSH_VAR y\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    ADD\n"
                           "    ASSIGN r\n",
              "    PUSH_VAR x\n    JUMP mid\n"),
         ok + "x = 2 | y = 1 | r = 2 | e = 0 | v = 0 0"},
    };
    runtest::expectOnBothPaths(cases, {"i", "x", "y", "r", "e", "v"});
}

}  // namespace
