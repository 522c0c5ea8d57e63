// The complex array's element functions: complex points against reference
// values computed at 40 digits (tools/numref/complexarray.py), and the real
// paths at their edges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "core/runtime/crandom.h"
#include "complexarray_support.h"

using namespace complexarraytest;

namespace {

const double kPi = 3.141592653589793;
const double kInf = std::numeric_limits<double>::infinity();

// The two forms of one element function: one replaces the array's own elements, the other fills
// the array from a source and leaves that source alone.
struct Pair {
    void (qData::*inPlace)(const std::uint32_t*);
    void (qData::*from)(const qData*, const std::uint32_t*);
};

// The keys do double duty: they also select the reference lines for a function, so a new entry
// needs lines under the same name. The table is built on the first call and shared after that.
const std::map<std::string, Pair>& functions() {
    static const std::map<std::string, Pair> table = {
        {"sqrt", {&qData::sqrtInPlace, &qData::sqrtFrom}},    {"ln", {&qData::lnInPlace, &qData::lnFrom}},
        {"log10", {&qData::log10InPlace, &qData::log10From}}, {"sin", {&qData::sinInPlace, &qData::sinFrom}},
        {"cos", {&qData::cosInPlace, &qData::cosFrom}},       {"tan", {&qData::tanInPlace, &qData::tanFrom}},
        {"cot", {&qData::cotInPlace, &qData::cotFrom}},       {"sec", {&qData::secInPlace, &qData::secFrom}},
        {"csc", {&qData::cscInPlace, &qData::cscFrom}},       {"asin", {&qData::asinInPlace, &qData::asinFrom}},
        {"acos", {&qData::acosInPlace, &qData::acosFrom}},    {"atan", {&qData::atanInPlace, &qData::atanFrom}},
        {"acot", {&qData::acotInPlace, &qData::acotFrom}},    {"sinh", {&qData::sinhInPlace, &qData::sinhFrom}},
        {"cosh", {&qData::coshInPlace, &qData::coshFrom}},    {"tanh", {&qData::tanhInPlace, &qData::tanhFrom}},
        {"coth", {&qData::cothInPlace, &qData::cothFrom}},    {"sech", {&qData::sechInPlace, &qData::sechFrom}},
        {"csch", {&qData::cschInPlace, &qData::cschFrom}},    {"asinh", {&qData::asinhInPlace, &qData::asinhFrom}},
        {"acosh", {&qData::acoshInPlace, &qData::acoshFrom}}, {"atanh", {&qData::atanhInPlace, &qData::atanhFrom}},
        {"acoth", {&qData::acothInPlace, &qData::acothFrom}}, {"exp", {&qData::expInPlace, &qData::expFrom}},
        {"gamma", {&qData::gammaInPlace, &qData::gammaFrom}}, {"lngamma", {&qData::lnGammaInPlace, &qData::lnGammaFrom}},
    };
    return table;
}

// One element through a function, in place and from a source.
Z inPlace(void (qData::*f)(const std::uint32_t*), Z z) {
    auto a = complexArray({z});
    const std::uint32_t d1[] = {1};
    (a.get()->*f)(d1);
    return elements(*a, 1)[0];
}

}  // namespace

// Each reference line holds four numbers: the two parts of the point, then the two parts of the
// expected value. The from form runs before the in-place form, which overwrites the points both of
// them need.
TEST(ComplexArrayFunctions, ComplexPointsMatchTheReferenceInBothForms) {
    for (const auto& [name, pair] : functions()) {
        const auto lines = referenceLines("fn", name);
        std::vector<Z> points, want;
        for (const auto& nums : lines) {
            points.emplace_back(nums[0], nums[1]);
            want.emplace_back(nums[2], nums[3]);
        }
        const std::uint32_t dims[] = {static_cast<std::uint32_t>(points.size())};
        auto a = complexArray(points);
        auto out = complexArray(std::vector<Z>(points.size(), Z(-77, 77)));
        (out.get()->*pair.from)(a.get(), dims);
        (a.get()->*pair.inPlace)(dims);
        for (std::size_t i = 0; i < points.size(); ++i) {
            SCOPED_TRACE(testing::Message() << name << " at " << points[i]);
            EXPECT_LE(complexError(elements(*a, dims[0])[i], want[i]), 2e-14) << elements(*a, dims[0])[i] << " want " << want[i];
            // The in-place result is held to the reference, and the from result to the in-place
            // one exactly, so both forms have to do the same arithmetic.
            EXPECT_EQ(elements(*out, dims[0])[i], elements(*a, dims[0])[i]);
        }
    }
}

