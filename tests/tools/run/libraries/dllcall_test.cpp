// Programs that call functions of a user library ("a.dll" of tests/tools/
// userlibs): every C type as scalar, vector and matrix, by value and by
// address, checked on the library's side (what it saw) and on the program's
// (what came back); results of every kind; texts; library variables; errors
// the library reports; and the limits of a call.
#include <cmath>
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "core/runtime/heap.h"
#include "interp/libraries/dllcall.h"
#include "interp/module/dllparams.h"
#include "tests/tools/run/libraries/dll_support.h"
#include "values/typecodes.h"

namespace {

using dlltest::callProgram;
using dlltest::doubles;
using dlltest::realAt;
using dlltest::realOf;
using dlltest::seen;

// The tests build small programs with callProgram and run them against the library. In a
// descriptor string the first number is the C type, the second the number of dimensions, the third
// 1 for by value and 0 for by address. The first descriptor of a call describes the result, with
// type 0 for a void function; the others follow the arguments in order.
class DllCall : public dlltest::BindingTest {};

// The C value a real becomes when passed as T: truncated toward zero to 64
// bits, then its low bytes (or the nearest float).
template <class T>
double asC(double x) {
    // The result goes back to double so that one comparison serves every type. Each float is
    // exactly representable as a double, so widening it loses nothing.
    if constexpr (std::is_floating_point_v<T>) {
        return static_cast<T>(x);
    } else {
        // The step through 64 bits makes an oversized value wrap instead of leaving a direct
        // double-to-char conversion undefined: 300 as unsigned char becomes 300 - 256 = 44. x
        // itself must fit 64 bits, so the 1e30 case of the scalar test has its expected value
        // written out rather than computed here.
        return static_cast<T>(static_cast<std::int64_t>(x));
    }
}

// One row per numeric C type, shared by the tests that loop over all of them. The name selects the
// library function or variable, and the number goes into the descriptor.
struct TypeCase {
    const char* name;  // the suffix of the library's functions
    int cType;
};
// The row at index k has C type k + 1, and tests that pick a row by index rely on this order.
const TypeCase typeCases[] = {{"schar", 1}, {"uchar", 2}, {"short", 3}, {"ushort", 4},
                              {"int", 5},   {"uint", 6},  {"float", 7}, {"double", 8}};

// What the library's seen_<name> holds, as a double.
double seenAs(const TypeCase& t) {
    // The type given to seen must match the library variable exactly, since it decides how many
    // bytes are read and how they are interpreted. The type is known only at run time, hence the
    // switch.
    const std::string name = std::string("seen_") + t.name;
    switch (t.cType) {
        case 1: return seen<signed char>(name.c_str());
        case 2: return seen<unsigned char>(name.c_str());
        case 3: return seen<short>(name.c_str());
        case 4: return seen<unsigned short>(name.c_str());
        case 5: return seen<int>(name.c_str());
        case 6: return seen<unsigned>(name.c_str());
        case 7: return seen<float>(name.c_str());
        default: return seen<double>(name.c_str());
    }
}

// The value x as the C type of the case.
double asType(int cType, double x) {
    // Type 8 takes the default branch and comes back unchanged, because a real already is a
    // double. The integer types wrap as in asC, so -2.5 as type 2 becomes -2 and then 254.
    switch (cType) {
        case 1: return asC<signed char>(x);
        case 2: return asC<unsigned char>(x);
        case 3: return asC<short>(x);
        case 4: return asC<unsigned short>(x);
        case 5: return asC<int>(x);
        case 6: return asC<unsigned>(x);
        case 7: return asC<float>(x);
        default: return x;
    }
}

// For tests that need only the return code, where 0 is success. Tests that expect an error call
// slice or runToEnd themselves, to get the status as well or to stop at the first error.
int run(runtest::Program& p) {
    int status = 0;
    return p.runToEnd(&status);
}

// Each case is checked twice: in the library's seen variable, and in r, where the function hands
// back as a double what it received. The second check also covers the result path.
TEST_F(DllCall, ScalarsByValueArriveAsTheirCType) {
    struct Case {
        int type;  // index into typeCases
        double x;
        // Worked out by hand, not with asC: 200 - 256 = -56, 70000 - 65536 = 4464, and -1 becomes
        // 65535 or 4294967295 by width. Fractions are cut toward zero, so -0.5 arrives as 0.
        double arrives;
    } cases[] = {
        {1, 300, 44},        {0, 200, -56},    {2, 70000, 4464},   {3, -1, 65535},  {4, 2.9, 2},
        {4, -2.9, -2},       {5, -1, 4294967295.0}, {6, 0.1, static_cast<double>(0.1f)}, {7, 0.1, 0.1},
        {1, -0.5, 0},        {4, 1e30, 0},
    };
    for (const Case& c : cases) {
        const TypeCase& t = typeCases[c.type];
        const std::string ct = std::to_string(t.cType);
        runtest::Program p(callProgram("    var x real = " + std::to_string(c.x) + "\n", std::string("by_") + t.name,
                                       {"8 0 1 0 0", ct + " 0 1 0 0"}, {"x"}));
        ASSERT_EQ(run(p), 0) << t.name << " " << c.x;
        EXPECT_EQ(seenAs(t), c.arrives) << t.name << " " << c.x;
        EXPECT_EQ(p.real("r"), c.arrives) << t.name << " " << c.x;
        // Passed by value: the variable is as it was.
        EXPECT_DOUBLE_EQ(p.real("x"), std::stod(std::to_string(c.x)));
    }
}

// A bool variable is passed under type 2, the unsigned char, and true must arrive as exactly 1.
TEST_F(DllCall, BooleansTravelAsTheirByte) {
    runtest::Program p(callProgram("    var b bool = true\n", "by_uchar", {"8 0 1 0 0", "2 0 1 0 0"}, {"b"}));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 1);
}

