// The elementary built-ins run through the executor: known values, the
// complex results of real arguments outside the real domain, the operand
// checks with the names they report, the Bessel orders, and seeded random
// numbers. Reference values are from mpmath at 30 digits.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "kit/system/clock.h"
#include "tests/tools/run_support.h"

namespace {

// Angles in the expected values below, such as pi / 6 for ASIN of 0.5, are derived from this
// constant.
constexpr double pi = 3.14159265358979323846;

// The raw storage of a real vector in the listing's hex form.
std::string hexOf(std::initializer_list<double> values) {
    // Each double gives 16 digits with no separator, so a vector of n elements is one run of 16 *
    // n digits.
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (double v : values) {
        unsigned char b[8];
        // The bytes are copied in memory order, so the text follows the byte order of the machine
        // running the test. On a little-endian machine 1.0 becomes 000000000000f03f. Copying with
        // memcpy reads the representation without breaking the aliasing rules.
        std::memcpy(b, &v, 8);
        for (unsigned char c : b) {
            // The high half of the byte comes first, so 0xf0 is written as f0.
            s += digits[c >> 4];
            s += digits[c & 15];
        }
    }
    return s;
}

// A main body computing `ops` into r (untyped, so it takes the result's
// type) from these globals and the given declarations.
std::string program(const std::string& ops, const std::string& extra = "", const std::string& locals = "") {
    // The text in `ops` runs between STATEMENT_LINE 0 and ASSIGN r, so it must leave one value on
    // the stack for the assignment. STATEMENT_LINE 1 gives an error raised in `ops` a boundary to
    // be reported at. `extra` and `locals` are spliced in as whole lines and need their own line
    // ends. The local u is never assigned, which makes it the undefined operand of the error
    // cases.
    return "program\n"
           "  global half real const = 0.5\n"
           "  global one real const = 1\n"
           "  global two real const = 2\n"
           "  global three real const = 3\n"
           "  global five real const = 5\n"
           "  global zero real const = 0\n"
           "  global mone real const = -1\n"
           "  global zi complex const = (1,1)\n"
           "  global z0 complex const = (0,0)\n"
           "  global s string const = \"ab\"\n" +
           extra +
           "  proc MAIN main\n"
           "    var r unset\n"
           "    var u real\n" +
           locals +
           "    STATEMENT_LINE 0\n" +
           ops +
           "    ASSIGN r\n"
           "    STATEMENT_LINE 1\n"
           "    END_BODY\n"
           "  endproc\n"
           "end\n";
}

// The names are pushed in list order, so the last one ends on top of the stack.
std::string push(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names) s += std::string("    PUSH_GLOBAL ") + n + "\n";
    return s;
}

// The tolerance is relative to the expected value, and absolute when that value is zero, where a
// relative one would allow no deviation at all. For want = 24 and rel = 2e-15 the difference may
// be 4.8e-14. A NaN result fails, because its comparison is false.
void expectClose(double got, double want, const std::string& what, double rel = 1e-15) {
    EXPECT_LE(std::fabs(got - want), rel * (want == 0 ? 1.0 : std::fabs(want))) << what << " got " << got << " want " << want;
}

