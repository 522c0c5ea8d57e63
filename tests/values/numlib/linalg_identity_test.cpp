// The linear-algebra routines give, bit for bit, what the single-threaded
// reference code in linalg_reference/ gives: factors, pivots, parity,
// solutions, inverses, determinants, singular values and vectors, and the
// error codes, on random, ill-conditioned, sparse and non-finite matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/runtime/fpstatus.h"
#include "core/runtime/heap.h"
#include "core/runtime/workers.h"
#include "values/numlib/linalg.h"
#include "values/numlib/linalg_reference/reference.h"
#include "values/numlib/linalg_tuning.h"

namespace {

using u32 = std::uint32_t;
namespace ref = linalg_reference;

// A row table over one block of T.
template <class T>
struct Table {
    Table(u32 rows, u32 cols, T fill = T()) : cols(cols), data(std::size_t(rows) * cols, fill) {
        for (u32 i = 0; i < rows; ++i) ptr.push_back(data.data() + std::size_t(i) * cols);
    }
    Table(const Table& o) : Table(u32(o.ptr.size()), o.cols) { fill(o.data); }
    // New values, in the same block (the row pointers stay good).
    void fill(const std::vector<T>& values) { std::copy(values.begin(), values.end(), data.begin()); }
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

// Equal to the last bit (the sign of zero included), except that any NaN
// matches any NaN: of two NaN operands, a double operation keeps the one the
// compiler happened to put first, so even the same source compiled twice
// may differ there, and the system shows every NaN alike. Long doubles are
// compared by their ten significant bytes, the padding left out.
template <class T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(a[i]) && std::isnan(b[i])) continue;
        if (std::memcmp(&a[i], &b[i], std::is_same_v<T, long double> ? 10 : sizeof(T)) != 0)
            return false;
    }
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
    a.fill(values(m, n, kind, seed));
    return a;
}

Complex complexMatrix(u32 s, Kind kind, std::uint64_t seed) {
    Complex a(s, s);
    a.re.fill(values(s, s, kind, seed));
    a.im.fill(values(s, s, kind, seed + 1000));
    return a;
}

// Runs f with the floating-point status cleared; the status code it leaves
// (1 overflow, 2 division by zero, 4 invalid, 0 none), as the interpreter's
// check after an operation takes it.
template <class F>
int statusOf(F&& f) {
    fpu::clearStatus();
    f();
    return fpu::takeStatusCode();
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
    bool rest;
    std::vector<double> solution, solutionRe, solutionIm, inverse, det;
    int solveErr = 0, realComplexErr = 0, inverseErr = 0, detErr = 0;
    // The floating-point status codes each routine leaves.
    int luStatus = 0, solveStatus = 0, realComplexStatus = 0, inverseStatus = 0, detStatus = 0;

    // The factors and a solution always; the inverse, the determinant and
    // the solution of a complex right-hand side when asked.
    LuFamily(u32 s, Kind kind, std::uint64_t seed, bool withInverse, bool withRest = true)
        : LuFamily(realMatrix(s, s, kind, seed), values(1, s, Kind::random, seed + 1),
                   values(1, s, Kind::random, seed + 2), withInverse, withRest) {}

    LuFamily(Real matrix, std::vector<double> rhs, std::vector<double> rhsIm, bool withInverse,
             bool withRest = true)
        : s(u32(matrix.ptr.size())), a(matrix), b(rhs), bIm(rhsIm), lu(s), rest(withRest) {
        luStatus = statusOf([&] {
            ref::luDecompose(a.get(), lu.lu.get(), lu.index.data(), s, &lu.parity, &lu.err);
        });
        solution = b;
        solveStatus = statusOf([&] { ref::solveLinear(a.get(), solution.data(), s, &solveErr); });
        if (withInverse) {
            Real dst(s, s, -3.0);
            inverseStatus = statusOf([&] { ref::invertMatrix(a.get(), dst.get(), s, &inverseErr); });
            inverse = dst.data;
        }
        if (!rest) return;
        solutionRe = b;
        solutionIm = bIm;
        realComplexStatus = statusOf([&] {
            ref::solveLinearRealComplex(a.get(), solutionRe.data(), solutionIm.data(), s,
                                        &realComplexErr);
        });
        det = {-5.0};
        detStatus = statusOf([&] { ref::matrixDeterminant(a.get(), det.data(), s, &detErr); });
    }

    void expectLibraryAgrees(const std::string& where) {
        SCOPED_TRACE(where);
        RealLuRun got(s);
        EXPECT_EQ(statusOf([&] {
                      luDecompose(a.get(), got.lu.get(), got.index.data(), s, &got.parity,
                                  &got.err);
                  }),
                  luStatus);
        EXPECT_TRUE(got == lu) << "LU factors, pivots, parity or code differ (code "
                               << got.err << ", reference " << lu.err << ")";
        std::vector<double> x = b;
        int err = 0;
        EXPECT_EQ(statusOf([&] { solveLinear(a.get(), x.data(), s, &err); }), solveStatus);
        EXPECT_EQ(err, solveErr);
        EXPECT_TRUE(sameBits(x, solution)) << "solution differs";
        if (!inverse.empty()) {
            Real dst(s, s, -3.0);
            err = 0;
            EXPECT_EQ(statusOf([&] { invertMatrix(a.get(), dst.get(), s, &err); }), inverseStatus);
            EXPECT_EQ(err, inverseErr);
            EXPECT_TRUE(sameBits(dst.data, inverse)) << "inverse differs";
        }
        if (!rest) return;
        std::vector<double> re = b, im = bIm;
        err = 0;
        EXPECT_EQ(statusOf([&] { solveLinearRealComplex(a.get(), re.data(), im.data(), s, &err); }),
                  realComplexStatus);
        EXPECT_EQ(err, realComplexErr);
        EXPECT_TRUE(sameBits(re, solutionRe) && sameBits(im, solutionIm))
            << "complex right-hand side's solution differs";
        std::vector<double> d = {-5.0};
        err = 0;
        EXPECT_EQ(statusOf([&] { matrixDeterminant(a.get(), d.data(), s, &err); }), detStatus);
        EXPECT_EQ(err, detErr);
        EXPECT_TRUE(sameBits(d, det)) << "determinant differs";
    }
};