TEST_F(DllCall, ScalarsByAddressAreConvertedInPlaceAndBack) {
    // One value for each row of typeCases, in the same order. 300 arrives as signed char 44 and
    // comes back as 89; 65535 makes 2x + 1 overflow unsigned short, 131071 - 65536 = 65535.
    const double values[] = {300, 100, -3.7, 65535, -2.9, 7, 0.1, 0.1};
    for (int k = 0; k < 8; ++k) {
        const TypeCase& t = typeCases[k];
        const double x = values[k];
        runtest::Program p(callProgram("    var x real = " + std::to_string(x) + "\n", std::string("at_") + t.name,
                                       {"0 0 0 0 0", std::to_string(t.cType) + " 0 0 0 0"}, {"x"}));
        ASSERT_EQ(run(p), 0) << t.name;
        // Converted from the six-decimal text, since that is the value the program's variable
        // really held before the call.
        const double arrived = asType(t.cType, std::stod(std::to_string(x)));
        EXPECT_EQ(seenAs(t), arrived) << t.name;
        // The library wrote 2x + 1 in its type; the variable holds it.
        double written = 0;
        switch (t.cType) {
            // The sum is done in float, as the library does it. Computing it in double and
            // rounding once at the end could differ in the last bit, and the comparison is exact.
            case 7: written = static_cast<float>(static_cast<float>(arrived) * 2 + 1); break;
            case 8: written = arrived * 2 + 1; break;
            default: written = asType(t.cType, arrived * 2 + 1);
        }
        qVar* v = p.mainVar("x");
        EXPECT_EQ(realOf(v), written) << t.name;
        // A mark other than 0 would mean that the variable still holds the C type's bytes instead
        // of a real, and later code would misread it.
        EXPECT_EQ(v->conversionMark, 0) << t.name;
        // The library may write through the address, so after the call the variable has to count
        // as changed, just as after an assignment.
        EXPECT_TRUE(v->flags & qVar::VAR_CHANGED) << t.name;
    }
}

// The library returns the sum of the elements it saw and adds i + 1 to element i. As unsigned
// char, 1.5, -2.5 and 300 arrive as 1, 254 and 44, so r is 299. The elements come back as 2, 0 and
// 47, where 254 + 2 has wrapped.
TEST_F(DllCall, VectorsByAddressAreConvertedElementByElement) {
    const double elements[] = {1.5, -2.5, 300};
    for (const TypeCase& t : typeCases) {
        runtest::Program p(callProgram("    var v real dims=3 data=" + doubles({1.5, -2.5, 300}) +
                                           "\n    var n real const = 3\n",
                                       std::string("vec_") + t.name,
                                       {"8 0 1 0 0", std::to_string(t.cType) + " 1 0 0 0", "5 0 1 0 0"}, {"v", "n"}));
        ASSERT_EQ(run(p), 0) << t.name;
        double sum = 0;
        qVar* v = p.mainVar("v");
        for (int i = 0; i < 3; ++i) {
            const double arrived = asType(t.cType, elements[i]);
            sum += arrived;
            // Float is added in float and double in double, while the integer types wrap once more
            // after the addition. Each branch must follow the arithmetic of its C type for the
            // exact comparison to hold.
            const double written = t.cType == 7   ? static_cast<float>(static_cast<float>(arrived) + i + 1)
                                   : t.cType == 8 ? arrived + i + 1
                                                  : asType(t.cType, arrived + i + 1);
            EXPECT_EQ(realAt(v, i), written) << t.name << " " << i;
        }
        EXPECT_EQ(p.real("r"), sum) << t.name;
        EXPECT_EQ(v->conversionMark, 0);
    }
}

