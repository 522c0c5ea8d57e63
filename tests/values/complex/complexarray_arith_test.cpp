// The complex array's arithmetic, with real and complex operands of unequal
// lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/runtime/matherr.h"
#include "values/complex/complex.h"
#include "complexarray_support.h"

using namespace complexarraytest;

namespace {

const double kInf = std::numeric_limits<double>::infinity();

// A result array of n elements that still holds an earlier value, as a
// recycled temporary does: a from form must overwrite all of it.
std::unique_ptr<qComplexArray> stale(std::uint32_t n) {
    // No expected value in these tests is -77+77i, so an element that a from form fails to write,
    // or adds to instead of replacing, shows up in the comparison.
    std::vector<Z> v(n, Z(-77, 77));
    return complexArray(v);
}

// Any nested matrix: its elements are the rows.
class qTestMatrix : public qData {
public:
    // Takes over the vector of pointers but not the rows themselves. The index is not checked, so
    // the dimensions passed along with the matrix must not exceed the number of rows.
    explicit qTestMatrix(std::vector<qData*> rows) : rows_(std::move(rows)) {}
    qData* getElementAt(std::uint32_t i) const override { return rows_[i]; }

private:
    // Borrowed: the arrays created in each test own the rows and have to outlive the matrix.
    std::vector<qData*> rows_;
};

// Finite elements are judged by complexError against the tolerance, where 0 demands an exact
// result. An element with an infinite part is compared with == instead, because a difference of
// infinities is NaN and meets no tolerance. The ASSERT on the sizes leaves only this helper, not
// the calling test, and keeps the loop from indexing past the shorter vector.
void expectNear(const std::vector<Z>& got, const std::vector<Z>& want, double tolerance, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        if (std::isfinite(want[i].real()) && std::isfinite(want[i].imag()))
            EXPECT_LE(complexError(got[i], want[i]), tolerance) << what << " element " << i << ": " << got[i] << " want " << want[i];
        else
            EXPECT_EQ(got[i], want[i]) << what << " element " << i;
    }
}

}  // namespace

