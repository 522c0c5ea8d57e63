// The linear-algebra routines give, bit for bit, what the single-threaded
// reference code in linalg_reference/ gives: factors, pivots, parity,
// solutions, inverses, determinants, singular values and vectors, and the
// error codes, on random, ill-conditioned, sparse and non-finite matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "values/numlib/linalg.h"
#include "values/numlib/linalg_reference/reference.h"

namespace {

using u32 = std::uint32_t;
namespace ref = linalg_reference;

// A row table over one block of T.
template <class T>
struct Table {
    Table(u32 rows, u32 cols, T fill = T()) : cols(cols), data(std::size_t(rows) * cols, fill) {
        for (u32 i = 0; i < rows; ++i) ptr.push_back(data.data() + std::size_t(i) * cols);
    }
    Table(const Table& o) : Table(u32(o.ptr.size()), o.cols) { data = o.data; }
    T** get() { return ptr.data(); }
    u32 cols;
    std::vector<T> data;
    std::vector<T*> ptr;
};
using Real = Table<double>;
using Extended = Table<long double>;

struct Complex {
    Complex(u32 rows, u32 cols) : re(rows, cols), im(rows, cols) {}
    Real re, im;
};

// Equal to the last bit (NaN payloads included); long doubles by their ten
// significant bytes, the padding left out.
bool sameBits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}
bool sameBits(const std::vector<long double>& a, const std::vector<long double>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], 10) != 0) return false;
    return true;
}

// The matrices: each kind from a fixed seed.
enum class Kind { random, illConditioned, sparse, nonFinite };
const char* kindName(Kind k) {
    switch (k) {
    case Kind::random: return "random";
    case Kind::illConditioned: return "ill-conditioned";
    case Kind::sparse: return "sparse";
    case Kind::nonFinite: return "non-finite";
    }
    return "?";
}
constexpr Kind kKinds[] = {Kind::random, Kind::illConditioned, Kind::sparse, Kind::nonFinite};

std::vector<double> values(u32 m, u32 n, Kind kind, std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    auto uniform = [&] { return double(gen() >> 11) * 0x1p-52 - 1.0; };
    std::vector<double> v(std::size_t(m) * n);
    for (u32 i = 0; i < m; ++i)
        for (u32 j = 0; j < n; ++j) {
            double& x = v[std::size_t(i) * n + j];
            switch (kind) {
            case Kind::random:
                x = uniform();
                break;
            case Kind::illConditioned:
                // Rows and columns graded over many orders of magnitude, and
                // a near copy of the first row at the end: pivot ratios near
                // the singularity limit, some over it.
                x = uniform() * std::ldexp(1.0, int((i * 37 + j * 23) % 120) - 60);
                if (i == m - 1 && m > 2) x = v[j] * (1 + 0x1p-40 * uniform());
                break;
            case Kind::sparse:
                // Small integers, mostly zero: exact arithmetic, exact zero
                // pivots and exactly dependent rows happen.
                x = (gen() % 4 == 0) ? double(int(gen() % 7) - 3) : 0.0;
                break;
            case Kind::nonFinite:
                x = uniform();
                if (gen() % 97 == 0) x = (gen() & 1) ? INFINITY : -INFINITY;
                if (gen() % 89 == 0) x = std::numeric_limits<double>::quiet_NaN();
                break;
            }
        }
    if (kind == Kind::sparse)  // some rows with a nonzero, so not every case is a zero row
        for (u32 i = 0; i < m && i < n; ++i)
            if (gen() % 3) v[std::size_t(i) * n + i] = double(1 + gen() % 5);
    return v;
}

Real realMatrix(u32 m, u32 n, Kind kind, std::uint64_t seed) {
    Real a(m, n);
    a.data = values(m, n, kind, seed);
    return a;
}

Complex complexMatrix(u32 s, Kind kind, std::uint64_t seed) {
    Complex a(s, s);
    a.re.data = values(s, s, kind, seed);
    a.im.data = values(s, s, kind, seed + 1000);
    return a;
}

std::string what(Kind kind, u32 s) { return std::string(kindName(kind)) + " order " + std::to_string(s); }

// Everything a real LU run leaves behind.
struct RealLuRun {
    explicit RealLuRun(u32 s) : lu(s, s, -7.0L), index(s, 0xDEADu) {}
    Extended lu;
    std::vector<u32> index;
    std::int32_t parity = 5;
    int err = 0;
    bool operator==(const RealLuRun& o) const {
        return sameBits(lu.data, o.lu.data) && index == o.index && parity == o.parity &&
               err == o.err;
    }
};

struct ComplexLuRun {
    explicit ComplexLuRun(u32 s) : re(s, s, -7.0L), im(s, s, -7.0L), index(s, 0xDEADu) {}
    Extended re, im;
    std::vector<u32> index;
    std::int32_t parity = 5;
    int err = 0;
    bool operator==(const ComplexLuRun& o) const {
        return sameBits(re.data, o.re.data) && sameBits(im.data, o.im.data) &&
               index == o.index && parity == o.parity && err == o.err;
    }
};