TEST_F(DllCall, MatricesTravelAsTablesOfRows) {
    // [[1, 2, 3], [4, 5, 6]]: the library sums the rows weighted 1 and 2
    // and adds 10 i + j to element (i, j).
    for (const TypeCase& t : typeCases) {
        runtest::Program p(callProgram("    var m real dims=2,3 data=" + doubles({1, 2, 3, 4, 5, 6}) +
                                           "\n    var rows real const = 2\n    var cols real const = 3\n",
                                       std::string("mat_") + t.name,
                                       {"8 0 1 0 0", std::to_string(t.cType) + " 2 0 0 0", "5 0 1 0 0", "5 0 1 0 0"},
                                       {"m", "rows", "cols"}));
        ASSERT_EQ(run(p), 0) << t.name;
        // 1 * (1 + 2 + 3) + 2 * (4 + 5 + 6) = 36. All elements stay small enough for signed char
        // before and after the call, so one set of expected numbers serves all eight types.
        EXPECT_EQ(p.real("r"), 36) << t.name;
        qVar* m = p.mainVar("m");
        // With 10 i + j added, element (1, 2) goes from 6 to 6 + 12 = 18. Exchanging rows and
        // columns would give other numbers.
        const double expected[2][3] = {{1, 3, 5}, {14, 16, 18}};
        for (std::uint32_t i = 0; i < 2; ++i)
            for (std::uint32_t j = 0; j < 3; ++j)
                EXPECT_EQ(static_cast<double>(m->value->getElementAt(i)->getRealAt(j)), expected[i][j]) << t.name;
        EXPECT_EQ(m->conversionMark, 0);
    }
}

TEST_F(DllCall, BooleanAndTextMatricesPassTheirTables) {
    runtest::Program p(callProgram("    var m bool dims=2,3 data=010203040506\n    var rows real const = 2\n"
                                   "    var cols real const = 3\n",
                                   "mat_uchar", {"8 0 1 0 0", "2 2 0 0 0", "5 0 1 0 0", "5 0 1 0 0"},
                                   {"m", "rows", "cols"}));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 36);
    qVar* m = p.mainVar("m");
    // The bool buffer keeps the byte the library wrote, 18, and does not reduce it to 0 or 1.
    EXPECT_EQ(m->value->getElementAt(1)->getBoolBuffer()[2], 6 + 12);

    runtest::Program q(callProgram("    var t string dims=2 data=0200616200030063646500\n    var n real const = 2\n",
                                   "text_table", {"5 0 1 0 0", "1 2 0 0 0", "5 0 1 0 0"}, {"t", "n"}));
    ASSERT_EQ(run(q), 0);
    // The lengths of the two texts added, 2 + 3. The library also writes into the characters, and
    // the changed letters must show in the program's own strings.
    EXPECT_EQ(q.real("r"), 5);
    qVar* t = q.mainVar("t");
    EXPECT_EQ(t->value->getStringAt(0), "Ab");
    EXPECT_EQ(t->value->getStringAt(1), "Cde");
}

TEST_F(DllCall, ArraysPassedByValueTravelAsTheyHold) {
    // Doubles need no conversion; a narrower type sees the doubles' bytes,
    // and nothing is converted back.
    runtest::Program p(callProgram("    var v real dims=2 data=" + doubles({1, 2}) + "\n    var n real const = 2\n",
                                   "vec_double", {"8 0 1 0 0", "8 1 1 0 0", "5 0 1 0 0"}, {"v", "n"}));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 3);
    // The library added 2 to the second element and the program sees it: for an array, by value
    // means no conversion, not that the library works on a copy.
    EXPECT_EQ(realAt(p.mainVar("v"), 1), 4);

    runtest::Program q(callProgram("    var v real dims=2 data=" + doubles({1, 2}) + "\n", "raw_bytes",
                                   {"0 0 0 0 0", "2 1 1 0 0"}, {"v"}));
    ASSERT_EQ(run(q), 0);
    const auto bytes = seen<std::array<unsigned char, 8>>("seen_bytes");
    // 1.0 as an IEEE double, low byte first. Had the array been converted to unsigned char, the
    // first byte would be 1.
    const std::array<unsigned char, 8> one = {0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
    EXPECT_EQ(bytes, one);
    EXPECT_EQ(realAt(q.mainVar("v"), 0), 1);
}

