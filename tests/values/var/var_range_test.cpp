// The range constructors and the built-in constants. Point values are
// checked against the closed forms start + i * step (or the ends and a
// fraction between them), computed here independently.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/runtime/heap.h"
#include "var_support.h"

namespace {

using namespace vartest;

// Pushes temporaries (the stack owns and destroys them) and runs a range
// routine on a fresh record.
struct RangeRun {
    // The room for eight is more than the three operands a range takes, so no test here meets a
    // full stack by accident.
    qExStack stack{8};
    // Starts without a value, which lets the refusal tests show by a null value that nothing was
    // left behind.
    VarPtr result{new qVar()};
    int err = 0;
    const char* name = nullptr;

    // Ownership passes to the stack through release(). A failed ASSERT_TRUE leaves only this
    // helper, not the calling test. The push shares err with the range routine, so an error from
    // it would reach that routine as an earlier one.
    void push(VarPtr v) { ASSERT_TRUE(stack.push(v.release(), &err)); }
};

// A count that can be recognised when a routine reports it. The name is a literal and outlives the
// record, which matters because the tests read the reported name after the operand has been
// popped.
VarPtr namedCount(double x) {
    VarPtr v = real(x);
    v->displayName = "n";
    return v;
}

// The three wrappers expect their operands pushed as start, end and then the step or count, so the
// last of these is on top.
void linear(RangeRun& r) { qVar::buildRange(r.result.get(), r.stack, &r.err, &r.name); }
void stepped(RangeRun& r) { qVar::buildSteppedRange(r.result.get(), r.stack, &r.err, &r.name); }
void counted(RangeRun& r) { qVar::buildCountedRange(r.result.get(), r.stack, &r.err, &r.name); }

TEST(VarRange, LinearRangeHasOneHundredAndOnePoints) {
    RangeRun r;
    r.push(real(1));
    r.push(real(2));
    linear(r);
    ASSERT_EQ(r.err, 0);
    EXPECT_TRUE(r.stack.empty());
    EXPECT_EQ(r.result->type, kTypeReal);
    EXPECT_EQ(r.result->kind, qVar::KIND_PLAIN);
    ASSERT_EQ(r.result->dims[0], 101u);
    for (std::uint32_t i = 0; i <= 100; ++i) EXPECT_DOUBLE_EQ(re(*r.result, {i}), 1.0 + i / 100.0) << i;
    // Both ends are compared exactly, while the points between them may differ by a few units in
    // the last place.
    EXPECT_EQ(re(*r.result, {0}), 1.0);
    EXPECT_EQ(re(*r.result, {100}), 2.0);
}

TEST(VarRange, LinearRangeWithEqualEndsOrAComplexEnd) {
    RangeRun same;
    same.push(real(0.1));
    same.push(real(0.1));
    linear(same);
    // With equal ends the inner points must also be exactly 0.1; a blend of the two ends that
    // rounds would show at index 37.
    for (std::uint32_t i : {0u, 37u, 100u}) EXPECT_EQ(re(*same.result, {i}), 0.1);

    RangeRun mixed;
    mixed.push(real(0));
    mixed.push(complexScalar(1, -2));
    linear(mixed);
    EXPECT_EQ(mixed.result->type, kTypeComplex);
    // Index 25 of 100 is a quarter of the way: 0.25 * 1 for the real part and 0.25 * -2 = -0.5 for
    // the imaginary part.
    EXPECT_DOUBLE_EQ(re(*mixed.result, {25}), 0.25);
    EXPECT_DOUBLE_EQ(im(*mixed.result, {25}), -0.5);
    EXPECT_EQ(im(*mixed.result, {100}), -2.0);
}

struct SteppedCase {
    double start, end, step;
    std::uint32_t count;
    double by;  // the step the points are apart
};

// The count is the number of whole steps in the span plus one for the start, with a small
// tolerance just below a whole number. A span of 1.96 by 0.2 is 9.8 steps and gives 10 points;
// 1.995 is 9.975 steps, taken as 10, and gives 11. The last point is then 2.0, slightly past the
// end.
TEST(VarRange, SteppedRangeCountsItsPointsAtTheEdges) {
    const SteppedCase cases[] = {
        {0, 1, 0.1, 11, 0.1},
        {5, 1, 1, 5, -1},       // the step turns toward the end
        {1, 5, -1, 1, 0},       // a step away from the end: only the start
        {3, 7, 0, 1, 0},        // no step: only the start
        {2, 2, 0.5, 1, 0},      // no span
        {0, 0.3, 0.1, 4, 0.1},  // 0.3 / 0.1 falls just short of 3
        {0, 1, 0.3, 4, 0.3},    // the end is not reached
        {0, 1.96, 0.2, 10, 0.2},  // 9.8 steps: the 0.05 does not round up
        {0, 1.995, 0.2, 11, 0.2},  // 9.975 steps: it does
        {-1, -2, 0.25, 5, -0.25},
    };
    for (const SteppedCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " to " + std::to_string(c.end) + " step " + std::to_string(c.step));
        RangeRun r;
        r.push(real(c.start));
        r.push(real(c.end));
        r.push(real(c.step));
        stepped(r);
        ASSERT_EQ(r.err, 0);
        EXPECT_TRUE(r.stack.empty());
        // Must stop the test on a mismatch, since the loop below indexes by the expected count.
        ASSERT_EQ(r.result->dims[0], c.count);
        for (std::uint32_t i = 0; i < c.count; ++i) EXPECT_NEAR(re(*r.result, {i}), c.start + i * c.by, 1e-15) << i;
    }
}

