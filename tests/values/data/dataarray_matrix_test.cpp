// Matrices as nested arrays: product, powers, inverse, identity and the
// singular value decomposition, against numpy's values and reconstruction.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/runtime/heap.h"
#include "values/real/qreal.h"
#include "dataarray_support.h"

using nestedtest::Array;
using nestedtest::Dims;
using nestedtest::expectNear;
using nestedtest::reference;

namespace {

// Picks the leaf type for a reference matrix, so an imaginary part is loaded and compared only
// where the reference has one.
int typeOf(const nestedtest::Reference& r) { return r.complex ? kTypeComplex : kTypeReal; }

}  // namespace

TEST(DataArrayMatrix, ProductRowByRow) {
    Array a({2, 2}, kTypeReal), b({2, 2}, kTypeReal), r({2, 2}, kTypeReal);
    a.set({1, 2, 3, 4});
    b.set({5, 6, 7, 8});
    // The last argument is the nesting depth of the left operand: 2 here, 3 for the stacked planes
    // below. First row of the result: 1*5 + 2*7 = 19 and 1*6 + 2*8 = 22.
    r->matrixMultiplyFrom(a.get(), b.get(), a.d(), b.d(), 2);
    EXPECT_EQ(r.re(), (std::vector<double>{19, 22, 43, 50}));
    // Every plane of a deeper left operand is multiplied by b.
    Array planes({2, 2, 2}, kTypeReal), rp({2, 2, 2}, kTypeReal);
    // The second plane is the identity, so its product must give b back unchanged as 5, 6, 7, 8.
    planes.set({1, 2, 3, 4, 1, 0, 0, 1});
    rp->matrixMultiplyFrom(planes.get(), b.get(), planes.d(), b.d(), 3);
    EXPECT_EQ(rp.re(), (std::vector<double>{19, 22, 43, 50, 5, 6, 7, 8}));
}

TEST(DataArrayMatrix, InverseMatchesNumpy) {
    for (const char* name : {"inv.r4", "inv.c3"}) {
        SCOPED_TRACE(name);
        const auto& m = reference(name);
        const auto& want = reference(std::string(name) + ".inverse");
        // The in-place inverse overwrites its input, so it gets its own loaded copy; src stays
        // untouched for the comparison at the end of the loop.
        Array src(m.dims, typeOf(m)), from(m.dims, typeOf(m)), inPlace(m.dims, typeOf(m));
        nestedtest::load(src, m);
        nestedtest::load(inPlace, m);
        int err = 0;
        from->invertFrom(src.get(), from.d(), &err);
        inPlace->invertInPlace(inPlace.d(), &err);
        ASSERT_EQ(err, 0);
        for (const Array* r : {&from, &inPlace}) {
            expectNear(r->re(), want.re, 1e-13, "real parts");
            if (m.complex) expectNear(r->im(), want.im, 1e-13, "imaginary parts");
        }
        // Zero tolerance: invertFrom may not use its source as scratch space.
        expectNear(src.re(), m.re, 0.0, "the source is left as it was");
    }
}

TEST(DataArrayMatrix, IntegerPowersMatchNumpy) {
    for (const char* name : {"pow.r3", "pow.c2"}) {
        const auto& m = reference(name);
        Array src(m.dims, typeOf(m));
        nestedtest::load(src, m);
        // The exponent is cut toward zero: 2.7 squares, -1.9 inverts.
        for (const auto& [exponent, key] : std::vector<std::pair<double, std::string>>{
                 {2, "2"}, {3, "3"}, {2.7, "2"}, {-1, "-1"}, {-1.9, "-1"}, {-2, "-2"}}) {
            // Several exponents share one reference: 2 and 2.7 are both compared with the "2"
            // entry, -1 and -1.9 with "-1".
            SCOPED_TRACE(std::string(name) + " ^ " + std::to_string(exponent));
            const auto& want = reference(std::string(name) + ".pow." + key);
            Array r(m.dims, typeOf(m));
            qReal p(exponent);
            int err = 0;
            r->matrixPowerFrom(src.get(), &p, r.d(), typeOf(m), &err);
            ASSERT_EQ(err, 0);
            expectNear(r.re(), want.re, 1e-13, "real parts");
            if (m.complex) expectNear(r.im(), want.im, 1e-13, "imaginary parts");
        }
    }
}