struct ComplexLuFamily {
    u32 s;
    Complex a;
    std::vector<double> bRe, bIm;
    ComplexLuRun lu;
    bool rest;
    std::vector<double> solRe, solIm, invRe, invIm, det;
    int solveErr = 0, inverseErr = 0, detErr = 0;
    int luStatus = 0, solveStatus = 0, inverseStatus = 0, detStatus = 0;

    ComplexLuFamily(u32 s, Kind kind, std::uint64_t seed, bool withInverse, bool withRest = true)
        : s(s), a(complexMatrix(s, kind, seed)), bRe(values(1, s, Kind::random, seed + 3)),
          bIm(values(1, s, Kind::random, seed + 4)), lu(s), rest(withRest) {
        luStatus = statusOf([&] {
            ref::luDecomposeComplex(a.re.get(), a.im.get(), lu.re.get(), lu.im.get(),
                                    lu.index.data(), s, &lu.parity, &lu.err);
        });
        solRe = bRe;
        solIm = bIm;
        solveStatus = statusOf([&] {
            ref::solveLinearComplex(a.re.get(), a.im.get(), solRe.data(), solIm.data(), s,
                                    &solveErr);
        });
        if (withInverse) {
            Complex dst(s, s);
            inverseStatus = statusOf([&] {
                ref::invertMatrixComplex(a.re.get(), a.im.get(), dst.re.get(), dst.im.get(), s,
                                         &inverseErr);
            });
            invRe = dst.re.data;
            invIm = dst.im.data;
        }
        if (!rest) return;
        det = {-5.0, -6.0};
        detStatus = statusOf([&] {
            ref::matrixDeterminantComplex(a.re.get(), a.im.get(), &det[0], &det[1], s, &detErr);
        });
    }