// Most of the integer values would change if the result were read with the wrong sign or width:
// 250 as signed char is -6, and 65000 as a signed short is -536. Each value fits its own type
// exactly, so r must equal the argument.
TEST_F(DllCall, ResultsOfEveryKind) {
    struct Case {
        const char* function;
        int cType;
        double x;
    } cases[] = {{"ret_schar", 1, -5},  {"ret_uchar", 2, 250},      {"ret_short", 3, -300},
                 {"ret_ushort", 4, 65000}, {"ret_int", 5, -70000}, {"ret_uint", 6, 4000000000.0},
                 {"ret_float", 7, 1.5}, {"ret_double", 8, 2.25}};
    for (const Case& c : cases) {
        runtest::Program p(callProgram("    var x real const = " + std::to_string(c.x) + "\n", c.function,
                                       {std::to_string(c.cType) + " 0 1 0 0", "8 0 1 0 0"}, {"x"}));
        ASSERT_EQ(run(p), 0) << c.function;
        EXPECT_EQ(p.real("r"), c.x) << c.function;
    }

    runtest::Program z(callProgram("    var a real const = 1\n    var b real const = -2\n", "ret_complex",
                                   {"9 0 1 0 0", "8 0 1 0 0", "8 0 1 0 0"}, {"a", "b"}, "complex"));
    ASSERT_EQ(run(z), 0);
    qVar* r = z.mainVar("r");
    ASSERT_TRUE(r && r->value);
    EXPECT_EQ(r->type, kTypeComplex);
    EXPECT_EQ(static_cast<double>(r->value->getReal()), 1);
    EXPECT_EQ(static_cast<double>(r->value->getImag()), -2);

    // A void function leaves its result variable (never assigned: 0).
    const int before = seen<int>("void_calls");
    runtest::Program v(callProgram("", "ret_void", {"0 0 0 0 0"}, {}));
    ASSERT_EQ(run(v), 0);
    // The counter lives in the library and may already include calls made by other programs, so
    // the test looks at the difference.
    EXPECT_EQ(seen<int>("void_calls"), before + 1);
    EXPECT_EQ(v.real("r"), 0);

    // An address result stores nothing.
    runtest::Program a(callProgram("", "ret_pointer", {"10 0 1 0 0"}, {}));
    ASSERT_EQ(run(a), 0);
    EXPECT_EQ(a.real("r"), 0);
}

TEST_F(DllCall, ComplexScalarsByValueAndByAddress) {
    runtest::Program p(callProgram("    var z complex const = (3,4)\n", "by_complex", {"8 0 1 0 0", "9 0 1 0 0"}, {"z"}));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), -1);
    EXPECT_EQ(seen<double>("seen_re"), 3);
    EXPECT_EQ(seen<double>("seen_im"), 4);

    runtest::Program q(callProgram("    var z complex = (3,4)\n", "at_complex", {"0 0 0 0 0", "9 0 0 0 0"}, {"z"}));
    ASSERT_EQ(run(q), 0);
    qVar* z = q.mainVar("z");
    // The library exchanges the two parts through the address, so (3,4) must come back as (4,3) in
    // the program's variable.
    EXPECT_EQ(static_cast<double>(z->value->getReal()), 4);
    EXPECT_EQ(static_cast<double>(z->value->getImag()), 3);

    // Only a complex scalar is taken for a complex parameter.
    runtest::Program e(callProgram("    var z real = 3\n", "by_complex", {"8 0 1 0 0", "9 0 1 0 0"}, {"z"}));
    int status = 0;
    // Errors come back as the negated code; 25 is the type error, and the same number without the
    // sign selects the message in errorMessage.
    EXPECT_EQ(e.slice(&status), -25);
}

TEST_F(DllCall, MixedArgumentsArriveInTheirPlaces) {
    const std::string program =
        callProgram("    var a real = -3\n    var b real = 2.5\n    var c real = 7\n    var d real = 0.5\n"
                    "    var e real = 2\n",
                    "mixed", {"8 0 1 0 0", "1 0 1 0 0", "8 0 1 0 0", "4 0 1 0 0", "7 0 1 0 0", "5 0 1 0 0"},
                    {"a", "b", "c", "d", "e"});
    runtest::Program p(program);
    ASSERT_EQ(run(p), 0);
    // The arguments count 1, 10, 100, 1000 and 10000 times, so r is 21222. Because the weights and
    // types differ, an argument in the wrong place or register class would change the sum.
    EXPECT_EQ(p.real("r"), -3 + 25 + 700 + 500 + 20000);

    // The bytes a caller once removed from the stack make no difference:
    // the platform has one C calling convention.
    std::string popping = program;
    popping.replace(popping.find(" alias="), 7, " pops=28 alias=");
    runtest::Program q(popping);
    ASSERT_EQ(run(q), 0);
    EXPECT_EQ(q.real("r"), -3 + 25 + 700 + 500 + 20000);
}

