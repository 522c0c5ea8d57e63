// Interpolation, fits, polynomial values, half swaps and the Fourier
// transforms run through the executor: numbers against numpy and scipy
// (tools/numref/builtins.py), the operand checks with their codes and names,
// the stack each failure leaves, and named operands left alone.
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/tools/run/builtin_rows.h"

namespace {

using rows::Row;
using rows::Value;

// The table is a function-local static, so it is built once, on the first lookup, and every later
// lookup in any test uses the same object.
const Value& at(const std::string& key) {
    static const rows::Reference reference({"fit"});
    return reference(key);
}

// Every variable the rows of this file push.
std::string declarations() {
    // The result is source text, one declaration after another, which each test hands to its Row
    // or row runner. A row can push only names declared here, so a new operand has to be added to
    // this text first.
    std::string d;
    // The first string of a pair is the variable name used in the rows, the second the key of its
    // value in the reference table. The two often differ: fa holds fft.a, while a row result such
    // as fft.a.plus is looked up separately.
    const std::pair<const char*, const char*> fromReference[] = {
        {"x", "tab.x"},     {"y", "tab.y"},         {"xdown", "tab.xdown"}, {"ydown", "tab.ydown"},
        {"p", "tab.p"},     {"pm", "tab.pm"},       {"fx", "fit.x"},        {"fs", "fit.s"},
        {"fline", "fit.yline"}, {"fcurve", "fit.ycurve"}, {"bb", "basis.b"}, {"c", "poly.c"},
        {"cc", "poly.cc"},  {"v", "fft.v"},         {"vr", "fft.vr"},       {"fa", "fft.a"},
        {"fb", "fft.b"},    {"sa", "swap.a"},       {"sb", "swap.b"},
    };
    for (const auto& [name, key] : fromReference) d += rows::declare(name, at(key));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Small operands with hand-checkable values, many of them made to break exactly one rule. Note
    // that half is 1.5, not 0.5: it lies inside the range of a valid degree or dimension number
    // and can fail only for not being whole. xbad rises and then falls, ls0 has a zero in the
    // middle, wide is 2 by 3, and u is declared real but never given a value.
    d += rows::declare("zero", rows::scalar(0)) + rows::declare("one", rows::scalar(1)) +
         rows::declare("two", rows::scalar(2)) + rows::declare("three", rows::scalar(3)) +
         rows::declare("half", rows::scalar(1.5)) + rows::declare("mone", rows::scalar(-1)) +
         rows::declare("nan", rows::scalar(nan)) + rows::declare("inf", rows::scalar(inf)) +
         rows::declare("p25", rows::scalar(2.5)) + rows::declare("zi", rows::complexScalar({1, 1})) +
         rows::declare("word", rows::text("ab")) + rows::declare("words", rows::textValue({"a", "b", "c"})) +
         rows::declare("flags", rows::boolValue({true, false, true})) +
         rows::declare("x3", rows::real({1, 2, 3})) + rows::declare("y3", rows::real({10, 20, 30})) +
         rows::declare("xbad", rows::real({1, 3, 2})) + rows::declare("x1", rows::real({1})) +
         rows::declare("y1", rows::real({5})) + rows::declare("y2", rows::real({1, 2})) +
         rows::declare("cz", rows::complexValue({{1, 0}, {2, 0}, {3, 0}})) +
         rows::declare("lx", rows::real({0, 1, 2})) + rows::declare("ly", rows::real({1, 3, 5})) +
         rows::declare("ls0", rows::real({1, 0, 1})) + rows::declare("x5", rows::real({0, 1, 2, 3, 4})) +
         rows::declare("y5", rows::real({1, 0, 3, 2, 5})) + rows::declare("v5", rows::real({1, 2, 3, 4, 5})) +
         rows::declare("v4", rows::real({1, 2, 3, 4})) + rows::declare("v6", rows::real({1, 2, 3, 4, 5, 6})) +
         rows::declare("c3", rows::real({1, 2, 3})) + rows::declare("wide", rows::real({1, 2, 3, 4, 5, 6}, {2, 3})) +
         rows::declare("m22", rows::real({1, 2, 3, 4}, {2, 2})) +
         "    var u real\n";
    // Targets of the statements: variables get their values at run time.
    for (const char* target : {"fc", "fr", "fm", "f6", "hv", "hm"}) d += std::string("    var ") + target + " unset\n";
    return d;
}

// Gives the statements' targets their values.
const char* const setup = "v ASSIGN:fc vr ASSIGN:fr fa ASSIGN:fm v6 ASSIGN:f6 v5 ASSIGN:hv sb ASSIGN:hm";

// No setup is passed here, so rows run this way cannot rely on the assignment targets fc, fr, fm,
// f6, hv and hm; those still are unset.
void runGood(const std::vector<rows::Good>& good) { rows::runGood(declarations(), good); }
// The setup runs for these rows, so a failing statement form finds its target filled and fails for
// the intended reason rather than for an unset variable.
void runBad(const std::vector<rows::Bad>& bad) { rows::runBad(declarations(), bad, setup); }

TEST(FitRun, InterpolationMatchesScipyInEveryForm) {
    runGood({
        {"y x p INTERPOLATE_A", at("tab.linear"), 1e-14},
        {"y x p INTERPOLATE_B", at("tab.linear"), 1e-14},
        {"y x p INTERPOLATE_C", at("tab.spline"), 1e-13},
        {"y x p INTERPOLATE_D", at("tab.spline"), 1e-13},
        // A temporary P is computed in place and takes Y's place.
        {"y x +p INTERPOLATE_A", at("tab.linear"), 1e-14},
        {"y x +p INTERPOLATE_C", at("tab.spline"), 1e-13},
        {"y x pm INTERPOLATE_A", at("tab.linear.pm"), 1e-14},
        {"y x pm INTERPOLATE_C", at("tab.spline.pm"), 1e-13},
        // A decreasing table describes the same function.
        {"ydown xdown p INTERPOLATE_A", at("tab.linear"), 1e-14},
        {"ydown xdown p INTERPOLATE_C", at("tab.spline"), 1e-13},
        {"y3 x3 p25 INTERPOLATE_A", rows::scalar(25), 0},
    });
}

// A bad row gives the operations, the error code, the operand named in the message and the names
// left on the stack. Refused operands leave one entry, in most rows P, although it was pushed
// last; an empty name stands for an entry that is no variable. Code 18 covers both a table of one
// point and tables of unequal length, and names X in either case.
TEST(FitRun, InterpolationChecks) {
    runBad({
        // Not monotonic: the result is placed, the message names X.
        {"y3 xbad p25 INTERPOLATE_A", 5, "xbad", {""}},
        {"y3 xbad +p INTERPOLATE_C", 5, "xbad", {""}},
        {"y1 x1 p INTERPOLATE_A", 18, "x1", {"p"}},
        {"y2 x3 p INTERPOLATE_A", 18, "x3", {"p"}},
        // Text and boolean tables are no tables.
        {"words x3 p INTERPOLATE_A", 25, "words", {"p"}},
        {"y3 flags p INTERPOLATE_C", 25, "flags", {"p"}},
        {"cz x3 p INTERPOLATE_A", 6, "cz", {"p"}},
        {"y3 x3 zi INTERPOLATE_A", 6, "zi", {"zi"}},
        {"wide x3 p INTERPOLATE_A", 8, "wide", {"p"}},
        {"y3 x3 word INTERPOLATE_A", 25, "word", {"word"}},
        {"y3 x3 u INTERPOLATE_A", 26, "u", {"u"}},
        {"u x3 p INTERPOLATE_A", 26, "u", {"p"}},
        {"y3 x3 _ INTERPOLATE_A", 37, "", {""}},
    });
}

// The last operand of a fit is optional and an underscore leaves it out. The lx and ly row is a
// line by hand: the points (0,1), (1,3) and (2,5) lie on 1 + 2x, so the result lists the intercept
// first and the slope second.
TEST(FitRun, FitsMatchNumpy) {
    runGood({
        {"fx fline _ LINE_FIT", at("line.plain"), 1e-12},
        {"fx fline fs LINE_FIT", at("line.weighted"), 1e-12},
        {"lx ly _ LINE_FIT", rows::real({1, 2}), 1e-14},
        {"three fx fcurve _ CHEBYSHEV_FIT_A", at("cheb.plain"), 1e-11},
        {"three fx fcurve fs CHEBYSHEV_FIT_A", at("cheb.weighted"), 1e-11},
        {"three fx fcurve _ CHEBYSHEV_FIT_B", at("cheb.power"), 1e-9},
        {"three fx fcurve fs CHEBYSHEV_FIT_B", at("cheb.powerweighted"), 1e-9},
        {"bb fcurve _ BASIS_FIT", at("basis.plain"), 1e-11},
        {"bb fcurve fs BASIS_FIT", at("basis.weighted"), 1e-11},
        {"+bb fcurve fs BASIS_FIT", at("basis.weighted"), 1e-11},
    });
    // Degree 2 on five points: three coefficients.
    Row row(declarations(), "two x5 y5 _ CHEBYSHEV_FIT_A");
    // The assertion has to end the test on failure, because entry 0 would then be a leftover
    // operand and not the coefficients.
    ASSERT_EQ(row.code(), 0);
    EXPECT_EQ(rows::shapeText(rows::valueOf(row.entry(0))), "r[3]");
}

// The comparison uses tolerance 0: a fit that used the variable's own storage as work space would
// change the matrix and show up here, even if its coefficients were right.
TEST(FitRun, ABasisFitLeavesItsNamedBasisAlone) {
    Row row(declarations(), "bb fcurve fs BASIS_FIT");
    ASSERT_EQ(row.code(), 0);
    rows::expectValue(rows::valueOf(row.var("bb")), at("basis.b"), 0, "the basis after the fit");
}

// Failed fits leave their first operand, unlike interpolation, which leaves P. A degree must be
// whole, finite, not negative and below the number of points: degree 3 on the three points of lx
// fails with 7, while degree 2 passes that check and gets as far as the zero in ls0. The basis
// wide has three columns but two rows, too few to fix three coefficients. With m22 and y2, ls0
// gives 18 and not 20, so its length is tested before its values.
TEST(FitRun, FitChecks) {
    runBad({
        {"lx ly ls0 LINE_FIT", 20, "ls0", {"lx"}},
        {"lx ly zi LINE_FIT", 6, "zi", {"lx"}},
        {"lx words _ LINE_FIT", 25, "words", {"lx"}},
        {"x1 y1 _ LINE_FIT", 18, "", {"x1"}},
        {"lx y2 _ LINE_FIT", 18, "", {"lx"}},
        {"lx wide _ LINE_FIT", 8, "wide", {"lx"}},
        {"lx u _ LINE_FIT", 26, "u", {"lx"}},
        {"_ ly _ LINE_FIT", 37, "", {""}},
        {"three lx ly _ CHEBYSHEV_FIT_A", 7, "three", {"three"}},
        {"half x5 y5 _ CHEBYSHEV_FIT_A", 7, "half", {"half"}},
        {"mone x5 y5 _ CHEBYSHEV_FIT_B", 7, "mone", {"mone"}},
        {"nan x5 y5 _ CHEBYSHEV_FIT_A", 7, "nan", {"nan"}},
        {"inf x5 y5 _ CHEBYSHEV_FIT_A", 7, "inf", {"inf"}},
        {"lx x5 y5 _ CHEBYSHEV_FIT_A", 8, "lx", {"lx"}},
        {"word x5 y5 _ CHEBYSHEV_FIT_A", 25, "word", {"word"}},
        {"two x5 flags _ CHEBYSHEV_FIT_A", 25, "flags", {"two"}},
        {"two lx ly ls0 CHEBYSHEV_FIT_A", 20, "ls0", {"two"}},
        {"wide y2 _ BASIS_FIT", 7, "wide", {"wide"}},
        {"lx ly _ BASIS_FIT", 8, "lx", {"lx"}},
        {"m22 y3 _ BASIS_FIT", 18, "", {"m22"}},
        {"m22 y2 ls0 BASIS_FIT", 18, "", {"m22"}},
        {"bb flags _ BASIS_FIT", 25, "flags", {"bb"}},
    });
}

// The c3 row fixes the order of the coefficients as ascending: 1 + 2·2 + 3·4 = 17, whereas the
// reverse order would give 4 + 4 + 3 = 11. The row with cc and a temporary pm matters because the
// complex result does not fit the real operand's storage.
TEST(FitRun, PolynomialValues) {
    runGood({
        {"c pm POLY_EVAL", at("poly.real"), 1e-14},
        {"c +pm POLY_EVAL", at("poly.real"), 1e-14},
        // Complex coefficients at real points: a complex result.
        {"cc pm POLY_EVAL", at("poly.complex"), 1e-14},
        {"cc +pm POLY_EVAL", at("poly.complex"), 1e-14},
        {"c3 two POLY_EVAL", rows::scalar(17), 0},
    });
    // The coefficients are the first operand and are what stays on the stack, whichever of the two
    // operands was refused.
    runBad({
        {"wide two POLY_EVAL", 8, "wide", {"wide"}},
        {"word two POLY_EVAL", 25, "word", {"word"}},
        {"c3 word POLY_EVAL", 25, "word", {"c3"}},
        {"c3 u POLY_EVAL", 26, "u", {"c3"}},
        {"u two POLY_EVAL", 26, "u", {"u"}},
    });
}

// With an odd count the middle element keeps its place: 1 2 3 4 5 becomes 4 5 3 1 2. This is an
// exchange and not a rotation, which would give 4 5 1 2 3, so a rotating implementation passes the
// v4 row and fails the v5 row. Doing the exchange twice restores the original for odd and even
// counts alike.
TEST(FitRun, HalfSwaps) {
    runGood({
        {"v5 SWAP_HALVES", rows::real({4, 5, 3, 1, 2}), 0},
        {"v4 SWAP_HALVES", rows::real({3, 4, 1, 2}), 0},
        {"+v5 SWAP_HALVES", rows::real({4, 5, 3, 1, 2}), 0},
        {"two SWAP_HALVES", rows::scalar(2), 0},
        {"sa SWAP_HALVES", at("swap.a.all"), 0},
        {"+sb SWAP_HALVES", at("swap.b.all"), 0},
        {"sa one SWAP_HALVES_ALONG", at("swap.a.1"), 0},
        {"sa two SWAP_HALVES_ALONG", at("swap.a.2"), 0},
        {"sb one SWAP_HALVES_ALONG", at("swap.b.1"), 0},
        {"+sb two SWAP_HALVES_ALONG", at("swap.b.2"), 0},
        {"sb three SWAP_HALVES_ALONG", at("swap.b.3"), 0},
        // The sums along the innermost dimension run over the leaf tables:
        // after an exchange they list the rows in the new order.
        {"sb two SWAP_HALVES_ALONG three SUM:1", at("swap.b.2.sum3"), 0},
        {"+sb two SWAP_HALVES_ALONG three SUM:1", at("swap.b.2.sum3"), 0},
    });
    // Dimensions count from one, so zero is refused, and three is refused for the two-dimensional
    // sa though sb accepts it. The message names the dimension operand when that is wrong, but the
    // array operand when it is a scalar or text.
    runBad({
        {"sa zero SWAP_HALVES_ALONG", 8, "zero", {"sa"}},
        {"sa three SWAP_HALVES_ALONG", 8, "three", {"sa"}},
        {"sa half SWAP_HALVES_ALONG", 8, "half", {"sa"}},
        {"sa nan SWAP_HALVES_ALONG", 8, "nan", {"sa"}},
        {"sa zi SWAP_HALVES_ALONG", 25, "zi", {"sa"}},
        {"two one SWAP_HALVES_ALONG", 8, "two", {"two"}},
        {"words one SWAP_HALVES_ALONG", 25, "words", {"words"}},
        {"words SWAP_HALVES", 25, "words", {"words"}},
        // Statement forms remove their operands also after a failure.
        {"words SWAP_HALVES_IN_PLACE", 25, "words", {}},
        {"hm zero SWAP_HALVES_ALONG_IN_PLACE", 8, "zero", {}},
    });
}

TEST(FitRun, ARefusedNaNLeavesNoStatusFlagBehind) {
    // The half swaps have no status check of their own: a flag raised by
    // testing the NaN would be reported by whatever op checks next.
    for (const char* ops : {"sa nan SWAP_HALVES_ALONG", "hm nan SWAP_HALVES_ALONG_IN_PLACE"}) {
        // Flags are sticky, so they are cleared before each Row; one raised by an earlier test or
        // by the previous pass would otherwise fail the check below.
        std::feclearexcept(FE_ALL_EXCEPT);
        Row row(declarations(), ops, setup);
        EXPECT_EQ(row.code(), 8) << ops;
        // An ordered comparison such as < with a quiet NaN raises FE_INVALID, so the range test on
        // the dimension must avoid that or clear the flag. Other flags are not examined.
        EXPECT_EQ(std::fetestexcept(FE_INVALID), 0) << ops;
    }
}

// The setup gives hv the value of v5 and hm that of sb, hence the expected values, which match
// those of the function forms in HalfSwaps.
TEST(FitRun, HalfSwapStatementsChangeTheVariable) {
    const std::string d = declarations();
    Row vector(d, "hv SWAP_HALVES_IN_PLACE", setup);
    rows::expectStatement(vector, "hv", rows::real({4, 5, 3, 1, 2}), 0, "hv");
    Row array(d, "hm two SWAP_HALVES_ALONG_IN_PLACE", setup);
    rows::expectStatement(array, "hm", at("swap.b.2"), 0, "hm");
}

// The rows are generated, because the keys follow a pattern: FFT goes with plus, INVERSE_FFT with
// minus, and the :1 form adds .c. For example, "+fa FFT:1" is held against fft.a.plus.c. The plus
// sign before a name tests the path for a temporary operand.
TEST(FitRun, TransformsMatchNumpy) {
    std::vector<rows::Good> good;
    auto add = [&](std::string ops, const std::string& key, double tol) { good.push_back({std::move(ops), at(key), tol}); };
    const std::pair<const char*, const char*> arrays[] = {{"v", "v"}, {"vr", "vr"}, {"fa", "a"}, {"fb", "b"}};
    for (const auto& [var, key] : arrays) {
        const std::string base = std::string("fft.") + key;
        for (const char* copy : {"", "+"}) {
            const std::string a = std::string(copy) + var + " ";
            add(a + "FFT", base + ".plus", 1e-13);
            add(a + "INVERSE_FFT", base + ".minus", 1e-13);
            add(a + "FFT:1", base + ".plus.c", 1e-13);
            add(a + "INVERSE_FFT:1", base + ".minus.c", 1e-13);
        }
    }
    // The number is the count of dimensions to run through, two for fa and three for fb.
    const std::pair<const char*, int> along[] = {{"fa", 2}, {"fb", 3}};
    // The empty first entry lets the one-based dimension k index the variable names directly:
    // numbers[1] is "one".
    const char* numbers[] = {"", "one", "two", "three"};
    for (const auto& [var, count] : along) {
        // The key is chosen by the dimension count, which works only while the arrays listed above
        // differ in it; another array with two or three dimensions would need its key in the
        // table.
        const std::string base = std::string("fft.") + (count == 2 ? "a" : "b");
        for (int k = 1; k <= count; ++k) {
            for (const char* copy : {"", "+"}) {
                const std::string a = std::string(copy) + var + " " + numbers[k] + " ";
                // The dimension comes before the .c suffix in a key: for fb, k = 3 and the centred
                // inverse the row is "fb three INVERSE_FFT_ALONG:1" and the key fft.b.minus.3.c.
                const std::string sk = "." + std::to_string(k);
                add(a + "FFT_ALONG", base + ".plus" + sk, 1e-13);
                add(a + "INVERSE_FFT_ALONG", base + ".minus" + sk, 1e-13);
                add(a + "FFT_ALONG:1", base + ".plus" + sk + ".c", 1e-13);
                add(a + "INVERSE_FFT_ALONG:1", base + ".minus" + sk + ".c", 1e-13);
            }
        }
    }
    runGood(good);
}

// Neither direction divides by the number of elements, so a transform followed by its inverse
// returns the input times that number, here 16. Adding a scale factor to either direction would
// break this test.
TEST(FitRun, CentredTransformsUndoEachOther) {
    const std::string d = declarations();
    Row centred(d, "v FFT:1 INVERSE_FFT:1");
    Row plain(d, "v FFT INVERSE_FFT");
    // A copy is taken, since the reference value is shared by all tests and is scaled below.
    Value want = at("fft.v");
    for (double& x : want.re) x *= 16;
    for (double& x : want.im) x *= 16;
    rows::expectResult(centred, want, 1e-13, "centred");
    rows::expectResult(plain, want, 1e-13, "plain");
}

// The transform's result is complex, so working on the variable itself would change its type as
// well as its values. Type, values and the changed mark are therefore checked separately.
TEST(FitRun, AFunctionTransformLeavesItsNamedOperand) {
    Row row(declarations(), "vr FFT");
    ASSERT_EQ(row.code(), 0);
    qVar* vr = row.var("vr");
    EXPECT_EQ(vr->type, 5);
    rows::expectValue(rows::valueOf(vr), at("fft.vr"), 0, "vr after FFT");
    EXPECT_FALSE(row.changed("vr"));
}

// The setup fills fr from vr, fc from v and fm from fa, which is why each key names the source
// array and not the target.
TEST(FitRun, TransformStatementsMakeTheVariableComplex) {
    const std::string d = declarations();
    struct Case {
        const char* ops;
        const char* var;
        const char* key;
    } cases[] = {
        {"fr FFT_IN_PLACE", "fr", "fft.vr.plus"},
        {"fc INVERSE_FFT_IN_PLACE:1", "fc", "fft.v.minus.c"},
        {"fm two FFT_ALONG_IN_PLACE:1", "fm", "fft.a.plus.2.c"},
        {"fm one INVERSE_FFT_ALONG_IN_PLACE", "fm", "fft.a.minus.1"},
    };
    for (const Case& c : cases) {
        // Each case needs its own Row, as the statement overwrites its variable: the second fm
        // case must start from fa again, not from the first one's result.
        Row row(d, c.ops, setup);
        rows::expectStatement(row, c.var, at(c.key), 1e-13, c.ops);
    }
}

// Lengths 6, 3 and 1 are refused with 17, and the message names the array even when the length
// belongs to one dimension, as with the 3 columns of wide. A bad dimension number gives 8 and
// names the number instead; a scalar operand also gives 8.
TEST(FitRun, TransformChecks) {
    runBad({
        {"v6 FFT", 17, "v6", {"v6"}},
        {"y1 INVERSE_FFT", 17, "y1", {"y1"}},
        {"two FFT", 8, "two", {"two"}},
        {"words FFT", 25, "words", {"words"}},
        {"u FFT", 26, "u", {"u"}},
        {"wide two FFT_ALONG", 17, "wide", {"wide"}},
        {"fa three FFT_ALONG", 8, "three", {"fa"}},
        {"fa half FFT_ALONG", 8, "half", {"fa"}},
        {"fa zi FFT_ALONG", 25, "zi", {"fa"}},
        {"fa u FFT_ALONG", 26, "u", {"fa"}},
        // The statements pop their variable also after a failure, which
        // leaves it as it was.
        {"f6 FFT_IN_PLACE", 17, "f6", {}},
        {"fm zero FFT_ALONG_IN_PLACE", 8, "zero", {}},
    });
    Row row(declarations(), "f6 FFT_IN_PLACE", setup);
    // A statement that turned the variable complex before testing its length would fail here,
    // because the type would no longer be 5.
    EXPECT_EQ(row.var("f6")->type, 5);
}

}  // namespace
