// The operator ops run through the executor on scalar, vector, matrix,
// complex and string operands: results, shapes, the errors with the names
// they report, the power's math-error flag and the change marks of the
// stores.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "interp/builtins/builtins.h"
#include "tests/tools/run_support.h"
#include "values/data/dataarray.h"

namespace {

// A main body with vectors v3 = (1 2 3), v5 = (10 20 30 40 50), w2 = (1 2),
// w3 = (3 4 5), ones3 = (1 1 1) and ones2 = (1 1) built at its start, a
// 2-by-3 matrix m = [[1 2 3] [4 5 6]] read in, and r receiving the result
// of `ops`. `marks` lists variables to mark as vectors or matrices.
std::string program(const std::string& ops, const std::string& marks = "") {
    // Pushes the items in order and then builds the vector from as many stack entries as were
    // pushed, so the count always follows the list: vec("w2", {"one", "two"}) gives two pushes,
    // BUILD_VECTOR 2 and ASSIGN w2.
    auto vec = [](const char* name, std::initializer_list<const char*> items) {
        std::string s;
        for (const char* i : items) s += std::string("    PUSH_GLOBAL ") + i + "\n";
        return s + "    BUILD_VECTOR " + std::to_string(items.size()) + "\n    ASSIGN " + name + "\n";
    };
    // `marks` is placed at the end of statement 0, after the variables it may name have been
    // assigned, and `ops` forms statement 1. The fixed ASSIGN r takes the top of the stack, so
    // `ops` has to leave a value there; cases that end in a store or a release push a spare `one`
    // for it.
    return "program\n"
           "  global zero real const = 0\n  global one real const = 1\n  global two real const = 2\n"
           "  global three real const = 3\n  global four real const = 4\n  global five real const = 5\n"
           "  global six real const = 6\n  global seven real const = 7\n  global ten real const = 10\n"
           "  global twenty real const = 20\n  global thirty real const = 30\n  global forty real const = 40\n"
           "  global fifty real const = 50\n  global m8 real const = -8\n  global third real const = 0.3333333333333333\n"
           "  global big real const = 1e300\n  global mone real const = -1\n"
           "  global zi complex const = (1,1)\n  global z34 complex const = (3,4)\n  global z30 complex const = (3,0)\n"
           "  global s1 string const = \"ab\"\n  global s2 string const = \"cd\"\n"
           "  global t bool const = true\n  global f bool const = false\n"
           "  proc MAIN main\n"
           "    var r unset\n    var u real\n    var x real\n"
           "    var v3 real\n    var v5 real\n    var w2 real\n    var w3 real\n    var ones3 real\n    var ones2 real\n"
           "    var m real\n"
           "    STATEMENT_LINE 0\n" +
           vec("v3", {"one", "two", "three"}) + vec("v5", {"ten", "twenty", "thirty", "forty", "fifty"}) +
           vec("w2", {"one", "two"}) + vec("w3", {"three", "four", "five"}) + vec("ones3", {"one", "one", "one"}) +
           vec("ones2", {"one", "one"}) +
           "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    PUSH_GLOBAL three\n    BUILD_VECTOR 3\n"
           "    PUSH_GLOBAL four\n    PUSH_GLOBAL five\n    PUSH_GLOBAL six\n    BUILD_VECTOR 3\n"
           "    BUILD_FROM_ROWS 2\n    ASSIGN m\n"
           "    PUSH_GLOBAL seven\n    ASSIGN x\n" +
           marks +
           "    STATEMENT_LINE 1\n" + ops +
           "    ASSIGN r\n"
           "    STATEMENT_LINE 2\n"
           "    END_BODY\n"
           "  endproc\n"
           "end\n";
}

// The last name ends on top of the stack, as the right operand: pushes({"two", "v3"}) followed by
// SUB computes two - v3 = (1, 0, -1).
std::string pushes(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names) {
        // Tells a variable of the main body from a global by its first letter alone. mone and m8
        // are globals that start with a listed letter and need the exceptions; another global with
        // such an initial needs one too before it is passed here.
        const bool local = std::strchr("vwmuxo", n[0]) && std::strcmp(n, "mone") != 0 && std::strcmp(n, "m8") != 0;
        s += std::string(local ? "    PUSH_VAR " : "    PUSH_GLOBAL ") + n + "\n";
    }
    return s;
}

