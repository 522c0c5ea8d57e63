// Numbers that no integer holds (NaN, the infinities, +-1e300) given to the
// ops that turn a program number into an index, a count, a dimension, a
// degree or a position: each gives the error its op is designed to give, with
// the operand's name, or its designed clamp. The sanitizer build stops on any
// conversion of such a number that is left undefined, so these programs also
// prove that none is.
#include <cfenv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "core/runtime/crandom.h"
#include "tests/tools/run_support.h"

namespace {

namespace fs = std::filesystem;

// The values under test, as the listing writes them, in the order of every
// outcome row below.
constexpr const char* kValues[] = {"nan", "inf", "-inf", "1e300", "-1e300"};
constexpr int kValueCount = 5;

// A main body: statement 0 makes v = [1, 2] and the square matrix q; the
// case's ops are statement 1 and read x, the value under test.
std::string program(const char* value, const std::string& ops) {
    return std::string("program\n  global x real const = ") + value +
           "\n"
           "  global one real const = 1\n"
           "  global two real const = 2\n"
           "  global five real const = 5\n"
           "  global name string const = \"outofrange_seek.dat\"\n"
           "  proc MAIN main\n"
           "    var v real\n    var w real\n    var q real\n    var f datafile\n    var r unset\n"
           "    STATEMENT_LINE 0\n"
           "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN v\n"
           "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n"
           "    PUSH_GLOBAL two\n    PUSH_GLOBAL one\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 2\n    ASSIGN q\n"
           "    MARK_MATRIX q\n"
           "    STATEMENT_LINE 1\n" +
           ops +
           "    STATEMENT_LINE 2\n"
           "    END_BODY\n"
           "  endproc\n"
           "end\n";
}

// An error with the name it reports (null: none), or, with code 0, the run
// ends and r holds `result`: a scalar, or a one-point range when `point`.
struct Outcome {
    int code;
    const char* name;
    double result = 0;
    bool point = false;
};

Outcome error(int code, const char* name = "x") { return {code, name}; }
Outcome scalar(double result) { return {0, nullptr, result, false}; }
Outcome onePoint(double result) { return {0, nullptr, result, true}; }

// The seek case's file: ten bytes in the programs' folder, which is their
// working directory.
fs::path programFolder() { return fs::path(::testing::TempDir()) / "pelmor_executor_tests"; }

class OutOfRangeRun : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(programFolder());
        std::ofstream(programFolder() / "outofrange_seek.dat", std::ios::binary) << "0123456789";
    }
    void TearDown() override { fs::remove(programFolder() / "outofrange_seek.dat"); }
};

