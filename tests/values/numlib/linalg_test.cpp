/*
 * Checks the routines of linalg.h in several ways: against stored numpy results, by multiplying
 * factors and inverses back together, on small cases with known answers, at the limits of
 * singularity, and with forced allocation failures. Matrices live in Rows or ComplexRows, whose
 * row tables point into one row-major buffer. Random supplies seeded matrices and Worst gathers
 * the largest error of a check. The routines report through an error word passed by pointer, which
 * a successful call leaves as it was, so the tests set it to 0 themselves before they rely on it.
 * The codes expected here are 3, 24 and 36.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "values/numlib/linalg.h"

namespace {

using u32 = std::uint32_t;
using cplx = std::complex<double>;

// Being an exact power of two, it also has an exact reciprocal: 1 / kEps is 2^52 and 4 / kEps is
// 2^54, so the tests at the limit can compare quotients with EXPECT_EQ.
constexpr double kEps = 2.220446049250313e-16;  // 2^-52

// A matrix owned by the test, handed to the routines as a row table.
struct Rows {
    // Takes the values row by row. A short or empty list is filled up with zeros and a long one is
    // cut to rows * cols, so Rows(2, 2) is a zero matrix.
    Rows(u32 rows, u32 cols, std::vector<double> values = {})
        : m(rows), n(cols), data(std::move(values)) {
        // The resize has to come before the row pointers are taken, because it may move the
        // buffer.
        data.resize(std::size_t(rows) * cols);
        for (u32 i = 0; i < rows; ++i) ptr.push_back(data.data() + std::size_t(i) * cols);
    }
    // Goes through the main constructor so that the copy gets row pointers into its own buffer. A
    // memberwise copy would keep pointers into o, and a routine writing through the copy's table
    // would change the original. The tests that keep a matrix beside its overwritten copy depend
    // on this.
    Rows(const Rows& o) : Rows(o.m, o.n, o.data) {}
    // Builds a temporary and hands it to the move assignment below, which makes the new row
    // pointers.
    Rows& operator=(const Rows& o) {
        *this = Rows(o.m, o.n, o.data);
        return *this;
    }
    Rows& operator=(Rows&& o) {  // rebuilds the row pointers for the new buffer
        m = o.m;
        n = o.n;
        // After this the buffer belongs to this object, while the row pointers still held by o
        // refer to it too, so o must not be used as a matrix afterwards.
        data = std::move(o.data);
        ptr.clear();
        for (u32 i = 0; i < m; ++i) ptr.push_back(data.data() + std::size_t(i) * n);
        return *this;
    }
    // The table stays valid until data is resized or replaced; writes through it show up in data
    // and at().
    double** get() { return ptr.data(); }
    double& at(u32 i, u32 j) { return data[std::size_t(i) * n + j]; }
    double at(u32 i, u32 j) const { return data[std::size_t(i) * n + j]; }

    u32 m, n;
    std::vector<double> data;
    // ptr[i] is the address of element (i, 0) in data, one entry per row. Whatever gives data a
    // new buffer has to rebuild it.
    std::vector<double*> ptr;
};

// A complex matrix as two real ones of the same shape, since the complex routines take the real
// and imaginary row tables separately. Copying relies on Rows to give both parts row pointers of
// their own.
struct ComplexRows {
    ComplexRows(u32 rows, u32 cols, std::vector<double> re = {}, std::vector<double> im = {})
        : re(rows, cols, std::move(re)), im(rows, cols, std::move(im)) {}
    cplx at(u32 i, u32 j) const { return {re.at(i, j), im.at(i, j)}; }
    Rows re, im;
};

// Uniform values in [-1, 1) from a fixed seed, the same on every platform.
struct Random {
    explicit Random(std::uint64_t seed) : gen(seed) {}
    // Keeps the top 53 bits, which a double holds exactly, and scales them to [0, 2) before the
    // shift. A draw of 0 gives -1 and the largest draw gives 1 - 2^-52. The generator's output is
    // fixed by the C++ standard, whereas std::uniform_real_distribution may differ between
    // libraries.
    double next() { return double(gen() >> 11) * 0x1p-52 - 1.0; }
    Rows rows(u32 m, u32 n) {
        Rows r(m, n);
        for (double& v : r.data) v = next();
        return r;
    }
    ComplexRows complexRows(u32 m, u32 n) {
        ComplexRows r(m, n);
        // The real part is drawn completely before the imaginary one, in two statements, so the
        // order of draws is fixed. As two arguments of one call they could be evaluated in either
        // order and give different matrices.
        r.re = rows(m, n);
        r.im = rows(m, n);
        return r;
    }
    std::mt19937_64 gen;
};

// Worst error of one check, printed when the check ends.
struct Worst {
    explicit Worst(std::string what) : what(std::move(what)) {}
    // Printing happens on destruction, so a copied or temporary Worst would print a line of its
    // own. Construct it in place and let it live until the check ends.
    ~Worst() { std::printf("  worst error %-28s %.3g\n", what.c_str(), value); }
    void add(double e) {
        if (!(e <= value)) value = e;
    }
    std::string what;
    double value = 0;
};

// ---------------------------------------------------------------------------
// Reference values from numpy.linalg (tools/numref/linalg.py).

struct RefCase {
    std::string kind;
    u32 m = 0, n = 0;
    std::map<std::string, std::vector<double>> v;
    // Joins the lists stored under tag + "re" and tag + "im", for example "xre" and "xim" for tag
    // "x". Both must exist, since at() throws for a missing key, and the imaginary list must be at
    // least as long as the real one.
    std::vector<cplx> complexOf(const std::string& tag) const {
        const auto& re = v.at(tag + "re");
        const auto& im = v.at(tag + "im");
        std::vector<cplx> out;
        for (std::size_t i = 0; i < re.size(); ++i) out.emplace_back(re[i], im[i]);
        return out;
    }
};

// Reads lines of the form "case kind m n", each followed by lines with a tag and its numbers.
// Blank lines and lines starting with # are skipped. A case line has to come before the first
// value line, because values go to cases.back().
std::vector<RefCase> loadReference() {
    std::vector<RefCase> cases;
    std::ifstream in(std::string(PELMOR_TEST_DATA) + "/numlib/linalg.txt");
    // ASSERT macros cannot be used in a function that returns a value, so a missing file is only
    // recorded here. The caller stops on the number of cases.
    EXPECT_TRUE(in.good());
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        if (!(words >> tag) || tag[0] == '#') continue;
        if (tag == "case") {
            cases.emplace_back();
            words >> cases.back().kind >> cases.back().m >> cases.back().n;
            continue;
        }
        // Values are appended, so a tag repeated within one case continues its list instead of
        // replacing it.
        std::vector<double>& values = cases.back().v[tag];
        std::string word;
        while (words >> word) values.push_back(std::strtod(word.c_str(), nullptr));
    }
    return cases;
}

// max |got - want| / max |want|, over vectors of equal length.
template <class T>
double relativeError(const std::vector<T>& got, const std::vector<T>& want) {
    // For complex values std::abs is the modulus, so an error is measured over both parts
    // together. The scale is that of the whole vector: got {1, 2} against want {1, 4} gives 2 / 4
    // = 0.5, and a small element is not judged by its own size.
    double diff = 0, scale = 0;
    for (std::size_t i = 0; i < want.size(); ++i) {
        diff = std::fmax(diff, std::abs(got[i] - want[i]));
        scale = std::fmax(scale, std::abs(want[i]));
    }
    return got.size() == want.size() ? diff / scale : INFINITY;
}

std::vector<cplx> complexVector(const std::vector<double>& re, const std::vector<double>& im) {
    std::vector<cplx> out;
    for (std::size_t i = 0; i < re.size(); ++i) out.emplace_back(re[i], im[i]);
    return out;
}

TEST(LinalgReference, AgreesWithNumpyOnSeededRandomMatrices) {
    const std::vector<RefCase> cases = loadReference();
    // Stops the test when the file is missing or cut short; otherwise the loop below would have
    // little or nothing to check.
    ASSERT_GT(cases.size(), 20u);
    std::map<std::string, Worst> worst;
    auto record = [&](const RefCase& c, double e) {
        // try_emplace builds a Worst only when the kind is new. Creating one for each case and
        // dropping it would print a stray line from its destructor. The error is also returned, so
        // that each case is held to the tolerance by itself and not just through the maximum.
        worst.try_emplace(c.kind, c.kind).first->second.add(e);
        return e;
    };
    // The matrices are well conditioned (random normal, order <= 7), so a few
    // hundred units of rounding cover every routine.
    constexpr double tol = 1e-13;
    for (const RefCase& c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.m) + "x" + std::to_string(c.n));
        const u32 s = c.m;
        int err = 0;
        if (c.kind == "det") {
            Rows a(s, s, c.v.at("A"));
            double det = NAN;
            matrixDeterminant(a.get(), &det, s, &err);
            EXPECT_LT(record(c, relativeError<double>({det}, c.v.at("det"))), tol);
        } else if (c.kind == "detc") {
            ComplexRows a(s, s, c.v.at("Are"), c.v.at("Aim"));
            double re = NAN, im = NAN;
            matrixDeterminantComplex(a.re.get(), a.im.get(), &re, &im, s, &err);
            EXPECT_LT(record(c, relativeError<cplx>({{re, im}}, c.complexOf("det"))), tol);
        } else if (c.kind == "solve") {
            Rows a(s, s, c.v.at("A"));
            std::vector<double> x = c.v.at("b");
            solveLinear(a.get(), x.data(), s, &err);
            EXPECT_LT(record(c, relativeError(x, c.v.at("x"))), tol);
            EXPECT_EQ(a.data, c.v.at("A"));  // the matrix is kept
        } else if (c.kind == "solvec" || c.kind == "solverc") {
            // Both kinds overwrite the right-hand side, held as separate real and imaginary
            // vectors, with the solution. They differ only in whether the matrix has an imaginary
            // part.
            std::vector<double> re = c.v.at("bre"), im = c.v.at("bim");
            if (c.kind == "solvec") {
                ComplexRows a(s, s, c.v.at("Are"), c.v.at("Aim"));
                solveLinearComplex(a.re.get(), a.im.get(), re.data(), im.data(), s, &err);
            } else {
                Rows a(s, s, c.v.at("A"));
                solveLinearRealComplex(a.get(), re.data(), im.data(), s, &err);
            }
            EXPECT_LT(record(c, relativeError(complexVector(re, im), c.complexOf("x"))), tol);
        } else if (c.kind == "inv") {
            Rows a(s, s, c.v.at("A")), x(s, s);
            invertMatrix(a.get(), x.get(), s, &err);
            EXPECT_LT(record(c, relativeError(x.data, c.v.at("X"))), tol);
        } else if (c.kind == "invc") {
            ComplexRows a(s, s, c.v.at("Are"), c.v.at("Aim")), x(s, s);
            invertMatrixComplex(a.re.get(), a.im.get(), x.re.get(), x.im.get(), s, &err);
            EXPECT_LT(record(c, relativeError(complexVector(x.re.data, x.im.data),
                                              c.complexOf("X"))),
                      tol);
        } else if (c.kind == "svd") {
            Rows a(c.m, c.n, c.v.at("A")), v(c.n, c.n);
            std::vector<double> w(c.n);
            svdDecompose(a.get(), v.get(), w.data(), c.m, c.n, &err);
            // Ours gives one value per column (the extra ones of a wide
            // matrix are 0), unsorted; numpy gives min(m, n), descending.
            std::sort(w.rbegin(), w.rend());
            // For a 3 x 5 matrix numpy's 3 values are padded to 5 with zeros, which matches the
            // descending order of w. With m >= n there are already n values and the resize changes
            // nothing.
            std::vector<double> want = c.v.at("w");
            want.resize(c.n, 0.0);
            EXPECT_LT(record(c, relativeError(w, want)), tol);
        } else if (c.kind == "lstsq") {
            Rows a(c.m, c.n, c.v.at("A"));
            std::vector<double> x(c.n, NAN);
            svdSolveKeep(a.get(), c.v.at("b").data(), x.data(), c.m, c.n, &err);
            EXPECT_LT(record(c, relativeError(x, c.v.at("x"))), tol);
            // Exact comparison: the solver must not have written to the matrix at all.
            EXPECT_EQ(a.data, c.v.at("A"));
        } else {
            ADD_FAILURE() << "unknown case kind " << c.kind;
        }
        EXPECT_EQ(err, 0);
    }
    // One entry per kind handled above, so the test fails if the reference file lacks one of them.
    EXPECT_EQ(worst.size(), 9u);
}

// ---------------------------------------------------------------------------
// Decompositions reconstruct their matrix (fixed seed, several sizes).

const u32 kSizes[] = {1, 2, 3, 5, 8, 13, 24};

// Rebuilds the matrix from its packed factors. L and U share one square: U on and above the
// diagonal, L below it, with the ones on L's diagonal implied and not stored.
TEST(LinalgProperties, RealLuFactorsTheRowPermutedMatrix) {
    Random rnd(11);
    Worst worst("P*A - L*U (real)");
    for (u32 s : kSizes) {
        SCOPED_TRACE(s);
        Rows a = rnd.rows(s, s);
        // The factors are delivered as long double, and the product below is summed in the same
        // type so that the check adds little rounding of its own.
        std::vector<std::vector<long double>> store(s, std::vector<long double>(s));
        std::vector<long double*> lu;
        for (auto& row : store) lu.push_back(row.data());
        std::vector<u32> index(s);
        std::int32_t parity = 0;
        int err = 0;
        luDecompose(a.get(), lu.data(), index.data(), s, &parity, &err);
        ASSERT_EQ(err, 0);

        Rows pa = a;  // apply the exchanges in the order they were made
        std::int32_t sign = 1;
        for (u32 j = 0; j < s; ++j) {
            // The index is checked before it is used as a row number. It cannot be less than j,
            // because rows above j are finished when column j picks its pivot.
            ASSERT_LT(index[j], s);
            ASSERT_GE(index[j], j);
            if (index[j] != j) {
                for (u32 k = 0; k < s; ++k) std::swap(pa.at(j, k), pa.at(index[j], k));
                sign = -sign;
            }
        }
        // The parity is +1 after an even number of real exchanges and -1 after an odd number;
        // index[j] == j counts as none.
        EXPECT_EQ(parity, sign);
        for (u32 i = 0; i < s; ++i)
            for (u32 j = 0; j < s; ++j) {
                long double sum = 0;
                // L has nothing right of its diagonal and U nothing below, so the terms end at
                // min(i, j), and k == i picks L's implied 1. With packed rows (1, -1) and (1, 2),
                // element (1, 1) is 1 * (-1) + 1 * 2 = 1.
                for (u32 k = 0; k <= std::min(i, j); ++k)
                    sum += (k == i ? 1.0L : lu[i][k]) * lu[k][j];
                worst.add(double(std::fabs(sum - pa.at(i, j))));
            }
    }
    // An absolute limit is enough because the matrix elements lie in [-1, 1).
    EXPECT_LT(worst.value, 1e-15);
}

TEST(LinalgProperties, ComplexLuFactorsTheRowPermutedMatrix) {
    Random rnd(12);
    Worst worst("P*A - L*U (complex)");
    for (u32 s : kSizes) {
        SCOPED_TRACE(s);
        ComplexRows a = rnd.complexRows(s, s);
        std::vector<std::vector<long double>> sre(s, std::vector<long double>(s)), sim = sre;
        std::vector<long double*> re, im;
        for (u32 i = 0; i < s; ++i) {
            re.push_back(sre[i].data());
            im.push_back(sim[i].data());
        }
        std::vector<u32> index(s);
        std::int32_t parity = 0;
        int err = 0;
        luDecomposeComplex(a.re.get(), a.im.get(), re.data(), im.data(), index.data(), s,
                           &parity, &err);
        ASSERT_EQ(err, 0);
        ComplexRows pa = a;
        std::int32_t sign = 1;
        // Replays the exchanges on both parts together, in the order of the columns. A later
        // exchange may move a row that an earlier one already moved, so the order matters.
        for (u32 j = 0; j < s; ++j) {
            if (index[j] == j) continue;
            for (u32 k = 0; k < s; ++k) {
                std::swap(pa.re.at(j, k), pa.re.at(index[j], k));
                std::swap(pa.im.at(j, k), pa.im.at(index[j], k));
            }
            sign = -sign;
        }
        EXPECT_EQ(parity, sign);
        using CL = std::complex<long double>;
        for (u32 i = 0; i < s; ++i)
            for (u32 j = 0; j < s; ++j) {
                CL sum = 0;
                for (u32 k = 0; k <= std::min(i, j); ++k)
                    sum += (k == i ? CL(1) : CL(re[i][k], im[i][k])) * CL(re[k][j], im[k][j]);
                worst.add(double(std::abs(sum - CL(pa.re.at(i, j), pa.im.at(i, j)))));
            }
    }
    EXPECT_LT(worst.value, 1e-15);
}

TEST(LinalgProperties, InverseTimesMatrixIsIdentityAndSolveLeavesSmallResidual) {
    // All sizes draw from this one sequence, in the order real matrix, complex matrix, right-hand
    // side. Adding or moving a draw changes the matrices that follow, and with them the condition
    // numbers on which the limits at the end rest.
    Random rnd(13);
    Worst inv("A*inv(A) - I"), invc("A*inv(A) - I (complex)"), res("A*x - b");
    for (u32 s : kSizes) {
        SCOPED_TRACE(s);
        Rows a = rnd.rows(s, s), x(s, s);
        int err = 0;
        invertMatrix(a.get(), x.get(), s, &err);
        ComplexRows c = rnd.complexRows(s, s), cx(s, s);
        invertMatrixComplex(c.re.get(), c.im.get(), cx.re.get(), cx.im.get(), s, &err);
        // The solver replaces its right-hand side with the solution, so it works on the copy sol
        // while b stays available for the residual.
        std::vector<double> b = rnd.rows(1, s).data, sol = b;
        solveLinear(a.get(), sol.data(), s, &err);
        // One check serves all three calls, because a later success does not clear an error stored
        // by an earlier one.
        ASSERT_EQ(err, 0);
        for (u32 i = 0; i < s; ++i) {
            // Row i of A*x - b, started with -b[i] and completed term by term in the j loop, which
            // also forms row i of both products with the inverses.
            long double r = -b[i];
            for (u32 j = 0; j < s; ++j) {
                r += (long double)a.at(i, j) * sol[j];
                long double sum = 0;
                cplx csum = 0;
                for (u32 k = 0; k < s; ++k) {
                    sum += (long double)a.at(i, k) * x.at(k, j);
                    csum += c.at(i, k) * cx.at(k, j);
                }
                // The comparison i == j converts to 1 on the diagonal and 0 elsewhere, which is
                // the identity matrix.
                inv.add(double(std::fabs(sum - (i == j))));
                invc.add(std::abs(csum - cplx(i == j)));
            }
            res.add(double(std::fabs(r)));
        }
    }
    // Random matrices of these orders have condition numbers below ~1e4.
    EXPECT_LT(inv.value, 1e-11);
    EXPECT_LT(invc.value, 1e-11);
    EXPECT_LT(res.value, 1e-12);
}

TEST(LinalgProperties, SvdReconstructsWithOrthonormalFactors) {
    Random rnd(14);
    Worst recon("U*diag(w)*V^T - A"), orth("V^T*V - I, U^T*U - I");
    // Square, tall and wide shapes; for the wide {4, 7} the factor U has more columns than rows.
    const std::pair<u32, u32> shapes[] = {{1, 1}, {3, 3}, {7, 4}, {4, 7}, {12, 12}, {30, 9}};
    for (auto [m, p] : shapes) {
        SCOPED_TRACE(std::to_string(m) + "x" + std::to_string(p));
        // The decomposition overwrites its input with U, so it gets the copy u, and a remains for
        // the comparison. U keeps the m x p shape of the input, and V is p x p.
        Rows a = rnd.rows(m, p), u = a, v(p, p);
        std::vector<double> w(p);
        int err = 0;
        svdDecompose(u.get(), v.get(), w.data(), m, p, &err);
        ASSERT_EQ(err, 0);
        for (double wj : w) EXPECT_GE(wj, 0.0);
        for (u32 i = 0; i < m; ++i)
            for (u32 j = 0; j < p; ++j) {
                long double sum = 0;
                // Column k of U, scaled by w[k], times column k of V. V itself is returned, not
                // its transpose, hence the index (j, k).
                for (u32 k = 0; k < p; ++k) sum += (long double)u.at(i, k) * w[k] * v.at(j, k);
                recon.add(double(std::fabs(sum - a.at(i, j))));
            }
        for (u32 i = 0; i < p; ++i)
            for (u32 j = 0; j < p; ++j) {
                long double vv = 0, uu = 0;
                for (u32 k = 0; k < p; ++k) vv += (long double)v.at(k, i) * v.at(k, j);
                for (u32 k = 0; k < m; ++k) uu += (long double)u.at(k, i) * u.at(k, j);
                orth.add(double(std::fabs(vv - (i == j))));
                // The columns of U can be orthonormal only when there are at least as many rows as
                // columns. Seven columns of length 4 cannot be, so for wide matrices just V is
                // tested.
                if (m >= p) orth.add(double(std::fabs(uu - (i == j))));
            }
    }
    EXPECT_LT(recon.value, 1e-13);
    EXPECT_LT(orth.value, 1e-13);
}

// ---------------------------------------------------------------------------
// Exact cases and singularity.

TEST(LinalgExact, SmallSystemsAndDeterminantsGiveTheirKnownValues) {
    // The solves divide by 2 and 4 only, which is exact in binary, so the results are compared
    // with EXPECT_EQ.
    int err = 0;
    Rows diag(2, 2, {2, 0, 0, 4});
    std::vector<double> x = {2, 8};
    solveLinear(diag.get(), x.data(), 2, &err);
    EXPECT_EQ(x, (std::vector<double>{1, 2}));

    // Uses diag again, which the solve above must have left intact: (2+2i)/2 = 1+i and (4-4i)/4 =
    // 1-i.
    std::vector<double> re = {2, 4}, im = {2, -4};  // (2+2i, 4-4i)
    solveLinearRealComplex(diag.get(), re.data(), im.data(), 2, &err);
    EXPECT_EQ(re, (std::vector<double>{1, 1}));
    EXPECT_EQ(im, (std::vector<double>{1, -1}));

    // Orders 1 to 5 with integer determinants. The last matrix has 2 on the diagonal and 1 beside
    // it, so its leading determinants follow D(k) = 2 D(k-1) - D(k-2): 2, 3, 4, 5, 6.
    struct {
        u32 s;
        std::vector<double> a;
        double det;
    } const dets[] = {
        {1, {-3}, -3},
        {2, {1, 2, 3, 4}, -2},
        {2, {1, 2, 2, 4}, 0},  // singular, exactly 0 by the formula
        {3, {2, -3, 1, 2, 0, -1, 1, 4, 5}, 49},
        {3, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0},
        {4, {1, 0, 2, -1, 3, 0, 0, 5, 2, 1, 4, -3, 1, 0, 5, 0}, 30},
        {5, {2, 1, 0, 0, 0, 1, 2, 1, 0, 0, 0, 1, 2, 1, 0, 0, 0, 1, 2, 1, 0, 0, 0, 1, 2}, 6},
    };
    for (const auto& c : dets) {
        Rows a(c.s, c.s, c.a);
        double det = NAN;
        matrixDeterminant(a.get(), &det, c.s, &err);
        // The tolerance is relative, so where the expected value is 0 it is 0 as well and the
        // result must be exactly 0.
        EXPECT_NEAR(det, c.det, 1e-13 * std::fabs(c.det)) << "order " << c.s;
    }
    // (1+i)(1-i) - (2i)(i) = 2 + 2 = 4
    ComplexRows c(2, 2, {1, 0, 0, 1}, {1, 2, 1, -1});
    double dre = NAN, dim = NAN;
    matrixDeterminantComplex(c.re.get(), c.im.get(), &dre, &dim, 2, &err);
    EXPECT_DOUBLE_EQ(dre, 4);
    EXPECT_DOUBLE_EQ(dim, 0);
    EXPECT_EQ(err, 0);
}

TEST(LinalgExact, EqualScaledPivotCandidatesChooseTheLaterRow) {
    // Both rows scale to size 1 in column 0, so row 1 becomes the pivot row.
    Rows a(2, 2, {1, 1, 1, -1});
    long double r0[2], r1[2], i0[2], i1[2];
    long double* lu[] = {r0, r1};
    long double* luIm[] = {i0, i1};
    // Starts with row numbers that do not exist, so an index the routine failed to store cannot
    // pass for a valid one.
    u32 index[2] = {9, 9};
    std::int32_t parity = 0;
    int err = 0;
    luDecompose(a.get(), lu, index, 2, &parity, &err);
    EXPECT_EQ(index[0], 1u);
    EXPECT_EQ(parity, -1);
    EXPECT_EQ(r0[0], 1);   // the pivot row (1, -1) moved up
    EXPECT_EQ(r0[1], -1);
    EXPECT_EQ(r1[1], 2);   // 1 - 1 * (-1)

    // The same with the tie measured by moduli: rows (i, 1) and (1, -1).
    ComplexRows c(2, 2, {0, 1, 1, -1}, {1, 0, 0, 0});
    luDecomposeComplex(c.re.get(), c.im.get(), lu, luIm, index, 2, &parity, &err);
    EXPECT_EQ(index[0], 1u);
    EXPECT_EQ(parity, -1);
    EXPECT_EQ(err, 0);
}

// Diagonal matrices put the pivots where the test can see them: the smallest
// pivot may be 2^-52 times the largest, not less.
TEST(LinalgSingular, PivotRatioLimitIsTwoToTheMinus52) {
    // The other three diagonal elements are 1, so |last| is itself the pivot ratio. 2^-52 is still
    // accepted, the next smaller double is not, and -2^-52 shows that the sign plays no part.
    struct {
        double last;
        int err;
    } const cases[] = {
        {1e-17, 24},
        {kEps, 0},
        {std::nextafter(kEps, 0.0), 24},
        {-kEps, 0},
        {0.0, 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last);
        Rows a(4, 4, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, c.last});
        std::vector<double> b = {1, 2, 3, 4};
        int err = 0;
        solveLinear(a.get(), b.data(), 4, &err);
        EXPECT_EQ(err, c.err);
        // On error the right-hand side keeps its 4. Otherwise x = 4 / last, which is 2^54 for last
        // = 2^-52.
        EXPECT_EQ(b[3], c.err ? 4 : 4 / c.last);

        // The 7s mark the destination, so a singular matrix can be seen to leave it unwritten.
        Rows inv(4, 4, std::vector<double>(16, 7.0));
        err = 0;
        invertMatrix(a.get(), inv.get(), 4, &err);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(inv.at(3, 3), c.err ? 7 : 1 / c.last);

        // Complex: the same pivot sizes on the imaginary axis.
        ComplexRows ca(4, 4, std::vector<double>(16), a.data);
        std::vector<double> bre = {1, 1, 1, 1}, bim = {0, 0, 0, 0};
        err = 0;
        solveLinearComplex(ca.re.get(), ca.im.get(), bre.data(), bim.data(), 4, &err);
        EXPECT_EQ(err, c.err);
        if (!c.err) {
            EXPECT_EQ(bim[3], -1 / c.last);  // 1 / (i d) = -i / d
        }

        // The real determinant reports no error; the complex one reports 24.
        double det = NAN;
        err = 0;
        matrixDeterminant(a.get(), &det, 4, &err);
        EXPECT_EQ(err, 0);
        // A matrix judged singular gives exactly 0, so last = 1e-17 yields 0 and not 1e-17.
        EXPECT_EQ(det, c.err ? 0 : c.last);
        double dre = NAN, dim = NAN;
        err = 0;
        matrixDeterminantComplex(ca.re.get(), ca.im.get(), &dre, &dim, 4, &err);
        EXPECT_EQ(err, c.err);
        if (c.err) {
            EXPECT_EQ(dre, 0);
            EXPECT_EQ(dim, 0);
        } else {
            EXPECT_EQ(dre, c.last);  // i^4 = 1
        }
    }
}

TEST(LinalgSingular, ZeroRowsAndDependentRowsAreSingular) {
    const std::vector<double> zeroRow = {1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 9, 1, 0, 0, 1};
    // The third row is the sum of the first two: (1, 2, 3, 4) + (2, 1, 0, 1) = (3, 3, 3, 5).
    const std::vector<double> dependent = {1, 2, 3, 4, 2, 1, 0, 1, 3, 3, 3, 5, 0, 1, 7, 2};
    for (const auto& values : {zeroRow, dependent}) {
        Rows a(4, 4, values);
        std::vector<double> b = {1, 2, 3, 4};
        int err = 0;
        solveLinear(a.get(), b.data(), 4, &err);
        EXPECT_EQ(err, 24);
        EXPECT_EQ(b, (std::vector<double>{1, 2, 3, 4}));

        Rows dst(4, 4, std::vector<double>(16, 5.0));
        err = 0;
        invertMatrix(a.get(), dst.get(), 4, &err);
        EXPECT_EQ(err, 24);
        EXPECT_EQ(dst.data, std::vector<double>(16, 5.0));

        double det = NAN;
        err = 0;
        matrixDeterminant(a.get(), &det, 4, &err);
        EXPECT_EQ(det, 0);
        EXPECT_EQ(err, 0);

        ComplexRows c(4, 4, values, std::vector<double>(16));
        double dre = NAN, dim = NAN;
        err = 0;
        matrixDeterminantComplex(c.re.get(), c.im.get(), &dre, &dim, 4, &err);
        EXPECT_EQ(err, 24);
        EXPECT_EQ(dre, 0);
        EXPECT_EQ(dim, 0);
    }
    // A singular 2 x 2 complex matrix: (1+i) times the first row.
    ComplexRows c(2, 2, {1, 2, 1, 1}, {0, 1, 1, 3});
    // The second row is (1+i) * (1, 2+i) = (1+i, 1+3i), so the determinant is (1+3i) - (2+i)(1+i)
    // = 0.
    double dre = NAN, dim = NAN;
    int err = 0;
    matrixDeterminantComplex(c.re.get(), c.im.get(), &dre, &dim, 2, &err);
    EXPECT_EQ(err, 24);
    EXPECT_EQ(dre, 0);
    EXPECT_EQ(dim, 0);
}

TEST(LinalgSingular, EmptyDeterminantsAndTheErrorWord) {
    double det = 42;
    int err = 0;
    // With order 0 the real routine must touch neither the row table, here null, nor the result,
    // nor the error word. The complex one reports 24 for the same order.
    matrixDeterminant(nullptr, &det, 0, &err);
    EXPECT_EQ(det, 42);
    EXPECT_EQ(err, 0);
    double dre = 42, dim = 42;
    matrixDeterminantComplex(nullptr, nullptr, &dre, &dim, 0, &err);
    EXPECT_EQ(err, 24);

    // The word is never cleared: a warning survives a good solve, and the
    // real determinant does not wipe a 24 it did not store.
    Rows a(4, 4, {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0});
    err = 24;
    matrixDeterminant(a.get(), &det, 4, &err);
    EXPECT_EQ(det, 0);
    EXPECT_EQ(err, 24);
    Rows good(1, 1, {4});
    std::vector<double> b = {2};
    err = 1;
    solveLinear(good.get(), b.data(), 1, &err);
    EXPECT_EQ(b[0], 0.5);
    EXPECT_EQ(err, 1);
}

TEST(LinalgExact, InvertInPlaceUsesTheSameRows) {
    Rows a(3, 3, {4, 7, 2, 3, 6, 1, 2, 5, 3});  // det 9
    int err = 0;
    // Source and destination are the same table, so the routine must not read an element of the
    // source after writing the inverse over it.
    invertMatrix(a.get(), a.get(), 3, &err);
    // The adjugate, divided by the determinant 9 below. Its first element is 6*3 - 1*5 = 13.
    const double want[] = {13, -11, -5, -7, 8, 2, 3, -6, 3};
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(a.data[k], want[k] / 9, 1e-15);
    EXPECT_EQ(err, 0);

    ComplexRows c(2, 2, {0, 1, 1, 0}, {1, 0, 0, 1});  // [[i, 1], [1, i]], det -2
    invertMatrixComplex(c.re.get(), c.im.get(), c.re.get(), c.im.get(), 2, &err);
    // inverse = [[i, 1], [1, i]]^-1 = (1/-2) [[i, -1], [-1, i]]
    const cplx cwant[] = {{0, -0.5}, {0.5, 0}, {0.5, 0}, {0, -0.5}};
    for (u32 k = 0; k < 4; ++k) EXPECT_LT(std::abs(c.at(k / 2, k % 2) - cwant[k]), 1e-16);
}

TEST(LinalgExact, HypotScaledNeitherOverflowsNorUnderflows) {
    // Squared as a double, 3e300 would be 9e600, far above the largest double of about 1.8e308,
    // and the square of 3e-300 would vanish to 0. The cases also cover signs, zeros, very unequal
    // sizes and infinities.
    struct {
        double a, b;
        long double want;
    } const cases[] = {
        {3, 4, 5},
        {-4, 3, 5},
        {0, -2, 2},
        {-7, 0, 7},
        {0, 0, 0},
        {3e300, 4e300, 5e300L},
        {3e-300, -4e-300, 5e-300L},
        {1, 1e-200, 1},
        {INFINITY, 1, INFINITY},
        {-INFINITY, INFINITY, INFINITY},
    };
    for (const auto& c : cases) {
        long double got = hypotScaled(c.a, c.b);
        // Infinities are compared directly, since infinity minus infinity is NaN and would fail
        // the difference test. For the zero case the bound below is 0 too, so the result has to be
        // exact.
        if (std::isinf(c.want))
            EXPECT_EQ(got, c.want);
        else  // the inputs themselves are rounded to f64
            EXPECT_LE(std::fabs(got - c.want), 2e-16L * c.want) << c.a << ", " << c.b;
    }
}

// ---------------------------------------------------------------------------
// Singular value decomposition and least squares.

TEST(LinalgSvd, PermutationMatrixHasUnitSingularValues) {
    Rows a(2, 2, {0, 1, 1, 0}), v(2, 2);
    std::vector<double> w(2, NAN);
    int err = 0;
    svdDecompose(a.get(), v.get(), w.data(), 2, 2, &err);
    EXPECT_EQ(err, 0);
    // A separate copy of the matrix, because a holds U after the call.
    const double orig[2][2] = {{0, 1}, {1, 0}};
    // No double other than 1 lies within 1e-16 of 1, so this asks for exactly 1.
    for (u32 j = 0; j < 2; ++j) EXPECT_NEAR(w[j], 1.0, 1e-16);
    for (u32 i = 0; i < 2; ++i)
        for (u32 j = 0; j < 2; ++j)
            EXPECT_NEAR(a.at(i, 0) * w[0] * v.at(j, 0) + a.at(i, 1) * w[1] * v.at(j, 1),
                        orig[i][j], 1e-16);
}

TEST(LinalgSvd, NegativeDiagonalComesOutPositiveWithVNegated) {
    Rows a(3, 3, {-2, 0, 0, 0, 3, 0, 0, 0, -5}), v(3, 3);
    std::vector<double> w(3);
    int err = 0;
    svdDecompose(a.get(), v.get(), w.data(), 3, 3, &err);
    // Sorts a copy, because w[k] belongs to column k of U and V and the sum below needs that
    // pairing.
    std::vector<double> sorted = w;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<double>{2, 3, 5}));
    const double orig[3] = {-2, 3, -5};
    for (u32 i = 0; i < 3; ++i) {
        double sum = 0;
        // Diagonal element (i, i) of U*diag(w)*V^T, which is why both factors use row i. The
        // values in w are positive, so a minus sign has to come from U or V.
        for (u32 k = 0; k < 3; ++k) sum += a.at(i, k) * w[k] * v.at(i, k);
        EXPECT_EQ(sum, orig[i]);
    }
}

TEST(LinalgSvd, RankDeficientSystemsGetTheMinimumNormSolution) {
    // When many solutions fit equally well, the shortest is expected: x1 + x2 = 1 gives (0.5,
    // 0.5), not (1, 0). For the line fit the mean point is (1, 8/3), the slope (5/3 + 4/3) / 2 =
    // 1.5 and the intercept 8/3 - 1.5 = 7/6.
    struct {
        u32 m, p;
        std::vector<double> a, b, x;
        int err;
    } const cases[] = {
        // two equal columns: x1 + x2 = 1 is all the data say
        {3, 2, {1, 1, 2, 2, 3, 3}, {1, 2, 3}, {0.5, 0.5}, 24},
        {3, 2, {1, 1, 1, 1, 0, 0}, {2, 2, 0}, {1, 1}, 24},
        // under-determined: the same editing, no error
        {1, 2, {1, 1}, {2}, {1, 1}, 0},
        {2, 3, {1, 0, 0, 0, 1, 0}, {4, 5}, {4, 5, 0}, 0},
        // full rank, over-determined: fit of a line through (0,1), (1,3), (2,4)
        {3, 2, {1, 0, 1, 1, 1, 2}, {1, 3, 4}, {7.0 / 6, 1.5}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.m) + "x" + std::to_string(c.p));
        Rows a(c.m, c.p, c.a);
        std::vector<double> x(c.p, NAN);
        int err = 0;
        svdSolveKeep(a.get(), c.b.data(), x.data(), c.m, c.p, &err);
        EXPECT_EQ(err, c.err);
        for (u32 j = 0; j < c.p; ++j) EXPECT_NEAR(x[j], c.x[j], 1e-14);
        EXPECT_EQ(a.data, c.a);
    }
}

// diag(1, d): the singular values are exactly 1 and |d|, so the editing
// threshold 2^-52 * wmax can be met exactly.
TEST(LinalgSvd, SingularValueLimitIsTwoToTheMinus52) {
    struct {
        double d;
        int err;
    } const cases[] = {{kEps, 0}, {-kEps, 0}, {std::nextafter(kEps, 0.0), 24}, {0.0, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.d);
        Rows a(2, 2, {1, 0, 0, c.d});
        const double b[] = {3, 1};
        std::vector<double> x(2, NAN);
        int err = 0;
        svdSolve(a.get(), b, x.data(), 2, 2, &err);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(x[0], 3);
        // A singular value under the limit is dropped, which makes its component 0 instead of a
        // huge quotient. At the limit it still counts, and x[1] is 1 / d = 2^52 in size. The first
        // component is 3 either way.
        EXPECT_EQ(x[1], c.err ? 0 : 1 / c.d);
    }
}

TEST(LinalgSvd, NonConvergenceReportsThreeAndLeavesTheSolutionAlone) {
    // The NaN element is what keeps the iteration from converging.
    Rows a(3, 2, {1, 2, NAN, 4, 5, 6}), v(2, 2);
    std::vector<double> w(2);
    int err = 0;
    svdDecompose(a.get(), v.get(), w.data(), 3, 2, &err);
    EXPECT_EQ(err, 3);

    // A fresh matrix, since the call above works in place on a.
    Rows b2(3, 2, {1, 2, NAN, 4, 5, 6});
    const double rhs[] = {1, 2, 3};
    std::vector<double> x = {7, 8};
    err = 0;
    svdSolve(b2.get(), rhs, x.data(), 3, 2, &err);
    EXPECT_EQ(err, 3);
    EXPECT_EQ(x, (std::vector<double>{7, 8}));
}

// ---------------------------------------------------------------------------
// Allocation failure: every allocation of every routine is made to fail in
// turn; each gives 36 and leaves its outputs as they were (the sanitizer
// build checks that nothing leaks).

TEST(LinalgMemory, EveryFailedAllocationReports36AndChangesNothing) {
    // Symmetric, and each diagonal element exceeds the sum of the others in its row, as in 4 > 1 +
    // 0 + 2. The matrix is therefore regular, and no error for singularity can get in the way of
    // the expected 36.
    const std::vector<double> m4 = {4, 1, 0, 2, 1, 5, 1, 0, 0, 1, 6, 1, 2, 0, 1, 7};
    struct Routine {
        const char* name;
        // Runs the routine on fresh data; returns its outputs.
        std::function<std::vector<double>(int*)> run;
        // What run returns when an allocation fails: the starting values of the outputs. For the
        // in-place inversions that is the input matrix.
        std::vector<double> untouched;  // outputs when it fails
    };
    const std::vector<double> sentinel4 = {-1, -1, -1, -1};
    const std::vector<Routine> routines = {
        {"solveLinear",
         [&](int* err) {
             Rows a(4, 4, m4);
             std::vector<double> b = sentinel4;
             solveLinear(a.get(), b.data(), 4, err);
             return b;
         },
         sentinel4},
        {"solveLinearComplex",
         [&](int* err) {
             ComplexRows a(4, 4, m4, m4);
             std::vector<double> re = sentinel4, im = sentinel4;
             solveLinearComplex(a.re.get(), a.im.get(), re.data(), im.data(), 4, err);
             re.insert(re.end(), im.begin(), im.end());
             return re;
         },
         std::vector<double>(8, -1)},
        {"solveLinearRealComplex",
         [&](int* err) {
             Rows a(4, 4, m4);
             std::vector<double> re = sentinel4, im = sentinel4;
             solveLinearRealComplex(a.get(), re.data(), im.data(), 4, err);
             re.insert(re.end(), im.begin(), im.end());
             return re;
         },
         std::vector<double>(8, -1)},
        {"invertMatrix",
         [&](int* err) {
             Rows a(4, 4, m4);
             invertMatrix(a.get(), a.get(), 4, err);
             return a.data;
         },
         m4},
        {"invertMatrixComplex",
         [&](int* err) {
             ComplexRows a(4, 4, m4, std::vector<double>(16));
             invertMatrixComplex(a.re.get(), a.im.get(), a.re.get(), a.im.get(), 4, err);
             // Appending may move the buffer and leave the row pointers of a.re stale, so it comes
             // after the routine has finished and only data is used from then on.
             a.re.data.insert(a.re.data.end(), a.im.data.begin(), a.im.data.end());
             return a.re.data;
         },
         [&] {
             // The 16 elements of the real part, followed by 16 zeros for the imaginary part.
             std::vector<double> v = m4;
             v.resize(32, 0.0);
             return v;
         }()},
        {"svdSolveKeep",
         [&](int* err) {
             Rows a(4, 4, m4);
             const double b[] = {1, 2, 3, 4};
             std::vector<double> x = sentinel4;
             svdSolveKeep(a.get(), b, x.data(), 4, 4, err);
             return x;
         },
         sentinel4},
        {"svdDecompose",
         [&](int* err) {
             Rows a(4, 4, m4), v(4, 4);
             // Only the singular values are returned and compared; the matrix and V are not part
             // of this check.
             std::vector<double> w = sentinel4;
             svdDecompose(a.get(), v.get(), w.data(), 4, 4, err);
             return w;
         },
         sentinel4},
    };
    for (const Routine& r : routines) {
        SCOPED_TRACE(r.name);
        u32 failures = 0;
        // Moves the failure to the next allocation on every pass. A routine that allocates twice
        // fails for n = 0 and n = 1 and succeeds for n = 2, which ends the loop; 100 is just an
        // upper bound.
        for (std::uint64_t n = 0; n < 100; ++n) {
            int err = 0;
            std::vector<double> out;
            {
                // The inner block ends the guard's life before the results are examined and before
                // the next pass sets up another.
                heap::FailureGuard guard(n);
                out = r.run(&err);
            }
            if (err == 0) break;
            ++failures;
            EXPECT_EQ(err, 36) << "allocation " << n;
            EXPECT_EQ(out, r.untouched) << "allocation " << n;
        }
        // Without this, a routine that never met a failing allocation would leave the loop at n =
        // 0 and pass untested.
        EXPECT_GT(failures, 0u);
    }
}

// The determinants: a failure of their own work memory leaves the result
// alone; one inside the decomposition sets it to 0. Either way 36.
TEST(LinalgMemory, DeterminantsReport36WhenMemoryFails) {
    const std::vector<double> m4 = {4, 1, 0, 2, 1, 5, 1, 0, 0, 1, 6, 1, 2, 0, 1, 7};
    const std::function<std::vector<double>(int*)> routines[] = {
        [&](int* err) {
            Rows a(4, 4, m4);
            // NaN marks a result that was not written, which keeps it apart from the 0 stored on a
            // failure inside the decomposition.
            std::vector<double> det = {NAN};
            matrixDeterminant(a.get(), det.data(), 4, err);
            return det;
        },
        [&](int* err) {
            ComplexRows c(4, 4, m4, m4);
            std::vector<double> det = {NAN, NAN};
            matrixDeterminantComplex(c.re.get(), c.im.get(), &det[0], &det[1], 4, err);
            return det;
        },
    };
    for (const auto& run : routines) {
        u32 zeroed = 0, untouched = 0;
        for (std::uint64_t n = 0; n < 100; ++n) {
            int err = 0;
            std::vector<double> det;
            {
                heap::FailureGuard guard(n);
                det = run(&err);
            }
            if (err == 0) break;
            EXPECT_EQ(err, 36);
            if (std::isnan(det[0])) ++untouched;
            // Each part must be NaN or 0. The increment sits inside the condition and yields a
            // nonzero count, so it does not alter the outcome. A complex result adds 2 per
            // failure, which does not matter as the count is only compared with 0.
            for (double d : det) EXPECT_TRUE(std::isnan(d) || (d == 0 && ++zeroed));
        }
        // Both counts must be positive, which proves that the loop reached failures of the
        // determinant's own memory as well as failures inside the decomposition.
        EXPECT_GT(untouched, 0u);
        EXPECT_GT(zeroed, 0u);
    }
}

}  // namespace