// The type numbers follow from the cases below: 3 for truth values, 5 for real and 7 for complex.
// Empty dims mean a scalar, and the values of a matrix are listed row by row. The defaults let a
// case leave out what it does not check.
struct Expected {
    int type = 0;
    std::vector<std::uint32_t> dims{};
    std::vector<double> re{}, im{};  // im empty: not checked
};

// Element i in row order; a matrix keeps one value per row.
double realAt(const qVar* r, std::size_t i, bool imag) {
    const qData* v = r->value;
    std::size_t k = i;
    // The flat index splits into row and column by the row length: element 4 of the 2-by-3 m is
    // row 4 / 3 = 1, column 4 % 3 = 1, which holds 5.
    if (r->dimCount == 2) {
        auto* rows = dynamic_cast<const qDataArray*>(v);
        // A value that none of the cases expects, so a result without rows fails the comparison
        // instead of being read through a null pointer.
        if (!rows) return -12345;
        v = rows->rowAt(static_cast<std::uint32_t>(i / r->dims[1]));
        k = i % r->dims[1];
        if (!v) return -12345;
    }
    const auto at = static_cast<std::uint32_t>(k);
    // A scalar has no element index and is read through the plain getters.
    if (r->dimCount == 0) return static_cast<double>(imag ? v->getImag() : v->getReal());
    return static_cast<double>(imag ? v->getImagAt(at) : v->getRealAt(at));
}

// The ASSERTs in here leave only this helper: a mismatch is recorded as a failure, but the calling
// test goes on with its next case.
void expectResult(runtest::Program& p, const Expected& e, const std::string& what) {
    qVar* r = p.mainVar("r");
    ASSERT_TRUE(r && r->value) << what;
    EXPECT_EQ(r->type, e.type) << what;
    // Has to hold before the loops below, which index r->dims and the elements by the expected
    // shape.
    ASSERT_EQ(static_cast<std::size_t>(r->dimCount), e.dims.size()) << what;
    for (std::size_t i = 0; i < e.dims.size(); ++i) EXPECT_EQ(r->dims[i], e.dims[i]) << what;
    for (std::size_t i = 0; i < e.re.size(); ++i) {
        const double got = realAt(r, i, false);
        // The tolerance is relative with a small absolute floor: about 5e-12 for -512, and still
        // 1e-15 where 0 is expected and the relative part vanishes.
        EXPECT_NEAR(got, e.re[i], 1e-14 * std::fabs(e.re[i]) + 1e-15) << what << " element " << i;
    }
    for (std::size_t i = 0; i < e.im.size(); ++i) {
        const double got = realAt(r, i, true);
        EXPECT_NEAR(got, e.im[i], 1e-14 * std::fabs(e.im[i]) + 1e-15) << what << " element " << i;
    }
}