    void expectLibraryAgrees(const std::string& where) {
        SCOPED_TRACE(where);
        ComplexLuRun got(s);
        EXPECT_EQ(statusOf([&] {
                      luDecomposeComplex(a.re.get(), a.im.get(), got.re.get(), got.im.get(),
                                         got.index.data(), s, &got.parity, &got.err);
                  }),
                  luStatus);
        EXPECT_TRUE(got == lu) << "complex LU factors, pivots, parity or code differ";
        std::vector<double> re = bRe, im = bIm;
        int err = 0;
        EXPECT_EQ(statusOf([&] {
                      solveLinearComplex(a.re.get(), a.im.get(), re.data(), im.data(), s, &err);
                  }),
                  solveStatus);
        EXPECT_EQ(err, solveErr);
        EXPECT_TRUE(sameBits(re, solRe) && sameBits(im, solIm)) << "complex solution differs";
        if (!invRe.empty()) {
            Complex dst(s, s);
            err = 0;
            EXPECT_EQ(statusOf([&] {
                          invertMatrixComplex(a.re.get(), a.im.get(), dst.re.get(),
                                              dst.im.get(), s, &err);
                      }),
                      inverseStatus);
            EXPECT_EQ(err, inverseErr);
            EXPECT_TRUE(sameBits(dst.re.data, invRe) && sameBits(dst.im.data, invIm))
                << "complex inverse differs";
        }
        if (!rest) return;
        std::vector<double> d = {-5.0, -6.0};
        err = 0;
        EXPECT_EQ(statusOf([&] {
                      matrixDeterminantComplex(a.re.get(), a.im.get(), &d[0], &d[1], s, &err);
                  }),
                  detStatus);
        EXPECT_EQ(err, detErr);
        EXPECT_TRUE(sameBits(d, det)) << "complex determinant differs";
    }
};

struct SvdCase {
    u32 m, p;
    Real a;
    std::uint64_t seed;
    bool solve;
    std::vector<double> u, v, w, x;
    int err = 0, solveErr = 0;
    int status = 0, solveStatus = 0;

    // The decomposition always; the least-squares solution when asked.
    SvdCase(u32 m, u32 p, Kind kind, std::uint64_t seed, bool withSolve = true)
        : m(m), p(p), a(realMatrix(m, p, kind, seed)), seed(seed), solve(withSolve) {
        Real work = a, vt(p, p, -2.0);
        w.assign(p, -4.0);
        status = statusOf([&] { ref::svdDecompose(work.get(), vt.get(), w.data(), m, p, &err); });
        u = work.data;
        v = vt.data;
        if (!solve) return;
        x.assign(p, -1.0);
        const std::vector<double> b = values(1, m, Kind::random, seed + 5);
        solveStatus =
            statusOf([&] { ref::svdSolveKeep(a.get(), b.data(), x.data(), m, p, &solveErr); });
    }

    void expectLibraryAgrees(const std::string& where) {
        SCOPED_TRACE(where);
        Real work = a, vt(p, p, -2.0);
        std::vector<double> gw(p, -4.0);
        int code = 0;
        EXPECT_EQ(statusOf([&] { svdDecompose(work.get(), vt.get(), gw.data(), m, p, &code); }),
                  status);
        EXPECT_EQ(code, err);
        EXPECT_TRUE(sameBits(work.data, u)) << "U differs";
        EXPECT_TRUE(sameBits(vt.data, v)) << "V differs";
        EXPECT_TRUE(sameBits(gw, w)) << "singular values differ";
        if (!solve) return;
        std::vector<double> gx(p, -1.0);
        const std::vector<double> b = values(1, m, Kind::random, seed + 5);
        code = 0;
        EXPECT_EQ(statusOf([&] { svdSolveKeep(a.get(), b.data(), gx.data(), m, p, &code); }),
                  solveStatus);
        EXPECT_EQ(code, solveErr);
        EXPECT_TRUE(sameBits(gx, x)) << "least-squares solution differs";
    }
};

// The library's configurations a result must not depend on: the number of
// threads, and the tiling. The small tiling blocks from order 4 on, in odd
// panels of odd inner panels and uneven tasks, and spreads every task list
// over the threads; for the large orders, whose tasks would number in the
// hundreds of thousands with it, an uneven middling tiling stands in.
LinalgTiling smallTiles() {
    LinalgTiling t;
    t.panel = 7;
    t.innerPanel = 3;
    t.taskRows = 4;
    t.taskColumns = 6;
    t.blockedFrom = 4;
    t.threadedFrom = 0;
    return t;
}

LinalgTiling unevenTiles() {
    LinalgTiling t;
    t.panel = 37;
    t.innerPanel = 5;
    t.taskRows = 50;
    t.taskColumns = 34;
    return t;
}