// The result has the longer operand's length, and the missing elements of the shorter one count as
// 0, on either side. So {1, 2} minus three elements ends in 0 - (5+5i) = -5-5i, and a missing
// factor gives 0. Division is the case where the side matters: a missing numerator gives 0, a
// missing divisor gives infinity in both parts. A missing divisor in mod gives 0.
TEST(ComplexArrayArith, MixedOperandsOfUnequalLengths) {
    auto c3 = complexArray({{1, 1}, {2, 2}, {3, 3}});
    auto r2 = realArray({10, 20});
    auto r12 = realArray({1, 2});
    auto c3b = complexArray({{1, 1}, {1, 1}, {5, 5}});
    auto c1 = complexArray({{2, 0}});
    auto c2 = complexArray({{1, 1}, {2, 2}});
    auto one = complexArray({{1, 0}});
    const std::uint32_t d1[] = {1}, d2[] = {2}, d3[] = {3};
    using Op = void (qData::*)(const qData*, const qData*, const std::uint32_t*, const std::uint32_t*);
    struct Case {
        const char* what;
        // A pointer to a qData member, so that one table can hold all the operations and mix real
        // and complex operands.
        Op op;
        const qData *a, *b;
        const std::uint32_t *dimsA, *dimsB;
        std::uint32_t n;
        std::vector<Z> want;
    };
    const Case cases[] = {
        {"complex + shorter real", &qData::addFrom, c3.get(), r2.get(), d3, d2, 3, {{11, 1}, {22, 2}, {3, 3}}},
        {"shorter real + complex", &qData::addFrom, r2.get(), c3.get(), d2, d3, 3, {{11, 1}, {22, 2}, {3, 3}}},
        {"shorter real - complex", &qData::subtractFrom, r12.get(), c3b.get(), d2, d3, 3, {{0, -1}, {1, -1}, {-5, -5}}},
        {"complex - shorter real", &qData::subtractFrom, c3.get(), r12.get(), d3, d2, 3, {{0, 1}, {0, 2}, {3, 3}}},
        {"complex * shorter complex", &qData::multiplyFrom, c3.get(), c1.get(), d3, d1, 3, {{2, 2}, {0, 0}, {0, 0}}},
        {"shorter real * complex", &qData::multiplyFrom, r2.get(), c3.get(), d2, d3, 3, {{10, 10}, {40, 40}, {0, 0}}},
        {"complex / shorter complex", &qData::divideFrom, c2.get(), one.get(), d2, d1, 2, {{1, 1}, {kInf, kInf}}},
        {"complex / real", &qData::divideFrom, c2.get(), r2.get(), d2, d2, 2, {{0.1, 0.1}, {0.1, 0.1}}},
        {"shorter complex / complex", &qData::divideFrom, one.get(), c2.get(), d1, d2, 2, {{0.5, -0.5}, {0, 0}}},
        {"complex mod shorter real", &qData::modFrom, c3.get(), r12.get(), d3, d2, 3, {{0, 0}, {0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) {
        // A fresh target for each case, so that no case can pass on what an earlier one left
        // behind.
        auto out = stale(c.n);
        (out.get()->*c.op)(c.a, c.b, c.dimsA, c.dimsB);
        expectNear(elements(*out, c.n), c.want, 1e-15, c.what);
    }
}

// A null dimension pointer marks the operand that is a single value, on the left or on the right.
// For the first product, (1+2i)(3+4i) = (3-8) + (4+6)i = -5+10i.
TEST(ComplexArrayArith, ScalarOperandsApplyToEveryElement) {
    auto a = complexArray({{1, 2}, {-3, 0.5}});
    const std::uint32_t d2[] = {2};
    qComplex s(3, 4);
    auto out = stale(2);
    out->multiplyFrom(a.get(), &s, d2, nullptr);
    expectNear(elements(*out, 2), {{-5, 10}, {-11, -10.5}}, 0, "array * scalar");
    // Reuses the target that still holds the product, so it also has to be overwritten here.
    out->subtractFrom(&s, a.get(), nullptr, d2);
    expectNear(elements(*out, 2), {{2, 2}, {6, 3.5}}, 0, "scalar - array");

    auto b = complexArray({{1, 2}});
    const std::uint32_t d1[] = {1};
    // (1+2i)/(3+4i) = (1+2i)(3-4i)/25 = (11+2i)/25 = 0.44+0.08i. The next steps work on this same
    // element, so their order matters.
    b->divideInPlace(&s, d1);
    expectNear(elements(*b, 1), {{0.44, 0.08}}, 1e-16, "divideInPlace by 3+4i");
    b->multiplyInPlace(&s, d1);
    expectNear(elements(*b, 1), {{1, 2}}, 1e-15, "and back");
    b->addInPlace(&s, d1);
    b->subtractInPlace(&s, d1);
    expectNear(elements(*b, 1), {{1, 2}}, 1e-15, "add then subtract");
    qComplex two(2.5, 0);
    auto m = complexArray({{7, -7.5}});
    // 7 leaves 2 after two steps of 2.5, and -7.5 is exactly three steps, which leaves 0. The
    // comparison does not look at the sign of that zero.
    m->modInPlace(&two, d1);
    expectNear(elements(*m, 1), {{2, -0}}, 0, "mod by 2.5");
}

TEST(ComplexArrayArith, PowerChoosesTheRealPathOnlyWhereItIsDefined) {
    const std::uint32_t d1[] = {1}, d2[] = {2};
    auto bases = complexArray({{-8, 0}, {4, 0}});
    qComplex square(2, 0), root(0.5, 0);
    auto out = stale(2);
    // Compared exactly: a whole exponent has a real answer even for the base -8, and the imaginary
    // parts must be 0. Going through the polar form would leave a trace there, since the sine of a
    // rounded 2 pi is not 0.
    out->powerFrom(bases.get(), &square, d2, nullptr);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{64, 0}, {16, 0}}));
    out->powerFrom(bases.get(), &root, d2, nullptr);
    // The principal root of -8: 2 sqrt(2) i.
    expectNear(elements(*out, 2), {{0, 2 * std::sqrt(2.0)}, {2, 0}}, 1e-15, "to the power 0.5");

    // 2^i = cos(ln 2) + i sin(ln 2): the complex path, not the real pow.
    auto two = complexArray({{2, 0}});
    qComplex i(0, 1);
    two->powerInPlace(&i, d1);
    expectNear(elements(*two, 1), {{std::cos(std::log(2.0)), std::sin(std::log(2.0))}}, 1e-15, "2^i");

    // A shorter exponent array: the missing exponents count as 0, and a
    // zero base there asks pow(0, 0), which reports a domain error.
    auto three = complexArray({{3, 0}});
    auto zeroTwo = complexArray({{0, 0}, {2, 0}});
    auto twoZero = complexArray({{2, 0}, {0, 0}});
    // The flag is shared state that outlives a call, so it is cleared before the calls whose
    // effect on it is checked.
    mathcall::clearMathError();
    // 0^3 = 0 and 2^0 = 1, the second with the missing exponent. Neither is an error, so the flag
    // has to stay 0.
    out->powerFrom(zeroTwo.get(), three.get(), d2, d1);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{0, 0}, {1, 0}}));
    EXPECT_EQ(mathcall::mathErrorFlag, 0);
    // Now the zero base meets the missing exponent: the element is still 1, but the flag becomes
    // 4.
    out->powerFrom(twoZero.get(), three.get(), d2, d1);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{8, 0}, {1, 0}}));
    EXPECT_EQ(mathcall::mathErrorFlag, 4);
    // Cleared again so that the 4 does not reach code that runs later.
    mathcall::clearMathError();

    // A scalar base over an array of exponents.
    qComplex minusTwo(-2, 0);
    auto exps = complexArray({{2, 0}, {0.5, 0}});
    // The last argument is the number of elements. One array needs both paths: (-2)^2 = 4 is real,
    // while (-2)^0.5 = sqrt(2) i is not.
    out->scalarPowArrayFrom(&minusTwo, 0, exps.get(), 2);
    expectNear(elements(*out, 2), {{4, 0}, {0, std::sqrt(2.0)}}, 1e-15, "(-2)^(2, 0.5)");
}