TEST(OperatorsRun, ResultsOnEachOperandFamily) {
    // With these marks MUL is the matrix product instead of an element-wise one: m times ones3
    // sums the rows to (6, 15), and ones2 times m sums the columns to (5, 7, 9).
    const std::string matrices = "    MARK_MATRIX m\n    MARK_VECTOR ones3\n    MARK_VECTOR ones2\n";
    // Some rows worked out: OUTER_POW raises each element of w2 to each of w3, so its second row
    // is 2^3, 2^4, 2^5 = 8, 16, 32. The principal cube root of -8 is 1 + 1.732i, not -2. SUB,
    // FACTORIAL, NEG chain to 7 - 2 = 5, 5! = 120, -120. CONTAINS looks for its left operand in
    // its right one and gives a scalar.
    struct Case {
        std::string ops;
        Expected e;
    } cases[] = {
        // The shorter vector is padded: the longer one's tail stands.
        {pushes({"v3", "v5"}) + "    ADD\n", {5, {5}, {11, 22, 33, 40, 50}}},
        {pushes({"v3", "two"}) + "    MUL\n", {5, {3}, {2, 4, 6}}},
        {pushes({"two", "v3"}) + "    SUB\n", {5, {3}, {1, 0, -1}}},
        {pushes({"w2", "w3"}) + "    OUTER_MUL\n", {5, {2, 3}, {3, 4, 5, 6, 8, 10}}},
        {pushes({"w2", "two"}) + "    OUTER_MUL\n", {5, {2}, {2, 4}}},
        {pushes({"w2", "w3"}) + "    OUTER_POW\n", {5, {2, 3}, {1, 1, 1, 8, 16, 32}}},
        {pushes({"m", "ones3"}) + "    MUL\n", {5, {2}, {6, 15}}},
        {pushes({"ones2", "m"}) + "    MUL\n", {5, {3}, {5, 7, 9}}},
        // A negative base with a fractional exponent is complex; an
        // integral exponent stays real.
        {pushes({"m8", "third"}) + "    POW\n", {7, {}, {1}, {1.7320508075688772}}},
        {pushes({"m8", "three"}) + "    POW\n", {5, {}, {-512}}},
        {pushes({"seven", "two"}) + "    MOD\n", {5, {}, {1}}},
        {pushes({"seven", "zi"}) + "    ADD\n", {7, {}, {8}, {1}}},
        {pushes({"zi", "z34"}) + "    MUL\n", {7, {}, {-1}, {7}}},
        {pushes({"seven", "two"}) + "    SUB\n    FACTORIAL\n    NEG\n", {5, {}, {-120}}},
        {pushes({"z30", "two"}) + "    CMP_LT\n", {3, {}, {0}}},
        {pushes({"v3", "two"}) + "    CMP_GE\n", {3, {3}, {0, 1, 1}}},
        {pushes({"two", "v3"}) + "    CONTAINS\n", {3, {}, {1}}},
        {pushes({"ten", "v3"}) + "    CONTAINS\n", {3, {}, {0}}},
        {pushes({"t", "f"}) + "    XOR\n", {3, {}, {1}}},
        {pushes({"t", "f"}) + "    AND\n    NOT\n", {3, {}, {1}}},
    };
    for (const Case& c : cases) {
        // A new program for each case, so no variable, mark or error carries over from the one
        // before.
        runtest::Program p(program(c.ops, matrices));
        ASSERT_TRUE(p.linked());
        int status = 0;
        ASSERT_EQ(p.runToEnd(&status), 0) << c.ops;
        expectResult(p, c.e, c.ops);
    }
}

TEST(OperatorsRun, StringsConcatenate) {
    // The string pushed first is the left part of the result.
    runtest::Program p(program(pushes({"s1", "s2"}) + "    CONCAT\n"));
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    qVar* r = p.mainVar("r");
    ASSERT_TRUE(r && r->value);
    EXPECT_EQ(r->value->getString(), "abcd");
}

TEST(OperatorsRun, OperandErrorsAndTheirNames) {
    const std::string matrices = "    MARK_MATRIX m\n    MARK_VECTOR ones3\n    MARK_VECTOR ones2\n";
    // Both orders of an undefined operand are tried, since the name has to be that of the faulty
    // operand and not of a fixed position. A wrong type is 25 and usually names its operand, but
    // CMP_EQ of a number and a string names none. Code 18 is a product whose lengths do not meet:
    // m has 3 columns, ones2 has 2 elements.
    struct Case {
        std::string ops;
        int code;
        const char* name;  // null: none
    } cases[] = {
        {pushes({"u", "two"}) + "    ADD\n", 26, "u"},
        {pushes({"two", "u"}) + "    ADD\n", 26, "u"},
        {"    PUSH_NULL\n" + pushes({"two"}) + "    ADD\n", 37, nullptr},
        {pushes({"s1", "two"}) + "    ADD\n", 25, "s1"},
        {pushes({"two", "t"}) + "    MUL\n", 25, "t"},
        {pushes({"v3", "m"}) + "    ADD\n", 8, nullptr},
        {pushes({"seven", "zi"}) + "    MOD\n", 6, nullptr},
        {pushes({"s1", "two"}) + "    CONCAT\n", 25, "two"},
        {pushes({"m", "ones2"}) + "    MUL\n", 18, nullptr},
        {pushes({"z34", "two"}) + "    CMP_LT\n", 6, "z34"},
        {pushes({"two", "s1"}) + "    CMP_EQ\n", 25, nullptr},
        {pushes({"v3", "two"}) + "    CONTAINS\n", 8, nullptr},
        {pushes({"t", "two"}) + "    OR\n", 25, "two"},
        {pushes({"two"}) + "    NOT\n", 25, "two"},
        {pushes({"m", "w2"}) + "    OUTER_ADD\n", 8, "m"},
        // The power's math errors: 0^0 is a domain error, an overflow 1.
        {pushes({"zero", "zero"}) + "    POW\n", 4, nullptr},
        {pushes({"big", "two"}) + "    POW\n", 1, nullptr},
    };
    for (const Case& c : cases) {
        runtest::Program p(program(c.ops, matrices));
        ASSERT_TRUE(p.linked());
        int status = 0;
        // The first slice ends at the end of the set-up statement.
        int r = p.slice(&status);
        // Goes on until a slice reports an error or the program ends. The bound on n turns a
        // program that does neither into a failed check instead of an endless loop.
        for (int n = 0; r == 0 && status != qExecutor::statusEnd && n < 10; ++n) r = p.slice(&status);
        // A failing slice returns the error code negated.
        EXPECT_EQ(r, -c.code) << c.ops;
        // A null name is a claim of its own: the executor must then have latched no name, so the
        // two cases need different checks.
        if (c.name)
            EXPECT_STREQ(p.ex().latchedName, c.name) << c.ops;
        else
            EXPECT_EQ(p.ex().latchedName, nullptr) << c.ops;
    }
}

