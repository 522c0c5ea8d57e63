// The value operations behind the ops that check no floating-point status
// (comparisons, extremes, searches, signs, rounding) meet NaN operands
// without raising a status flag: a flag they left would be reported by the
// next op that checks the status, as its own error. Each answers as its
// rule does with a NaN neither greater, less nor equal to anything.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "values/bool/boolarray.h"
#include "values/bool/qbool.h"
#include "values/complex/complex.h"
#include "values/complex/complexarray.h"
#include "values/real/qreal.h"
#include "values/real/realarray.h"

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
constexpr int kCodeFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

std::unique_ptr<qRealArray> reals(std::initializer_list<double> xs) {
    auto a = std::make_unique<qRealArray>(static_cast<std::uint32_t>(xs.size()));
    std::uint32_t i = 0;
    for (double x : xs) a->data()[i++] = x;
    return a;
}

std::unique_ptr<qComplexArray> complexes(std::initializer_list<std::pair<double, double>> zs) {
    auto a = std::make_unique<qComplexArray>(static_cast<std::uint32_t>(zs.size()));
    std::uint32_t i = 0;
    for (auto [re, im] : zs) {
        a->realData()[i] = re;
        a->imagData()[i++] = im;
    }
    return a;
}

// The bytes of a boolean array, as a number: 1 0 1 reads 101.
double bytesOf(const qBoolArray& b, std::uint32_t n) {
    double r = 0;
    for (std::uint32_t i = 0; i < n; ++i) r = r * 10 + b.data()[i];
    return r;
}

struct Case {
    std::string what;
    std::function<double()> answer;
    double expected;  // NaN: the answer is a NaN
};