TEST(ComplexArrayArith, ScalarWithArrayForms) {
    auto reals = realArray({1, 2, 4});
    auto complexes = complexArray({{1, 1}, {0, 2}, {-4, 0}});
    qComplex s(1, 1), sReal(2, 0);
    auto out = stale(3);
    // The divisors are powers of two, so the quotients are exact and can be compared with ==.
    out->scalarOverArrayFrom(&s, 0, reals.get(), 3);
    EXPECT_EQ(elements(*out, 3), (std::vector<Z>{{1, 1}, {0.5, 0.5}, {0.25, 0.25}}));
    // By element: (1+i)/(1+i) = 1, (1+i)/(2i) = 0.5-0.5i and (1+i)/(-4) = -0.25-0.25i.
    out->scalarOverArrayFrom(&s, 0, complexes.get(), 3);
    expectNear(elements(*out, 3), {{1, 0}, {0.5, -0.5}, {-0.25, -0.25}}, 1e-16, "s / complex");
    out->scalarTimesArrayFrom(&s, 0, complexes.get(), 3);
    expectNear(elements(*out, 3), {{0, 2}, {-2, 2}, {-4, -4}}, 0, "s * complex");
    out->scalarPlusArrayFrom(&sReal, 0, reals.get(), 3);
    EXPECT_EQ(elements(*out, 3), (std::vector<Z>{{3, 0}, {4, 0}, {6, 0}}));
    out->scalarMinusArrayFrom(&s, 0, complexes.get(), 3);
    EXPECT_EQ(elements(*out, 3), (std::vector<Z>{{0, 0}, {1, -1}, {5, 1}}));
    // A zero part of s is not added: the array's part is copied, its sign kept.
    auto minusZero = complexArray({{-0.0, -0.0}});
    qComplex zero(0, 0);
    // Adding would lose the sign, because 0 + -0 is +0. The count of 1 limits the call to the
    // first of the target's three elements.
    out->scalarPlusArrayFrom(&zero, 0, minusZero.get(), 1);
    EXPECT_TRUE(sameBits(out->realData()[0], -0.0));
    EXPECT_TRUE(sameBits(out->imagData()[0], -0.0));
}