TEST(OperatorsRun, StoresElementAssignmentsZeroingAndReleasingSetTheChangeMarks) {
    // The expected values start from the set-up: x is 7, so adding gives 7 + 2 = 9 and multiplying
    // 7 * 2 = 14; element 2 of v3 is 2, and 2 - 10 = -8.
    struct Case {
        const char* ops;
        const char* target;
        std::optional<double> element;  // x's value, or element 2 of v3; none: undefined
    } cases[] = {
        {"    PUSH_GLOBAL two\n    ADD_STORE x\n", "x", 9},
        {"    PUSH_GLOBAL two\n    MUL_STORE x\n", "x", 14},
        {"    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL ten\n    SUB_ASSIGN_ELEM v3\n", "v3", -8},
        // Zeroing and releasing variables change them too.
        {"    PUSH_VAR v3\n    ZERO_VARS 1\n", "v3", 0},
        {"    PUSH_VAR x\n    RELEASE_VARS 1\n", "x", std::nullopt},
    };
    for (const Case& c : cases) {
        // BREAK_LINE stops after the set-up, so that its marks can be cleared.
        runtest::Program p(program(std::string("    BREAK_LINE\n") + c.ops + "    PUSH_GLOBAL one\n"));
        int status = 0;
        int r = 0;
        for (int n = 0; n < 10 && status != qExecutor::statusBreakLine; ++n) r = p.slice(&status);
        ASSERT_EQ(r, 0);
        qVar* target = p.mainVar(c.target);
        ASSERT_TRUE(target);
        // Without this the check below could pass on marks left by the set-up's own ASSIGN. The
        // complement is computed as an int, and the cast brings it back to eight bits.
        target->flags &= static_cast<std::uint8_t>(~qVar::VAR_CHANGE_MARKS);
        ASSERT_EQ(p.runToEnd(&status), 0) << c.ops;
        // Compares with the whole mask, so a store that sets only some of the mark bits fails.
        EXPECT_EQ(target->flags & qVar::VAR_CHANGE_MARKS, qVar::VAR_CHANGE_MARKS) << c.ops;
        // A released variable has no value record at all, while a zeroed one keeps its record with
        // zeros in it. An ASSERT, because the code below relies on the two sides agreeing when it
        // reads c.element.
        ASSERT_EQ(target->value != nullptr, c.element.has_value()) << c.ops;
        if (!target->value) continue;
        // Index 1 is the program's element 2, as the getters count from 0. A dimCount of 0 means a
        // scalar such as x.
        const double got = static_cast<double>(target->dimCount ? target->value->getRealAt(1) : target->value->getReal());
        EXPECT_EQ(got, *c.element) << c.ops;
    }
}

TEST(OperatorsRun, ACompoundComplexAdditionMakesTheWholeVectorComplex) {
    runtest::Program p(program("    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL zi\n    ADD_ASSIGN_ELEM v3\n"
                               "    PUSH_GLOBAL one\n"));
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    qVar* v = p.mainVar("v3");
    ASSERT_TRUE(v && v->value);
    // v3 was real (type 5). One complex element changes the type of the whole record: element 2
    // becomes 2 + (1 + i) = 3 + i, and the untouched element 1 gets an imaginary part of 0.
    EXPECT_EQ(v->type, 7);
    EXPECT_EQ(static_cast<double>(v->value->getRealAt(1)), 3);
    EXPECT_EQ(static_cast<double>(v->value->getImagAt(1)), 1);
    EXPECT_EQ(static_cast<double>(v->value->getImagAt(0)), 0);
}