TEST(DataArrayMatrix, PowerZeroIsTheIdentityAndASingularInverseFails) {
    Array src({2, 2}, kTypeReal), r({2, 2}, kTypeReal);
    src.set({1, 2, 2, 4});  // singular
    r.set({7, 7, 7, 7});     // a recycled temporary
    // All three exponents cut to zero. The source is singular, yet no error may appear, because
    // the zeroth power needs no inverse. The sevens off the diagonal must be overwritten with
    // zeros too, which setIdentity alone would not do.
    for (double zeroish : {0.0, -0.5, 0.9}) {
        qReal p(zeroish);
        int err = 0;
        r->matrixPowerFrom(src.get(), &p, r.d(), kTypeReal, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(r.re(), (std::vector<double>{1, 0, 0, 1})) << zeroish;
    }
    // A negative power goes through the inverse. The determinant is 1*4 - 2*2 = 0, so code 24 must
    // come back.
    qReal minusTwo(-2.0);
    int err = 0;
    r->matrixPowerFrom(src.get(), &minusTwo, r.d(), kTypeReal, &err);
    EXPECT_EQ(err, 24);
    // Cleared so that the second 24 can only come from invertFrom itself.
    err = 0;
    r->invertFrom(src.get(), r.d(), &err);
    EXPECT_EQ(err, 24);
}

TEST(DataArrayMatrix, FailedWorkTablesReport36) {
    const auto& m = reference("inv.c3");
    Array src(m.dims, kTypeComplex), r(m.dims, kTypeComplex);
    nestedtest::load(src, m);
    // The guard lets n allocations through and fails the next one. Both arrays are built before it
    // exists, so only the work tables of the inverse are hit; the inverse must make at least four
    // allocations for this loop to hold.
    for (std::uint64_t n = 0; n < 4; ++n) {
        int err = 0;
        heap::FailureGuard fail(n);
        r->invertFrom(src.get(), r.d(), &err);
        EXPECT_EQ(err, 36) << n;
    }
    qReal three(3.0);
    int err = 0;
    {
        heap::FailureGuard fail(0);  // the scratch row of the power
        r->matrixPowerFrom(src.get(), &three, r.d(), kTypeComplex, &err);
    }
    EXPECT_EQ(err, 36);
}

TEST(DataArrayMatrix, SvdStacksUVAndTheSingularValues) {
    const auto& m = reference("svd.in");
    const std::uint32_t rows = m.dims[0], cols = m.dims[1];
    // The result is one stacked matrix of width cols: U fills the first rows lines, V the next
    // cols lines, and the last line holds the singular values.
    Array src(m.dims, kTypeReal), r({rows + cols + 1, cols}, kTypeReal);
    nestedtest::load(src, m);
    int err = 0;
    r->svdFrom(src.get(), r.d(), &err);
    ASSERT_EQ(err, 0);
    const std::vector<double> all = r.re();
    auto at = [&](std::uint32_t row, std::uint32_t col) { return all[row * cols + col]; };
    // U diag(w) V^T gives the source back.
    for (std::uint32_t i = 0; i < rows; ++i) {
        for (std::uint32_t j = 0; j < cols; ++j) {
            double sum = 0;
            // V is stored untransposed, so the source column j selects a row of V, and k runs over
            // the singular values.
            for (std::uint32_t k = 0; k < cols; ++k) sum += at(i, k) * at(rows + cols, k) * at(rows + j, k);
            EXPECT_NEAR(sum, m.re[i * cols + j], 1e-13) << i << "," << j;
        }
    }
    // The order of the singular values is not part of the contract, so a copy is sorted in
    // descending order before it meets the reference.
    std::vector<double> w(all.end() - cols, all.end());
    std::sort(w.rbegin(), w.rend());
    expectNear(w, reference("svd.w").re, 1e-13, "singular values");
}

TEST(DataArrayMatrix, IdentityTouchesOnlyTheDiagonal) {
    Array r({3, 3}, kTypeReal);
    // The 5 off the diagonal must survive. A caller who wants a true identity has to supply an
    // array that is already zero elsewhere.
    r.set({0, 5, 0, 0, 0, 0, 0, 0, 0});
    r->setIdentity(r.d());
    EXPECT_EQ(r.re(), (std::vector<double>{1, 5, 0, 0, 1, 0, 0, 0, 1}));
}