// One case: a matrix and every LU-family result, the reference's taken once.
struct LuFamily {
    u32 s;
    Real a;
    std::vector<double> b, bIm;
    RealLuRun lu;
    std::vector<double> solution, solutionRe, solutionIm, inverse, det;
    int solveErr = 0, realComplexErr = 0, inverseErr = 0, detErr = 0;

    LuFamily(u32 s, Kind kind, std::uint64_t seed, bool withInverse)
        : s(s), a(realMatrix(s, s, kind, seed)), b(values(1, s, Kind::random, seed + 1)),
          bIm(values(1, s, Kind::random, seed + 2)), lu(s) {
        ref::luDecompose(a.get(), lu.lu.get(), lu.index.data(), s, &lu.parity, &lu.err);
        solution = b;
        ref::solveLinear(a.get(), solution.data(), s, &solveErr);
        solutionRe = b;
        solutionIm = bIm;
        ref::solveLinearRealComplex(a.get(), solutionRe.data(), solutionIm.data(), s,
                                    &realComplexErr);
        if (withInverse) {
            Real dst(s, s, -3.0);
            ref::invertMatrix(a.get(), dst.get(), s, &inverseErr);
            inverse = dst.data;
        }
        det = {-5.0};
        ref::matrixDeterminant(a.get(), det.data(), s, &detErr);
    }

    void expectLibraryAgrees(const std::string& where) {
        SCOPED_TRACE(where);
        RealLuRun got(s);
        luDecompose(a.get(), got.lu.get(), got.index.data(), s, &got.parity, &got.err);
        EXPECT_TRUE(got == lu) << "LU factors, pivots, parity or code differ (code "
                               << got.err << ", reference " << lu.err << ")";
        std::vector<double> x = b;
        int err = 0;
        solveLinear(a.get(), x.data(), s, &err);
        EXPECT_EQ(err, solveErr);
        EXPECT_TRUE(sameBits(x, solution)) << "solution differs";
        std::vector<double> re = b, im = bIm;
        err = 0;
        solveLinearRealComplex(a.get(), re.data(), im.data(), s, &err);
        EXPECT_EQ(err, realComplexErr);
        EXPECT_TRUE(sameBits(re, solutionRe) && sameBits(im, solutionIm))
            << "complex right-hand side's solution differs";
        if (!inverse.empty()) {
            Real dst(s, s, -3.0);
            err = 0;
            invertMatrix(a.get(), dst.get(), s, &err);
            EXPECT_EQ(err, inverseErr);
            EXPECT_TRUE(sameBits(dst.data, inverse)) << "inverse differs";
        }
        std::vector<double> d = {-5.0};
        err = 0;
        matrixDeterminant(a.get(), d.data(), s, &err);
        EXPECT_EQ(err, detErr);
        EXPECT_TRUE(sameBits(d, det)) << "determinant differs";
    }
};

struct ComplexLuFamily {
    u32 s;
    Complex a;
    std::vector<double> bRe, bIm;
    ComplexLuRun lu;
    std::vector<double> solRe, solIm, invRe, invIm, det;
    int solveErr = 0, inverseErr = 0, detErr = 0;

    ComplexLuFamily(u32 s, Kind kind, std::uint64_t seed, bool withInverse)
        : s(s), a(complexMatrix(s, kind, seed)), bRe(values(1, s, Kind::random, seed + 3)),
          bIm(values(1, s, Kind::random, seed + 4)), lu(s) {
        ref::luDecomposeComplex(a.re.get(), a.im.get(), lu.re.get(), lu.im.get(),
                                lu.index.data(), s, &lu.parity, &lu.err);
        solRe = bRe;
        solIm = bIm;
        ref::solveLinearComplex(a.re.get(), a.im.get(), solRe.data(), solIm.data(), s,
                                &solveErr);
        if (withInverse) {
            Complex dst(s, s);
            ref::invertMatrixComplex(a.re.get(), a.im.get(), dst.re.get(), dst.im.get(), s,
                                     &inverseErr);
            invRe = dst.re.data;
            invIm = dst.im.data;
        }
        det = {-5.0, -6.0};
        ref::matrixDeterminantComplex(a.re.get(), a.im.get(), &det[0], &det[1], s, &detErr);
    }