void restoreDefaults() {
    workers::setThreadLimit(0);
    setLinalgTiling(LinalgTiling());
}

template <class Case>
void expectEveryConfigurationAgrees(Case& c, const std::string& what, bool large = false) {
    for (unsigned threads : {1u, 2u, 3u, 8u})
        for (bool other : {false, true}) {
            workers::setThreadLimit(threads);
            setLinalgTiling(!other ? LinalgTiling() : large ? unevenTiles() : smallTiles());
            c.expectLibraryAgrees(what + ", " + std::to_string(threads) + " threads, " +
                                  (!other ? "default" : large ? "uneven" : "small") + " tiles");
        }
    restoreDefaults();
}

const u32 kOrders[] = {1, 2, 3, 7, 64, 65, 127};

TEST(LinalgIdentity, RealLuFamilyMatchesTheReference) {
    std::uint64_t seed = 100;
    for (u32 s : kOrders)
        for (Kind kind : kKinds) {
            LuFamily c(s, kind, ++seed, true);
            expectEveryConfigurationAgrees(c, what(kind, s));
        }
}

// The larger orders, where the blocked loops and the threads do most of the
// work: the factors and a solution of each kind of matrix (the other
// routines add nothing to the factors that the small orders leave out), and
// the inverse of a random one.
TEST(LinalgIdentity, RealLuOfOrder500MatchesTheReference) {
    std::uint64_t seed = 150;
    for (Kind kind : kKinds) {
        LuFamily c(500, kind, ++seed, kind == Kind::random, false);
        expectEveryConfigurationAgrees(c, what(kind, 500), true);
    }
}

TEST(LinalgIdentity, RealLuOfOrder1000MatchesTheReference) {
    LuFamily c(1000, Kind::random, 7, false, false);
    expectEveryConfigurationAgrees(c, what(Kind::random, 1000), true);
}

TEST(LinalgIdentity, ComplexLuFamilyMatchesTheReference) {
    std::uint64_t seed = 200;
    for (u32 s : kOrders)
        for (Kind kind : kKinds) {
            ComplexLuFamily c(s, kind, ++seed, true);
            expectEveryConfigurationAgrees(c, what(kind, s));
        }
}

TEST(LinalgIdentity, ComplexLuOfOrder500MatchesTheReference) {
    ComplexLuFamily c(500, Kind::random, 250, false, false);
    expectEveryConfigurationAgrees(c, what(Kind::random, 500), true);
}

TEST(LinalgIdentity, SvdMatchesTheReference) {
    std::uint64_t seed = 300;
    const std::pair<u32, u32> shapes[] = {{1, 1},     {2, 2},   {3, 3},    {7, 7},  {64, 64},
                                          {65, 65},   {127, 127}, {130, 70}, {70, 130}};
    for (auto [m, p] : shapes)
        for (Kind kind : kKinds) {
            SvdCase c(m, p, kind, ++seed);
            expectEveryConfigurationAgrees(c, what(kind, m) + "x" + std::to_string(p));
        }
}

TEST(LinalgIdentity, SvdOfOrder500MatchesTheReference) {
    SvdCase c(500, 500, Kind::random, 350, false);
    expectEveryConfigurationAgrees(c, what(Kind::random, 500), true);
}

// A zero pivot in the second (inner) panel, after the first panel's update
// has multiplied an infinity by a zero multiplier in a column the unblocked
// loop never reaches: the routines must not report the invalid operation that
// the unblocked loop never made. Column 0 has one non-zero, in the row with
// the infinity (whose scale is 0, so it wins the all-zero tie as the last
// row); columns 1 and 2 pivot on their 2s; column 3 is zero below them.
TEST(LinalgIdentity, AZeroPivotLeavesTheFlagsOfTheUnblockedLoop) {
    Real a(8, 8);
    a.fill({0, 0, 0, 0, 1, 3, 1, 1,   //
              0, 2, 0, 1, 1, 1, 1, 1,   //
              0, 0, 2, 1, 1, 1, 1, 1,   //
              0, 0, 0, 0, 3, 1, 2, 1,   //
              0, 0, 0, 0, 1, 2, 3, 1,   //
              0, 0, 0, 0, 2, 1, 1, 3,   //
              0, 0, 0, 0, 1, 1, 3, 2,   //
              2, 0, 0, 1, INFINITY, 1, 1, 1});
    LuFamily c(a, values(1, 8, Kind::random, 1), values(1, 8, Kind::random, 2), true);
    ASSERT_EQ(c.lu.err, 24);
    ASSERT_EQ(c.detErr, 0);  // a singular real determinant is 0, not an error
    ASSERT_EQ(c.detStatus, 0);
    expectEveryConfigurationAgrees(c, "zero pivot after an infinity");
}