// The real part alone decides, and both parts of the result get the same value: 3 gives infinity,
// 0 gives NaN and -2 gives minus infinity. The 5 beside the 0 does not make that element infinite,
// and the 0 beside the -2 does not make its imaginary part NaN.
TEST(ComplexArrayArith, MissingDivisorElementsGiveInfinityOrNaNInBothParts) {
    auto a = complexArray({{3, 5}, {0, 5}, {-2, 0}});
    const std::uint32_t d3[] = {3};
    auto out = stale(3);
    out->divideByZeroFrom(a.get(), d3);
    EXPECT_EQ(out->realData()[0], kInf);
    EXPECT_EQ(out->imagData()[0], kInf);
    EXPECT_TRUE(std::isnan(out->realData()[1]) && std::isnan(out->imagData()[1]));
    EXPECT_EQ(out->realData()[2], -kInf);
    EXPECT_EQ(out->imagData()[2], -kInf);
}

TEST(ComplexArrayArith, FactorialSignAndNegation) {
    // One element for each branch: whole numbers are replaced, while 2.5 and 3+1i stay as they
    // are. -3 gives 0 with error 4. 171 gives 0 with error 1, as 170! is the largest factorial a
    // double can hold. The elements after them are still computed.
    auto f = complexArray({{5, 0}, {0, 0}, {2.5, 0}, {-3, 0}, {171, 0}, {20, 0}, {3, 1}});
    const std::uint32_t d7[] = {7};
    int err = 0;
    f->factorialInPlace(d7, &err);
    EXPECT_EQ(elements(*f, 7),
              (std::vector<Z>{{120, 0}, {1, 0}, {2.5, 0}, {0, 0}, {0, 0}, {2432902008176640000.0, 0}, {3, 1}}));
    EXPECT_EQ(err, 1);  // 171 came after the 4 of -3

    // The from form computes the same function: what the rule leaves alone
    // is copied, not left as the target held it.
    auto src = complexArray({{4, 0}, {2.5, 0}, {3, 1}});
    const std::uint32_t d3[] = {3};
    auto out = stale(3);
    // Reset, or the 1 from the first run could pass for an error of this one.
    err = 0;
    out->factorialFrom(src.get(), d3, &err);
    EXPECT_EQ(elements(*out, 3), (std::vector<Z>{{24, 0}, {2.5, 0}, {3, 1}}));
    EXPECT_EQ(err, 0);
    auto reals = realArray({-1, 6});
    const std::uint32_t d2[] = {2};
    out->factorialFrom(reals.get(), d2, &err);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{0, 0}, {720, 0}}));
    EXPECT_EQ(err, 4);

    auto s = complexArray({{3, 4}, {0, -2}, {-7, 0}, {0, 0}});
    const std::uint32_t d4[] = {4};
    auto signs = stale(4);
    // The from form has to run first, since signInPlace overwrites its source. Each element is
    // divided by its modulus, as in (3+4i)/5 = 0.6+0.8i, and 0 stays 0 instead of becoming 0/0.
    signs->signFrom(s.get(), d4);
    s->signInPlace(d4);
    expectNear(elements(*s, 4), {{0.6, 0.8}, {0, -1}, {-1, 0}, {0, 0}}, 1e-16, "sign");
    EXPECT_EQ(elements(*signs, 4), elements(*s, 4));

    auto n = complexArray({{1, -2}});
    const std::uint32_t d1[] = {1};
    out->negateFrom(n.get(), d1);
    EXPECT_EQ(elements(*out, 1), (std::vector<Z>{{-1, 2}}));
    out->conjugateFrom(n.get(), d1);
    EXPECT_EQ(elements(*out, 1), (std::vector<Z>{{1, 2}}));
    // The two in-place calls build on each other: 1-2i becomes -1+2i and then -1-2i.
    n->negateInPlace(d1);
    n->conjugateInPlace(d1);
    EXPECT_EQ(elements(*n, 1), (std::vector<Z>{{-1, -2}}));
}

