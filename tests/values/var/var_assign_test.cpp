// Assignments to whole variables: the type rule, the ways a value gets into
// the variable (in place, moved, copied), masks in both senses, lists, the
// kind marks, and that a failure leaves the variable as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "core/runtime/heap.h"
#include "var_store_support.h"

namespace {

using namespace storetest;

// Each type has one fixed value, so a test can tell from the target's contents that this very
// source arrived. Real and complex share the real part 1.5, and any code not listed falls through
// to the real scalar.
VarPtr sourceOfType(int type) {
    switch (type) {
        case kTypeString: return string("abc");
        case kTypeBool: return boolScalar(1);
        case kTypeComplex: return complexScalar(1.5, -2);
        default: return real(1.5);
    }
}

// One pairing of target and source type. Zero is free to mean both "untyped" for the target and
// "refused" for the outcome because the test branches on it before using it as a type.
struct TypeRuleCase {
    int target;    // 0: untyped and undefined
    int source;
    int expected;  // the target's type afterwards, or 0 for error 25
};

// The table pins three rules: an untyped target takes the type of any source, real and complex
// replace each other in both directions, and boolean and string accept only their own type. For
// example, a complex target given a real becomes real rather than keeping a zero imaginary part.
TEST(VarAssign, TypeRuleDecidesWhatEachTargetTakes) {
    const TypeRuleCase cases[] = {
        {0, kTypeReal, kTypeReal},           {0, kTypeString, kTypeString},
        {0, kTypeBool, kTypeBool},           {0, kTypeComplex, kTypeComplex},
        {kTypeReal, kTypeComplex, kTypeComplex}, {kTypeComplex, kTypeReal, kTypeReal},
        {kTypeReal, kTypeReal, kTypeReal},   {kTypeReal, kTypeString, 0},
        {kTypeReal, kTypeBool, 0},           {kTypeBool, kTypeReal, 0},
        {kTypeBool, kTypeBool, kTypeBool},   {kTypeString, kTypeReal, 0},
        {kTypeString, kTypeString, kTypeString}, {kTypeComplex, kTypeBool, 0},
        {kTypeBool, kTypeString, 0},
    };
    for (const TypeRuleCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "target " << c.target << " source " << c.source);
        // An untyped target has to be built by hand, since sourceOfType would answer 0 with its
        // default, a real scalar.
        VarPtr target = c.target ? variable(sourceOfType(c.target), "t") : variable(VarPtr(new qVar()), "t");
        // Before: a typed target holds a value different from every source.
        if (c.target == kTypeReal) setRe(*target, {}, 7);
        // The address is kept only for comparison. In the refused cases the target must still hold
        // the same value object, not an equal replacement.
        const qData* before = target->value;
        // The source is a named variable so that a refusal has a name to report, which the error
        // branch expects to be "s".
        VarPtr source = variable(sourceOfType(c.source), "s");
        Ops ops;
        ops.table(*source);
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
        EXPECT_EQ(ops.depth(), 0);
        if (c.expected == 0) {
            EXPECT_EQ(ops.err, errType);
            EXPECT_EQ(ops.named(), "s");
            EXPECT_EQ(target->type, c.target);
            EXPECT_EQ(target->value, before);
            // The 7 set above differs from the 1.5 of the sources, so an overwrite that kept the
            // value object would still be noticed.
            if (c.target == kTypeReal) { EXPECT_EQ(re(*target), 7); }
            continue;
        }
        EXPECT_EQ(ops.err, 0);
        EXPECT_EQ(target->type, c.expected);
        EXPECT_TRUE(marked(*target));
        if (c.source == kTypeString) { EXPECT_EQ(str(*target), "abc"); }
        if (c.source == kTypeBool) { EXPECT_EQ(boolAt(*target), 1); }
        // This covers real and complex together and depends on the numeric order of the type
        // codes. Renumbering the kType constants can change which cases reach the check.
        if (c.source >= 4) { EXPECT_EQ(re(*target), 1.5); }
        if (c.source == kTypeComplex) { EXPECT_EQ(im(*target), -2); }
    }
}