// Every allocation of each routine fails in turn, with the work spread over
// threads: the pool's table of threads and the packed tiles and logs fall
// back to the calling thread with the same results; the routine's own work
// memory gives 36 with the outputs untouched; nothing leaks either way.
TEST(LinalgIdentity, FailedAllocationsFallBackOrReport36) {
    const u32 s = 100;
    LuFamily real(s, Kind::random, 400, true);
    ComplexLuFamily complex(s, Kind::random, 401, true);
    SvdCase svd(s, s, Kind::random, 402);
    struct Routine {
        const char* name;
        std::function<void(int*, bool*)> run;  // err, outputs as the reference's
    };
    const Routine routines[] = {
        {"solveLinear",
         [&](int* err, bool* same) {
             std::vector<double> x = real.b;
             solveLinear(real.a.get(), x.data(), s, err);
             *same = sameBits(x, *err ? real.b : real.solution);
         }},
        {"invertMatrix",
         [&](int* err, bool* same) {
             Real dst(s, s, -3.0);
             invertMatrix(real.a.get(), dst.get(), s, err);
             *same = *err ? dst.data == std::vector<double>(s * s, -3.0) : sameBits(dst.data, real.inverse);
         }},
        {"matrixDeterminant",
         [&](int* err, bool* same) {
             std::vector<double> d = {-5.0};
             matrixDeterminant(real.a.get(), d.data(), s, err);
             *same = *err ? (d[0] == -5.0 || d[0] == 0) : sameBits(d, real.det);
         }},
        {"invertMatrixComplex",
         [&](int* err, bool* same) {
             Complex dst(s, s);
             invertMatrixComplex(complex.a.re.get(), complex.a.im.get(), dst.re.get(),
                                 dst.im.get(), s, err);
             *same = *err ? dst.re.data == std::vector<double>(s * s, 0.0)
                          : sameBits(dst.re.data, complex.invRe) && sameBits(dst.im.data, complex.invIm);
         }},
        {"svdDecompose",
         [&](int* err, bool* same) {
             Real work = svd.a, vt(s, s, -2.0);
             std::vector<double> w(s, -4.0);
             svdDecompose(work.get(), vt.get(), w.data(), s, s, err);
             *same = *err ? w == std::vector<double>(s, -4.0)
                          : sameBits(work.data, svd.u) && sameBits(vt.data, svd.v) && sameBits(w, svd.w);
         }},
    };
    for (const Routine& r : routines) {
        SCOPED_TRACE(r.name);
        for (unsigned threads : {1u, 4u}) {
            workers::setThreadLimit(threads);
            setLinalgTiling(smallTiles());
            heap::resetCounters();
            int err = 0;
            bool same = false;
            r.run(&err, &same);
            ASSERT_EQ(err, 0);
            ASSERT_TRUE(same);
            const std::uint64_t allocations = heap::attempts();
            u32 fellBack = 0, failed = 0;
            for (std::uint64_t n = 0; n < allocations; ++n) {
                workers::setThreadLimit(threads);  // the pool starts again inside
                const std::int64_t live = heap::liveBlocks();
                err = 0;
                same = false;
                {
                    heap::FailureGuard guard(n);
                    r.run(&err, &same);
                }
                workers::setThreadLimit(threads);  // the pool gives its table back
                EXPECT_EQ(heap::liveBlocks(), live) << "allocation " << n;
                EXPECT_TRUE(err == 0 || err == 36) << "allocation " << n << ": " << err;
                EXPECT_TRUE(same) << "allocation " << n;
                (err ? failed : fellBack)++;
            }
            EXPECT_GT(failed, 0u);
            EXPECT_GT(fellBack, 0u);
        }
    }
    restoreDefaults();
}

}  // namespace