TEST_F(OutOfRangeRun, EveryConvertingOpGivesItsDesignedErrorOrClamp) {
    // Seeding truncates to 64 bits and keeps the low word; a number beyond
    // 64 bits seeds with 0, as the processor's indefinite integer did. Two
    // draws from state 0:
    crandom::seed(0);
    const int first = crandom::next();
    const double seededWithZero = static_cast<double>(first + crandom::next()) / crandom::randMax;
    crandom::seed(crandom::initialSeed);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::string ops;
        Outcome outcomes[kValueCount];  // nan, inf, -inf, 1e300, -1e300
        // No floating-point status is left behind for a later operation's
        // check to report: the conversions compare quietly.
        bool quiet = true;
    } cases[] = {
        // Indices: not integral 14, outside the extent 15.
        {"index of an element",
         "    PUSH_GLOBAL x\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    ASSIGN r\n",
         {error(14), error(15), error(15), error(15), error(15)}},
        {"index of an element's compound assignment",
         "    PUSH_GLOBAL x\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL five\n    ADD_ASSIGN_ELEM v\n",
         {error(14), error(15), error(15), error(15), error(15)}},
        // A sub-array assignment grows the array: beyond the capacity 28.
        {"index of a sub-array assignment",
         "    PUSH_GLOBAL x\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL five\n    ASSIGN_SUBARRAY v\n",
         {error(14), error(28), error(15), error(28), error(15)}},
        // Counts: a count below 1 is one point; too many points 28 without
        // a name; NaN is not integral, 25.
        {"count of a counted range",
         "    PUSH_GLOBAL one\n    PUSH_GLOBAL five\n    PUSH_GLOBAL x\n    BUILD_COUNTED_RANGE\n    ASSIGN r\n",
         {error(25), error(28, nullptr), onePoint(1), error(28, nullptr), onePoint(1)}},
        // A step that makes no whole step (or none at all) gives the start.
        {"step of a stepped range",
         "    PUSH_GLOBAL one\n    PUSH_GLOBAL five\n    PUSH_GLOBAL x\n    BUILD_STEPPED_RANGE\n    ASSIGN r\n",
         {onePoint(1), onePoint(1), onePoint(1), onePoint(1), onePoint(1)}},
        {"end of a stepped range",
         "    PUSH_GLOBAL one\n    PUSH_GLOBAL x\n    PUSH_GLOBAL one\n    BUILD_STEPPED_RANGE\n    ASSIGN r\n",
         {onePoint(1), error(28, nullptr), error(28, nullptr), error(28, nullptr), error(28, nullptr)}},
        // Dimensions: not integral 14, negative 15, the capacity 28.
        {"size of a dimension statement",
         "    PUSH_GLOBAL two\n    PUSH_GLOBAL x\n    PUSH_INDEX_FRAME 2\n    PUSH_GLOBAL one\n    DIMENSION w\n",
         {error(14), error(28), error(15), error(28), error(15)}},
        // Degrees: a Bessel order outside 0 to 2147483647 or a digits count
        // that is no whole number of decimals is 22; a matrix power that a
        // 32-bit integer does not hold is 31.
        {"order of BESSEL_J",
         "    PUSH_GLOBAL x\n    PUSH_GLOBAL one\n    BESSEL_J\n    ASSIGN r\n",
         {error(22), error(22), error(22), error(22), error(22)}},
        {"order of BESSEL_Y",
         "    PUSH_GLOBAL x\n    PUSH_GLOBAL one\n    BESSEL_Y\n    ASSIGN r\n",
         {error(22), error(22), error(22), error(22), error(22)}},
        {"power of a matrix",
         "    PUSH_VAR q\n    PUSH_GLOBAL x\n    POW\n    ASSIGN r\n",
         {error(31), error(31), error(31), error(31), error(31)}},
        {"digits of ROUND",
         "    PUSH_GLOBAL five\n    PUSH_GLOBAL x\n    ROUND 1\n    ASSIGN r\n",
         {error(22), error(22), error(22), error(22), error(22)}},
        // The factorial's product count: a negative whole number is 4, above
        // 170 is 1. NaN is no whole number and reaches no conversion: it
        // goes through the gamma function, whose arithmetic on it raises
        // what it raises.
        {"argument of FACTORIAL",
         "    PUSH_GLOBAL x\n    FACTORIAL\n    ASSIGN r\n",
         {scalar(nan), error(1, nullptr), error(4, nullptr), error(1, nullptr), error(4, nullptr)},
         false},
        // Positions: a seek to a negative position or one at or beyond the
        // size (NaN too) leaves the file at its end.
        {"position of SEEK_DATA_FILE",
         "    PUSH_GLOBAL name\n    OPEN_DATA_FILE f\n    PUSH_GLOBAL x\n    SEEK_DATA_FILE f\n"
         "    FILE_POSITION f\n    ASSIGN r\n",
         {scalar(10), scalar(10), scalar(10), scalar(10), scalar(10)}},
        {"seed of RANDOMIZE_SEED",
         "    PUSH_GLOBAL x\n    RANDOMIZE_SEED\n    PUSH_GLOBAL one\n    RANDOM\n    PUSH_GLOBAL one\n    RANDOM\n"
         "    ADD\n    ASSIGN r\n",
         {scalar(seededWithZero), scalar(seededWithZero), scalar(seededWithZero), scalar(seededWithZero),
          scalar(seededWithZero)}},
    };

    for (const Case& c : cases) {
        for (int i = 0; i < kValueCount; ++i) {
            const Outcome& o = c.outcomes[i];
            SCOPED_TRACE(std::string(c.what) + " = " + kValues[i]);
            runtest::Program p(program(kValues[i], c.ops));
            ASSERT_TRUE(p.linked());
            p.ex().workDir = programFolder().string();
            int status = 0;
            const int answer = p.runToEnd(&status);
            if (c.quiet) {
                EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0) << "status left pending";
            }
            std::feclearexcept(FE_ALL_EXCEPT);
            if (o.code != 0) {
                EXPECT_EQ(answer, -o.code) << p.ex().errorMessage(p.ex().latchedCode);
                if (o.name)
                    EXPECT_STREQ(p.ex().latchedName, o.name);
                else
                    EXPECT_EQ(p.ex().latchedName, nullptr);
                continue;
            }
            ASSERT_EQ(answer, 0) << p.ex().errorMessage(p.ex().latchedCode);
            qVar* r = p.mainVar("r");
            ASSERT_TRUE(r && r->value);
            if (o.point) {
                ASSERT_EQ(r->dimCount, 1);
                ASSERT_EQ(r->dims[0], 1u);
                EXPECT_EQ(static_cast<double>(r->value->getRealAt(0)), o.result);
            } else if (std::isnan(o.result)) {
                EXPECT_TRUE(std::isnan(static_cast<double>(r->value->getReal())));
            } else {
                EXPECT_NEAR(static_cast<double>(r->value->getReal()), o.result, 1e-15);
            }
        }
    }
}

}  // namespace