TEST(ComplexArrayFunctions, RealElementsInTheDomainTakeTheRealFunction) {
    struct Case {
        const char* what;
        void (qData::*f)(const std::uint32_t*);
        Z in;
        Z want;
    };
    // Each point sits at an edge of a real function. Outside the real domain the result moves to
    // the imaginary part: acosh(0.5) = i acos(0.5) = i pi/3. Poles such as cot of 0 give infinity
    // in the real part only. For 1e10, asinh is close to ln(2e10) = 23.719.
    const Case cases[] = {
        {"sqrt of -4 is exactly 2i", &qData::sqrtInPlace, {-4, 0}, {0, 2}},
        {"ln of -1 goes through the complex log", &qData::lnInPlace, {-1, 0}, {0, kPi}},
        {"ln of 1", &qData::lnInPlace, {1, 0}, {0, 0}},
        {"log10 of 1000", &qData::log10InPlace, {1000, -0.0}, {3, 0}},
        {"acosh of 0.5 lies below the real domain", &qData::acoshInPlace, {0.5, 0}, {0, 1.0471975511965979}},
        {"acot of 0", &qData::acotInPlace, {0, 0}, {1.5707963267948966, 0}},
        {"acot of 2", &qData::acotInPlace, {2, 0}, {0.4636476090008061, 0}},
        {"cot of 0", &qData::cotInPlace, {0, 0}, {kInf, 0}},
        {"atanh of 1", &qData::atanhInPlace, {1, 0}, {kInf, 0}},
        {"sec of 0", &qData::secInPlace, {0, 0}, {1, 0}},
        {"asinh of 1e10 keeps its digits", &qData::asinhInPlace, {1e10, 0}, {23.718998110500402, 0}},
    };
    for (const Case& c : cases) {
        const Z got = inPlace(c.f, c.in);
        // An expected zero or infinity has no useful relative error, so those are compared
        // exactly.
        if (std::isfinite(c.want.real()) && c.want != Z(0, 0))
            EXPECT_LE(complexError(got, c.want), 1e-15) << c.what << ": " << got;
        else
            EXPECT_EQ(got, c.want) << c.what;
        // Where the expected imaginary part is 0 it has to be +0 to the bit, which == does not
        // check. That covers log10 of 1000, whose input carries -0. Other imaginary parts pass
        // here, as they were judged above.
        EXPECT_TRUE(sameBits(got.imag(), c.want.imag()) || c.want.imag() != 0.0) << c.what << ": " << got;
    }
    // exp(pi i): the parts as the real exponential and the real cosine and
    // sine give them.
    const Z e = inPlace(&qData::expInPlace, {0, kPi});
    EXPECT_EQ(e.real(), -1.0);
    // The double kPi is not quite pi, so its sine is about 1.22e-16 and not 0. The tolerance of
    // 1e-30 demands that this small value is kept.
    EXPECT_NEAR(e.imag(), 1.2246467991473532e-16, 1e-30);
}

TEST(ComplexArrayFunctions, RealSourcesOutsideTheRealDomainTurnComplex) {
    auto reals = realArray({4, -9});
    const std::uint32_t d2[] = {2};
    auto out = complexArray({{-77, 77}, {-77, 77}});
    // The elements are decided one by one: 4 stays real as 2, and -9 becomes 3i in the same call.
    out->sqrtFrom(reals.get(), d2);
    EXPECT_EQ(elements(*out, 2), (std::vector<Z>{{2, 0}, {0, 3}}));

    auto sines = realArray({0.5, 2});
    out->asinFrom(sines.get(), d2);
    EXPECT_EQ(out->realData()[0], 0.5235987755982989);
    EXPECT_EQ(out->imagData()[0], 0.0);
    // asin 2 = pi/2 -+ i acosh 2, the sign by the kernel's side of the cut.
    EXPECT_NEAR(out->realData()[1], kPi / 2, 1e-15);
    // Only the size is checked, acosh 2 = ln(2 + sqrt(3)) = 1.31696, so either side of the cut
    // passes.
    EXPECT_NEAR(std::fabs(out->imagData()[1]), 1.3169578969248166, 1e-15);
}

TEST(ComplexArrayFunctions, Atan2TakesTheRealParts) {
    auto y = complexArray({{1, 5}, {-1, 5}});
    auto x = complexArray({{-1, 9}, {0, 9}});
    const std::uint32_t d2[] = {2};
    auto out = complexArray({{-77, 77}, {-77, 77}});
    // The imaginary parts 5 and 9 must have no effect. The angles are atan2(1, -1) = 3 pi/4 and
    // atan2(-1, 0) = -pi/2.
    out->atan2From(y.get(), x.get(), d2, d2);
    EXPECT_NEAR(out->realData()[0], 3 * kPi / 4, 1e-15);
    EXPECT_NEAR(out->realData()[1], -kPi / 2, 1e-15);
    EXPECT_EQ(out->imagData()[0], 0.0);
    y->atan2InPlace(x.get(), d2);
    // The two forms differ in the imaginary part: the from form writes 0, while the in-place form
    // leaves the 5 that was there.
    EXPECT_EQ(elements(*y, 2), (std::vector<Z>{{out->realData()[0], 5}, {out->realData()[1], 5}}));
}

TEST(ComplexArrayFunctions, RandomScalingDrawsRealPartFirst) {
    // The runtime generator, independently: state = state * 22695477 + 1,
    // draw = (state >> 16) & 0x7FFF.
    std::uint32_t state = 4321;
    const auto draw = [&state] {
        // The product wraps modulo 2^32, which unsigned arithmetic guarantees and the generator
        // relies on.
        state = state * 22695477u + 1u;
        return static_cast<double>((state >> 16) & 0x7FFF);
    };
    // The declarators are evaluated from left to right, so r1 is the first draw and r2 the second.
    const double r1 = draw(), r2 = draw();
    crandom::seed(4321);
    auto a = complexArray({{2, 3}, {0, 0}});
    const std::uint32_t d2[] = {2};
    a->randomInPlace(d2);
    // A draw runs from 0 to 32767, so the factor lies between 0 and 1 inclusive and scales the
    // part that was there: 2 for the real and 3 for the imaginary one.
    EXPECT_NEAR(a->realData()[0], r1 / 32767 * 2, 1e-15);
    EXPECT_NEAR(a->imagData()[0], r2 / 32767 * 3, 1e-15);
    EXPECT_EQ(elements(*a, 2)[1], Z(0, 0));
    // The zero element drew too: the next draw is the fifth.
    draw();
    draw();
    // Compares the fifth draw of both generators. If the zero element had been skipped, the
    // runtime generator would still be at its third.
    EXPECT_EQ(crandom::next(), static_cast<int>(draw()));
}