    void expectLibraryAgrees(const std::string& where) {
        SCOPED_TRACE(where);
        ComplexLuRun got(s);
        luDecomposeComplex(a.re.get(), a.im.get(), got.re.get(), got.im.get(),
                           got.index.data(), s, &got.parity, &got.err);
        EXPECT_TRUE(got == lu) << "complex LU factors, pivots, parity or code differ";
        std::vector<double> re = bRe, im = bIm;
        int err = 0;
        solveLinearComplex(a.re.get(), a.im.get(), re.data(), im.data(), s, &err);
        EXPECT_EQ(err, solveErr);
        EXPECT_TRUE(sameBits(re, solRe) && sameBits(im, solIm)) << "complex solution differs";
        if (!invRe.empty()) {
            Complex dst(s, s);
            err = 0;
            invertMatrixComplex(a.re.get(), a.im.get(), dst.re.get(), dst.im.get(), s, &err);
            EXPECT_EQ(err, inverseErr);
            EXPECT_TRUE(sameBits(dst.re.data, invRe) && sameBits(dst.im.data, invIm))
                << "complex inverse differs";
        }
        std::vector<double> d = {-5.0, -6.0};
        err = 0;
        matrixDeterminantComplex(a.re.get(), a.im.get(), &d[0], &d[1], s, &err);
        EXPECT_EQ(err, detErr);
        EXPECT_TRUE(sameBits(d, det)) << "complex determinant differs";
    }
};

struct SvdCase {
    u32 m, p;
    Real a;
    std::uint64_t seed;
    std::vector<double> u, v, w, x;
    int err = 0, solveErr = 0;

    SvdCase(u32 m, u32 p, Kind kind, std::uint64_t seed)
        : m(m), p(p), a(realMatrix(m, p, kind, seed)), seed(seed) {
        Real work = a, vt(p, p, -2.0);
        w.assign(p, -4.0);
        ref::svdDecompose(work.get(), vt.get(), w.data(), m, p, &err);
        u = work.data;
        v = vt.data;
        x.assign(p, -1.0);
        const std::vector<double> b = values(1, m, Kind::random, seed + 5);
        ref::svdSolveKeep(a.get(), b.data(), x.data(), m, p, &solveErr);
    }

    void expectLibraryAgrees(const std::string& where) {
        SCOPED_TRACE(where);
        Real work = a, vt(p, p, -2.0);
        std::vector<double> gw(p, -4.0);
        int code = 0;
        svdDecompose(work.get(), vt.get(), gw.data(), m, p, &code);
        EXPECT_EQ(code, err);
        EXPECT_TRUE(sameBits(work.data, u)) << "U differs";
        EXPECT_TRUE(sameBits(vt.data, v)) << "V differs";
        EXPECT_TRUE(sameBits(gw, w)) << "singular values differ";
        std::vector<double> gx(p, -1.0);
        const std::vector<double> b = values(1, m, Kind::random, seed + 5);
        code = 0;
        svdSolveKeep(a.get(), b.data(), gx.data(), m, p, &code);
        EXPECT_EQ(code, solveErr);
        EXPECT_TRUE(sameBits(gx, x)) << "least-squares solution differs";
    }
};

// The library's configurations a result must not depend on.
struct Configuration {
    const char* name;
    void (*apply)();
};
void defaults() {}
const Configuration kConfigurations[] = {{"defaults", defaults}};

template <class Case>
void expectEveryConfigurationAgrees(Case& c, const std::string& what) {
    for (const Configuration& config : kConfigurations) {
        config.apply();
        c.expectLibraryAgrees(what + ", " + config.name);
    }
    defaults();
}

const u32 kOrders[] = {1, 2, 3, 7, 64, 65, 127, 500};

TEST(LinalgIdentity, RealLuFamilyMatchesTheReference) {
    std::uint64_t seed = 100;
    for (u32 s : kOrders)
        for (Kind kind : kKinds) {
            LuFamily c(s, kind, ++seed, s <= 127);
            expectEveryConfigurationAgrees(c, what(kind, s));
        }
}

// The largest order: the random kind, where all the blocked work happens.
TEST(LinalgIdentity, RealLuOfOrder1000MatchesTheReference) {
    LuFamily c(1000, Kind::random, 7, false);
    expectEveryConfigurationAgrees(c, what(Kind::random, 1000));
}

TEST(LinalgIdentity, ComplexLuFamilyMatchesTheReference) {
    std::uint64_t seed = 200;
    for (u32 s : kOrders)
        for (Kind kind : kKinds) {
            ComplexLuFamily c(s, kind, ++seed, s <= 127);
            expectEveryConfigurationAgrees(c, what(kind, s));
        }
}

TEST(LinalgIdentity, SvdMatchesTheReference) {
    std::uint64_t seed = 300;
    const std::pair<u32, u32> shapes[] = {{1, 1}, {2, 2}, {3, 3}, {7, 7},   {64, 64},
                                          {65, 65}, {127, 127}, {130, 70}, {70, 130}};
    for (auto [m, p] : shapes)
        for (Kind kind : kKinds) {
            SvdCase c(m, p, kind, ++seed);
            expectEveryConfigurationAgrees(c, what(kind, m) + "x" + std::to_string(p));
        }
}

}  // namespace