TEST(ComplexArrayArith, RoundingToAStepTakesEachPart) {
    const std::uint32_t d1[] = {1};
    struct Case {
        const char* what;
        void (qData::*inPlace)(const std::uint32_t*, double);
        void (qData::*from)(const qData*, const std::uint32_t*, double);
        Z in;
        double step;
        Z want;
    };
    // Halves round away from zero, so -2.5 gives -3. For other steps the part is divided by the
    // step, rounded and multiplied back: 1.3 / 0.5 = 2.6 rounds to 3 and gives 1.5, and -5 / 2 =
    // -2.5 is cut to -2 and gives -4.
    const Case cases[] = {
        {"round 1", &qData::roundInPlace, &qData::roundFrom, {2.5, -2.5}, 1, {3, -3}},
        {"round 0.5", &qData::roundInPlace, &qData::roundFrom, {1.3, -1.3}, 0.5, {1.5, -1.5}},
        {"floor 0.5", &qData::floorInPlace, &qData::floorFrom, {1.3, 0.7}, 0.5, {1, 0.5}},
        {"floor 1", &qData::floorInPlace, &qData::floorFrom, {-1.5, 1.5}, 1, {-2, 1}},
        {"ceil 0.25", &qData::ceilInPlace, &qData::ceilFrom, {1.1, -1.1}, 0.25, {1.25, -1}},
        {"trunc 1", &qData::truncInPlace, &qData::truncFrom, {-1.7, 1.7}, 1, {-1, 1}},
        {"trunc 2", &qData::truncInPlace, &qData::truncFrom, {-5, 5.5}, 2, {-4, 4}},
    };
    for (const Case& c : cases) {
        // Source of the from form first and target of the in-place form after it; the other order
        // would feed an already rounded value to the from form.
        auto a = complexArray({c.in});
        auto out = stale(1);
        (out.get()->*c.from)(a.get(), d1, c.step);
        (a.get()->*c.inPlace)(d1, c.step);
        EXPECT_EQ(elements(*a, 1)[0], c.want) << c.what;
        EXPECT_EQ(elements(*out, 1)[0], c.want) << c.what;
    }
}

TEST(ComplexArrayArith, VectorMatrixProducts) {
    auto row0 = realArray({1, 2});
    auto row1 = realArray({3, 4});
    qTestMatrix m({row0.get(), row1.get()});
    auto v = complexArray({{1, 0}, {0, 1}});
    const std::uint32_t dv[] = {2}, dm[] = {2, 2};
    auto out = stale(2);
    // The vector stands on the left as a row: (1, i) times [[1, 2], [3, 4]] gives 1+3i and 2+4i.
    // With the vector on the right the sums run along the rows and give 1+2i and 3+4i, so a
    // swapped index would be noticed.
    out->matrixMultiplyFrom(v.get(), &m, dv, dm, 1);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{1, 3}, {2, 4}}));
    out->matrixMultiplyFrom(&m, v.get(), dm, dv, 2);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{1, 2}, {3, 4}}));

    // Complex rows, a 2x3 matrix times a vector of 3.
    auto c0 = complexArray({{1, 1}, {0, 0}, {2, 0}});
    auto c1 = complexArray({{0, 0}, {0, -1}, {1, 1}});
    qTestMatrix mc({c0.get(), c1.get()});
    auto w = complexArray({{1, 0}, {1, 1}, {0, 1}});
    const std::uint32_t dw[] = {3}, dmc[] = {2, 3};
    // Row 0 gives (1+i) + 0 + 2i = 1+3i. In row 1, -i(1+i) = 1-i and (1+i)i = -1+i cancel to
    // exactly 0.
    out->matrixMultiplyFrom(&mc, w.get(), dmc, dw, 2);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{1, 3}, {0, 0}}));
}

TEST(ComplexArrayArith, SumAndProductStartFromTheResult) {
    auto a = complexArray({{1, 2}, {3, 4}});
    const std::uint32_t d2[] = {2};
    // The starting values take part: 10 + (1+2i) + (3+4i) = 14+6i, and 1 times (1+2i)(3+4i) =
    // -5+10i. A product that started from 0 would stay 0.
    qComplex total(10, 0), product(1, 0);
    a->sumInto(d2, &total);
    EXPECT_EQ(total.re(), 14.0);
    EXPECT_EQ(total.im(), 6.0);
    a->productInto(d2, &product);
    EXPECT_EQ(product.re(), -5.0);
    EXPECT_EQ(product.im(), 10.0);
}
