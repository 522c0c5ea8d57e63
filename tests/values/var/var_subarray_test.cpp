// Assignment to subscripted variables: making and growing the variable,
// rows, index vectors and diagonals, conversion to complex, reading an
// unchanged copy of the variable itself, and every refusal with the record
// it names.
#include <gtest/gtest.h>

#include <limits>

#include "core/runtime/heap.h"
#include "var_store_support.h"

namespace {

using namespace storetest;

// One sub-array assignment of `source` (pushed as a temporary) at `frame`.
struct Store {
    // The error word, the name slot and the stack outlive the call so that tests can look at them.
    // Nothing resets them, which is why each assignment uses a new Store.
    Ops ops;
    void run(qVar& target, VarPtr source, const qIndexFrame& frame, int origin = 1) {
        // The stack owns the source from here on, so a test that wants to see the source
        // afterwards, or its name in an error, pushes a table record through Ops instead.
        ops.temp(std::move(source));
        qVar::assignSubArray(&target, ops.stack, &frame, origin, &ops.err, &ops.name);
    }
};

TEST(VarSubArray, UndefinedVariableBecomesJustLargeEnough) {
    VarPtr x = variable(VarPtr(new qVar()), "x");
    VarPtr five = real(5);
    Store s;
    // Subscript 5 at origin 1 is the fifth element, so the new vector gets exactly five, the first
    // four of them zero.
    s.run(*x, real(7), frameOf({five.get()}));
    EXPECT_EQ(s.ops.err, 0);
    EXPECT_EQ(s.ops.depth(), 0);
    EXPECT_EQ(x->type, kTypeReal);
    EXPECT_EQ(x->kind, qVar::KIND_PLAIN);
    EXPECT_EQ(reals(*x), (std::vector<double>{0, 0, 0, 0, 7}));
    EXPECT_TRUE(marked(*x));

    // Two subscripts at origin 0: a 2 x 3 matrix with the one element set.
    VarPtr m = variable(VarPtr(new qVar()), "m");
    VarPtr one = real(1), two = real(2);
    Store t;
    // At origin 0 the subscripts 1 and 2 mean the second row and third column, hence extents 2 and
    // 3, with the element last in row-major order.
    t.run(*m, complexScalar(1, 1), frameOf({one.get(), two.get()}), 0);
    EXPECT_EQ(shapeOf(*m), (Dims{2, 3}));
    EXPECT_EQ(m->type, kTypeComplex);
    EXPECT_EQ(reals(*m), (std::vector<double>{0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(imags(*m), (std::vector<double>{0, 0, 0, 0, 0, 1}));
}

TEST(VarSubArray, VectorGrowsAndKeepsItsElements) {
    VarPtr v = variable(realVector({1, 2, 3}), "v");
    VarPtr ten = real(10);
    Store s;
    s.run(*v, real(9), frameOf({ten.get()}));
    EXPECT_EQ(s.ops.err, 0);
    // The new places 4 to 9, which nothing was assigned to, must hold zeros.
    EXPECT_EQ(reals(*v), (std::vector<double>{1, 2, 3, 0, 0, 0, 0, 0, 0, 9}));
    EXPECT_TRUE(marked(*v));
}

TEST(VarSubArray, MatrixGrowsInBothDimensions) {
    VarPtr m = variable(make(kTypeReal, {2, 2}), "m");
    // Each element spells its own row and column, 11, 12, 21 and 22, so a misplaced one shows at
    // once.
    for (const Dims& idx : indexesOf({2, 2})) setRe(*m, idx, 10.0 * (idx[0] + 1) + idx[1] + 1);
    VarPtr three = real(3), four = real(4);
    Store s;
    s.run(*m, real(34), frameOf({three.get(), four.get()}));
    EXPECT_EQ(s.ops.err, 0);
    EXPECT_EQ(shapeOf(*m), (Dims{3, 4}));
    // Wider rows move the old elements: 21 was third in storage when a row had two columns and is
    // fifth now that it has four. Growth therefore has to copy row by row, not as one block.
    EXPECT_EQ(reals(*m), (std::vector<double>{11, 12, 0, 0, 21, 22, 0, 0, 0, 0, 0, 34}));
}

TEST(VarSubArray, WholeRowTakesAScalarOrAVectorOfItsLength) {
    VarPtr m = variable(make(kTypeReal, {2, 4}), "m");
    VarPtr two = real(2);
    Store s;
    // A null entry in the frame stands for the whole dimension, so this is row 2 with all its
    // columns, and the scalar goes to each of them.
    s.run(*m, real(1), frameOf({two.get(), nullptr}));
    EXPECT_EQ(s.ops.err, 0);
    EXPECT_EQ(reals(*m), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));

    Store t;
    t.run(*m, realVector({5, 6, 7, 8}), frameOf({nullptr, two.get()}));
    EXPECT_EQ(t.ops.err, errLengthMismatch);  // a column has 2 elements

    Store u;
    VarPtr row = variable(realVector({5, 6, 7}), "r");
    // The vector is pushed as a table record because the error has to name it, and a temporary has
    // no name to give.
    u.ops.table(*row);
    qIndexFrame frame = frameOf({two.get(), nullptr});
    qVar::assignSubArray(m.get(), u.ops.stack, &frame, 1, &u.ops.err, &u.ops.name);
    EXPECT_EQ(u.ops.err, errLengthMismatch);
    EXPECT_EQ(u.ops.named(), "r");
    // Neither refused assignment may have written any of its values, so the row still holds the
    // ones from the first store.
    EXPECT_EQ(reals(*m), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
}

TEST(VarSubArray, IndexVectorsPlaceElementsAndARepeatedOneWalksTheDiagonal) {
    // One record used for both subscripts: the diagonal positions only.
    {
        VarPtr m = variable(make(kTypeReal, {3, 3}), "m");
        VarPtr v = realVector({1, 3});
        Store s;
        // It is the same record in both places that selects the diagonal, not equal contents. The
        // values 7 and 8 go to (1,1) and (3,3), which are places 0 and 8 in storage.
        s.run(*m, realVector({7, 8}), frameOf({v.get(), v.get()}));
        EXPECT_EQ(s.ops.err, 0);
        EXPECT_EQ(reals(*m), (std::vector<double>{7, 0, 0, 0, 0, 0, 0, 0, 8}));
    }
    // Two records with the same indices: the 2 x 2 cross of positions.
    {
        VarPtr m = variable(make(kTypeReal, {3, 3}), "m");
        VarPtr a = realVector({1, 3}), b = realVector({3, 1});
        VarPtr source = make(kTypeReal, {2, 2});
        for (const Dims& idx : indexesOf({2, 2})) setRe(*source, idx, 10.0 * (idx[0] + 1) + idx[1] + 1);
        Store s;
        // Element (i, j) of the source goes to row a[i] and column b[j], so the order within each
        // index vector matters.
        s.run(*m, std::move(source), frameOf({a.get(), b.get()}));
        EXPECT_EQ(s.ops.err, 0);
        // (1,3)=11, (1,1)=12, (3,3)=21, (3,1)=22
        EXPECT_EQ(reals(*m), (std::vector<double>{12, 0, 11, 0, 0, 0, 22, 0, 21}));
    }
    // A repeated index: the last write wins; growth to the largest index.
    {
        VarPtr x = variable(realVector({1}), "x");
        VarPtr v = realVector({4, 2, 4});
        Store s;
        // Position 4 receives 5 and later 7, position 2 receives 6, and position 3 exists only
        // through growth and is 0.
        s.run(*x, realVector({5, 6, 7}), frameOf({v.get()}));
        EXPECT_EQ(reals(*x), (std::vector<double>{1, 6, 0, 7}));
    }
}

TEST(VarSubArray, ComplexElementMakesTheWholeVectorComplex) {
    VarPtr v = variable(realVector({1, 2, 3}), "v");
    VarPtr two = real(2);
    Store s;
    // A complex value cannot be held by a real vector, so all elements are converted and the
    // untouched ones get an imaginary part of 0.
    s.run(*v, complexScalar(5, -1), frameOf({two.get()}));
    EXPECT_EQ(v->type, kTypeComplex);
    EXPECT_EQ(reals(*v), (std::vector<double>{1, 5, 3}));
    EXPECT_EQ(imags(*v), (std::vector<double>{0, -1, 0}));
}

TEST(VarSubArray, OtherSubscriptCountRebuildsTheVariable) {
    VarPtr v = variable(realVector({1, 2, 3}), "v");
    VarPtr two = real(2), three = real(3);
    Store s;
    // Two subscripts do not fit a vector, so a 2 x 3 matrix takes its place and the old elements
    // 1, 2 and 3 are gone, not carried over.
    s.run(*v, real(4), frameOf({two.get(), three.get()}));
    EXPECT_EQ(shapeOf(*v), (Dims{2, 3}));
    EXPECT_EQ(reals(*v), (std::vector<double>{0, 0, 0, 0, 0, 4}));
}

TEST(VarSubArray, VariableIntoItsOwnPositionsReadsTheOldValues) {
    VarPtr v = variable(realVector({1, 2, 3}), "v");
    VarPtr order = realVector({3, 2, 1});
    Ops ops;
    // The variable itself is on the stack, so source and target are one record. As a table record
    // it must survive the pop.
    ops.table(*v);
    const qIndexFrame frame = frameOf({order.get()});
    // Storing element by element without a copy would put 1 in place 3, 2 in place 2, and then
    // read the new 1 from place 3 for place 1, giving 1, 2, 1.
    qVar::assignSubArray(v.get(), ops.stack, &frame, 1, &ops.err, &ops.name);
    EXPECT_EQ(ops.err, 0);
    EXPECT_EQ(ops.depth(), 0);
    EXPECT_EQ(reals(*v), (std::vector<double>{3, 2, 1}));
}

TEST(VarSubArray, StringElementsAndTheTypeRule) {
    VarPtr s = variable(VarPtr(new qVar()), "s");
    VarPtr two = real(2);
    Store a;
    a.run(*s, string("hi"), frameOf({two.get()}));
    EXPECT_EQ(a.ops.err, 0);
    EXPECT_EQ(s->type, kTypeString);
    // The place before the assigned one is filled with an empty text, as numbers are filled with
    // 0.
    EXPECT_EQ(str(*s, {0}), "");
    EXPECT_EQ(str(*s, {1}), "hi");

    Store b;
    // A number is not converted to text. Unlike real to complex, this pair of types is refused and
    // the old text stays.
    b.run(*s, real(1), frameOf({two.get()}));
    EXPECT_EQ(b.ops.err, errType);
    EXPECT_EQ(str(*s, {1}), "hi");
}

struct SubscriptErrorCase {
    const char* what;
    // A function rather than a record, so each case makes its own subscript when it runs and can
    // hand over its ownership.
    VarPtr (*subscript)();
    int err;
};

TEST(VarSubArray, BadSubscriptsAreNamedAndChangeNothing) {
    // The order of the checks shows in the codes: not-a-number counts as no integer, while
    // infinity counts as too large. 536870881 is one past the last accepted position, and a 1 x 1
    // matrix is refused for its shape although it holds one element.
    const SubscriptErrorCase cases[] = {
        {"zero at origin 1", [] { return real(0); }, errIndexOutOfRange},
        {"negative", [] { return real(-2); }, errIndexOutOfRange},
        {"fraction", [] { return real(2.5); }, errIndexNotInteger},
        {"not a number", [] { return real(std::numeric_limits<double>::quiet_NaN()); }, errIndexNotInteger},
        {"boolean", [] { return boolScalar(1); }, errIndexNotInteger},
        {"undefined", [] { return VarPtr(new qVar(kTypeReal)); }, errUndefinedVariable},
        {"beyond the capacity", [] { return real(536870881.0); }, errCapacityExceeded},
        {"infinite", [] { return real(std::numeric_limits<double>::infinity()); }, errCapacityExceeded},
        {"index vector with a fraction", [] { return realVector({1, 1.5}); }, errIndexNotInteger},
        {"index matrix", [] { return make(kTypeReal, {1, 1}); }, errDimension},
    };
    for (const SubscriptErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr v = variable(realVector({1, 2, 3}), "v");
        // The flags are set to the table bit alone, so a change mark found after the call can only
        // come from the refused assignment.
        v->flags = qVar::VAR_IN_TABLE;
        // The subscript gets a name different from the target's, so the test can tell which of the
        // two the error names.
        VarPtr sub = variable(c.subscript(), "i");
        Store s;
        s.run(*v, real(9), frameOf({sub.get()}));
        EXPECT_EQ(s.ops.err, c.err);
        EXPECT_EQ(s.ops.named(), "i");
        EXPECT_EQ(s.ops.depth(), 0);
        EXPECT_EQ(reals(*v), (std::vector<double>{1, 2, 3}));
        EXPECT_FALSE(marked(*v));
    }
    // The largest position below the capacity is accepted by the checks
    // (the growth to it is then refused by the heap, not by the index).
    VarPtr v = variable(realVector({1}), "v");
    VarPtr last = real(536870880.0);
    Store s;
    // The value is made before the guard is set, because making it needs the heap as well.
    VarPtr nine = real(9);
    {
        heap::FailureGuard fail(0);
        s.run(*v, std::move(nine), frameOf({last.get()}));
    }
    // An out-of-memory error here proves that the index was accepted, since a refused one would
    // give the capacity error.
    EXPECT_EQ(s.ops.err, errMemory);
    EXPECT_EQ(reals(*v), (std::vector<double>{1}));
}

TEST(VarSubArray, ShapeAndFrameRefusals) {
    struct Case {
        const char* what;
        int err;
        const char* named;
    };
    // All blocks assign to this one vector, and the last check of the test covers them together.
    VarPtr v = variable(realVector({1, 2, 3}), "v");
    VarPtr two = real(2);
    {
        SCOPED_TRACE("no frame");
        Ops ops;
        ops.temp(real(1));
        qVar::assignSubArray(v.get(), ops.stack, nullptr, 1, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, errIndex);
        EXPECT_EQ(ops.name, nullptr);
        // Even without a frame the source is popped; the list form differs and leaves its entries.
        EXPECT_EQ(ops.depth(), 0);
    }
    {
        SCOPED_TRACE("source with more dimensions than subscripts");
        VarPtr source = variable(make(kTypeReal, {3, 1}), "s");
        Ops ops;
        ops.table(*source);
        // The source has three elements, as many as the target, but two dimensions against one
        // subscript, and that alone is enough to refuse it.
        const qIndexFrame frame = frameOf({nullptr});
        qVar::assignSubArray(v.get(), ops.stack, &frame, 1, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, errDimension);
        EXPECT_EQ(ops.named(), "s");
    }
    {
        SCOPED_TRACE("vector source into one element");
        VarPtr source = variable(realVector({1, 2}), "s");
        Ops ops;
        ops.table(*source);
        const qIndexFrame frame = frameOf({two.get()});
        qVar::assignSubArray(v.get(), ops.stack, &frame, 1, &ops.err, &ops.name);
        // A scalar subscript selects a single element and leaves no dimension for a vector to
        // fill, so this is a dimension error and not a length error.
        EXPECT_EQ(ops.err, errDimension);
        EXPECT_EQ(ops.named(), "s");
    }
    {
        SCOPED_TRACE("index vector of another length");
        VarPtr source = variable(realVector({1, 2}), "s");
        VarPtr positions = realVector({1, 2, 3});
        Ops ops;
        ops.table(*source);
        const qIndexFrame frame = frameOf({positions.get()});
        qVar::assignSubArray(v.get(), ops.stack, &frame, 1, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, errLengthMismatch);
        // Here no record is named, whereas a vector that does not fit a whole row is named.
        EXPECT_EQ(ops.name, nullptr);
    }
    {
        SCOPED_TRACE("whole dimension of an undefined variable");
        VarPtr u = variable(VarPtr(new qVar()), "u");
        Ops ops;
        ops.temp(real(1));
        // An undefined variable has no extents, so a whole dimension has no length to take and
        // nothing can be built from it.
        const qIndexFrame frame = frameOf({nullptr});
        qVar::assignSubArray(u.get(), ops.stack, &frame, 1, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, errDimension);
        EXPECT_EQ(u->value, nullptr);
    }
    EXPECT_EQ(reals(*v), (std::vector<double>{1, 2, 3}));
}

TEST(VarSubArray, MaskedAndListForms) {
    // Masked: row 2 of a 2 x 3 matrix where the mask is false.
    {
        VarPtr m = variable(make(kTypeReal, {2, 3}), "m");
        for (const Dims& idx : indexesOf({2, 3})) setRe(*m, idx, 1);
        VarPtr mask = boolVector({1, 0, 1});
        VarPtr two = real(2);
        Ops ops;
        // The mask goes on the stack first and lies below the source. The call takes off only the
        // source, so the mask is the one entry left.
        ops.table(*mask);
        ops.temp(real(5));
        const qIndexFrame frame = frameOf({two.get(), nullptr});
        // With 1 as the last argument, places whose mask is 1 keep their value. The mask 1, 0, 1
        // therefore lets 5 through to column 2 only.
        qVar::assignMaskedSubArray(m.get(), ops.stack, &frame, 1, &ops.err, &ops.name, 1);
        EXPECT_EQ(ops.err, 0);
        EXPECT_EQ(ops.depth(), 1);
        EXPECT_EQ(reals(*m), (std::vector<double>{1, 1, 1, 1, 5, 1}));
        EXPECT_TRUE(marked(*m));
    }
    // List: the concatenation goes to the positions of an index vector.
    {
        VarPtr v = variable(realVector({1, 2, 3, 4}), "v");
        VarPtr positions = realVector({4, 1});
        Ops ops;
        // The entries are used in the order they were pushed: 8 goes to the first position, 4, and
        // 9 to the second, 1.
        ops.temp(real(8));
        ops.temp(real(9));
        const qIndexFrame frame = frameOf({positions.get()});
        qVar::assignListToSubArray(v.get(), ops.stack, 2, &frame, 1, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, 0);
        EXPECT_EQ(ops.depth(), 0);
        EXPECT_EQ(reals(*v), (std::vector<double>{9, 2, 3, 8}));
    }
    // List without a frame: 34, and the entries stay for the caller.
    {
        VarPtr v = variable(realVector({1}), "v");
        Ops ops;
        ops.temp(real(8));
        ops.temp(real(9));
        qVar::assignListToSubArray(v.get(), ops.stack, 2, nullptr, 1, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, errIndex);
        // The caller has to remove both entries itself after this error.
        EXPECT_EQ(ops.depth(), 2);
    }
    // Masked list into a vector.
    {
        VarPtr v = variable(realVector({1, 2, 3}), "v");
        VarPtr mask = boolVector({0, 1});
        VarPtr positions = realVector({2, 3});
        Ops ops;
        ops.table(*mask);
        ops.temp(real(8));
        ops.temp(real(9));
        const qIndexFrame frame = frameOf({positions.get()});
        // With 0 as the last argument the mask works the other way round from the case of 1: 8 for
        // position 2 is held back by the 0, and 9 reaches position 3. The mask stays below as the
        // single entry.
        qVar::assignMaskedListToSubArray(v.get(), ops.stack, 2, &frame, 1, &ops.err, &ops.name, 0);
        EXPECT_EQ(ops.err, 0);
        EXPECT_EQ(ops.depth(), 1);
        EXPECT_EQ(reals(*v), (std::vector<double>{1, 2, 9}));
    }
}

TEST(VarSubArray, GrowthThatCannotBeHadLeavesTheVariable) {
    VarPtr three = real(3);
    VarPtr v = variable(realVector({1, 2}), "v");
    Store s;
    // Made outside the guard, so that the first allocation to fail is one of the assignment's own.
    VarPtr nine = real(9);
    {
        heap::FailureGuard fail(0);
        // Position 3 needs one element more than the vector has. The larger storage must be had
        // before the old is given up, or the two elements would be lost with the failure.
        s.run(*v, std::move(nine), frameOf({three.get()}));
    }
    EXPECT_EQ(s.ops.err, errMemory);
    EXPECT_EQ(reals(*v), (std::vector<double>{1, 2}));
}

}  // namespace