TEST_F(DllCall, TextsAreTheirOwnCharacters) {
    runtest::Program p(callProgram("    var s string = \"abc\"\n", "text_upper", {"5 0 1 0 0", "1 1 0 0 0"}, {"s"}));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 3);
    EXPECT_EQ(p.mainVar("s")->value->getString(), "ABC");

    // A constant text: the library writes into a copy.
    runtest::Program c(callProgram("    var s string const = \"abc\"\n", "text_upper", {"5 0 1 0 0", "1 1 0 0 0"}, {"s"}));
    ASSERT_EQ(run(c), 0);
    EXPECT_EQ(c.real("r"), 3);
    EXPECT_EQ(c.mainVar("s")->value->getString(), "abc");

    // A NUL written inside the text ends it.
    runtest::Program cut(callProgram("    var s string = \"hello\"\n", "text_cut", {"0 0 0 0 0", "1 1 0 0 0"}, {"s"}));
    ASSERT_EQ(run(cut), 0);
    EXPECT_EQ(cut.mainVar("s")->value->getString(), "he");

    // The byte at the text's length is put back to NUL.
    runtest::Program nul(callProgram("    var s string = \"abc\"\n", "text_clobber", {"0 0 0 0 0", "1 1 0 0 0"}, {"s"}));
    ASSERT_EQ(run(nul), 0);
    const qString& s = nul.mainVar("s")->value->getString();
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.c_str()[3], '\0');
}

TEST_F(DllCall, OneVariableTwiceIsConvertedOnce) {
    // Both parameters name the same variable, as int and as unsigned, which can share one
    // conversion. The library must see a single address; converting twice would treat the int's
    // bytes as a real.
    runtest::Program p(callProgram("    var x real = 10\n", "two_ints", {"0 0 0 0 0", "5 0 0 0 0", "6 0 0 0 0"}, {"x", "x"}));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(seen<int>("same_address"), 1);
    EXPECT_EQ(p.real("x"), 15);
    EXPECT_EQ(p.mainVar("x")->conversionMark, 0);

    // As an int and as a short it cannot be both: a type error, the
    // library not called and the variable as it was.
    runtest::Program q(callProgram("    var x real = 10\n", "two_ints", {"0 0 0 0 0", "5 0 0 0 0", "3 0 0 0 0"}, {"x", "x"}));
    int status = 0;
    EXPECT_EQ(q.slice(&status), -25);
    EXPECT_EQ(q.ex().errorMessage(25), "Error at line 1: Type error (x)   ");
    // The type error arises after one of the two parameters may already have converted x, so the
    // value and the mark together show that the conversion was undone.
    EXPECT_EQ(q.real("x"), 10);
    EXPECT_EQ(q.mainVar("x")->conversionMark, 0);
}

TEST_F(DllCall, FunctionAddressesTravelOnlyAsFunctions) {
    // f names the library function "under" (bound through "_under").
    const std::string program =
        "program\n  dll \"a.dll\"\n  proc MAIN main\n    var r real\n    var f function dims=0,2,0,0\n"
        "    var x real const = 2\n    STATEMENT_LINE 0\n    PUSH_VAR f\n    PUSH_VAR x\n    CALL apply\n    ASSIGN r\n"
        "    STATEMENT_LINE 1\n    END_BODY\n  endproc\n"
        "  dllproc apply args=2 alias=\"apply\"\n    desc 8 0 1 0 0\n    desc FTYPE\n    desc 8 0 1 0 0\n"
        "    var apply real\n  endproc\n"
        "  dllproc under args=1\n    desc 8 0 1 0 0\n    desc 8 0 1 0 0\n    var under real\n  endproc\nend\n";
    // Builds the program with another descriptor in place of the five-character placeholder, so
    // the variants differ only in how the function parameter is described.
    auto with = [&](const std::string& type) {
        std::string text = program;
        text.replace(text.find("FTYPE"), 5, type);
        return text;
    };
    // The function parameter carries the description of a double(double).
    runtest::Program p(with("11 0 0 0 0\n      back 8 0 1 0 0 0\n      back 8 0 1 0 0 0"));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 3);

    // An address does not fit an int: a type error.
    for (const char* asInt : {"5 0 1 0 0", "6 0 0 0 0"}) {
        runtest::Program q(with(asInt));
        int status = 0;
        EXPECT_EQ(q.slice(&status), -25) << asInt;
        EXPECT_EQ(q.ex().errorMessage(25), "Error at line 1: Type error (f)   ");
    }
}