TEST(ElementaryRun, RealFunctionsMatchKnownValues) {
    // For the two-operand rows the order matters: the Bessel functions take the order first and
    // then x, and ATAN2 takes y first. So "one mone" is the angle of the point x = -1, y = 1,
    // which is 3 * pi / 4.
    struct Case {
        const char* args;  // globals pushed, operand 1 first
        const char* op;
        double expected;
    } cases[] = {
        {"half", "SIN", 0.479425538604203000273287935215},
        {"half", "COS", 0.877582561890372716116281582604},
        {"half", "TAN", 0.546302489843790513255179465780},
        {"half", "COT", 1.83048772171245191926801943897},
        {"half", "ASIN", pi / 6},
        {"half", "ACOS", pi / 3},
        {"half", "ATAN", 0.463647609000806116214256231461},
        {"half", "ACOT", 1.10714871779409050301706546018},
        {"half", "SINH", 0.521095305493747361622425626411},
        {"half", "COSH", 1.12762596520638078522622516141},
        {"half", "TANH", 0.462117157260009758502318483643},
        {"half", "COTH", 2.16395341373865284877000401022},
        {"half", "ASINH", 0.481211825059603447497758913425},
        {"two", "ACOSH", 1.31695789692481670862504634731},
        {"half", "ATANH", 0.549306144334054845697622618461},
        {"two", "ACOTH", 0.549306144334054845697622618461},
        {"half", "SEC", 1.13949392732454912231332776821},
        {"half", "CSC", 2.08582964293348818577250167546},
        {"half", "SECH", 0.886818883970073908658897797783},
        {"half", "CSCH", 1.91903475133494371949220287873},
        {"half", "EXP", 1.64872127070012814684865078831},
        {"two", "LN", 0.693147180559945309417232121458},
        {"two", "LOG10", 0.301029995663981195213738894724},
        {"one", "ERF", 0.842700792949714869341220635083},
        {"five", "GAMMA", 24},
        {"half", "GAMMA", 1.77245385090551602729816748334},
        {"half", "LN_GAMMA", 0.572364942924700087071713675677},
        {"zero one", "BESSEL_J", 0.765197686557966551449717526103},
        {"one one", "BESSEL_J", 0.440050585744933515959682203719},
        {"zero one", "BESSEL_Y", 0.0882569642156769579829267660235},
        {"one one", "BESSEL_Y", -0.781212821300288716547150000048},
        {"one zero", "ATAN2", pi / 2},
        {"one mone", "ATAN2", 3 * pi / 4},
        // A complex x whose imaginary parts are zero counts as real.
        {"one z0", "ATAN2", pi / 2},
    };
    for (const Case& c : cases) {
        std::string ops;
        std::string args = c.args;
        // Splits the names at single spaces. For "zero one" the first pass takes characters 0 to 3
        // and moves to 5, the second finds no space, takes the rest and moves to 9, past the size
        // of 8, which ends the loop.
        for (std::size_t at = 0; at < args.size();) {
            std::size_t end = args.find(' ', at);
            if (end == std::string::npos) end = args.size();
            ops += "    PUSH_GLOBAL " + args.substr(at, end - at) + "\n";
            at = end + 1;
        }
        runtest::Program p(program(ops + "    " + c.op + "\n"));
        // A program that did not link has no results to compare, so the whole test stops here.
        ASSERT_TRUE(p.linked());
        int status = 0;
        EXPECT_EQ(p.runToEnd(&status), 0) << c.op;
        // The allowance is twice the helper's default, about nine times the spacing of doubles at
        // 1.
        expectClose(p.real("r"), c.expected, std::string(c.op) + " " + c.args, 2e-15);
    }
}

// Both sides of the domain's edge are covered: ACOSH of 1 and LN of 2 must stay real, while ACOSH
// of 0.5 turns complex. The expected parts follow from the logarithm forms. For example ATANH(1.5)
// = ln(2.5 / -0.5) / 2 = ln(-5) / 2, so its real part is ln(5) / 2 = 0.8047 and its imaginary part
// has the size pi / 2.
TEST(ElementaryRun, RealArgumentsOutsideTheDomainGiveComplexResults) {
    struct Case {
        const char* arg;
        const char* op;
        bool complex;
        double re, im;  // |im| is compared: the branch's sign is the library's
    } cases[] = {
        {"mone", "LN", true, 0, pi},
        {"mhundred", "LOG10", true, 2, 1.36437635384184134748578362543},
        {"two", "ASIN", true, pi / 2, 1.31695789692481670862504634731},
        {"half", "ACOSH", true, 0, pi / 3},
        {"one", "ACOSH", false, 0, 0},
        {"onehalf", "ATANH", true, 0.804718956217050187300379666613, pi / 2},
        {"half", "ACOTH", true, 0.549306144334054845697622618461, pi / 2},
        {"two", "LN", false, 0.693147180559945309417232121458, 0},
    };
    for (const Case& c : cases) {
        // The two values only this test needs are added to the shared globals.
        runtest::Program p(program(push({c.arg}) + "    " + c.op + "\n",
                                   "  global mhundred real const = -100\n  global onehalf real const = 1.5\n"));
        int status = 0;
        ASSERT_EQ(p.runToEnd(&status), 0) << c.op << " " << c.arg;
        qVar* r = p.mainVar("r");
        ASSERT_TRUE(r && r->value);
        // Type 7 is complex and type 5 is real, so a result that is numerically right but kept in
        // the wrong type still fails.
        EXPECT_EQ(r->type, c.complex ? 7 : 5) << c.op << " " << c.arg;
        expectClose(static_cast<double>(r->value->getReal()), c.re, std::string(c.op) + " re", 1e-15);
        // For the real rows this also checks that the imaginary part reads as zero.
        expectClose(std::fabs(static_cast<double>(r->value->getImag())), c.im, std::string(c.op) + " im", 1e-15);
    }
}