// Each block sets up one combination of shapes and operand kind, then tells the storage route
// apart by comparing addresses, counting allocations or changing the source afterwards.
TEST(VarAssign, StoresInPlaceMovesOrCopiesAsTheShapesAllow) {
    // Scalars of one type: the same value object, no allocation.
    {
        VarPtr target = variable(real(1), "t");
        VarPtr source = variable(real(2.25), "s");
        const qData* before = target->value;
        Ops ops;
        ops.table(*source);
        // The reset comes after the variables are built and the operand is pushed, so that only
        // allocations made by assign itself are counted.
        heap::resetCounters();
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
        EXPECT_EQ(heap::attempts(), 0u);
        EXPECT_EQ(target->value, before);
        EXPECT_EQ(re(*target), 2.25);
    }
    // A temporary is taken over whole, with its kind.
    {
        VarPtr target = variable(realVector({1, 2}), "t");
        // The temporary differs from the target in type, length and kind, so each of these has to
        // come across with the value. Only element 2 is set, which gives the expected 0, 0, 4.
        VarPtr temp = make(kTypeComplex, {3}, qVar::KIND_MATRIX);
        setRe(*temp, {2}, 4);
        // The address must be read before the std::move below, because the pointer is handed over
        // there and temp can no longer be used.
        const qData* moved = temp->value;
        Ops ops;
        ops.temp(std::move(temp));
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
        EXPECT_EQ(target->value, moved);
        EXPECT_EQ(target->kind, qVar::KIND_MATRIX);
        EXPECT_EQ(target->type, kTypeComplex);
        EXPECT_EQ(shapeOf(*target), (Dims{3}));
        EXPECT_EQ(reals(*target), (std::vector<double>{0, 0, 4}));
    }
    // Same length: into the existing storage, taking the source's kind.
    {
        VarPtr target = variable(realVector({1, 2, 3}), "t");
        VarPtr source = variable(realVector({4, 5, 6}), "s");
        source->kind = qVar::KIND_MATRIX;
        // Here the element buffer is compared rather than the value object: equal lengths must
        // reuse the buffer itself.
        const double* storage = target->value->getRealBuffer();
        Ops ops;
        ops.table(*source);
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
        EXPECT_EQ(target->value->getRealBuffer(), storage);
        EXPECT_EQ(target->kind, qVar::KIND_MATRIX);
        EXPECT_EQ(reals(*target), (std::vector<double>{4, 5, 6}));
        EXPECT_TRUE(marked(*target));
    }
    // Another length: a deep copy, independent of the source.
    {
        VarPtr target = variable(realVector({1, 2, 3, 4}), "t");
        VarPtr source = variable(realVector({4, 5, 6}), "s");
        Ops ops;
        ops.table(*source);
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
        // Writing to the source after the assignment exposes shared storage: if the buffer were
        // shared, the target would read 99, 5, 6 instead of 4, 5, 6.
        setRe(*source, {0}, 99);
        EXPECT_EQ(shapeOf(*target), (Dims{3}));
        EXPECT_EQ(reals(*target), (std::vector<double>{4, 5, 6}));
        EXPECT_TRUE(marked(*target));
    }
    // A constant gives a plain variable.
    {
        VarPtr target = variable(VarPtr(new qVar()), "t");
        VarPtr pi(new qVar());
        int err = 0;
        qVar::makePi(pi.get(), &err);
        Ops ops;
        ops.table(*pi);
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
        EXPECT_EQ(target->kind, qVar::KIND_PLAIN);
        // An exact comparison is sound here because the literal denotes the double nearest to pi,
        // and a copy does not round.
        EXPECT_EQ(re(*target), 3.141592653589793);
        // The change of kind applies to the target alone; the constant that was read keeps its
        // mark.
        EXPECT_EQ(pi->kind, qVar::KIND_CONSTANT);
    }
}

// The three blocks share one target, and its value is checked once at the end, so a change made by
// any of the refusals would show there.
TEST(VarAssign, RefusalsNameTheSourceAndPopIt) {
    VarPtr target = variable(real(7), "t");
    {
        Ops ops;
        // With an empty stack there is no operand to blame, so the error comes without a name.
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, errStack);
        EXPECT_EQ(ops.name, nullptr);
    }
    {
        // This record has a type but no value, which is what counts as undefined here. The type
        // alone would have been acceptable to the real target.
        VarPtr undefined = variable(VarPtr(new qVar(kTypeReal)), "u");
        Ops ops;
        ops.table(*undefined);
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, errUndefinedVariable);
        EXPECT_EQ(ops.named(), "u");
        EXPECT_EQ(ops.depth(), 0);
    }
    {
        // A stopping code on entry: only the pop.
        Ops ops;
        // The code set beforehand must survive the call. The operand is a real that would
        // otherwise fit the target, so only the earlier error keeps the 7 in place.
        ops.err = errIndexOutOfRange;
        ops.temp(real(1));
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, errIndexOutOfRange);
        EXPECT_EQ(ops.depth(), 0);
    }
    EXPECT_EQ(re(*target), 7);
}

