// Nested arrays along one dimension: sums and products through the leaf
// tables, half swaps, and Fourier transforms, against numpy.
#include <gtest/gtest.h>

#include "values/complex/complexarray.h"
#include "values/real/realarray.h"
#include "dataarray_support.h"

using nestedtest::Array;
using nestedtest::Dims;
using nestedtest::expectNear;
using nestedtest::reference;

namespace {

// The shape without dimension d (1 the outermost).
Dims without(const Dims& dims, std::uint32_t d) {
    Dims out = dims;
    // Dimensions count from 1, so d must lie between 1 and the number of extents. For {2, 3}, d =
    // 1 leaves {3} and d = 2 leaves {2}.
    out.erase(out.begin() + (d - 1));
    return out;
}

}  // namespace

TEST(DataArrayAlong, MatrixSumsAndProductsGiveAVector) {
    Array m({2, 3}, kTypeReal);
    m.set({1, 2, 3, 4, 5, 6});
    struct Case {
        int dim;
        bool product;
        std::vector<double> want;
    };
    // The rows are (1, 2, 3) and (4, 5, 6). Along dimension 2 each row collapses, giving sums 6
    // and 15. Along dimension 1 the columns do, giving 5, 7 and 9.
    for (const Case& c : {Case{2, false, {6, 15}}, Case{1, false, {5, 7, 9}}, Case{2, true, {6, 120}},
                          Case{1, true, {4, 10, 18}}}) {
        const Dims rd = without(m.dims(), static_cast<std::uint32_t>(c.dim));
        qRealArray result(rd[0]);
        // The result must be set and not added to: a leftover 99 would turn the first sum of 6
        // into 105.
        result.getRealBuffer()[0] = 99;  // an earlier value
        int err = 0;
        if (c.product)
            m->productAlongFrom(2, m.d(), &result, rd.data(), c.dim, &err);
        else
            m->sumAlongFrom(2, m.d(), &result, rd.data(), c.dim, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(std::vector<double>(result.data(), result.data() + rd[0]), c.want) << c.dim << c.product;
    }
}

TEST(DataArrayAlong, SumsAndProductsAlongEachDimensionMatchNumpy) {
    for (const char* name : {"a3", "a3c"}) {
        const auto& in = reference(std::string(name) + ".in");
        const int type = in.complex ? kTypeComplex : kTypeReal;
        Array src(in.dims, type);
        nestedtest::load(src, in);
        for (std::uint32_t d = 1; d <= 3; ++d) {
            for (bool product : {false, true}) {
                const std::string key = std::string(name) + (product ? ".prod." : ".sum.") + std::to_string(d);
                SCOPED_TRACE(key);
                Array result(without(in.dims, d), type);
                // The sign of the index picks the part tables and its size the dimension: -2 means
                // dimension 2 with complex values, 2 the same with real ones.
                const int index = in.complex ? -static_cast<int>(d) : static_cast<int>(d);
                int err = 0;
                if (product)
                    src->productAlongFrom(3, src.d(), result.get(), result.d(), index, &err);
                else
                    src->sumAlongFrom(3, src.d(), result.get(), result.d(), index, &err);
                ASSERT_EQ(err, 0);
                const auto& want = reference(key);
                expectNear(result.re(), want.re, 1e-14, "real parts");
                if (in.complex) expectNear(result.im(), want.im, 1e-14, "imaginary parts");
            }
        }
    }
}

TEST(DataArrayAlong, MissingTablesAreAnInternalError) {
    // The result is complex, so it has imaginary buffers, and the error in the first call can come
    // from the source alone.
    Array src({2, 2, 2}, kTypeReal), result({2, 2}, kTypeComplex);
    int err = 0;
    src->sumAlongFrom(3, src.d(), result.get(), result.d(), -1, &err);  // complex asked of real tables
    EXPECT_EQ(err, 35);
    err = 0;
    // A clone copies the values but has no leaf tables. Operations that work through the tables
    // must report 35 on it rather than follow missing pointers.
    auto* copy = static_cast<qDataArray*>(src->clone(src.d(), &err));  // a copy has no tables
    copy->productAlongFrom(3, src.d(), result.get(), result.d(), 1, &err);
    EXPECT_EQ(err, 35);
    err = 0;
    copy->fftInPlace(3, src.d(), -1, &err);
    EXPECT_EQ(err, 35);
    err = 0;
    src->fftAlongInPlace(1, 3, src.d(), -1, &err);  // real: no imaginary table
    EXPECT_EQ(err, 35);
    // The clone has the source's shape, so the source's extents serve to release it. That comes
    // before the delete, while the object still exists.
    copy->release(src.d());
    delete copy;
}

TEST(DataArrayAlong, TransformsAlongEachDimensionMatchNumpy) {
    const auto& in = reference("f3.in");
    struct Case {
        int dim;  // 0: every dimension
        int direction;
        std::string key;
    };
    std::vector<Case> cases = {{0, -1, "f3.minus.all"}};
    for (int d = 1; d <= 3; ++d) {
        cases.push_back({d, -1, "f3.minus." + std::to_string(d)});
        cases.push_back({d, +1, "f3.plus." + std::to_string(d)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Array a(in.dims, kTypeComplex);
        // The transform overwrites its input, so the array is built and loaded again for each
        // case.
        nestedtest::load(a, in);
        int err = 0;
        if (c.dim == 0)
            a->fftInPlace(3, a.d(), c.direction, &err);
        else
            a->fftAlongInPlace(c.dim, 3, a.d(), c.direction, &err);
        ASSERT_EQ(err, 0);
        const auto& want = reference(c.key);
        expectNear(a.re(), want.re, 1e-14, "real parts");
        expectNear(a.im(), want.im, 1e-14, "imaginary parts");
    }
}

TEST(DataArrayAlong, ARealArrayMadeComplexTransformsThroughItsNewTables) {
    // The transform built-ins make a real value complex first; the leaf
    // tables must then list the new imaginary buffers.
    Array a({2, 4}, kTypeReal);
    a.set({1, 0, 0, 0, 0, 1, 0, 0});
    int err = 0;
    a->leavesToComplex(a.d(), 2, &err);
    // Making the leaves complex and listing them are separate steps. This adds the imaginary
    // table, and without it the transform would stop with error 35, as it does for a real array.
    a->rebuildLeafTables(a.d(), 2, kTypeComplexImagOnly, &err);
    a->fftAlongInPlace(2, 2, a.d(), -1, &err);
    ASSERT_EQ(err, 0);
    // The first row has its 1 at index 0 and transforms to four ones. The second has it at index
    // 1, and with direction -1 it gives 1, -i, -1, i, which are the last four values of the two
    // lists.
    expectNear(a.re(), {1, 1, 1, 1, 1, 0, -1, 0}, 1e-15, "real parts");
    expectNear(a.im(), {0, 0, 0, 0, 0, -1, 0, 1}, 1e-15, "imaginary parts");
}

TEST(DataArrayAlong, HalfSwapsMoveRowsAndKeepTablesAfterRecollecting) {
    // A 4 x 4 matrix: the quadrants change places diagonally.
    Array m({4, 4}, kTypeReal);
    std::vector<double> values(16);
    for (int i = 0; i < 16; ++i) values[i] = i;
    m.set(values);
    Array from({4, 4}, kTypeReal);
    // The copying form runs first because it reads m, which the next line changes in place.
    // Swapped the other way round, the copy would undo the swap.
    from->swapHalvesFrom(m.get(), m.d());
    m->swapHalvesInPlace(m.d());
    // With halves of 2, position (0, 0) takes the value from (2, 2), which is 2 * 4 + 2 = 10.
    const std::vector<double> want = {10, 11, 8, 9, 14, 15, 12, 13, 2, 3, 0, 1, 6, 7, 4, 5};
    EXPECT_EQ(m.re(), want);
    EXPECT_EQ(from.re(), want);

    // Odd extents keep their middle; each dimension on its own.
    Array cube({3, 2, 3}, kTypeReal);
    std::vector<double> c(18);
    for (int i = 0; i < 18; ++i) c[i] = i;
    cube.set(c);
    struct Case {
        // This counts from the innermost dimension, the reverse of the sums and transforms above,
        // where 1 is the outermost. Dimension 4 doesn't exist in a cube of three, and the result
        // is then a plain copy.
        int dim;  // 1 the entries of the rows, 3 the outermost
        std::vector<double> want;
    };
    const std::vector<Case> cases = {
        {1, {2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 17, 16, 15}},
        {2, {3, 4, 5, 0, 1, 2, 9, 10, 11, 6, 7, 8, 15, 16, 17, 12, 13, 14}},
        {3, {12, 13, 14, 15, 16, 17, 6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5}},
        {4, c},
    };
    for (const Case& k : cases) {
        Array r({3, 2, 3}, kTypeReal);
        r->swapHalvesAlongFrom(cube.get(), k.dim, 3, r.d());
        EXPECT_EQ(r.re(), k.want) << k.dim;
        // The tables are collected again after the swap, so that entry i points to the buffer of
        // leaf i in its present place. The shape {3, 2, 3} has 3 * 2 = 6 rows, hence six leaves.
        r->recollectLeafBuffers(r.d());
        const auto leaves = r.leaves();
        for (std::size_t i = 0; i < leaves.size(); ++i) EXPECT_EQ(r->leafRealTable()[i], leaves[i]->getRealBuffer());
        EXPECT_EQ(r->leafCount(), 6u);
    }
}