// A library variable is bound like a procedure: with pops=-1 a call without arguments reads it,
// and with pops=-2 a call with one argument assigns it. Two entries share the name lib_value, so
// the program calls by position, where MAIN is number 0.
TEST_F(DllCall, LibraryVariablesAreReadAndAssigned) {
    const std::string program =
        "program\n  dll \"a.dll\"\n  proc MAIN main\n    var count real\n    var byte real\n    var address real\n"
        "    var z complex\n    var v real const = 2.5\n"
        "    STATEMENT_LINE 0\n    CALL #1\n    ASSIGN count\n    CALL #2\n    ASSIGN byte\n    CALL #3\n    ASSIGN address\n"
        "    CALL #4\n    ASSIGN z\n    PUSH_VAR v\n    CALL #5\n    POP\n    END_BODY\n  endproc\n"
        "  dllproc lib_count args=0 pops=-1\n    desc 5 0 1 0 0\n    var lib_count real\n  endproc\n"
        "  dllproc lib_byte args=0 pops=-1\n    desc 2 0 1 0 0\n    var lib_byte real\n  endproc\n"
        "  dllproc lib_value args=0 pops=-1\n    desc 10 0 1 0 0\n    var lib_value real\n  endproc\n"
        "  dllproc lib_complex args=0 pops=-1\n    desc 9 0 1 0 0\n    var lib_complex complex\n  endproc\n"
        "  dllproc lib_value args=1 pops=-2\n    desc 8 0 1 0 0\n    desc 8 0 1 0 0\n    var lib_value real\n"
        "  endproc\nend\n";
    runtest::Program p(program);
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("count"), 7);
    // Type 2 is unsigned; read as a signed char, the same byte would give -56.
    EXPECT_EQ(p.real("byte"), 200);
    // A variable of type 10 reads as its own address.
    EXPECT_EQ(p.real("address"),
              static_cast<double>(reinterpret_cast<std::uintptr_t>(dlltest::libraryA().symbol("lib_value"))));
    EXPECT_EQ(static_cast<double>(p.mainVar("z")->value->getImag()), -1);
    // The assignment is the last call, and its effect is checked in the library's memory, not
    // through another read by the program.
    EXPECT_EQ(seen<double>("lib_value"), 2.5);
}

TEST_F(DllCall, AnErrorAboveFourZeroesTheConvertedArgumentsAndEndsTheRun) {
    runtest::Program p(callProgram("    var x real = 5\n    var kept real = 3\n", "fail40", {"8 0 1 0 0", "5 0 0 0 0"}, {"x"}));
    int status = 0;
    // The library's text lived in its own stack frame: the copy is shown.
    EXPECT_EQ(p.slice(&status), -10000);
    EXPECT_EQ(p.ex().errorMessage(10000), "DLL Error at line 1: bad value 5   ");
    qVar* x = p.mainVar("x");
    EXPECT_EQ(realOf(x), 0);
    EXPECT_EQ(x->conversionMark, 0);
    // The zeroing is limited to the arguments of the failed call; a variable that was not passed
    // keeps its value.
    EXPECT_EQ(p.real("kept"), 3);
}

TEST_F(DllCall, ASoftErrorRestoresTheArgumentsAndCanBeTrapped) {
    runtest::Program p(callProgram("    var x real = 5\n", "fail2", {"8 0 1 0 0", "5 0 0 0 0"}, {"x"}));
    int status = 0;
    EXPECT_EQ(p.slice(&status), -2);
    EXPECT_EQ(p.ex().errorMessage(2), "Error at line 1: Division by zero   ");
    // Restoring means converting back to real, not going back to the value before the call: what
    // the library wrote, 77, stays, and the original 5 is gone.
    EXPECT_EQ(p.real("x"), 77);
    // A function that reported an error has no result: r took the result
    // variable's earlier value.
    EXPECT_EQ(p.real("r"), 0);

    // With errors trapped the program goes on and sees the code.
    runtest::Program q(callProgram("    var x real = 5\n    var code real\n", "fail2", {"8 0 1 0 0", "5 0 0 0 0"}, {"x"},
                                   "real", "    STOP_ON_ERROR_OFF\n"));
    // The return value still carries the error although the program went on. The status, checked
    // next, is what shows that it reached its end.
    EXPECT_EQ(q.runToEnd(&status), -2);
    EXPECT_EQ(status, qExecutor::statusEnd);
    EXPECT_EQ(q.real("x"), 77);
}

TEST_F(DllCall, ALibraryTextIsKeptUpTo1023Bytes) {
    runtest::Program p(callProgram("", "fail_long", {"8 0 1 0 0"}, {}));
    int status = 0;
    EXPECT_EQ(p.slice(&status), -10000);
    // Building a std::string from the buffer stops at the first NUL, so the equality also proves
    // that the kept text is terminated right after 1023 bytes.
    EXPECT_EQ(std::string(p.ex().dllErrorText), std::string(1023, 'e'));
}

TEST_F(DllCall, AReportFromAnotherThreadEndsTheCall) {
    runtest::Program p(callProgram("", "fail_from_thread", {"0 0 0 0 0"}, {}));
    int status = 0;
    EXPECT_EQ(p.slice(&status), -35);
}

TEST_F(DllCall, ReportsOutsideACallAreDropped) {
    runtest::Program p(callProgram("", "ret_void", {"0 0 0 0 0"}, {}));
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    // The library's error variable holds the entry; called now, with no
    // call in progress, nothing happens.
    using Entry = void (*)(int, const char*);
    // The library holds its error entry in a variable, and reading it gives the function that its
    // own code would call. The pointer is compared before it is used, so a failed binding stops
    // the test instead of jumping to a wrong address.
    Entry entry = seen<Entry>("CorvaneError");
    ASSERT_EQ(entry, &pelmorDllErrorCallback);
    entry(40, "late");
    EXPECT_FALSE(dllcalls::takeForeignThreadReport());
    EXPECT_EQ(p.ex().errorCode, 0);
}