TEST(ElementaryRun, AFunctionNeverChangesANamedVariable) {
    // ln of the named vector (1, -1): the complex result is a new record,
    // the vector stays real and keeps its elements.
    runtest::Program q(program("    PUSH_VAR v\n    LN\n", "", "    var v real const dims=2 data=" + hexOf({1, -1}) + "\n"));
    int status = 0;
    ASSERT_EQ(q.runToEnd(&status), 0);
    qVar* r = q.mainVar("r");
    qVar* v = q.mainVar("v");
    ASSERT_TRUE(r && r->value && v && v->value);
    // A single element outside the domain makes the whole result complex, although ln(1) = 0 alone
    // would be real.
    EXPECT_EQ(r->type, 7);
    EXPECT_EQ(r->dimCount, 1);
    EXPECT_DOUBLE_EQ(static_cast<double>(r->value->getRealAt(0)), 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(r->value->getImagAt(1)), pi);
    // Computing in the operand's own storage would show here as a changed type or as elements 0
    // and pi instead of 1 and -1.
    EXPECT_EQ(v->type, 5);
    EXPECT_EQ(static_cast<double>(v->value->getRealAt(0)), 1);
    EXPECT_EQ(static_cast<double>(v->value->getRealAt(1)), -1);
}

TEST(ElementaryRun, BesselOnATemporaryVectorComputesInPlace) {
    // -(-v) is a temporary; J3 of it replaces the order on the stack.
    runtest::Program p(program("    PUSH_GLOBAL three\n    PUSH_VAR v\n    NEG\n    NEG\n    BESSEL_J\n", "",
                               "    var v real const dims=2 data=" + hexOf({1, 2}) + "\n"));
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    qVar* r = p.mainVar("r");
    ASSERT_TRUE(r && r->value);
    ASSERT_EQ(r->dimCount, 1);
    // The looser bound still leaves only about 2e-16 of absolute error, because J3(1) is itself
    // only 0.0196.
    expectClose(static_cast<double>(r->value->getRealAt(0)), 0.0195633539826684059189053216218, "J3(1)", 1e-14);
    expectClose(static_cast<double>(r->value->getRealAt(1)), 0.128943249474402051098793332969, "J3(2)", 1e-14);
    // The double negation must have worked on temporaries, since v still holds its first value.
    EXPECT_EQ(static_cast<double>(p.mainVar("v")->value->getRealAt(0)), 1);
}