TEST(OperatorsRun, AFunctionFormLeavesItsNamedOperand) {
    // NEG and SIN of the named x compute into temporaries; x keeps 7.
    runtest::Program p(program("    PUSH_VAR x\n    NEG\n    PUSH_VAR x\n    SIN\n    ADD\n"));
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    // Had NEG worked on x itself, x would now hold something else and SIN would have been given -7
    // instead of 7.
    EXPECT_EQ(p.real("x"), 7);
    EXPECT_NEAR(p.real("r"), -7 + 0.656986598718789, 1e-14);
}

}  // namespace

namespace {

// The matrix power routine on a stack prepared by hand: a program builds
// q = [[1 2] [3 4]], the complex c = [[1+i 0] [0 1+i]] and the 2-by-3 m and
// stops; the test pushes the operands and calls the routine.
struct PowerCase {
    // Names q, c or m, looked up in the main body like the exponent, which is one of its variables
    // too, for instance p2 or u.
    const char* base;
    const char* exponent;  // a global, or null: a temporary -0.5 without a name
    // With 0 the result is compared with `e` and `name` is not looked at; otherwise `name` is
    // checked and `e` stays empty.
    int code;
    const char* name;
    Expected e;
};

TEST(OperatorsRun, MatrixPower) {
    // Passed as `marks`, so it runs within statement 0. The exponents are assigned to variables
    // because the test fetches them with mainVar, and the error rows expect those variables'
    // names. BREAK_LINE has to stay last: it stops the program with everything built, and the run
    // through POW below cuts it off the end.
    const std::string setup =
        "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n"
        "    PUSH_GLOBAL three\n    PUSH_GLOBAL four\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 2\n    ASSIGN q\n"
        "    PUSH_GLOBAL zi\n    PUSH_GLOBAL zero\n    BUILD_VECTOR 2\n"
        "    PUSH_GLOBAL zero\n    PUSH_GLOBAL zi\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 2\n    ASSIGN c\n"
        "    PUSH_GLOBAL two\n    ASSIGN p2\n    PUSH_GLOBAL three\n    ASSIGN p3\n    PUSH_GLOBAL mone\n    ASSIGN pm1\n"
        "    PUSH_GLOBAL zero\n    ASSIGN p0\n    PUSH_GLOBAL third\n    ASSIGN pthird\n    PUSH_GLOBAL zi\n    ASSIGN pzi\n"
        "    PUSH_GLOBAL s1\n    ASSIGN ps\n"
        "    MARK_MATRIX q\n    MARK_MATRIX c\n    MARK_MATRIX m\n    BREAK_LINE\n";
    const char* declarations =
        "    var q real\n    var c complex\n    var p2 real\n    var p3 real\n    var pm1 real\n    var p0 real\n"
        "    var pthird real\n    var pzi complex\n    var ps string\n";
    std::string listing = program("    PUSH_GLOBAL one\n", setup);
    // Replacing zero characters inserts the declarations in front of that of m. The searched text
    // must match the listing of program() exactly, blanks included; if it is not found, replace
    // throws.
    listing.replace(listing.find("    var m real\n"), 0, declarations);

    // Through the op itself: POW on a matrix operand is the matrix power.
    {
        // Without the trailing BREAK_LINE the program runs through to its end. By hand, q^2 = [[7
        // 10] [15 22]], and times q this is [[7 + 30, 14 + 40] [15 + 66, 30 + 88]] = [[37 54] [81
        // 118]].
        std::string viaOp = program("    PUSH_VAR q\n    PUSH_VAR p3\n    POW\n",
                                    setup.substr(0, setup.size() - std::string("    BREAK_LINE\n").size()));
        viaOp.replace(viaOp.find("    var m real\n"), 0, declarations);
        runtest::Program p(viaOp);
        int status = 0;
        ASSERT_EQ(p.runToEnd(&status), 0);
        expectResult(p, {5, {2, 2}, {37, 54, 81, 118}}, "q ^ 3 through POW");
    }

    // Power -1 is the inverse: q has determinant 1 * 4 - 2 * 3 = -2, so it is [[4 -2] [-3 1]] / -2
    // = [[-2 1] [1.5 -0.5]]. Among the errors, a base that is not square gives 19 and names the
    // base; a fractional or complex exponent gives 31. An exponent without a name of its own is
    // reported as "power".
    const PowerCase cases[] = {
        {"q", "p2", 0, nullptr, {5, {2, 2}, {7, 10, 15, 22}}},
        {"q", "p3", 0, nullptr, {5, {2, 2}, {37, 54, 81, 118}}},
        {"q", "pm1", 0, nullptr, {5, {2, 2}, {-2, 1, 1.5, -0.5}}},
        // Power 0 is the real identity, also of a complex matrix.
        {"c", "p0", 0, nullptr, {5, {2, 2}, {1, 0, 0, 1}}},
        // (1+i)^2 = 2i on the diagonal.
        {"c", "p2", 0, nullptr, {7, {2, 2}, {0, 0, 0, 0}, {2, 0, 0, 2}}},
        {"m", "p2", 19, "m", {}},
        {"q", "pthird", 31, "pthird", {}},
        {"q", nullptr, 31, "power", {}},
        {"q", "pzi", 31, "pzi", {}},
        {"q", "ps", 25, "ps", {}},
        {"q", "u", 26, "u", {}},
    };
    for (const PowerCase& c : cases) {
        const std::string what = std::string(c.base) + " ^ " + (c.exponent ? c.exponent : "-0.5");
        runtest::Program p(listing);
        int status = 0;
        for (int n = 0; n < 10 && status != qExecutor::statusBreakLine; ++n) ASSERT_EQ(p.slice(&status), 0);
        qExecutor& ex = p.ex();
        qVar* base = p.mainVar(c.base);
        ASSERT_TRUE(base && base->value) << what;
        // Taken before the operands are pushed, base first and exponent on top, to check below
        // that the routine leaves exactly one entry in place of the two.
        const int depth = ex.stack->topIndex();
        ex.push(base);
        qVar* exponent = nullptr;
        if (!c.exponent) {
            exponent = ex.newTemp(5);
            // Only the scalar shape of x is taken over; its 7 plays no part, as the value is set
            // next.
            exponent->makeShapedLike(p.mainVar("x"), 5, &ex.errorCode);
            exponent->value->setReal(-0.5);
        } else {
            exponent = p.mainVar(c.exponent);
        }
        ASSERT_TRUE(exponent) << what;
        ex.push(exponent);
        builtins::matrixPower(ex);
        EXPECT_EQ(ex.errorCode, c.code) << what;
        // Holds after an error as well: the exponent is gone, and the base is what remains on top.
        ASSERT_EQ(ex.stack->topIndex(), depth + 1) << what;
        if (c.code) {
            EXPECT_STREQ(ex.errorName, c.name) << what;
            EXPECT_EQ(ex.stack->top(), base) << what;
        } else {
            qVar* r = ex.stack->top();
            // The result has to be a new record, since the base is a named variable of the program
            // that must not be overwritten.
            ASSERT_NE(r, base);
            EXPECT_EQ(r->kind, qVar::KIND_MATRIX) << what;
            EXPECT_EQ(r->type, c.e.type) << what;
            // This tolerance is absolute. Doubles near 118 lie about 1.4e-14 apart, so entries of
            // that size have to come out exactly.
            for (std::size_t i = 0; i < c.e.re.size(); ++i) EXPECT_NEAR(realAt(r, i, false), c.e.re[i], 1e-14) << what;
            for (std::size_t i = 0; i < c.e.im.size(); ++i) EXPECT_NEAR(realAt(r, i, true), c.e.im[i], 1e-14) << what;
        }
        // Brings the stack back to its depth before the two pushes and clears the error, so that
        // the program is left as the break found it.
        ex.stack->pop();
        ex.errorCode = 0;
    }
}

}  // namespace

