// Matrix and array built-ins run through the executor: numbers against
// numpy (tools/numref/builtins.py), the decomposition by reconstruction,
// the checks with their codes, names and the stack they leave, the
// statement forms, and the diffraction integral with its interruption.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kit/dialogs/message.h"
#include "kit/system/application.h"
#include "kit/system/system.h"
#include "tests/tools/run/builtin_rows.h"

namespace {

using rows::Row;
using rows::Value;

// The reference is loaded at the first call and lives until the program ends, so callers may keep
// the returned Value by reference. Callers that change an expected value work on a copy.
const Value& at(const std::string& key) {
    static const rows::Reference reference({"matrix"});
    return reference(key);
}

// Builds the variables that the operand names in the rows below refer to. The tests share them, so
// a changed value or shape here can alter the expected code of a row far below, for instance where
// a vector is used just for its wrong length.
std::string declarations() {
    std::string d;
    const std::pair<const char*, const char*> fromReference[] = {
        {"ma", "m.a"},   {"mac", "m.ac"}, {"mb", "m.b"},   {"mbc", "m.bc"}, {"mb3", "m.b3"}, {"ml", "m.l"},
        {"mlr", "m.lr"}, {"mt2", "m.t2"}, {"mt3", "m.t3"}, {"df", "d.f"},   {"dx", "d.x"},   {"dy", "d.y"},
        {"du", "d.u"},   {"dv", "d.v"},   {"dz", "d.z"},   {"dw", "d.w"},
    };
    for (const auto& [name, key] : fromReference) d += rows::declare(name, at(key));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    d += rows::declare("zero", rows::scalar(0)) + rows::declare("three", rows::scalar(3)) +
         rows::declare("two5", rows::scalar(2.5)) + rows::declare("nan", rows::scalar(nan)) +
         rows::declare("inf", rows::scalar(inf)) + rows::declare("big", rows::scalar(30000)) +
         rows::declare("h500", rows::scalar(500)) + rows::declare("dzneg", rows::scalar(-1.5)) +
         rows::declare("dzi", rows::complexScalar({1.5, 0.5})) +
         rows::declare("word", rows::text("ab")) + rows::declare("flag", rows::boolScalar(true)) +
         rows::declare("words", rows::textValue({"a", "b", "c", "d", "e", "f"}, {2, 3})) +
         rows::declare("wordsv", rows::textValue({"a", "b"})) +
         rows::declare("flagsm", rows::boolValue({true, false, false, true}, {2, 2})) +
         rows::declare("m12", rows::real({1, 2, 3, 4}, {2, 2})) +
         rows::declare("msing", rows::real({1, 2, 2, 4}, {2, 2})) +
         rows::declare("m33", rows::real({2, 1, 0, 1, 3, 1, 0, 1, 4}, {3, 3})) +
         rows::declare("y2", rows::real({1, 2})) + rows::declare("wide", rows::real({1, 2, 3, 4, 5, 6}, {2, 3})) +
         rows::declare("zv", rows::complexValue({{1, 1}, {2, 0}, {0, 1}, {1, 0}, {0, 0}, {1, 1}})) +
         rows::declare("c2", rows::complexValue({{1, 2}, {3, 4}})) +
         rows::declare("c22", rows::complexValue({{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {2, 2})) +
         rows::declare("r5", rows::real({1, 2, 3, 4, 5})) + rows::declare("r1", rows::real({7})) +
         rows::declare("r4", rows::real({9, 8, 7, 6})) + rows::declare("r24", rows::real({1, 2, 3, 4, 5, 6, 7, 8}, {2, 4})) +
         rows::declare("r34", rows::real(std::vector<double>(12, 0.0), {3, 4})) +
         rows::declare("zc", rows::complexScalar({1, 2})) + rows::declare("dw0", rows::scalar(0)) +
         rows::declare("dxlong", rows::real({0, 1, 2, 3, 4})) +
         "    var u real\n";
    // Declared without a type: the assignments in setup give these targets both their type and
    // their shape, which the statement forms then check.
    for (const char* target : {"t4", "t24", "t34", "tc2", "tc22"}) d += std::string("    var ") + target + " unset\n";
    return d;
}

// Runs before the tested ops and copies the value on the left into the target behind the colon, so
// the statements write into t4 and not into r4.
const char* const setup = "r4 ASSIGN:t4 r24 ASSIGN:t24 r34 ASSIGN:t34 c2 ASSIGN:tc2 c22 ASSIGN:tc22";

void runGood(const std::vector<rows::Good>& good) { rows::runGood(declarations(), good); }
// Some of the refused rows use the assigned targets as operands and so need setup; the good rows
// name none of them.
void runBad(const std::vector<rows::Bad>& bad) { rows::runBad(declarations(), bad, setup); }

// Row by row, the diagonal lies at i * n + i: entries 0, 4 and 8 for n = 3.
Value identity(int n) {
    std::vector<double> e(static_cast<std::size_t>(n * n), 0.0);
    for (int i = 0; i < n; ++i) e[static_cast<std::size_t>(i * n + i)] = 1;
    return rows::real(e, {static_cast<std::uint32_t>(n), static_cast<std::uint32_t>(n)});
}

// A row gives the ops, the expected value and the tolerance. Results that only move or copy
// elements, such as a transpose, use 0 and must match exactly; those that go through arithmetic
// are allowed rounding. The matrix is pushed before its right-hand side.
TEST(MatrixRun, AlgebraMatchesNumpy) {
    // With index base 0 the order counts as the highest index, so 3 gives indices 0 to 3 and a 4 x
    // 4 identity. Interleaving doubles the last extent, 2 x 2 complex becoming 2 x 4 real.
    // Deinterleaving halves it and drops an odd last number: the five of r5 give two complex
    // values.
    runGood({
        {"ma DETERMINANT", at("m.a.det"), 1e-13},
        {"mac DETERMINANT", at("m.ac.det"), 1e-13},
        {"m12 DETERMINANT", rows::scalar(-2), 1e-15},
        {"ma INVERSE_MATRIX", at("m.a.inv"), 1e-13},
        {"mac INVERSE_MATRIX", at("m.ac.inv"), 1e-13},
        {"ma TRACE", at("m.a.trace"), 1e-15},
        {"mac TRACE", at("m.ac.trace"), 1e-15},
        {"ma mb SOLVE_LINEAR", at("m.a.solve"), 1e-13},
        // A complex right-hand side with a real matrix, and the other way.
        {"ma mbc SOLVE_LINEAR", at("m.a.solvec"), 1e-13},
        {"mac mb3 SOLVE_LINEAR", at("m.ac.solve"), 1e-13},
        {"ml mlr LEAST_SQUARES", at("m.l.lsq"), 1e-13},
        {"mt2 TRANSPOSE", at("m.t2.t"), 0},
        {"mt3 TRANSPOSE", at("m.t3.t"), 0},
        {"mb TRANSPOSE", at("m.b"), 0},
        {"words TRANSPOSE", rows::textValue({"a", "d", "b", "e", "c", "f"}, {3, 2}), 0},
        {"three IDENTITY_MATRIX", identity(3), 0},
        {"SET_INDEX_BASE:0 three IDENTITY_MATRIX", identity(4), 0},
        {"c2 INTERLEAVE_COMPLEX", rows::real({1, 2, 3, 4}), 0},
        {"c22 INTERLEAVE_COMPLEX", rows::real({1, 2, 3, 4, 5, 6, 7, 8}, {2, 4}), 0},
        {"r5 DEINTERLEAVE_COMPLEX", rows::complexValue({{1, 2}, {3, 4}}), 0},
        {"r24 DEINTERLEAVE_COMPLEX", rows::complexValue({{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {2, 2}), 0},
    });
    // The result must also be marked as a matrix on the stack, which is looked at here on the
    // entry itself.
    Row row(declarations(), "three IDENTITY_MATRIX");
    EXPECT_EQ(row.entry(0)->kind, qVar::KIND_MATRIX);
}

// Compares the product of the factors with the matrix, not the factors with numpy's: the signs of
// matching columns of U and V may flip together, and the order of the singular values may differ,
// without the decomposition being wrong.
TEST(MatrixRun, SingularValuesRebuildTheMatrix) {
    for (const char* ops : {"ml SINGULAR_VALUES", "+ml SINGULAR_VALUES"}) {
        Row row(declarations(), ops);
        ASSERT_EQ(row.code(), 0) << ops;
        const Value r = rows::valueOf(row.entry(0));
        const Value& m = at("m.l");
        // The local rows does not hide the namespace in rows::shapeText, because a name before ::
        // is looked up among namespaces and types only.
        const std::size_t rows = 6, cols = 3;
        // Six rows of U, three of V and one of singular values, stacked. An assertion, since e()
        // indexes the flat data unchecked; its last entry is e(9, 2) at 9 * 3 + 2 = 29.
        ASSERT_EQ(rows::shapeText(r), "r[10x3]");
        auto e = [&](std::size_t i, std::size_t j) { return r.re[i * cols + j]; };
        for (std::size_t i = 0; i < rows; ++i) {
            for (std::size_t l = 0; l < cols; ++l) {
                double sum = 0;
                // Sums U(i, j) * w(j) * V(l, j): row 9 holds w, and V starts at row 6. V is stored
                // untransposed, so l picks its row.
                for (std::size_t j = 0; j < cols; ++j) sum += e(i, j) * e(rows + cols, j) * e(rows + l, j);
                EXPECT_NEAR(sum, m.re[i * cols + l], 1e-13) << ops << " element " << i << "," << l;
            }
        }
        // U's columns and V are orthonormal.
        for (std::size_t a = 0; a < cols; ++a) {
            for (std::size_t b = 0; b < cols; ++b) {
                // The product alone would still hold with a column of U doubled and its singular
                // value halved; unit lengths rule that out.
                double uu = 0, vv = 0;
                for (std::size_t i = 0; i < rows; ++i) uu += e(i, a) * e(i, b);
                for (std::size_t i = 0; i < cols; ++i) vv += e(rows + i, a) * e(rows + i, b);
                EXPECT_NEAR(uu, a == b ? 1 : 0, 1e-13) << ops;
                EXPECT_NEAR(vv, a == b ? 1 : 0, 1e-13) << ops;
            }
        }
        // The last three numbers are the row of singular values. Both lists are copies and are
        // sorted, because their order is not part of what is checked.
        std::vector<double> w(r.re.end() - 3, r.re.end()), want = at("m.l.sv").re;
        std::sort(w.begin(), w.end());
        std::sort(want.begin(), want.end());
        for (std::size_t j = 0; j < cols; ++j) EXPECT_NEAR(w[j], want[j], 1e-13) << ops;
    }
}

TEST(MatrixRun, SingularValuesOfThreeByTwoStackSixRows) {
    // 3 rows of U, 2 of V, 1 of singular values.
    Row row(declarations(), "mt2 TRANSPOSE SINGULAR_VALUES");
    ASSERT_EQ(row.code(), 0);
    EXPECT_EQ(rows::shapeText(rows::valueOf(row.entry(0))), "r[6x2]");
}

// A row gives the ops, the error code, the operand named in the message and the names left on the
// stack. With two operands the right one is dropped and the left one stays, whichever was at
// fault: wide mb3 and m33 y2 both keep their matrix.
TEST(MatrixRun, Checks) {
    // A singular matrix is found only while computing, so its message names no operand: msing has
    // 1 * 4 - 2 * 2 = 0. For the identity, 2.5 and NaN fail as non-integers with 14, whereas 0 and
    // infinity fail with 15. An order of 30000 would mean 900 million elements and gets a code of
    // its own.
    runBad({
        {"wide DETERMINANT", 19, "wide", {"wide"}},
        {"mb DETERMINANT", 8, "mb", {"mb"}},
        // Texts and booleans are refused before their shape is looked at.
        {"wordsv DETERMINANT", 25, "wordsv", {"wordsv"}},
        {"words INVERSE_MATRIX", 25, "words", {"words"}},
        {"flagsm TRACE", 25, "flagsm", {"flagsm"}},
        {"u TRACE", 26, "u", {"u"}},
        {"msing INVERSE_MATRIX", 24, "", {"msing"}},
        {"two5 IDENTITY_MATRIX", 14, "two5", {"two5"}},
        {"zero IDENTITY_MATRIX", 15, "zero", {"zero"}},
        {"nan IDENTITY_MATRIX", 14, "nan", {"nan"}},
        {"inf IDENTITY_MATRIX", 15, "inf", {"inf"}},
        {"mb IDENTITY_MATRIX", 8, "mb", {"mb"}},
        {"word IDENTITY_MATRIX", 25, "word", {"word"}},
        {"flag IDENTITY_MATRIX", 25, "flag", {"flag"}},
        {"big IDENTITY_MATRIX", 28, "big", {"big"}},
        {"m33 y2 SOLVE_LINEAR", 18, "y2", {"m33"}},
        {"wide mb3 SOLVE_LINEAR", 19, "wide", {"wide"}},
        {"mb ma SOLVE_LINEAR", 8, "mb", {"mb"}},
        {"ma wide SOLVE_LINEAR", 8, "wide", {"ma"}},
        {"words mb SOLVE_LINEAR", 25, "words", {"words"}},
        {"ma wordsv SOLVE_LINEAR", 25, "wordsv", {"ma"}},
        {"msing y2 SOLVE_LINEAR", 24, "", {"msing"}},
        {"ma u SOLVE_LINEAR", 26, "u", {"ma"}},
        {"mac mlr LEAST_SQUARES", 6, "mac", {"mac"}},
        {"ml zv LEAST_SQUARES", 6, "zv", {"ml"}},
        {"ml mb LEAST_SQUARES", 18, "mb", {"ml"}},
        {"flagsm mlr LEAST_SQUARES", 25, "flagsm", {"flagsm"}},
        {"mac SINGULAR_VALUES", 6, "mac", {"mac"}},
        {"mb SINGULAR_VALUES", 8, "mb", {"mb"}},
        {"words SINGULAR_VALUES", 25, "words", {"words"}},
        {"r4 INTERLEAVE_COMPLEX", 25, "r4", {"r4"}},
        {"zc INTERLEAVE_COMPLEX", 8, "zc", {"zc"}},
        {"c2 DEINTERLEAVE_COMPLEX", 25, "c2", {"c2"}},
        {"r1 DEINTERLEAVE_COMPLEX", 8, "r1", {"r1"}},
        {"_ TRANSPOSE", 37, "", {}},
    });
}

TEST(MatrixRun, ARefusedNaNOrderLeavesNoStatusFlagBehind) {
    std::feclearexcept(FE_ALL_EXCEPT);
    Row row(declarations(), "nan IDENTITY_MATRIX");
    EXPECT_EQ(row.code(), 14);
    // Converting a NaN to an integer, or comparing it with < or >, raises FE_INVALID. The order
    // must therefore be recognised as NaN before either is done.
    EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
}

TEST(MatrixRun, IdentityLargerThanMemoryIsRefusedBeforeAllocating) {
    // One megabyte is 1,048,576 bytes, while 500 x 500 doubles need 2,000,000. The limit must be
    // set before the Row, which runs its ops on construction, and is lifted right after it so that
    // later tests are not affected.
    kit::setAvailableMemoryForTesting(1 << 20);
    const std::string d = declarations();
    Row row(d, "h500 IDENTITY_MATRIX");
    kit::setAvailableMemoryForTesting(-1);
    rows::expectFailure(row, 36, "h500", {"h500"}, "500 x 500 in 1 MB");
}

// The form with :1 takes the source and then a target variable, and writes into that target
// instead of leaving a result on the stack.
TEST(MatrixRun, InterleavingStatementsFillTheirTarget) {
    const std::string d = declarations();
    struct Case {
        const char* ops;
        const char* target;
        Value want;
    } cases[] = {
        {"c2 t4 INTERLEAVE_COMPLEX:1", "t4", rows::real({1, 2, 3, 4})},
        {"c22 t24 INTERLEAVE_COMPLEX:1", "t24", rows::real({1, 2, 3, 4, 5, 6, 7, 8}, {2, 4})},
        {"r4 tc2 DEINTERLEAVE_COMPLEX:1", "tc2", rows::complexValue({{9, 8}, {7, 6}})},
        {"r24 tc22 DEINTERLEAVE_COMPLEX:1", "tc22", rows::complexValue({{1, 2}, {3, 4}, {5, 6}, {7, 8}}, {2, 2})},
    };
    for (const Case& c : cases) {
        Row row(d, c.ops, setup);
        rows::expectStatement(row, c.target, c.want, 0, c.ops);
    }
    // The target must fit exactly; it is not resized. The value form drops the fifth number of r5,
    // but here the same source is refused with 18. A different number of dimensions gives 8, and a
    // source or target of the wrong type gives 25 under its own name.
    runBad({
        {"c2 r5 INTERLEAVE_COMPLEX:1", 18, "r5", {}},
        {"c2 tc2 INTERLEAVE_COMPLEX:1", 25, "tc2", {}},
        {"r4 t4 INTERLEAVE_COMPLEX:1", 25, "r4", {}},
        {"c2 t24 INTERLEAVE_COMPLEX:1", 8, "t24", {}},
        // Every extent but the last must agree as well.
        {"c22 t34 INTERLEAVE_COMPLEX:1", 18, "t34", {}},
        {"r5 tc2 DEINTERLEAVE_COMPLEX:1", 18, "tc2", {}},
        {"r24 tc2 DEINTERLEAVE_COMPLEX:1", 8, "tc2", {}},
        {"u t4 INTERLEAVE_COMPLEX:1", 26, "u", {}},
        {"c2 u INTERLEAVE_COMPLEX:1", 26, "u", {}},
    });
}

TEST(MatrixRun, DiffractionIntegral) {
    runGood({
        {"df dz dw dx dy du dv DIFFRACTION_INTEGRAL", at("d.out"), 1e-12},
        // A negative distance is a plane behind the aperture.
        {"df dzneg dw dx dy du dv DIFFRACTION_INTEGRAL", at("d.outback"), 1e-12},
    });
    // Here a failure leaves the last operand pushed, not the first as in the matrix checks. The
    // coordinate vectors must fit the extents of F: dxlong has five entries, and dx in the place
    // of dy has the wrong length as well.
    runBad({
        {"df dz dw0 dx dy du dv DIFFRACTION_INTEGRAL", 20, "dw0", {"dv"}},
        // Nothing to compute at the aperture itself.
        {"df zero dw dx dy du dv DIFFRACTION_INTEGRAL", 20, "zero", {"dv"}},
        {"df dz dw dxlong dy du dv DIFFRACTION_INTEGRAL", 18, "dxlong", {"dv"}},
        {"df dz dw dx dx du dv DIFFRACTION_INTEGRAL", 18, "dx", {"dv"}},
        {"df dzi dw dx dy du dv DIFFRACTION_INTEGRAL", 6, "dzi", {"dv"}},
        {"words dz dw dx dy du dv DIFFRACTION_INTEGRAL", 25, "words", {"dv"}},
        {"df dz dw wordsv dy du dv DIFFRACTION_INTEGRAL", 25, "wordsv", {"dv"}},
        {"dx dz dw dx dy du dv DIFFRACTION_INTEGRAL", 8, "dx", {"dv"}},
        {"df dx dw dx dy du dv DIFFRACTION_INTEGRAL", 8, "dx", {"dv"}},
        {"df dz dw dx dy du u DIFFRACTION_INTEGRAL", 26, "u", {"u"}},
    });
}

// Runs the same integral twice with one Escape waiting, once for each answer.
TEST(MatrixRun, DiffractionAsksBeforeItStopsAtEscape) {
    const std::string d = declarations();
    for (int answer : {kit::answer::yes, kit::answer::no}) {
        kit::ScriptedAnswerer answerer({answer});
        // The answer and the key have to be in place before the Row is built, because the ops run
        // in its constructor.
        kit::Application::instance()->postKeyForTesting(0x1B);
        Row row(d, "df dz dw dx dy du dv DIFFRACTION_INTEGRAL");
        // One key press leads to exactly one question, also when the answer is no and the
        // computation goes on.
        ASSERT_EQ(answerer.shown().size(), 1u);
        EXPECT_EQ(answerer.shown()[0].text, "Interrupt Process?");
        // With either answer the operands are gone and one entry remains: an interrupted integral
        // still delivers a result, unlike a refused one.
        ASSERT_EQ(row.depth(), 1);
        if (answer == kit::answer::yes) {
            // Stopped after the first output row; the result is in F's place.
            EXPECT_EQ(row.code(), 32);
            const Value got = rows::valueOf(row.entry(0));
            Value want = at("d.out");
            // The first three entries are the first output row; the rest of the full-sized result
            // stays zero. want is a copy, so the shared reference keeps its values for the other
            // answer.
            std::fill(want.re.begin() + 3, want.re.end(), 0.0);
            std::fill(want.im.begin() + 3, want.im.end(), 0.0);
            rows::expectValue(got, want, 1e-12, "interrupted");
        } else {
            // After a no the integral must be complete, to the same tolerance as a run that was
            // not disturbed.
            rows::expectResult(row, at("d.out"), 1e-12, "answered no");
        }
    }
}

}  // namespace