// The same operand can give different codes depending on the operation and the position: the
// complex zi is 25 for ERF and ATAN2 but 6 for a Bessel function, and -1 is 22 as an order but 21
// as the x of BESSEL_Y. A change to the checks has to keep these distinctions.
TEST(ElementaryRun, OperandChecksStopWithTheirCodeAndName) {
    struct Case {
        const char* ops;
        int code;
        const char* name;  // null: no name
    } cases[] = {
        {"    PUSH_GLOBAL zi\n    ERF\n", 25, "zi"},
        {"    PUSH_GLOBAL s\n    SIN\n", 25, "s"},
        {"    PUSH_VAR u\n    COS\n", 26, "u"},
        {"    PUSH_NULL\n    EXP\n", 37, nullptr},
        {"    PUSH_GLOBAL half\n    PUSH_GLOBAL one\n    BESSEL_J\n", 22, "half"},
        {"    PUSH_GLOBAL mone\n    PUSH_GLOBAL one\n    BESSEL_J\n", 22, "mone"},
        {"    PUSH_GLOBAL zi\n    PUSH_GLOBAL one\n    BESSEL_J\n", 6, "zi"},
        {"    PUSH_GLOBAL s\n    PUSH_GLOBAL one\n    BESSEL_J\n", 25, "s"},
        {"    PUSH_VAR u\n    PUSH_GLOBAL one\n    BESSEL_J\n", 26, "u"},
        {"    PUSH_NULL\n    PUSH_GLOBAL one\n    BESSEL_J\n", 37, nullptr},
        {"    PUSH_GLOBAL one\n    PUSH_GLOBAL zi\n    BESSEL_Y\n", 6, "zi"},
        {"    PUSH_GLOBAL one\n    PUSH_GLOBAL mone\n    BESSEL_Y\n", 21, "mone"},
        {"    PUSH_GLOBAL one\n    PUSH_VAR u\n    BESSEL_Y\n", 26, "u"},
        {"    PUSH_GLOBAL one\n    PUSH_GLOBAL zi\n    ATAN2\n", 25, nullptr},
        {"    PUSH_GLOBAL zi\n    PUSH_GLOBAL one\n    ATAN2\n", 25, nullptr},
        {"    PUSH_GLOBAL one\n    PUSH_GLOBAL s\n    ATAN2\n", 25, "s"},
    };
    for (const Case& c : cases) {
        runtest::Program p(program(c.ops));
        ASSERT_TRUE(p.linked());
        int status = 0;
        // A single slice is enough, because the error stops the program at STATEMENT_LINE 1. The
        // slice returns the code negated.
        EXPECT_EQ(p.slice(&status), -c.code) << c.ops;
        // Rows with a null name require that none is reported, so a name attached to a pushed
        // null, or to the complex operand of ATAN2, is a failure too.
        const char* name = p.ex().latchedName;
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.ops;
        else
            EXPECT_EQ(name, nullptr) << c.ops;
    }
}

TEST(ElementaryRun, MathErrorsOfTheLibraryAreReported) {
    // Overflows give 1 (the result becomes the largest double).
    struct Case {
        // At 1000 each function is far beyond the range of a double: exp and cosh overflow near
        // 710 and gamma near 171.6.
        const char* arg;
        const char* op;
        int code;
    } cases[] = {{"big", "EXP", 1}, {"big", "COSH", 1}, {"big", "GAMMA", 1}};
    for (const Case& c : cases) {
        runtest::Program p(program(push({c.arg}) + "    " + c.op + "\n", "  global big real const = 1000\n"));
        int status = 0;
        EXPECT_EQ(p.slice(&status), -c.code) << c.op;
    }
}

TEST(ElementaryRun, SeedingRepeatsTheRandomSequence) {
    // Seed 7.9 truncates to 7; the generator's first value from state 7 is
    // ((7 * 22695477 + 1) mod 2^32 >> 16) & 0x7fff, scaled by the operand.
    const std::uint32_t state = 7u * 22695477u + 1u;
    // With state 7 the product plus one is 158868340, which is below 2^32. Shifted by 16 it is
    // 2424, so `first` is 2424 / 32767, about 0.07398, and both programs must give about 0.14795.
    const double first = static_cast<double>((state >> 16) & 0x7fff) / 32767.0;
    // The clock's form seeds with the millisecond count.
    kit::ManualClock clock(7);
    // The manual clock stands at 7 throughout, so RANDOMIZE_CLOCK starts from the same state as
    // the truncated seed and one expected value serves both forms.
    kit::ScopedClock useClock(clock);
    for (const char* seeding : {"    PUSH_GLOBAL seed\n    RANDOMIZE_SEED\n", "    RANDOMIZE_CLOCK\n"}) {
        runtest::Program p(program(std::string(seeding) + "    PUSH_GLOBAL two\n    RANDOM\n",
                                   "  global seed real const = 7.9\n"));
        int status = 0;
        ASSERT_EQ(p.runToEnd(&status), 0) << seeding;
        expectClose(p.real("r"), 2 * first, seeding, 1e-15);
    }
}

}  // namespace