namespace {

TEST(OperatorsRun, TransformAndParityOperands) {
    // The program stops at the break with its variables built, before ASSIGN r has run. The helper
    // routines are then called directly on those variables.
    runtest::Program p(program("    PUSH_GLOBAL one\n", "    BREAK_LINE\n"));
    int status = 0;
    for (int n = 0; n < 10 && status != qExecutor::statusBreakLine; ++n) ASSERT_EQ(p.slice(&status), 0);
    qExecutor& ex = p.ex();
    qVar* w2 = p.mainVar("w2");
    qVar* v3 = p.mainVar("v3");
    qVar* m = p.mainVar("m");  // 2 by 3
    qVar* x = p.mainVar("x");
    ASSERT_TRUE(w2 && v3 && m && x);

    // Lengths 2, 4, 8 ... pass; 1 and 3 do not.
    EXPECT_TRUE(builtins::isPowerOfTwoShape(0, w2));
    EXPECT_FALSE(builtins::isPowerOfTwoShape(0, v3));
    // The first argument picks a dimension counted from 1: m has length 2 along dimension 1. With
    // 0 no single dimension is picked, and m with its length of 3 fails; a dimension that m does
    // not have gives false.
    EXPECT_TRUE(builtins::isPowerOfTwoShape(1, m));
    EXPECT_FALSE(builtins::isPowerOfTwoShape(0, m));
    EXPECT_FALSE(builtins::isPowerOfTwoShape(3, m));

    // A named vector is copied into a complex record and stays real.
    qVar* c = builtins::prepareComplexFft(ex, w2, false);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->type, 7);
    EXPECT_EQ(w2->type, 5);
    EXPECT_EQ(static_cast<double>(c->value->getRealAt(1)), 2);
    // The copy belongs to the caller.
    delete c;