TEST(VarRange, SteppedRangeAccumulatesTheStepInExtendedPrecision) {
    RangeRun r;
    r.push(real(0));
    r.push(real(1));
    r.push(real(0.1));
    stepped(r);
    // Ten additions of 0.1 in double precision fall short of 1; kept in
    // extended precision they round to 1.
    double inDouble = 0;
    // The sum ends at 0.9999999999999999, so the exact comparison with 1.0 below would fail for a
    // running sum kept in double.
    for (int i = 0; i < 10; ++i) inDouble += 0.1;
    EXPECT_NE(inDouble, 1.0);
    EXPECT_EQ(re(*r.result, {10}), 1.0);
}

TEST(VarRange, ComplexSteppedRangeTakesTheShorterMeaningfulCount) {
    RangeRun r;
    r.push(complexScalar(0, 0));
    r.push(complexScalar(4, 2));
    r.push(complexScalar(1, 1));
    stepped(r);
    ASSERT_EQ(r.err, 0);
    EXPECT_EQ(r.result->type, kTypeComplex);
    ASSERT_EQ(r.result->dims[0], 3u);  // 3 imaginary points against 5 real ones
    // Index 2 is two steps of 1+1i. The real part stops at 2, short of its end 4, because the
    // imaginary part has arrived.
    EXPECT_EQ(re(*r.result, {2}), 2.0);
    EXPECT_EQ(im(*r.result, {2}), 2.0);

    // Imaginary parts that do not move leave the real count.
    RangeRun flat;
    flat.push(complexScalar(0, 1));
    flat.push(complexScalar(2, 1));
    // The imaginary span and step are both zero, which alone would count one point. Taking the
    // shorter count blindly would give 1 instead of the 3 points 0+1i, 1+1i and 2+1i.
    flat.push(real(1));
    stepped(flat);
    ASSERT_EQ(flat.result->dims[0], 3u);
    EXPECT_EQ(im(*flat.result, {2}), 1.0);
}

TEST(VarRange, RangesBeyondTheCapacityAreRefused) {
    RangeRun r;
    r.push(real(0));
    r.push(real(1e9));
    r.push(real(1));
    stepped(r);
    EXPECT_EQ(r.err, errCapacityExceeded);
    EXPECT_EQ(r.result->value, nullptr);
    EXPECT_TRUE(r.stack.empty());

    RangeRun c;
    c.push(real(0));
    c.push(real(1));
    // The counted form is refused from the first point past kMaxElements.
    c.push(real(static_cast<double>(qVar::kMaxElements) + 1));
    counted(c);
    EXPECT_EQ(c.err, errCapacityExceeded);
    EXPECT_EQ(c.result->value, nullptr);

    // The largest stepped count still accepted is the capacity plus one
    // point; one step more is refused before anything is allocated.
    RangeRun edge;
    edge.push(real(0));
    // This span holds kMaxElements + 1 steps, which with the start makes kMaxElements + 2 points.
    edge.push(real(static_cast<double>(qVar::kMaxElements) + 1));
    edge.push(real(1));
    stepped(edge);
    EXPECT_EQ(edge.err, errCapacityExceeded);
}

struct CountedCase {
    double count;
    int err;
    std::uint32_t points;
};

// A count below one gives the start alone, even when it is not whole: -2.5 is accepted with one
// point, while 2.5 is a type error.
TEST(VarRange, CountedRangeTakesWholeCounts) {
    const CountedCase cases[] = {
        {5, 0, 5}, {1, 0, 1}, {0, 0, 1}, {-3, 0, 1}, {-2.5, 0, 1}, {2.5, errType, 0}, {2, 0, 2},
    };
    for (const CountedCase& c : cases) {
        SCOPED_TRACE(c.count);
        RangeRun r;
        r.push(real(1));
        r.push(real(2));
        r.push(namedCount(c.count));
        counted(r);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(r.stack.empty());
        if (c.err) {
            EXPECT_STREQ(r.name, "n");
            continue;
        }
        ASSERT_EQ(r.result->dims[0], c.points);
        for (std::uint32_t i = 0; i < c.points; ++i) {
            // A single point needs its own case, as the fraction would be 0 / 0. For five points
            // the values are 1, 1.25, 1.5, 1.75 and 2.
            const double expected = c.points == 1 ? 1.0 : 1.0 + static_cast<double>(i) / (c.points - 1);
            EXPECT_DOUBLE_EQ(re(*r.result, {i}), expected);
        }
        EXPECT_EQ(re(*r.result, {c.points - 1}), c.points == 1 ? 1.0 : 2.0);
    }
}

