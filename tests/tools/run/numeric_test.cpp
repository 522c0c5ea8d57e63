// Roots, integrals and derivatives through the executor: of tables (the
// spline of the data) and of inline expressions that the value engine
// evaluates in nested runs; the operand checks with their codes, names and
// the stack each failure leaves; an interrupt during an evaluation; and the
// frame value outside an evaluation.
#include <cmath>
#include <string>
#include <vector>

#include "kit/dialogs/message.h"
#include "kit/system/application.h"
#include "kit/system/clock.h"
#include "tests/tools/run/builtin_rows.h"

namespace {

using rows::Row;

const double pi = 3.14159265358979323846;

std::string declarations() {
    using rows::declare;
    using rows::real;
    using rows::scalar;
    return declare("zero", scalar(0)) + declare("one", scalar(1)) + declare("two", scalar(2)) +
           declare("mone", scalar(-1)) + declare("pi", scalar(pi)) + declare("tv", real({1e-6, 1e-6})) +
           declare("x0c", real({1, 2})) + declare("g3", real({0, 1, 2})) + declare("a00", real({0, 0})) +
           declare("b12", real({1, 2})) + declare("x01", real({0, 1})) + declare("zi", rows::complexScalar({1, 1})) +
           declare("cz", rows::complexValue({{0, 0}, {1, 0}})) + declare("word", rows::text("ab")) +
           declare("words", rows::textValue({"a", "b", "c"})) + declare("flags", rows::boolValue({true, false, true})) +
           declare("dy", real({-1, 1})) + declare("dyp", real({1, 2})) + declare("dx", real({0, 2})) +
           declare("tx", real({0, 1, 2})) + declare("ty", real({0, 1, 2})) +
           declare("cy", rows::complexValue({{0, 0}, {1, 1}, {2, 2}})) + declare("cx", rows::complexValue({{0, 0}, {1, 0}, {2, 0}})) +
           declare("xbad", real({0, 2, 1})) + "    var u real\n    var x0v unset\n";
}

// The inline expressions of the main body.
std::string expression(const std::string& name, const std::string& ops) {
    return "  expr " + name + "\n" + rows::expandOps(ops) + "    END_RUN\n";
}

std::string expressions() {
    return expression("sq2", "PUSH_FRAME_VALUE PUSH_FRAME_VALUE MUL two SUB") +
           expression("twox", "PUSH_FRAME_VALUE two MUL") + expression("unit", "one") +
           expression("sine", "PUSH_FRAME_VALUE SIN") + expression("expo", "PUSH_FRAME_VALUE EXP") +
           // x times the root of t t - 2: a root search inside an integrand,
           // whose points come back after it.
           expression("nested", "PUSH_FRAME_VALUE one _ FIND_ROOT:sq2 MUL") + expression("bad", "u");
}

// x0v, a named start vector, gets its value when the program starts.
const char* const setup = "x0c ASSIGN:x0v";

void good(const std::vector<rows::Good>& rowsToRun) { rows::runGood(declarations(), rowsToRun, setup, expressions()); }
void bad(const std::vector<rows::Bad>& rowsToRun) { rows::runBad(declarations(), rowsToRun, "", expressions()); }

TEST(NumericRun, RootsIntegralsAndDerivativesOfExpressions) {
    const double root2 = std::sqrt(2.0);
    good({
        {"one _ FIND_ROOT:sq2", rows::scalar(root2), 1e-6},
        // A tolerance of -1 is the default one.
        {"one mone FIND_ROOT:sq2", rows::scalar(root2), 1e-6},
        {"x0v _ FIND_ROOT:sq2", rows::real({root2, root2}), 1e-6},
        {"g3 _ INTEGRATE_FUNCTION_ARRAY:twox", rows::real({0, 1, 4}), 1e-9},
        {"a00 b12 _ INTEGRATE_FUNCTION:unit", rows::real({1, 2}), 1e-9},
        {"zero pi _ INTEGRATE_FUNCTION:sine", rows::scalar(2), 1e-6},
        {"x01 DIFFERENTIATE_FUNCTION:expo", rows::real({1, std::exp(1.0)}), 1e-6},
        {"zero two _ INTEGRATE_FUNCTION:nested", rows::scalar(2 * root2), 1e-5},
    });
    // A named start vector is left as it was; the roots are a new vector.
    Row row(declarations(), "x0v _ FIND_ROOT:sq2", setup, "", expressions());
    ASSERT_TRUE(row.ran());
    EXPECT_EQ(rows::valueOf(row.var("x0v")).re, (std::vector<double>{1, 2}));
    EXPECT_EQ(row.entry(0)->name, nullptr);
}

TEST(NumericRun, ExpressionFormsCheckTheirOperands) {
    bad({
        // A vector tolerance, named; T goes, X0 stays.
        {"one tv FIND_ROOT:sq2", 8, "tv", {"one"}},
        {"one u FIND_ROOT:sq2", 26, "u", {"one"}},
        {"word _ FIND_ROOT:sq2", 25, "word", {"word"}},
        // Complex operands compute nothing here.
        {"zi _ FIND_ROOT:sq2", 6, "zi", {"zi"}},
        {"zi DIFFERENTIATE_FUNCTION:expo", 6, "zi", {"zi"}},
        {"cz _ INTEGRATE_FUNCTION_ARRAY:twox", 6, "cz", {"cz"}},
        {"zi one _ INTEGRATE_FUNCTION:unit", 6, "zi", {"zi"}},
        // A scalar and a vector are different dimension counts.
        {"zero b12 _ INTEGRATE_FUNCTION:unit", 8, "", {"zero"}},
        {"one _ INTEGRATE_FUNCTION_ARRAY:twox", 8, "", {"one"}},
        {"g3 u INTEGRATE_FUNCTION_ARRAY:twox", 26, "u", {"g3"}},
        {"g3 tv INTEGRATE_FUNCTION_ARRAY:twox", 8, "", {"g3"}},
        // An error inside the expression, with its name; the start value
        // stays and the run goes on behind the op.
        {"one _ FIND_ROOT:bad", 26, "u", {"one"}},
        {"zero one _ INTEGRATE_FUNCTION:bad", 26, "u", {"zero"}},
    });
}

TEST(NumericRun, RootsIntegralsAndDerivativesOfTables) {
    good({
        {"dy dx DATA_ROOT", rows::scalar(1), 1e-12},
        {"ty tx INTEGRATE_DATA_RANGE:0", rows::scalar(2), 1e-12},
        {"ty tx zero one INTEGRATE_DATA_RANGE:1", rows::scalar(0.5), 1e-12},
        {"ty tx INTEGRATE_DATA", rows::real({0, 0.5, 2}), 1e-12},
        {"ty tx DIFFERENTIATE_DATA", rows::real({1, 1, 1}), 1e-12},
        // A complex Y is integrated part by part.
        {"cy tx INTEGRATE_DATA", rows::complexValue({{0, 0}, {0.5, 0.5}, {2, 2}}), 1e-12},
    });
    bad({
        // No sign change: not converging, the (soft) result takes Y's place.
        {"dyp dx DATA_ROOT", 3, "", {""}},
        {"ty cx INTEGRATE_DATA", 6, "cx", {"ty"}},
        {"zi tx DATA_ROOT", 6, "zi", {"zi"}},
        // Texts and booleans are no tables.
        {"words tx DATA_ROOT", 25, "words", {"words"}},
        {"flags tx INTEGRATE_DATA", 25, "flags", {"flags"}},
        {"ty words DIFFERENTIATE_DATA", 25, "words", {"ty"}},
        {"ty tx word one INTEGRATE_DATA_RANGE:1", 25, "word", {"ty"}},
        {"ty tx zi one INTEGRATE_DATA_RANGE:1", 6, "zi", {"ty"}},
        {"ty tx tv one INTEGRATE_DATA_RANGE:1", 8, "tv", {"ty"}},
        {"ty dx INTEGRATE_DATA", 18, "dx", {"ty"}},
        {"one tx INTEGRATE_DATA", 8, "one", {"one"}},
        {"ty xbad INTEGRATE_DATA", 5, "xbad", {"ty"}},
        {"ty u DATA_ROOT", 26, "u", {"ty"}},
    });
}

TEST(NumericRun, AnInterruptEndsTheSearchAndTheRunGoesOnBehindTheOp) {
    kit::Application* app = kit::Application::instance();
    ASSERT_NE(app, nullptr);
    runtest::SteppingClock clock(1000);
    kit::ScopedClock useClock(clock);
    for (bool trapped : {false, true}) {
        const std::string program =
            "program\n  global one real const = 1\n  global two real const = 2\n  proc MAIN main\n    var r real\n"
            "    var after real\n" +
            std::string(trapped ? "    STOP_ON_ERROR_OFF\n" : "") +
            "    STATEMENT_LINE 1\n    PUSH_GLOBAL one\n    PUSH_NULL\n    FIND_ROOT sq2\n    ASSIGN r\n"
            "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    ASSIGN after\n    STATEMENT_LINE 3\n    END_BODY\n"
            "  expr sq2\n    PUSH_FRAME_VALUE\n    PUSH_FRAME_VALUE\n    MUL\n    PUSH_GLOBAL two\n    SUB\n    END_RUN\n"
            "  endproc\nend\n";
        runtest::Program p(program);
        kit::ScriptedAnswerer boxes({kit::answer::yes});
        app->post([&] { p.ex().interruptPrompt("Running process.", "Pause"); });
        int status = 0;
        EXPECT_EQ(p.slice(&status), -32);
        EXPECT_EQ(p.ex().errorMessage(32), "User Break   ");
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(p.ex().frame->callbackMark, 0);
        // Trapped, the op after it ran (the start value stayed) before the
        // break stopped the run at the statement's end; either way the run
        // goes on from there.
        EXPECT_EQ(p.mainVar("r")->value != nullptr, trapped);
        ASSERT_EQ(p.runToEnd(&status), 0);
        EXPECT_EQ(p.real("after"), 1);
        if (trapped) { EXPECT_EQ(p.real("r"), 1); }
    }
}

TEST(NumericRun, TheFrameValueIsEmptyOutsideAnEvaluation) {
    Row row(declarations(), "PUSH_FRAME_VALUE", "", "", expressions());
    ASSERT_TRUE(row.ran());
    ASSERT_EQ(row.depth(), 1);
    EXPECT_EQ(row.entry(0), nullptr);
}

}  // namespace