    // A scalar temporary without a name.
    auto scalar = [&ex, x](double value) {
        // These temporaries are never pushed on the stack; the test keeps them and deletes them
        // itself at its end.
        qVar* t = ex.newTemp(5);
        t->makeShapedLike(x, 5, &ex.errorCode);
        t->value->setReal(value);
        return t;
    };
    int d = 0;
    // Checks the outcome of one prepare call and takes over its record: deletes it, which does
    // nothing for null, and clears the error code so that the next call starts without one. With
    // an expected error the record must be null; with code 0 the record is not checked here, so
    // the caller looks at it first.
    auto check = [&ex](qVar* r, int code, const char* name, const char* what) {
        EXPECT_EQ(ex.errorCode, code) << what;
        if (code) {
            EXPECT_EQ(r, nullptr) << what;
            if (name)
                EXPECT_STREQ(ex.errorName, name) << what;
            else
                EXPECT_EQ(ex.errorName, nullptr) << what;
        }
        delete r;
        ex.errorCode = 0;
    };
    check(builtins::prepareComplexFft(ex, v3, false), 17, "v3", "length 3");
    check(builtins::prepareComplexFft(ex, x, false), 8, "x", "scalar");
    check(builtins::prepareComplexFft(ex, p.mainVar("u"), false), 26, "u", "undefined");
    check(builtins::prepareComplexFftAlong(ex, m, v3, &d, false), 8, "v3", "vector dimension");
    check(builtins::prepareComplexFftAlong(ex, m, x, &d, false), 8, "x", "dimension 7 of 2");
    // r is still undefined here, as the program stopped before assigning it. The error names the
    // dimension operand and not the array.
    check(builtins::prepareComplexFftAlong(ex, m, p.mainVar("r"), &d, false), 26, "r", "undefined dimension");
    qVar* one = scalar(1);
    qVar* two = scalar(2);
    qVar* r = builtins::prepareComplexFftAlong(ex, m, one, &d, false);
    // The checked dimension is handed back as an int through the pointer.
    EXPECT_EQ(d, 1);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, 7);
    check(r, 0, nullptr, "along 1");
    // The dimension itself is valid here, so the error names the array whose length along it is 3.
    check(builtins::prepareComplexFftAlong(ex, m, two, &d, false), 17, "m", "along 2, length 3");
    // A temporary (or the no-copy form) is made complex in place.
    EXPECT_EQ(builtins::prepareComplexFft(ex, w2, true), nullptr);
    // A null result is ambiguous: errors return it, and so does the in-place form, which has no
    // new record to hand out. Only the error code tells them apart.
    EXPECT_EQ(ex.errorCode, 0);
    // From here on w2 itself is complex, so the checks that need it real have to stay above.
    EXPECT_EQ(w2->type, 7);
    delete one;
    delete two;

    // w2 is complex by now but its imaginary parts are all 0, and such an operand is accepted. The
    // new record has truth values in the one-dimensional shape of w2 and is the caller's to
    // delete.
    qVar* b = builtins::prepareOddEven(ex, w2);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->type, 3);
    EXPECT_EQ(b->dimCount, 1);
    delete b;
}

}  // namespace