TEST(QuietComparison, NaNOperandsRaiseNoFlagAndCompareUnordered) {
    const qReal nan(kNaN), one(1.0);
    const auto pa = reals({1, kNaN, 3});
    const auto pb = reals({kNaN, 2, 3});
    const qRealArray& a = *pa;
    const qRealArray& b = *pb;
    const std::uint32_t three[] = {3};
    const qComplex cnan(kNaN, 0), cone(1, 0), imaginaryNaN(0, kNaN);
    const auto pca = complexes({{1, 0}, {kNaN, 0}});
    const auto pcb = complexes({{kNaN, 0}, {2, 0}});
    const qComplexArray& ca = *pca;
    const qComplexArray& cb = *pcb;
    const std::uint32_t two[] = {2};
    const Case cases[] = {
        // Comparisons of scalars, both ways round.
        {"NaN > 1", [&] { return double(nan.isGreater(&one)); }, 0},
        {"1 >= NaN", [&] { return double(one.isGreaterOrEqual(&nan)); }, 0},
        {"NaN < 1", [&] { return double(nan.isLess(&one)); }, 0},
        {"1 <= NaN", [&] { return double(one.isLessOrEqualAt(&nan, 0)); }, 0},
        {"NaN == NaN", [&] { return double(nan.isEqual(&nan)); }, 0},
        {"NaN != NaN", [&] { return double(nan.isNotEqual(&nan)); }, 1},
        // Element tests of arrays, and the result arrays their comparisons
        // make (a scalar with an array, two arrays).
        {"[1 NaN 3] > [NaN 2 3] at 1", [&] { return double(a.isGreaterAt(&b, 1)); }, 0},
        {"[1 NaN 3] <= [NaN 2 3] at 0", [&] { return double(a.isLessOrEqualAt(&b, 0)); }, 0},
        {"[1 NaN 3] >= [NaN 2 3]",
         [&] {
             qBoolArray r(3);
             r.greaterOrEqualFrom(&a, &b, three, three);
             return bytesOf(r, 3);
         },
         1},
        {"[1 NaN 3] < [NaN 2 3]",
         [&] {
             qBoolArray r(3);
             r.lessFrom(&a, &b, three, three);
             return bytesOf(r, 3);
         },
         0},
        {"1 < [NaN 2 3]",
         [&] {
             qBoolArray r(3);
             r.lessFrom(&one, &b, nullptr, three);
             return bytesOf(r, 3);
         },
         11},
        {"[1 NaN 3] > NaN",
         [&] {
             qBoolArray r(3);
             r.greaterFrom(&a, &nan, three, nullptr);
             return bytesOf(r, 3);
         },
         0},
        {"[1 NaN 3] != [NaN 2 3]",
         [&] {
             qBoolArray r(3);
             r.notEqualFrom(&a, &b, three, three);
             return bytesOf(r, 3);
         },
         110},
        // Complex values are ordered part by part.
        {"NaN+0i > 1+0i", [&] { return double(cnan.isGreater(&cone)); }, 0},
        {"1+0i <= NaN+0i", [&] { return double(cone.isLessOrEqual(&cnan)); }, 0},
        {"[1 NaN] >= [NaN 2] at 1", [&] { return double(ca.isGreaterOrEqualAt(&cb, 1)); }, 0},
        // (An array's "less" is "not (other <= this)", which a NaN makes true.)
        {"[1 NaN] < [NaN 2] at 0", [&] { return double(ca.isLessAt(&cb, 0)); }, 1},
        // Extremes pass over a NaN; the index of an extreme is the first
        // number's; a search for a NaN or an infinity finds nothing.
        {"max of [1 NaN 3]",
         [&] {
             qReal r(1);
             a.maxInto(three, &r);
             return double(r.value);
         },
         3},
        {"min of [NaN 2 3] from 2",
         [&] {
             qReal r(2);
             b.minInto(three, &r);
             return double(r.value);
         },
         2},
        {"index of the max of [1 NaN 3]", [&] { return double(a.indexOfMax(three)); }, 2},
        {"index of the min of [NaN 2 3]", [&] { return double(b.indexOfMin(three)); }, 1},
        {"index of NaN in [1 NaN 3]", [&] { return double(a.indexOf(three, &nan)); }, 3},
        {"index of 3 in [1 NaN 3]",
         [&] {
             const qReal x(3);
             return double(a.indexOf(three, &x));
         },
         2},
        {"index of inf in [1 inf]",
         [&] {
             const auto v = reals({1, kInf});
             const qReal x(kInf);
             return double(v->indexOf(two, &x));
         },
         2},
        {"index of NaN+0i in [1 NaN]", [&] { return double(ca.indexOf(two, &cnan)); }, 2},
        {"index of inf+0i in [1 NaN]",
         [&] {
             const qComplex x(kInf, 0);
             return double(ca.indexOf(two, &x));
         },
         2},
        // Signs and rounding of NaNs (the sign of a real NaN from a source
        // is the value of no comparison; only the flags count there).
        {"sign of NaN",
         [&] {
             qReal r;
             r.signFrom(&nan, nullptr);
             return 0.0;
         },
         0},
        {"sign of NaN+0i",
         [&] {
             qComplex r;
             r.signFrom(&cnan, nullptr);
             return r.re();
         },
         kNaN},
        {"sign of 0+NaN i in place",
         [&] {
             qComplex r(0, kNaN);
             r.signInPlace(nullptr);
             return r.im();
         },
         kNaN},
        {"sign of [0+NaN i]",
         [&] {
             const auto v = complexes({{0, kNaN}});
             const std::uint32_t single[] = {1};
             qComplexArray r(1);
             r.signFrom(v.get(), single);
             return r.imagData()[0];
         },
         kNaN},
        {"round of NaN",
         [&] {
             qReal r;
             r.roundFrom(&nan, nullptr, 1.0);
             return r.value;
         },
         kNaN},
        {"round of 0+NaN i",
         [&] {
             qComplex r;
             r.roundFrom(&imaginaryNaN, nullptr, 0.01);
             return r.im();
         },
         kNaN},
    };
    for (const Case& c : cases) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const double got = c.answer();
        EXPECT_EQ(std::fetestexcept(kCodeFlags), 0) << c.what << ": a flag was left";
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << c.what << ": " << got;
        else
            EXPECT_EQ(got, c.expected) << c.what;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