TEST_F(DllCall, CallingAnUnboundProcedureIsALibraryError) {
    // Has to come before the program is built, since that is when its procedures would be bound.
    // The program still loads without a binder; the error appears when the procedure is called.
    qExModule::dllBinder = nullptr;
    runtest::Program p(callProgram("    var x real = 1\n", "by_int", {"8 0 1 0 0", "5 0 1 0 0"}, {"x"}));
    int status = 0;
    EXPECT_EQ(p.slice(&status), -10000);
    EXPECT_EQ(p.ex().errorMessage(10000), "DLL Error at line 1: Unresolved DLL function \"by_int\"   ");
}

TEST_F(DllCall, ACallThatFailsBeforeTheLibraryLeavesTheArgumentsAsTheyWere) {
    // The last parameter, prepared first, converts x; the first one fails.
    runtest::Program p(callProgram("    var s string = \"t\"\n    var x real = 10\n", "two_ints",
                                   {"0 0 0 0 0", "5 0 0 0 0", "6 0 0 0 0"}, {"s", "x"}));
    // Taken before the run, so that an unchanged counter afterwards proves the library function
    // was never entered.
    const int calls = seen<int>("two_ints_calls");
    int status = 0;
    EXPECT_EQ(p.slice(&status), -25);
    EXPECT_EQ(p.ex().errorMessage(25), "Error at line 1: Type error (s)   ");
    EXPECT_EQ(p.real("x"), 10);
    EXPECT_EQ(p.mainVar("x")->conversionMark, 0);
    EXPECT_EQ(seen<int>("two_ints_calls"), calls);
}

TEST_F(DllCall, ATemporaryIsNotLeftConverted) {
    // The copy of x is converted for the call; afterwards it is restored,
    // unmarked, and the stack pools it.
    runtest::Program p("program\n  dll \"a.dll\"\n  proc MAIN main\n    var x real\n    var four real const = 4\n"
                       "    PUSH_VAR four\n    ASSIGN x\n    STATEMENT_LINE 0\n"
                       "    PUSH_VAR_COPY x\n    CALL f\n    POP\n    BREAK_LINE\n    LINE 1\n    END_BODY\n  endproc\n"
                       "  dllproc f args=1 alias=\"at_int\"\n    desc 0 0 0 0 0\n    desc 5 0 0 0 0\n    var f real\n"
                       "  endproc\nend\n");
    int status = 0;
    ASSERT_EQ(p.slice(&status), 0);
    ASSERT_EQ(status, qExecutor::statusBreakLine);
    EXPECT_EQ(seen<int>("seen_int"), 4);
    // The break stops the program before its end, so the pool can be examined. takePooled hands
    // the variable over, and the test must delete it.
    qVar* pooled = p.ex().stack->takePooled(kTypeReal);
    ASSERT_NE(pooled, nullptr);
    EXPECT_EQ(pooled->conversionMark, 0);
    // The library saw 4 and wrote 2 * 4 + 1 = 9 into the copy. This value identifies the pooled
    // variable as the one passed, while x itself stays 4.
    EXPECT_EQ(realOf(pooled), 9);
    delete pooled;
    EXPECT_EQ(p.real("x"), 4);
}

TEST_F(DllCall, NoAllocationPerCall) {
    // A loop of calls with arguments converted in place and by value; the
    // allocations of the first rounds (the pooled result temporaries) are
    // over by the break.
    std::string loop =
        "program\n  dll \"a.dll\"\n  proc MAIN main\n    var v real\n    var v0 real const dims=4 data=" +
        doubles({1, 2, 3, 4}) +
        "\n    var n real const = 4\n    var one real const = 1\n    var i real\n    var limit real const = ROUNDS\n"
        "    var r real\n    PUSH_VAR v0\n    ASSIGN v\n    PUSH_VAR one\n    ASSIGN i\n    STATEMENT_LINE 0\ntop:\n    PUSH_VAR v\n    PUSH_VAR n\n    CALL f\n    ASSIGN r\n"
        "    PUSH_VAR one\n    ADD_STORE i\n    PUSH_VAR i\n    PUSH_VAR limit\n    CMP_LT\n    JUMP_IF_TRUE top\n"
        "    BREAK_LINE\n    LINE 1\n    PUSH_VAR one\n    ASSIGN i\nagain:\n    PUSH_VAR v\n    PUSH_VAR n\n    CALL f\n"
        "    ASSIGN r\n    PUSH_VAR one\n    ADD_STORE i\n    PUSH_VAR i\n    PUSH_VAR limit\n    CMP_LT\n"
        "    JUMP_IF_TRUE again\n    BREAK_LINE\n    LINE 2\n    END_BODY\n  endproc\n"
        "  dllproc f args=2 alias=\"vec_short\"\n    desc 8 0 1 0 0\n    desc 3 1 0 0 0\n    desc 5 0 1 0 0\n"
        "    var f real\n  endproc\nend\n";
    // i starts at 1 and the loop repeats while i is below 100, so each of the two loops makes 99
    // calls.
    loop.replace(loop.find("ROUNDS"), 6, "100");
    runtest::Program p(loop);
    int status = 0;
    ASSERT_EQ(p.slice(&status), 0);
    ASSERT_EQ(status, qExecutor::statusBreakLine);
    // Reset between the two breaks, so that only the second loop is counted. The first one may
    // allocate while the pool fills.
    heap::resetCounters();
    ASSERT_EQ(p.slice(&status), 0);
    ASSERT_EQ(status, qExecutor::statusBreakLine);
    EXPECT_EQ(heap::attempts(), 0u);
    // Each call adds 1 to the first element: it is 100 after the first loop and 199 after the
    // second. A value above 100 proves that the measured loop really made its calls.
    EXPECT_GT(realAt(p.mainVar("v"), 0), 100);
}

