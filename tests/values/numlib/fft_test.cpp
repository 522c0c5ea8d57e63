/*
 * Checks the in-place complex transforms, from the single power-of-two vector up to passes along
 * one or all dimensions of an array. Expected values come from small cases worked by hand, from
 * reference arrays read out of fft.txt, and from properties such as the round trip and the pure
 * tone. The array tests copy a reference array, transform the copy through its row pointers and
 * compare it by the largest complex distance. The last tests check the error codes, and that a
 * refused or failed call leaves the data as it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "tests/values/numlib/reference_lines.h"
#include "values/numlib/fft.h"

namespace {

using reflines::Worst;
using Vec = std::vector<double>;

// A complex array as the numerical library sees it: extents, and a table of
// row pointers into separate real and imaginary storage.
struct Array {
    // The last extent is the row length and the earlier ones multiply to the row count: {2, 3, 4}
    // is 6 rows of 4. It must hold at least one extent, and the last may not be 0, since
    // rowCount() divides by it.
    std::vector<std::uint32_t> shape;
    Vec re, im;
    std::vector<double*> reRows, imRows;

    std::uint32_t rowLength() const { return shape.back(); }
    std::uint32_t rowCount() const { return static_cast<std::uint32_t>(re.size() / shape.back()); }
    std::uint32_t dims() const { return static_cast<std::uint32_t>(shape.size()); }
    // The row pointers point into re and im, so they hold only while those vectors keep their
    // storage. Each constructor builds them anew.
    void makeRows() {
        reRows.clear();
        imRows.clear();
        for (std::uint32_t r = 0; r < rowCount(); ++r) {
            reRows.push_back(re.data() + r * rowLength());
            imRows.push_back(im.data() + r * rowLength());
        }
    }
    // A memberwise copy would keep row pointers into the source's storage, and a transform of the
    // copy would then change the reference array. Declaring this constructor also removes the
    // implicit move, so temporaries are copied with fresh rows too.
    Array(const Array& o) : shape(o.shape), re(o.re), im(o.im) { makeRows(); }
    Array(std::vector<std::uint32_t> s, Vec r, Vec i)
        : shape(std::move(s)), re(std::move(r)), im(std::move(i)) {
        makeRows();
    }
    // Dimensions count from 1, so k equal to dims() runs within the rows. The row count is passed
    // beside the extents, and the transform checks that they agree.
    void along(std::uint32_t k, int dir, int* err) {
        fftAlongDimension(k, rowCount(), dims(), shape.data(), reRows.data(), imRows.data(), dir, err);
    }
    void all(int dir, int* err) {
        fftAllDimensions(rowCount(), dims(), shape.data(), reRows.data(), imRows.data(), dir, err);
    }
};

// Loaded at the first call and then shared by the tests. A line holds the number of dimensions,
// the extents, then pairs of real and imaginary parts: for 2x3x4, v[0] is 3, v[1] to v[3] are the
// extents and the pairs start at v[4].
const std::map<std::string, Array>& reference() {
    static const std::map<std::string, Array> arrays = [] {
        std::map<std::string, Array> m;
        for (const auto& line : reflines::load("fft.txt")) {
            std::size_t d = static_cast<std::size_t>(line.v[0]);
            std::vector<std::uint32_t> shape;
            for (std::size_t i = 1; i <= d; ++i) shape.push_back(static_cast<std::uint32_t>(line.v[i]));
            Vec re, im;
            for (std::size_t i = 1 + d; i + 1 < line.v.size(); i += 2) {
                re.push_back(line.v[i]);
                im.push_back(line.v[i + 1]);
            }
            m.emplace(line.name, Array(shape, re, im));
        }
        return m;
    }();
    return arrays;
}

// The array returned is the shared one, so a test that transforms it takes a copy first.
const Array& refArray(const std::string& name) {
    auto it = reference().find(name);
    EXPECT_NE(it, reference().end()) << name;
    return it->second;
}

// The distance is absolute, not relative to the size of the values, so the limits in the tests fit
// data of moderate size. Unequal sizes are reported, and the loop stays within the shorter array.
double maxDifference(const Array& a, const Array& b) {
    EXPECT_EQ(a.re.size(), b.re.size());
    double worst = 0;
    for (std::size_t i = 0; i < a.re.size() && i < b.re.size(); ++i)
        worst = std::fmax(worst, std::hypot(a.re[i] - b.re[i], a.im[i] - b.im[i]));
    return worst;
}

Vec randomData(std::size_t n, std::mt19937& gen) {
    std::uniform_real_distribution<double> u(-1, 1);
    Vec v(n);
    for (double& x : v) x = u(gen);
    return v;
}

// These cases fix the conventions: the direction is the sign of the exponent, and neither
// direction scales. A 1 at index 1 of four points gives 1, i, -1, -i for +1 and the conjugates for
// -1. At length 2 both directions agree: 3 + 5 = 8 and 3 - 5 = -2.
TEST(FftRadix2, SmallExactCases) {
    struct Case {
        int dir;
        Vec re, im, wantRe, wantIm;
    } cases[] = {
        {+1, {2.5}, {-1}, {2.5}, {-1}},
        {+1, {3, 5}, {1, -2}, {8, -2}, {-1, 3}},
        {-1, {3, 5}, {1, -2}, {8, -2}, {-1, 3}},
        {+1, {1, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}},
        {+1, {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, -1, 0}, {0, 1, 0, -1}},
        {-1, {0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, -1, 0}, {0, -1, 0, 1}},
    };
    for (auto& c : cases) {
        auto m = static_cast<std::uint32_t>(c.re.size());
        EXPECT_TRUE(fftRadix2(m, c.re.data(), c.im.data(), c.dir));
        for (std::uint32_t k = 0; k < m; ++k) {
            EXPECT_NEAR(c.re[k], c.wantRe[k], 1e-15) << "length " << m << " dir " << c.dir << " k " << k;
            EXPECT_NEAR(c.im[k], c.wantIm[k], 1e-15) << "length " << m << " dir " << c.dir << " k " << k;
        }
    }
}

TEST(FftRadix2, MatchesReferenceInBothDirections) {
    Worst worst("fftRadix2 length 64");
    for (int dir : {-1, +1}) {
        Array a = refArray("v64.in");
        EXPECT_TRUE(fftRadix2(64, a.re.data(), a.im.data(), dir));
        double e = maxDifference(a, refArray(dir < 0 ? "v64.minus.1" : "v64.plus.1"));
        worst.add(e);
        EXPECT_LT(e, 1e-14) << dir;
    }
}

// Forward then backward gives back M times the data, for every length.
TEST(FftRadix2, RoundTripReturnsLengthTimesTheData) {
    std::mt19937 gen(11);
    Worst worst("round trip / M, up to 2^16");
    for (std::uint32_t m = 2; m <= (1u << 16); m *= 2) {
        Vec re = randomData(m, gen), im = randomData(m, gen);
        Vec r2 = re, i2 = im;
        fftRadix2(m, r2.data(), i2.data(), +1);
        fftRadix2(m, r2.data(), i2.data(), -1);
        double e = 0;
        // M is a power of two, so dividing by it is exact here and the error measured is that of
        // the two transforms alone.
        for (std::uint32_t k = 0; k < m; ++k)
            e = std::fmax(e, std::hypot(r2[k] / m - re[k], i2[k] / m - im[k]));
        worst.add(e);
        // For M = 65536 the limit is 1.2e-16 * (16 + 2), about 2.2e-15.
        EXPECT_LT(e, 1.2e-16 * (std::log2(m) + 2)) << m;  // grows with the stage count
    }
}

// A pure tone exp(2 pi i f j / M) transforms with direction -1 into M at bin
// f and 0 elsewhere: an exact answer for a long transform, which shows the
// twiddle recurrence holding its accuracy over 2^18 points.
TEST(FftRadix2, ToneOfALongTransformLandsInOneBin) {
    const std::uint32_t m = 1u << 18, f = 12345;
    Vec re(m), im(m);
    for (std::uint32_t j = 0; j < m; ++j) {
        // The product is reduced modulo M in integers, which drops whole turns exactly. The angle
        // stays below 2 pi, and the input is accurate enough for the error found to be the
        // transform's own.
        long double phase = 2 * 3.14159265358979323846264338327950288L * ((std::uint64_t(f) * j) % m) / m;
        re[j] = static_cast<double>(cosl(phase));
        im[j] = static_cast<double>(sinl(phase));
    }
    fftRadix2(m, re.data(), im.data(), -1);
    double worst = 0;
    for (std::uint32_t k = 0; k < m; ++k) {
        double wantRe = k == f ? m : 0;
        worst = std::fmax(worst, std::hypot(re[k] - wantRe, im[k]));
    }
    Worst w("tone in 2^18 points");
    w.add(worst);
    EXPECT_LT(worst, 2e-10);  // 1e-15 of the peak
}

// The refusal has to come before the first write, so both parts must still hold their fill values.
// Length 0 counts as done, and its null pointers are not touched.
TEST(FftRadix2, RefusesLengthsThatAreNotPowersOfTwo) {
    for (std::uint32_t m : {3u, 6u, 12u, 1000u}) {
        Vec re(m, 1.0), im(m, 2.0);
        EXPECT_FALSE(fftRadix2(m, re.data(), im.data(), 1)) << m;
        EXPECT_EQ(re, Vec(m, 1.0));
        EXPECT_EQ(im, Vec(m, 2.0));
    }
    EXPECT_TRUE(fftRadix2(0, nullptr, nullptr, 1));
}

// The flag matters for length 1 alone; 0 is refused even with it set. The length 2^32 shows that
// the test works on 64 bits, as its low 32 bits are all 0.
TEST(FftLength, PowersOfTwoAndTheLengthOne) {
    struct { std::uint64_t n; bool acceptOne, want; } cases[] = {
        {1, true, true},    {1, false, false}, {2, false, true},   {1024, false, true},
        {0, true, false},   {3, true, false},  {6, true, false},   {12, false, false},
        {(1ull << 31) + 1, true, false},       {1ull << 32, false, true},
    };
    for (auto c : cases) EXPECT_EQ(fftLengthAccepted(c.n, c.acceptOne), c.want) << c.n;
}

TEST(FftArrays, AlongEachDimensionMatchesReference) {
    Worst worst("fftAlongDimension");
    // For a2x3x4 dimension 2 is left out, because its extent of 3 is no power of two. It is among
    // the refusals below.
    const std::map<std::string, std::vector<std::uint32_t>> dims = {
        {"a8x4", {1, 2}}, {"a4x2x8", {1, 2, 3}}, {"a2x3x4", {1, 3}}};
    for (const auto& [name, ks] : dims) {
        for (std::uint32_t k : ks) {
            for (int dir : {-1, +1}) {
                Array a = refArray(name + ".in");
                int err = 0;
                a.along(k, dir, &err);
                EXPECT_EQ(err, 0);
                std::string want = name + (dir < 0 ? ".minus." : ".plus.") + std::to_string(k);
                double e = maxDifference(a, refArray(want));
                worst.add(e);
                EXPECT_LT(e, 1e-14) << want;
            }
        }
    }
}

TEST(FftArrays, AllDimensionsMatchesReferenceAndRoundTrips) {
    for (std::string name : {"a8x4", "a4x2x8"}) {
        Array a = refArray(name + ".in");
        int err = 0;
        a.all(-1, &err);
        EXPECT_EQ(err, 0);
        EXPECT_LT(maxDifference(a, refArray(name + ".minus.all")), 1e-14) << name;

        a.all(+1, &err);
        EXPECT_EQ(err, 0);
        // The two directions together multiply by the number of points, which is 32 for a8x4 and
        // 64 for a4x2x8.
        double n = static_cast<double>(a.re.size());
        for (std::size_t i = 0; i < a.re.size(); ++i) {
            a.re[i] /= n;
            a.im[i] /= n;
        }
        EXPECT_LT(maxDifference(a, refArray(name + ".in")), 1e-15) << name;
    }
}

// A successful transform does not reset the code, which is why the other tests set err to 0 before
// the call.
TEST(FftArrays, EarlierWarningCodeIsKeptAndDoesNotStopTheTransform) {
    Array a = refArray("a4x2x8.in");
    int err = 1;  // "Numeric overflow" from an earlier step
    a.all(-1, &err);
    EXPECT_EQ(err, 1);
    EXPECT_LT(maxDifference(a, refArray("a4x2x8.minus.all")), 1e-14);
}

TEST(FftArrays, RefusalsStoreTheirCodeAndLeaveTheData) {
    const Array in = refArray("a2x3x4.in");
    // Each case has one reason to be refused. With 5 rows, dimension 1 has the valid extent 2, but
    // 2 * 3 makes 6 rows. For all dimensions, the unchanged data shows that the extents are
    // checked before dimension 1 is transformed.
    struct Case {
        const char* what;
        bool allDimensions;
        std::uint32_t k, rows;
        int want;
    } cases[] = {
        {"along an extent of 3", false, 2, 6, 17},
        {"all with an extent of 3", true, 0, 6, 17},
        {"dimension number 0", false, 0, 6, 8},
        {"dimension number past the last", false, 4, 6, 8},
        {"row count not matching the extents", false, 1, 5, 18},
    };
    for (const auto& c : cases) {
        Array a = in;
        int err = 0;
        if (c.allDimensions)
            fftAllDimensions(c.rows, a.dims(), a.shape.data(), a.reRows.data(), a.imRows.data(), 1, &err);
        else
            fftAlongDimension(c.k, c.rows, a.dims(), a.shape.data(), a.reRows.data(), a.imRows.data(), 1, &err);
        EXPECT_EQ(err, c.want) << c.what;
        EXPECT_EQ(a.re, in.re) << c.what;
        EXPECT_EQ(a.im, in.im) << c.what;
    }
    // The same refusal from the row-wise pass itself.
    Array a = in;
    int err = 0;
    fftRowsAlong(6, 3, 4, 2, a.reRows.data(), a.imRows.data(), 1, &err);
    EXPECT_EQ(err, 17);
    EXPECT_EQ(a.re, in.re);
}

TEST(FftArrays, AllocationFailureStoresCodeAndLeavesTheData) {
    const Array in = refArray("a4x2x8.in");
    {
        Array a = in;
        int err = 0;
        // The guard comes after the copy, so that the failure meets the transform and not the
        // setup, and it ends with its block.
        heap::FailureGuard guard(0);
        a.along(1, -1, &err);
        EXPECT_EQ(err, 36);
        EXPECT_EQ(a.re, in.re);
        EXPECT_EQ(a.im, in.im);
    }
    {
        // Dimension 1 fails, so the transform stops before dimension 2.
        Array a = in;
        int err = 0;
        heap::FailureGuard guard(0);
        a.all(-1, &err);
        EXPECT_EQ(err, 36);
        EXPECT_EQ(a.re, in.re);
        EXPECT_EQ(a.im, in.im);
    }
    {
        // Along the rows nothing is allocated.
        Array a = in;
        int err = 0;
        heap::FailureGuard guard(0);
        // Dimension 3 is the last, so its points already lie side by side in a row, while those of
        // dimension 1 are spread over several rows.
        a.along(3, -1, &err);
        EXPECT_EQ(err, 0);
        EXPECT_LT(maxDifference(a, refArray("a4x2x8.minus.3")), 1e-14);
    }
}

}  // namespace