// Lengths 4 and 3 differ, so the assignment cannot reuse the target's buffer and has to allocate.
// The old value may be given up only once the new one exists.
TEST(VarAssign, CopyThatCannotBeMadeKeepsTheOldValue) {
    VarPtr target = variable(realVector({1, 2, 3, 4}), "t");
    VarPtr source = variable(realVector({4, 5, 6}), "s");
    Ops ops;
    ops.table(*source);
    {
        // The first allocation inside this block fails. The braces end the guard before the checks
        // run, so that they work under normal conditions.
        heap::FailureGuard fail(0);
        qVar::assign(target.get(), ops.stack, &ops.err, &ops.name);
    }
    EXPECT_EQ(ops.err, errMemory);
    EXPECT_EQ(reals(*target), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_EQ(ops.depth(), 0);
}

// --- masks --------------------------------------------------------------------------------------

struct MaskCase {
    const char* what;
    bool targetDefined;  // target (10, 20, 30) or undefined
    bool vectorSource;   // source (1, 2, 3) or the scalar 5
    // Mode 0 stores where the mask is true, mode 1 where it is false.
    int mode;
    std::vector<double> expected;
};

// With the mask 1, 0, 1, mode 0 writes positions 0 and 2 and mode 1 writes position 1. Positions
// not written keep the old element, or become 0 if the target was undefined. A vector source is
// matched by position, not packed: 1, 2, 3 into 10, 20, 30 gives 1, 20, 3, and not 1, 20, 2.
TEST(VarAssign, MaskSelectsWhereTrueOrWhereFalse) {
    const MaskCase cases[] = {
        {"scalar into undefined", false, false, 0, {5, 0, 5}},
        {"scalar into undefined, not", false, false, 1, {0, 5, 0}},
        {"scalar into defined", true, false, 0, {5, 20, 5}},
        {"scalar into defined, not", true, false, 1, {10, 5, 30}},
        {"vector into undefined", false, true, 0, {1, 0, 3}},
        {"vector into undefined, not", false, true, 1, {0, 2, 0}},
        {"vector into defined", true, true, 0, {1, 20, 3}},
        {"vector into defined, not", true, true, 1, {10, 2, 30}},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr target = variable(c.targetDefined ? realVector({10, 20, 30}) : VarPtr(new qVar()), "t");
        VarPtr mask = boolVector({1, 0, 1});
        VarPtr source = variable(c.vectorSource ? realVector({1, 2, 3}) : real(5), "s");
        Ops ops;
        // The order of the pushes matters: the mask goes below the source, and assignMasked pops
        // only the source.
        ops.table(*mask);
        ops.table(*source);
        qVar::assignMasked(target.get(), ops.stack, &ops.err, &ops.name, c.mode);
        EXPECT_EQ(ops.err, 0);
        EXPECT_EQ(ops.depth(), 1);  // the mask stays
        EXPECT_EQ(ops.stack.top(), mask.get());
        EXPECT_EQ(target->type, kTypeReal);
        EXPECT_EQ(reals(*target), c.expected);
        EXPECT_TRUE(marked(*target));
    }
}

// One complex element turns the whole target complex. Elements outside the mask keep their real
// parts and get a zero imaginary part, while position 1 becomes 1 + 2i.
TEST(VarAssign, MaskedComplexScalarMakesARealTargetComplex) {
    VarPtr target = variable(realVector({10, 20, 30}), "t");
    VarPtr mask = boolVector({0, 1, 0});
    Ops ops;
    ops.table(*mask);
    ops.temp(complexScalar(1, 2));
    qVar::assignMasked(target.get(), ops.stack, &ops.err, &ops.name, 0);
    EXPECT_EQ(target->type, kTypeComplex);
    EXPECT_EQ(reals(*target), (std::vector<double>{10, 1, 30}));
    EXPECT_EQ(imags(*target), (std::vector<double>{0, 2, 0}));
}

struct MaskErrorCase {
    const char* what;
    // The operands are given as builders, so each pass of the loop makes its own fresh records.
    // The lambdas in the table capture nothing, which is what lets them convert to plain function
    // pointers.
    VarPtr (*target)();
    VarPtr (*mask)();
    VarPtr (*source)();
    int err;
    const char* named;
};

// Disagreements of length or dimension, and a mask that is not boolean, are charged to the mask,
// even where the source has the odd shape. Only a source whose type does not fit the target is
// named itself.
TEST(VarAssign, MaskRefusalsNameTheRecordAtFault) {
    const MaskErrorCase cases[] = {
        {"source 3, mask 4", [] { return realVector({1, 2, 3, 4}); }, [] { return boolVector({1, 0, 1, 0}); },
         [] { return realVector({1, 2, 3}); }, errLengthMismatch, "m"},
        {"target 4, mask 3", [] { return realVector({1, 2, 3, 4}); }, [] { return boolVector({1, 0, 1}); },
         [] { return real(1); }, errLengthMismatch, "m"},
        {"mask not boolean", [] { return realVector({1, 2, 3}); }, [] { return realVector({1, 0, 1}); },
         [] { return real(1); }, errType, "m"},
        {"matrix source, vector mask", [] { return realVector({1, 2}); }, [] { return boolVector({1, 0}); },
         [] { return make(kTypeReal, {2, 2}); }, errDimension, "m"},
        {"scalar mask, vector target", [] { return realVector({1, 2}); }, [] { return boolScalar(1); },
         [] { return real(1); }, errDimension, "m"},
        {"string into real", [] { return realVector({1, 2}); }, [] { return boolVector({1, 0}); },
         [] { return string("x"); }, errType, "s"},
    };
    for (const MaskErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr target = variable(c.target(), "t");
        // The elements are copied out before the call, because the targets differ from case to
        // case and a refusal must leave all of them unchanged.
        const std::vector<double> before = reals(*target);
        VarPtr mask = variable(c.mask(), "m");
        VarPtr source = variable(c.source(), "s");
        Ops ops;
        ops.table(*mask);
        ops.table(*source);
        qVar::assignMasked(target.get(), ops.stack, &ops.err, &ops.name, 0);
        EXPECT_EQ(ops.err, c.err);
        EXPECT_EQ(ops.named(), c.named);
        // A refusal leaves the stack as a success does: the source is gone and the mask remains.
        EXPECT_EQ(ops.depth(), 1);
        EXPECT_EQ(reals(*target), before);
    }
}

// --- lists --------------------------------------------------------------------------------------

TEST(VarAssign, ListIsTheConcatenationDeepestFirst) {
    VarPtr target = variable(real(9), "t");
    VarPtr middle = variable(realVector({2, 3}), "v");
    Ops ops;
    // The entry pushed first ends up deepest and supplies the first elements. Pushing 1, then the
    // vector 2, 3, then 4 therefore yields 1, 2, 3, 4.
    ops.temp(real(1));
    ops.table(*middle);
    ops.temp(real(4));
    // The count is of stack entries, not elements: three entries produce four elements here.
    qVar::assignList(target.get(), ops.stack, 3, &ops.err, &ops.name);
    EXPECT_EQ(ops.err, 0);
    EXPECT_EQ(ops.depth(), 0);
    EXPECT_EQ(target->type, kTypeReal);
    EXPECT_EQ(shapeOf(*target), (Dims{4}));
    EXPECT_EQ(reals(*target), (std::vector<double>{1, 2, 3, 4}));
    EXPECT_TRUE(marked(*target));
    EXPECT_EQ(reals(*middle), (std::vector<double>{2, 3}));  // a variable entry is read, not taken
}

// The complex entry comes last, so the result type cannot be settled from the deepest entry alone.
// The two real elements before it get imaginary part 0.
TEST(VarAssign, ListOfRealAndComplexIsComplex) {
    VarPtr result(new qVar());
    Ops ops;
    ops.temp(realVector({1, 2}));
    ops.temp(complexScalar(3, -1));
    qVar::concatenateFromStack(result.get(), ops.stack, 2, &ops.err, &ops.name);
    EXPECT_EQ(ops.err, 0);
    EXPECT_EQ(result->type, kTypeComplex);
    EXPECT_EQ(result->kind, qVar::KIND_PLAIN);
    EXPECT_EQ(reals(*result), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(imags(*result), (std::vector<double>{0, 0, -1}));
}

TEST(VarAssign, ListOfStringsIsAStringVector) {
    VarPtr result(new qVar());
    Ops ops;
    ops.temp(string("a"));
    ops.temp(string("bc"));
    qVar::concatenateFromStack(result.get(), ops.stack, 2, &ops.err, &ops.name);
    // This must stop the test on failure, since the reads below need a result that holds two
    // strings.
    ASSERT_EQ(ops.err, 0);
    EXPECT_EQ(result->type, kTypeString);
    EXPECT_EQ(str(*result, {0}), "a");
    EXPECT_EQ(str(*result, {1}), "bc");
}

TEST(VarAssign, FailedListLeavesTheTargetAsItWas) {
    struct Case {
        const char* what;
        // The numbers follow the order in which the list is built: record, extents, elements. An
        // allocation added or moved in that path shifts which step each number hits, and the
        // descriptions then no longer match.
        int failAt;  // allocation that fails, or -1
        bool stringEntry;
        int err;
    };
    const Case cases[] = {
        {"string among reals", -1, true, errType},
        {"no room for the list record", 0, false, errMemory},
        {"no room for the list's extents", 1, false, errMemory},
        {"no room for the list's elements", 2, false, errMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr target = variable(realVector({7, 8}), "t");
        Ops ops;
        ops.temp(real(1));
        ops.temp(c.stringEntry ? string("x") : real(2));
        {
            std::unique_ptr<heap::FailureGuard> fail;
            // The pointer makes the guard optional, so the type error case runs with allocation
            // intact. The guard is destroyed at the end of the block, before the checks.
            if (c.failAt >= 0) fail = std::make_unique<heap::FailureGuard>(c.failAt);
            qVar::assignList(target.get(), ops.stack, 2, &ops.err, &ops.name);
        }
        EXPECT_EQ(ops.err, c.err);
        EXPECT_EQ(ops.depth(), 0);
        // A missing value has to end the test here, because the next line reads the elements
        // through it.
        ASSERT_NE(target->value, nullptr);
        EXPECT_EQ(reals(*target), (std::vector<double>{7, 8}));
    }
}

// The faulty entry lies deepest, under a valid real temporary. The error must name the deeper one,
// both entries must be popped, and the result must stay without a value.
TEST(VarAssign, ListRefusals) {
    struct Case {
        const char* what;
        VarPtr (*deep)();
        int err;
        const char* named;
    };
    const Case cases[] = {
        {"matrix entry", [] { return make(kTypeReal, {2, 2}); }, errDimension, "d"},
        {"undefined entry", [] { return VarPtr(new qVar(kTypeReal)); }, errUndefinedVariable, "d"},
        {"boolean among reals", [] { return boolScalar(1); }, errType, "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr deep = variable(c.deep(), "d");
        VarPtr result(new qVar());
        Ops ops;
        ops.table(*deep);
        ops.temp(real(1));
        qVar::concatenateFromStack(result.get(), ops.stack, 2, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, c.err);
        EXPECT_EQ(ops.named(), c.named);
        EXPECT_EQ(ops.depth(), 0);
        EXPECT_EQ(result->value, nullptr);
    }
    // Fewer entries than the count: nothing is popped by the measuring.
    VarPtr result(new qVar());
    Ops ops;
    ops.temp(real(1));
    // The count asks for two entries where one exists. No single operand is at fault, so no name
    // is reported.
    qVar::concatenateFromStack(result.get(), ops.stack, 2, &ops.err, &ops.name);
    EXPECT_EQ(ops.err, errStack);
    EXPECT_EQ(ops.name, nullptr);
}

// The count of 2 leaves out the mask, which lies below the entries and stays on the stack. The
// entries join to 1, 2, 3, and the mask 1, 1, 0 lets the first two through, so position 2 keeps
// its 30.
TEST(VarAssign, MaskedListStoresTheConcatenationUnderTheMask) {
    VarPtr target = variable(realVector({10, 20, 30}), "t");
    VarPtr mask = boolVector({1, 1, 0});
    Ops ops;
    ops.table(*mask);
    ops.temp(real(1));
    ops.temp(realVector({2, 3}));
    qVar::assignMaskedList(target.get(), ops.stack, 2, &ops.err, &ops.name, 0);
    EXPECT_EQ(ops.err, 0);
    EXPECT_EQ(ops.depth(), 1);
    EXPECT_EQ(reals(*target), (std::vector<double>{1, 2, 30}));
    EXPECT_TRUE(marked(*target));
}

// --- inert twins and kind marks -----------------------------------------------------------------

TEST(VarAssign, InertTwinsOnlyRemoveTheirOperands) {
    VarPtr target = variable(real(7), "t");
    // One frame serves the four sub-array twins; the lambdas for the other four ignore it.
    const qIndexFrame frame = frameOf({nullptr});
    struct Case {
        const char* what;
        // The twins take different parameters, so each lambda adapts one of them to this common
        // signature and fixes its counts and mode.
        void (*run)(qVar*, qExStack&, const qIndexFrame*, int*, const char**);
        // For the list forms this equals the entry count passed in the lambda. The masked forms do
        // not count the mask, so a masked list of 2 takes 2 operands.
        int removed;
    };
    const Case cases[] = {
        {"assign", [](qVar* t, qExStack& s, const qIndexFrame*, int* e, const char** n) {
             qVar::discardAssign(t, s, e, n); }, 1},
        {"masked", [](qVar* t, qExStack& s, const qIndexFrame*, int* e, const char** n) {
             qVar::discardMaskedAssign(t, s, e, n, 1); }, 1},
        {"list", [](qVar* t, qExStack& s, const qIndexFrame*, int* e, const char** n) {
             qVar::discardListAssign(t, s, 3, e, n); }, 3},
        {"masked list", [](qVar* t, qExStack& s, const qIndexFrame*, int* e, const char** n) {
             qVar::discardMaskedListAssign(t, s, 2, e, n, 0); }, 2},
        {"sub-array", [](qVar* t, qExStack& s, const qIndexFrame* f, int* e, const char** n) {
             qVar::discardSubArrayAssign(t, s, f, 1, e, n); }, 1},
        {"masked sub-array", [](qVar* t, qExStack& s, const qIndexFrame* f, int* e, const char** n) {
             qVar::discardMaskedSubArrayAssign(t, s, f, 1, e, n, 0); }, 1},
        {"sub-array list", [](qVar* t, qExStack& s, const qIndexFrame* f, int* e, const char** n) {
             qVar::discardSubArrayListAssign(t, s, 3, f, 1, e, n); }, 3},
        {"masked sub-array list", [](qVar* t, qExStack& s, const qIndexFrame* f, int* e, const char** n) {
             qVar::discardMaskedSubArrayListAssign(t, s, 2, f, 1, e, n, 1); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ops ops;
        // Four operands are more than any twin removes, so taking one too many shows up as a wrong
        // depth instead of running into an empty stack.
        for (int k = 0; k < 4; ++k) ops.temp(real(k));
        // The flags are set afresh for each case and compared as a whole afterwards, so a twin
        // that marked its target as assigned through any flag would be caught.
        target->flags = qVar::VAR_IN_TABLE;
        c.run(target.get(), ops.stack, &frame, &ops.err, &ops.name);
        EXPECT_EQ(ops.depth(), 4 - c.removed);
        EXPECT_EQ(ops.err, 0);
        EXPECT_EQ(re(*target), 7);
        EXPECT_EQ(target->flags, qVar::VAR_IN_TABLE);
    }
}

TEST(VarAssign, KindMarkOnAnotherDimensionCountReleasesTheVariable) {
    VarPtr vector = variable(realVector({1, 2}), "v");
    int err = 0;
    // The last argument is the number of dimensions the variable must have. A vector has one, so
    // the mark is accepted.
    qVar::markMatrixKind(vector.get(), &err, 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(vector->kind, qVar::KIND_MATRIX);

    // Asking for two dimensions on the same vector fails and also drops its value. Unlike a
    // refused assignment, this error does not preserve the old contents.
    qVar::markMatrixKind(vector.get(), &err, 2);
    EXPECT_EQ(err, errDimension);
    EXPECT_EQ(vector->value, nullptr);
}

}  // namespace