TEST(VarRange, ComplexCountIsATypeError) {
    RangeRun r;
    r.push(real(0));
    r.push(complexScalar(4, 8));
    // The imaginary part is zero, yet the count is still refused: its type decides, not its value.
    VarPtr count = complexScalar(5, 0);
    count->displayName = "n";
    r.push(std::move(count));
    counted(r);
    EXPECT_EQ(r.err, errType);
    EXPECT_STREQ(r.name, "n");

    RangeRun ok;
    ok.push(real(0));
    ok.push(complexScalar(4, 8));
    ok.push(real(5));
    counted(ok);
    EXPECT_EQ(ok.result->type, kTypeComplex);
    // Five points make four equal steps of 1+2i from 0 to 4+8i.
    EXPECT_EQ(re(*ok.result, {1}), 1.0);
    EXPECT_EQ(im(*ok.result, {1}), 2.0);
    EXPECT_EQ(im(*ok.result, {4}), 8.0);
}

// Only the faulty operand of each pair has a name, so the reported name shows which one was
// blamed. The fault sits on top in two cases and below in one.
TEST(VarRange, BadOperandsAreNamedAndAlwaysPopped) {
    VarPtr undefined(new qVar(kTypeReal));
    undefined->displayName = "u";
    VarPtr text = make(kTypeString, {});
    text->displayName = "t";
    VarPtr vector = realVector({1, 2});
    vector->displayName = "v";

    struct Case {
        const char* what;
        VarPtr below;
        VarPtr top;
        int err;
        const char* name;
    };
    Case cases[] = {
        {"undefined", real(1), std::move(undefined), errUndefinedVariable, "u"},
        {"string", std::move(text), real(1), errType, "t"},
        {"vector", real(1), std::move(vector), errDimension, "v"},
    };
    // The reference is not const because the operands are moved out of the table; each case can
    // run only once.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        RangeRun r;
        r.push(std::move(c.below));
        r.push(std::move(c.top));
        linear(r);
        EXPECT_EQ(r.err, c.err);
        EXPECT_STREQ(r.name, c.name);
        EXPECT_TRUE(r.stack.empty());
        EXPECT_EQ(r.result->value, nullptr);
    }

    RangeRun missing;
    missing.push(real(1));
    // A leftover name must be cleared when an operand is missing, as there is no record to blame.
    // The one operand present is still popped.
    missing.name = "stale";
    linear(missing);
    EXPECT_EQ(missing.err, errStack);
    EXPECT_EQ(missing.name, nullptr);
    EXPECT_TRUE(missing.stack.empty());

    // After an earlier stopping error the operands are only removed.
    RangeRun after;
    // Set before the pushes, which must succeed despite it. The range routine then has to remove
    // all three operands and leave this code unchanged.
    after.err = errIndexOutOfRange;
    after.push(real(1));
    after.push(real(2));
    after.push(real(3));
    stepped(after);
    EXPECT_EQ(after.err, errIndexOutOfRange);
    EXPECT_TRUE(after.stack.empty());
    EXPECT_EQ(after.result->value, nullptr);
}

// --- constants --------------------------------------------------------------------------------------

TEST(VarConstants, EachIsAConstantScalarOfItsValue) {
    struct Case {
        void (*make)(qVar*, int*);
        int type;
        double value;
    };
    const Case cases[] = {
        {qVar::makeTrue, kTypeBool, 1},
        {qVar::makeFalse, kTypeBool, 0},
        {qVar::makePi, kTypeReal, 0x1.921fb54442d18p+1},
        {qVar::makeE, kTypeReal, 0x1.5bf0a8b145769p+1},
        {qVar::makeLargest, kTypeReal, 0x1.fffffffffffffp+1023},
        {qVar::makeZero, kTypeReal, 0},
    };
    for (const Case& c : cases) {
        qVar v;
        // Set beforehand so that the flags check below can tell whether making a constant disturbs
        // the record's place in the table.
        v.flags = qVar::VAR_IN_TABLE;
        int err = 0;
        c.make(&v, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(v.kind, qVar::KIND_CONSTANT);
        EXPECT_EQ(v.type, c.type);
        EXPECT_EQ(v.dimCount, 0);
        EXPECT_EQ(v.flags, qVar::VAR_IN_TABLE);
        ASSERT_NE(v.value, nullptr);
        EXPECT_EQ(static_cast<double>(v.value->getReal()), c.value);
    }
    qVar refused;
    int err = 0;
    {
        // With zero allocations allowed, the first one fails. The inner block confines the guard
        // to this one call.
        heap::FailureGuard guard(0);
        qVar::makePi(&refused, &err);
    }
    EXPECT_EQ(err, errMemory);
    EXPECT_EQ(refused.value, nullptr);

    // Ties the hexadecimal literals in the table above to the maths library's constants, bit for
    // bit.
    EXPECT_EQ(0x1.921fb54442d18p+1, M_PI);
    EXPECT_EQ(0x1.5bf0a8b145769p+1, M_E);
}

}  // namespace