TEST_F(DllCall, TheScratchAreaRunningOutIsAStackError) {
    // 1200 doubles by value want more than the 16,000 bytes.
    std::string vars, descs = "    desc 8 0 1 0 0\n", pushes;
    // descs already holds the result's descriptor, so it ends with 1201 entries for 1200 pushed
    // arguments.
    for (int i = 0; i < 1200; ++i) {
        descs += "    desc 8 0 1 0 0\n";
        pushes += "    PUSH_VAR x\n";
    }
    runtest::Program p("program\n  dll \"a.dll\"\n  proc MAIN main\n    var x real const = 1\n    STATEMENT_LINE 0\n" + pushes +
                       "    CALL f\n    POP\n    STATEMENT_LINE 1\n    END_BODY\n  endproc\n"
                       "  dllproc f args=1200 alias=\"ret_void\"\n" + descs + "    var f real\n  endproc\nend\n");
    int status = 0;
    EXPECT_EQ(p.slice(&status), -37);
    EXPECT_EQ(p.ex().errorMessage(37), "Fatal Error at line 1: Stack error (x)   ");
    // scratchTop equal to the full size means that nothing is taken. The failed call must give
    // back what its earlier arguments had used, or later calls would have less room.
    EXPECT_EQ(p.ex().dll.scratchTop, qDllCallState::scratchBytes);
}

TEST_F(DllCall, NestingBeyondTheLimitIsAStackError) {
    runtest::Program p(callProgram("", "ret_void", {"0 0 0 0 0"}, {}));
    // Calls in progress around this one, as call-backs would nest them.
    std::vector<qDllActiveCall> around(dllcalls::maxDepth);
    // The program is built before this, because nothing can be bound while a call is in progress.
    // The entries sit in a vector of fixed size, so they keep their addresses until they are left.
    for (qDllActiveCall& c : around) dllcalls::enter(c, p.ex());
    int status = 0;
    const int before = seen<int>("void_calls");
    const int r = p.slice(&status);
    // Left in reverse order, innermost first, and before the checks, so that no call stays
    // registered for later tests whatever the outcome.
    for (auto c = around.rbegin(); c != around.rend(); ++c) dllcalls::leave(*c);
    EXPECT_EQ(r, -37);
    EXPECT_EQ(seen<int>("void_calls"), before);
    EXPECT_EQ(p.ex().errorMessage(37), "Fatal Error at line 1: Stack error: call-backs nested more than 64 deep (f)   ");
}

TEST_F(DllCall, NothingIsPreparedLinkedBoundOrUnloadedDuringACall) {
    runtest::Program p(callProgram("", "ret_void", {"0 0 0 0 0"}, {}));
    qExModule* main = p.ex().mainModule;
    // Procedure 0 is MAIN and 1 the library function. Its entry must be set beforehand, or the
    // check after the refused unloads would prove nothing.
    ASSERT_NE(main->procs[1]->dllFunc.entry, nullptr);
    qDllActiveCall call;
    dllcalls::enter(call, p.ex());
    EXPECT_FALSE(p.ex().init(main, "./"));
    EXPECT_FALSE(main->link());
    EXPECT_FALSE(bindUserLibraries(*main));
    EXPECT_FALSE(main->unloadDll(nullptr));
    EXPECT_FALSE(main->unloadDll("a.dll"));
    dllcalls::leave(call);
    EXPECT_NE(main->procs[1]->dllFunc.entry, nullptr);
    int status = 0;
    // The refusals must leave the module usable: once the call is left, the same program runs to
    // its end.
    EXPECT_EQ(p.runToEnd(&status), 0);
}

}  // namespace
