// The dimension statement (sizing, refilling, what a redimensioning keeps),
// arrays built from stacked rows, and the index rotation behind the
// transpose, checked against hand-computed arrays.
#include <gtest/gtest.h>

#include "core/runtime/heap.h"
#include "var_store_support.h"

namespace {

using namespace storetest;

// One dimension statement: the sizes are real scalars (null: omitted).
struct Dim {
    Ops ops;
    // Owns the size records. The frame holds raw pointers to them, so they have to live until the
    // statement has run.
    std::vector<VarPtr> sizes;
    qIndexFrame frame;

    // Growing the sizes vector may move the VarPtr objects but not the records they point to, so
    // pointers collected earlier stay valid.
    void run(qVar& target, VarPtr fill, std::initializer_list<double> extents, int mode = 0) {
        std::vector<const qVar*> entries;
        for (double e : extents) {
            sizes.push_back(real(e));
            entries.push_back(sizes.back().get());
        }
        runWith(target, std::move(fill), entries, mode);
    }
    // Takes the entries as they are, so a test can pass a named variable as a size, or null for an
    // omitted one.
    void runWith(qVar& target, VarPtr fill, const std::vector<const qVar*>& entries, int mode = 0) {
        // Starts from an empty frame, so that entries of an earlier statement do not remain behind
        // the new count.
        frame = qIndexFrame();
        frame.count = static_cast<std::uint8_t>(entries.size());
        for (std::size_t k = 0; k < entries.size(); ++k) frame.entries[k] = const_cast<qVar*>(entries[k]);
        // A null fill pushes nothing, which leaves the statement without a fill value.
        if (fill) ops.temp(std::move(fill));
        qVar::dimension(&target, ops.stack, &frame, &ops.err, &ops.name, mode);
    }
};

// Type and elements come from the fill value and the shape from the sizes, while the mode decides
// only about the kind: 1.5 with sizes 2 and 3 gives six reals of 1.5.
TEST(VarDim, SizesAndFillMakeTheArray) {
    struct Case {
        const char* what;
        int mode;
        int kind;  // afterwards
    };
    const Case cases[] = {
        {"plain statement keeps the kind", 0, qVar::KIND_UNSET},
        {"matrix form marks the kind", 2, qVar::KIND_MATRIX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr x = variable(VarPtr(new qVar()), "x");
        Dim d;
        d.run(*x, real(1.5), {2, 3}, c.mode);
        EXPECT_EQ(d.ops.err, 0);
        EXPECT_EQ(d.ops.depth(), 0);
        EXPECT_EQ(x->type, kTypeReal);
        EXPECT_EQ(x->kind, c.kind);
        EXPECT_EQ(shapeOf(*x), (Dims{2, 3}));
        EXPECT_EQ(reals(*x), std::vector<double>(6, 1.5));
        EXPECT_TRUE(marked(*x));
    }
    // The vector form.
    VarPtr v = variable(VarPtr(new qVar()), "v");
    Dim d;
    d.run(*v, complexScalar(1, -1), {3}, 1);
    // The vector form sets the same mark as the matrix form, even though the result has one
    // dimension.
    EXPECT_EQ(v->kind, qVar::KIND_MATRIX);
    EXPECT_EQ(v->type, kTypeComplex);
    EXPECT_EQ(imags(*v), std::vector<double>(3, -1));
}

// The type of the array follows the fill value, and a fill of zero or of empty text must still
// leave elements that can be read.
TEST(VarDim, ZeroFillsAndTypes) {
    {
        SCOPED_TRACE("empty string");
        VarPtr s = variable(VarPtr(new qVar()), "s");
        Dim d;
        d.run(*s, string(""), {2});
        EXPECT_EQ(s->type, kTypeString);
        EXPECT_EQ(str(*s, {0}), "");
        EXPECT_EQ(str(*s, {1}), "");
    }
    {
        SCOPED_TRACE("text fill");
        VarPtr s = variable(VarPtr(new qVar()), "s");
        Dim d;
        d.run(*s, string("ab"), {2, 2});
        EXPECT_EQ(str(*s, {1, 1}), "ab");
    }
    {
        SCOPED_TRACE("boolean fill");
        VarPtr b = variable(VarPtr(new qVar()), "b");
        Dim d;
        d.run(*b, boolScalar(1), {2});
        EXPECT_EQ(b->type, kTypeBool);
        EXPECT_EQ(boolAt(*b, {1}), 1);
    }
    {
        SCOPED_TRACE("complex variable, real zero fill");
        VarPtr z = variable(make(kTypeComplex, {2}), "z");
        // A leftover imaginary part would show up as this 4 if the old storage were kept.
        setIm(*z, {0}, 4);
        Dim d;
        d.run(*z, real(0), {2});
        EXPECT_EQ(z->type, kTypeReal);
        EXPECT_EQ(reals(*z), (std::vector<double>{0, 0}));
        // The shape is unchanged, but going from complex to real is a change of type, so the
        // imaginary buffer has to be gone.
        EXPECT_EQ(z->value->getImagBuffer(), nullptr);
    }
}

TEST(VarDim, RedimensioningKeepsStorageOnlyForTheSameShapeAndType) {
    // Same shape and type: the same storage, refilled or cleared.
    {
        VarPtr x = variable(realVector({1, 2, 3}), "x");
        // The address is kept only to be compared: an equal one afterwards shows that the elements
        // were refilled in place.
        const double* storage = x->value->getRealBuffer();
        Dim d;
        d.run(*x, real(4), {3});
        EXPECT_EQ(x->value->getRealBuffer(), storage);
        EXPECT_EQ(reals(*x), (std::vector<double>{4, 4, 4}));
        Dim e;
        // A zero fill takes over the same storage too and must overwrite the 4s of the statement
        // before.
        e.run(*x, real(0), {3});
        EXPECT_EQ(x->value->getRealBuffer(), storage);
        EXPECT_EQ(reals(*x), (std::vector<double>{0, 0, 0}));
        EXPECT_TRUE(marked(*x));
    }
    // Other extents, other dimension count, other type: remade, old elements gone.
    struct Case {
        const char* what;
        VarPtr (*fill)();
        std::initializer_list<double> sizes;
        Dims shape;
        int type;
    };
    // The matrix case has 3 times 1 elements, as many as before, yet counts as another shape. The
    // complex case keeps the extent and changes the type alone.
    const Case cases[] = {
        {"longer", [] { return real(0); }, {5}, {5}, kTypeReal},
        {"shorter", [] { return real(0); }, {2}, {2}, kTypeReal},
        {"matrix", [] { return real(0); }, {3, 1}, {3, 1}, kTypeReal},
        {"complex", [] { return complexScalar(0, 0); }, {3}, {3}, kTypeComplex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr x = variable(realVector({1, 2, 3}), "x");
        // Drops whatever marks the setup left, so that the check at the end proves the statement
        // set them itself.
        x->flags = qVar::VAR_IN_TABLE;
        Dim d;
        d.run(*x, c.fill(), c.sizes);
        EXPECT_EQ(d.ops.err, 0);
        EXPECT_EQ(x->type, c.type);
        EXPECT_EQ(shapeOf(*x), c.shape);
        // The old 1, 2 and 3 must not reappear, neither in a longer array nor in a shorter one.
        for (double e : reals(*x)) EXPECT_EQ(e, 0);
        EXPECT_TRUE(marked(*x));
    }
}

TEST(VarDim, OwnValueAsFillIsACopy) {
    VarPtr x = variable(real(2.5), "x");
    Ops ops;
    // Pushes x itself as the fill value, so source and target are one record. Its 2.5 has to be
    // taken out before the storage is remade as 2 by 2.
    ops.table(*x);
    VarPtr two = real(2);
    const qIndexFrame frame = frameOf({two.get(), two.get()});
    qVar::dimension(x.get(), ops.stack, &frame, &ops.err, &ops.name, 0);
    EXPECT_EQ(ops.err, 0);
    EXPECT_EQ(ops.depth(), 0);
    EXPECT_EQ(shapeOf(*x), (Dims{2, 2}));
    EXPECT_EQ(reals(*x), std::vector<double>(4, 2.5));
}

// The bad size is the second entry behind a valid 3, so it has to be found before anything is
// built: x must end up without a value. The fraction, the negative size and the boolean each get
// an index error, while zero is a dimension error that names nobody.
TEST(VarDim, BadSizesAreNamed) {
    struct Case {
        const char* what;
        VarPtr (*size)();  // null: the size is omitted
        int err;
        const char* named;
    };
    const Case cases[] = {
        {"omitted", nullptr, errDimension, "'*'"},
        {"fraction", [] { return real(2.5); }, errIndexNotInteger, "n"},
        {"negative", [] { return real(-1); }, errIndexOutOfRange, "n"},
        {"zero", [] { return real(0); }, errDimension, "(none)"},
        {"boolean", [] { return boolScalar(1); }, errIndexNotInteger, "n"},
        {"vector", [] { return realVector({2, 2}); }, errDimension, "n"},
        {"undefined", [] { return VarPtr(new qVar(kTypeReal)); }, errUndefinedVariable, "n"},
        {"at the capacity", [] { return real(536870880.0); }, errCapacityExceeded, "n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr x = variable(VarPtr(new qVar()), "x");
        // A size given as a named variable lets the error point at "n". An omitted one stays null
        // and is reported as '*'.
        VarPtr size = c.size ? variable(c.size(), "n") : nullptr;
        VarPtr three = real(3);
        Dim d;
        d.runWith(*x, real(1), {three.get(), size.get()});
        EXPECT_EQ(d.ops.err, c.err);
        EXPECT_EQ(d.ops.named(), c.named);
        EXPECT_EQ(d.ops.depth(), 0);
        EXPECT_EQ(x->value, nullptr);
    }
}

// A refused statement leaves the old elements 1 and 2 in place and still pops the fill value if
// there is one. Change marks are another matter: a size count that does not suit the form is
// refused before x is marked, while the refusals over the fill value come after it.
TEST(VarDim, StatementRefusals) {
    struct Case {
        const char* what;
        VarPtr (*fill)();  // null: the stack is empty
        int sizes;
        int mode;
        int err;
        const char* named;
        // Whether the change marks are set afterwards although the statement was refused.
        bool marks;
    };
    const Case cases[] = {
        {"vector form with two sizes", [] { return real(1); }, 2, 1, errDimension, "x", false},
        {"matrix form with one size", [] { return real(1); }, 1, 2, errDimension, "x", false},
        {"no fill value", nullptr, 1, 0, errStack, "(none)", true},
        {"undefined fill value", [] { return VarPtr(new qVar(kTypeReal)); }, 1, 0, errUndefinedVariable, "f", true},
        {"string fill into a real", [] { return string("a"); }, 1, 0, errType, "f", true},
        {"vector fill value", [] { return realVector({1, 2}); }, 1, 0, errDimension, "f", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr x = variable(realVector({1, 2}), "x");
        x->flags = qVar::VAR_IN_TABLE;
        VarPtr fill = c.fill ? variable(c.fill(), "f") : nullptr;
        VarPtr two = real(2);
        Ops ops;
        // Pushing nothing is what produces errStack in the case without a fill value.
        if (fill) ops.table(*fill);
        const qIndexFrame frame = c.sizes == 1 ? frameOf({two.get()}) : frameOf({two.get(), two.get()});
        qVar::dimension(x.get(), ops.stack, &frame, &ops.err, &ops.name, c.mode);
        EXPECT_EQ(ops.err, c.err);
        EXPECT_EQ(ops.named(), c.named);
        EXPECT_EQ(ops.depth(), 0);
        EXPECT_EQ(reals(*x), (std::vector<double>{1, 2}));
        EXPECT_EQ(marked(*x), c.marks);
    }
    VarPtr x = variable(VarPtr(new qVar()), "x");
    Ops ops;
    ops.temp(real(1));
    // Without an index frame there are no sizes to read. No name is recorded, but the fill value
    // is still popped.
    qVar::dimension(x.get(), ops.stack, nullptr, &ops.err, &ops.name, 0);
    EXPECT_EQ(ops.err, errIndex);
    EXPECT_EQ(ops.name, nullptr);
    EXPECT_EQ(ops.depth(), 0);
}

// --- rows ---------------------------------------------------------------------------------------

TEST(VarDim, RowsOfDifferentLengthsPadWithZeros) {
    VarPtr result(new qVar());
    // The longer row sets the width, so the first row gets a zero in its third place. This one is
    // a variable and must survive with its elements intact.
    VarPtr second = variable(realVector({3, 4, 5}), "r");
    Ops ops;
    ops.temp(realVector({1, 2}));
    ops.table(*second);
    qVar::buildFromRows(result.get(), ops.stack, 2, &ops.err, &ops.name);
    EXPECT_EQ(ops.err, 0);
    EXPECT_EQ(ops.depth(), 0);
    EXPECT_EQ(result->type, kTypeReal);
    EXPECT_EQ(result->kind, qVar::KIND_PLAIN);
    EXPECT_EQ(shapeOf(*result), (Dims{2, 3}));
    EXPECT_EQ(reals(*result), (std::vector<double>{1, 2, 0, 3, 4, 5}));
    EXPECT_TRUE(marked(*result));
    // The variable row was copied, not taken.
    EXPECT_EQ(reals(*second), (std::vector<double>{3, 4, 5}));
    // The leaf table lists the rows in order.
    auto* nested = result->value;
    // Entry 1 is the second row, and its third element is the 5 that only the longer row supplies.
    EXPECT_EQ(nested->getElementAt(1)->getRealBuffer()[2], 5);
}

TEST(VarDim, RealAndComplexRowsMakeAComplexMatrix) {
    VarPtr result(new qVar());
    // The elements are 3+0i and 0-4i. The parts not set here are expected to be zero.
    VarPtr complexRow = make(kTypeComplex, {2});
    setRe(*complexRow, {0}, 3);
    setIm(*complexRow, {1}, -4);
    Ops ops;
    ops.temp(realVector({1, 2, 7}));
    ops.temp(std::move(complexRow));
    qVar::buildFromRows(result.get(), ops.stack, 2, &ops.err, &ops.name);
    EXPECT_EQ(ops.err, 0);
    // One complex row makes the whole result complex. The real row gets zero imaginary parts, and
    // the complex row is padded in both parts up to the width of three.
    EXPECT_EQ(result->type, kTypeComplex);
    EXPECT_EQ(shapeOf(*result), (Dims{2, 3}));
    EXPECT_EQ(reals(*result), (std::vector<double>{1, 2, 7, 3, 0, 0}));
    EXPECT_EQ(imags(*result), (std::vector<double>{0, 0, 0, 0, -4, 0}));
}

TEST(VarDim, MatricesStackIntoThreeDimensions) {
    VarPtr result(new qVar());
    // The shapes differ in both extents. The result takes the larger of each, max(2,1) by
    // max(2,3), with the number of stacked matrices in front: 2, 2, 3.
    VarPtr a = make(kTypeReal, {2, 2}), b = make(kTypeReal, {1, 3});
    for (const Dims& idx : indexesOf({2, 2})) setRe(*a, idx, 1 + idx[0] * 2 + idx[1]);
    for (const Dims& idx : indexesOf({1, 3})) setRe(*b, idx, 5 + idx[1]);
    Ops ops;
    ops.temp(std::move(a));
    ops.temp(std::move(b));
    qVar::buildFromRows(result.get(), ops.stack, 2, &ops.err, &ops.name);
    EXPECT_EQ(ops.err, 0);
    EXPECT_EQ(shapeOf(*result), (Dims{2, 2, 3}));
    // The first matrix lacks a column, which gives 1 2 0 and 3 4 0. The second lacks a row, so
    // three zeros follow its 5 6 7.
    EXPECT_EQ(reals(*result), (std::vector<double>{1, 2, 0, 3, 4, 0, 5, 6, 7, 0, 0, 0}));
}

TEST(VarDim, ScalarRowsMakeAVector) {
    VarPtr result(new qVar());
    Ops ops;
    ops.temp(real(1));
    ops.temp(real(2));
    qVar::buildFromRows(result.get(), ops.stack, 2, &ops.err, &ops.name);
    EXPECT_EQ(ops.err, 0);
    // The result has one dimension more than its rows, so scalars, which have none, make a vector.
    EXPECT_EQ(shapeOf(*result), (Dims{2}));
    EXPECT_EQ(reals(*result), (std::vector<double>{1, 2}));
}

TEST(VarDim, RowRefusalsNameTheRowAndPopEveryRow) {
    struct Case {
        const char* what;
        VarPtr (*deep)();
        int err;
    };
    const Case cases[] = {
        {"other dimension count", [] { return make(kTypeReal, {1, 2}); }, errDimension},
        {"undefined row", [] { return VarPtr(new qVar(kTypeReal)); }, errUndefinedVariable},
        {"string row", [] {
             VarPtr s = make(kTypeString, {2});
             return s;
         }, errType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VarPtr deep = variable(c.deep(), "d");
        VarPtr result(new qVar());
        Ops ops;
        // The faulty row is pushed first and lies below a good one. The error has to name "d", so
        // a mismatch of dimension counts is charged to the deeper row and not to the one on top.
        ops.table(*deep);
        ops.temp(realVector({1, 2}));
        qVar::buildFromRows(result.get(), ops.stack, 2, &ops.err, &ops.name);
        EXPECT_EQ(ops.err, c.err);
        EXPECT_EQ(ops.named(), "d");
        EXPECT_EQ(ops.depth(), 0);
        EXPECT_EQ(result->value, nullptr);
    }
}

// The allocations of the join are made to fail at one point after another. At each point the
// result is either complete or has no value, and the rows are gone from the stack in both cases.
TEST(VarDim, RowsThatCannotBeJoinedLeaveNothingBehind) {
    for (int failAt = 0; failAt < 6; ++failAt) {
        SCOPED_TRACE(failAt);
        VarPtr result(new qVar());
        // The rows are built outside the guard, so that their own allocations are not counted.
        VarPtr a = realVector({1, 2}), b = realVector({3});
        Ops ops;
        ops.temp(std::move(a));
        ops.temp(std::move(b));
        {
            heap::FailureGuard fail(static_cast<std::uint64_t>(failAt));
            qVar::buildFromRows(result.get(), ops.stack, 2, &ops.err, &ops.name);
        }
        EXPECT_EQ(ops.depth(), 0);
        if (ops.err == 0) continue;  // this many allocations were enough
        EXPECT_EQ(ops.err, errMemory);
        EXPECT_EQ(result->value, nullptr);
    }
}

// --- index rotation -----------------------------------------------------------------------------

TEST(VarDim, RotationOfAMatrixIsTheTranspose) {
    VarPtr source = make(kTypeReal, {2, 3});
    const double rows[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (const Dims& idx : indexesOf({2, 3})) setRe(*source, idx, rows[idx[0]][idx[1]]);
    // The routine fills a destination that already has its shape and does not size it, so the
    // extents are swapped here by hand.
    VarPtr destination = make(kTypeReal, {3, 2});
    qVar::rotateIndices(destination.get(), source.get());
    EXPECT_EQ(reals(*destination), (std::vector<double>{1, 4, 2, 5, 3, 6}));

    VarPtr complexSource = make(kTypeComplex, {2, 2});
    setIm(*complexSource, {0, 1}, 7);
    VarPtr complexDestination = make(kTypeComplex, {2, 2});
    qVar::rotateIndices(complexDestination.get(), complexSource.get());
    // The 7 moves from (0,1) to (1,0), which is the third element when a 2 by 2 matrix is listed
    // row by row. The imaginary parts are therefore moved as well.
    EXPECT_EQ(imags(*complexDestination), (std::vector<double>{0, 0, 7, 0}));
}

TEST(VarDim, RotationOfThreeDimensionsMovesTheLastIndexFirst) {
    // Source element (a, b, c), counted from 1, holds 100a + 10b + c.
    VarPtr source = make(kTypeReal, {2, 3, 4});
    for (const Dims& idx : indexesOf({2, 3, 4}))
        setRe(*source, idx, 100.0 * (idx[0] + 1) + 10.0 * (idx[1] + 1) + (idx[2] + 1));
    // The extents rotate like the indices: the last one, 4, moves to the front and 2 and 3 follow
    // in their old order.
    VarPtr destination = make(kTypeReal, {4, 2, 3});
    qVar::rotateIndices(destination.get(), source.get());
    // Destination (i, j, k) is source (j, k, i): the first destination row
    // runs over source (1, 1..3, 1) and (2, 1..3, 1).
    const std::vector<double> expected = {
        111, 121, 131, 211, 221, 231,  // i = 1
        112, 122, 132, 212, 222, 232,  // i = 2
        113, 123, 133, 213, 223, 233,  // i = 3
        114, 124, 134, 214, 224, 234,  // i = 4
    };
    // As an example, destination (3, 2, 1) is source (2, 1, 3), which holds 213. That is the
    // fourth number in the row for i = 3.
    EXPECT_EQ(reals(*destination), expected);
}

TEST(VarDim, RotationNeedsTheRotatedShape) {
    VarPtr source = make(kTypeReal, {2, 3});
    setRe(*source, {0, 0}, 1);
    // This has the shape of the source instead of 3 by 2. The call must leave it at zero, and the
    // 1 put into the source would betray a copy.
    VarPtr wrong = make(kTypeReal, {2, 3});
    qVar::rotateIndices(wrong.get(), source.get());
    EXPECT_EQ(reals(*wrong), std::vector<double>(6, 0));
    VarPtr vector = realVector({1, 2});
    VarPtr other = realVector({0, 0});
    // With a single dimension there is nothing to rotate, so the destination is left alone even
    // though both lengths agree.
    qVar::rotateIndices(other.get(), vector.get());
    EXPECT_EQ(reals(*other), (std::vector<double>{0, 0}));
}

}  // namespace
