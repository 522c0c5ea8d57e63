// Bessel functions of integer order. J0, J1, Y0, Y1: rational functions of
// x^2 below 8, the Hankel asymptotic form with rational amplitudes from 8 on.
// Higher orders by recurrence: upward for J where the order is below |x|,
// Miller's downward recurrence otherwise, and always upward for Y.
#include <cmath>
#include <cstdint>
#include <limits>

#include "values/numlib/special.h"
#include "values/numlib/special_bits.h"
#include "values/signword.h"

namespace {

using special_bits::kPi;

constexpr long double kTwoOverPi = 0.636619772367581343075535053490057448L;
constexpr long double kPiOver4 = kPi / 4;
constexpr long double kThreePiOver4 = 3 * kPi / 4;

// Small-argument sets, ascending powers of z = x^2 on [0, 64]: a numerator of
// degree 9 over a monic denominator of degree 9. Fitted with
// tools/numref/special_coeffs.py (linearised least squares iterated to near
// minimax against 50-digit values); largest absolute error on (0, 8], with
// the coefficients rounded to long double: J0 1.8e-18, J1 8e-20 (of x P/Q),
// Y0 2.9e-18, Y1 2.3e-18. The denominators have no zero on [0, 64].
// J0 = P/Q; P and Q share their constant term so that J0(0) = 1.
constexpr long double kJ0P[10] = {
    1.64155640098769700351e+24L,  -3.94356059341146537639e+23L, 2.17201889941676035645e+22L,
    -4.81486109873572467712e+20L, 5.34545888650259220925e+18L,  -3.30153973406503039163e+16L,
    1.18739097841493364854e+14L,  -2.47985180665403469306e+11L, 2.80314968957708235665e+8L,
    -1.33662587398149445228e+5L};
constexpr long double kJ0Q[10] = {
    1.64155640098769700351e+24L, 1.60330409057777132383e+22L, 7.91304551792661939861e+19L,
    2.61316586044136060253e+17L, 6.42960917864244714933e+14L, 1.23767320300890747865e+12L,
    1.89301238756846415738e+9L,  2.26338163544150615769e+6L,  1.97401942319112366514e+3L,
    1.0L};
// J1 = x P/Q (P/Q = 1/2 at 0).
constexpr long double kJ1P[10] = {
    1.88687099382023600516e+24L,  -2.18624509212169872881e+23L, 7.75238465512392700709e+21L,
    -1.24637096931741499063e+20L, 1.07205268781206148825e+18L,  -5.35239132444541855217e+15L,
    1.6032737534539453713e+13L,   -2.85205280246733272988e+10L, 2.79472724293440249272e+7L,
    -1.17187675913105624639e+4L};
constexpr long double kJ1Q[10] = {
    3.77374198764047201031e+24L, 3.44687300307192555275e+22L, 1.58454378460302567988e+20L,
    4.85180067964083441386e+17L, 1.10108497888167051702e+15L, 1.9429828644526154077e+12L,
    2.70402023051247054992e+9L,  2.91425365869055135655e+6L,  2.26212708006074798174e+3L,
    1.0L};
// Y0 = P/Q + (2/pi) ln(x) J0(x).
constexpr long double kY0P[10] = {
    -9.27104807571879839453e+22L, 2.22179702001015904884e+23L,  -1.79750304290678621198e+22L,
    4.86723919067047739635e+20L,  -6.16646914666554440473e+18L, 4.19853907291584108412e+16L,
    -1.63039025937809341413e+14L, 3.62611606234685015848e+11L,  -4.32207489221434393622e+8L,
    2.157008452569280277e+5L};
constexpr long double kY0Q[10] = {
    1.25616646864059518468e+24L, 1.25063320144561518992e+22L, 6.30124792297821999504e+19L,
    2.12799158223969670664e+17L, 5.3653316876017979601e+14L,  1.06097440813952661327e+12L,
    1.67220965844014537952e+9L,  2.06877991268980230277e+6L,  1.87789317769797924831e+3L,
    1.0L};
// Y1 = x P/Q + (2/pi) (J1(x) ln(x) - 1/x).
constexpr long double kY1P[10] = {
    -5.75483008315218253293e+23L, 1.54175067946285992304e+23L,  -7.21566710094444604044e+21L,
    1.36471375261274081976e+20L,  -1.31423611358294125858e+18L, 7.1500850163122214651e+15L,
    -2.29451213075470942599e+13L, 4.32205923451426975037e+10L,  -4.44650261702891676689e+7L,
    1.94476716385699976538e+4L};
constexpr long double kY1Q[10] = {
    2.93528281184997785945e+24L, 2.73068535303026543837e+22L, 1.28033172690644556322e+20L,
    4.00490379117623713126e+17L, 9.3026038467784903249e+14L,  1.68399086880284590063e+12L,
    2.41102133335445944001e+9L,  2.68312662760369432736e+6L,  2.16165985984544807189e+3L,
    1.0L};

// Hankel amplitudes in y = (8/x)^2, ascending powers: J = sqrt(2/(pi x))
// (PP/QP cos chi - (8/x) PQ/QQ sin chi), Y likewise with sin and cos
// exchanged. Order 0: W. J. Cody's sets; order 1: Hart's PP1/QP1 and a PQ1/QQ1
// of the same form fitted by tools/numref/special_coeffs.py, because the
// published PQ1/QQ1 is off by up to 3e-13 near x = 8. All within 1e-17.
constexpr long double kPP0[6] = {2.2779090197304684302e+04L, 4.1345386639580765797e+04L,
                                 2.1170523380864944322e+04L, 3.4806486443249270347e+03L,
                                 1.5376201909008354296e+02L, 8.8961548424210455236e-01L};
constexpr long double kQP0[6] = {2.2779090197304684318e+04L, 4.1370412495510416640e+04L,
                                 2.1215350561880115730e+04L, 3.5028735138235608207e+03L,
                                 1.5711159858080893649e+02L, 1.0L};
constexpr long double kPQ0[6] = {-8.9226600200800094098e+01L, -1.8591953644342993800e+02L,
                                 -1.1183429920482737611e+02L, -2.2300261666214198472e+01L,
                                 -1.2441026745835638459e+00L, -8.8033303048680751817e-03L};
constexpr long double kQQ0[6] = {5.7105024128512061905e+03L, 1.1951131543434613647e+04L,
                                 7.2642780169211018836e+03L, 1.4887231232283756582e+03L,
                                 9.0593769594993125859e+01L, 1.0L};
// Published as f64 values; kept exactly so (no L suffix).
constexpr long double kPP1[6] = {35224.66491336798,  62758.84524716128,  31353.963110915956,
                                 4985.4832060594335, 211.15291828539623, 1.2571716929145342};
constexpr long double kQP1[6] = {35224.66491336798, 62694.34695935605,  31240.406381904104,
                                 4930.396490181089, 203.07751891347593, 1.0};
constexpr long double kPQ1[6] = {3.87664423321972784824e+2L, 7.77650596039694780592e+2L,
                                 4.49422761538841425702e+2L, 8.59805541693411211148e+1L,
                                 4.63341289103310351728e+0L, 3.52431299930626533309e-2L};
constexpr long double kQQ1[6] = {8.27017436420208712305e+3L, 1.66252133790973941457e+4L,
                                 9.65722161933592010392e+3L, 1.87267523127303406702e+3L,
                                 1.05403208767369947878e+2L, 1.0L};

template <int N>
long double poly(const long double (&c)[N], long double z) {
    long double s = c[N - 1];
    for (int k = N - 2; k >= 0; --k) s = s * z + c[k];
    return s;
}

struct Hankel {
    long double scale;  // sqrt((2/pi)/ax)
    long double p, q;   // PP/QP and (8/ax) PQ/QQ
    long double chi;
};

Hankel hankel(long double ax, long double phase, const long double (&pp)[6],
              const long double (&qp)[6], const long double (&pq)[6], const long double (&qq)[6]) {
    long double zz = 8.0L / ax;
    long double y = zz * zz;
    return {sqrtl(kTwoOverPi / ax), poly(pp, y) / poly(qp, y), zz * poly(pq, y) / poly(qq, y),
            ax - phase};
}

constexpr double kNegInf = -std::numeric_limits<double>::infinity();

// Y_n at x > 0 by upward recurrence; once it overflows the infinity is kept
// (a further step would give inf - inf).
long double besselYUp(std::int64_t order, double x) {
    long double ym = besselY0(x);
    if (order == 0) return ym;
    long double y = besselY1(x);
    long double tox = 2.0L / x;
    for (std::int64_t k = 1; k < order && std::isfinite(y); ++k) {
        long double yp = k * tox * y - ym;
        ym = y;
        y = yp;
    }
    return y;
}

}  // namespace

long double besselJ0(double x) {
    long double ax = std::fabs(x);
    if (ax < 8) {
        long double z = ax * ax;
        return poly(kJ0P, z) / poly(kJ0Q, z);
    }
    Hankel h = hankel(ax, kPiOver4, kPP0, kQP0, kPQ0, kQQ0);
    return h.scale * (h.p * cosl(h.chi) - h.q * sinl(h.chi));
}

long double besselJ1(double x) {
    long double ax = std::fabs(x);
    if (ax < 8) {
        long double z = ax * ax;
        return x * poly(kJ1P, z) / poly(kJ1Q, z);
    }
    Hankel h = hankel(ax, kThreePiOver4, kPP1, kQP1, kPQ1, kQQ1);
    long double j = h.scale * (h.p * cosl(h.chi) - h.q * sinl(h.chi));
    return signword::isStrictlyNegative(x) ? -j : j;
}

long double besselY0(double x) {
    if (x < 8) {
        long double z = static_cast<long double>(x) * x;
        return poly(kY0P, z) / poly(kY0Q, z) + kTwoOverPi * logl(x) * besselJ0(x);
    }
    Hankel h = hankel(x, kPiOver4, kPP0, kQP0, kPQ0, kQQ0);
    return h.scale * (h.p * sinl(h.chi) + h.q * cosl(h.chi));
}

long double besselY1(double x) {
    if (x < 8) {
        long double z = static_cast<long double>(x) * x;
        return x * poly(kY1P, z) / poly(kY1Q, z) +
               kTwoOverPi * (besselJ1(x) * logl(x) - 1.0L / x);
    }
    Hankel h = hankel(x, kThreePiOver4, kPP1, kQP1, kPQ1, kQQ1);
    return h.scale * (h.p * sinl(h.chi) + h.q * cosl(h.chi));
}

void besselJn(int order, const double* xs, double* out, std::uint32_t count) {
    std::int64_t n = order < 0 ? -static_cast<std::int64_t>(order) : order;
    bool negateOddOrder = order < 0 && (n & 1);  // J_-n = (-1)^n J_n
    if (n <= 1) {
        for (std::uint32_t i = 0; i < count; ++i) {
            long double j = n == 0 ? besselJ0(xs[i]) : besselJ1(xs[i]);
            out[i] = static_cast<double>(negateOddOrder ? -j : j);
        }
        return;
    }
    // Miller's start index, the same for every element: far enough above the
    // order that the backward recurrence has settled to ~1e-16 relative.
    const std::int64_t m =
        2 * ((n + static_cast<std::int64_t>(std::sqrt(300.0 * static_cast<double>(n)))) / 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        double x = xs[i];
        long double ax = std::fabs(x);
        long double ans;
        if (ax == 0) {
            ans = 0;
        } else if (n < ax) {
            // Upward recurrence is stable while the order stays below x.
            long double tox = 2.0L / ax;
            long double bjm = besselJ0(static_cast<double>(ax));
            long double bj = besselJ1(static_cast<double>(ax));
            for (std::int64_t k = 1; k < n; ++k) {
                long double bjp = k * tox * bj - bjm;
                bjm = bj;
                bj = bjp;
            }
            ans = bj;
        } else {
            long double tox = 2.0L / ax;
            long double bj = 1, bjp = 0, sum = 0;
            bool addToSum = false;
            ans = 0;
            for (std::int64_t j = m; j > 0; --j) {
                long double bjm = j * tox * bj - bjp;
                bjp = bj;
                bj = bjm;
                if (fabsl(bj) > 1e100L) {  // renormalise to avoid overflow
                    bj *= 1e-100L;
                    bjp *= 1e-100L;
                    ans *= 1e-100L;
                    sum *= 1e-100L;
                }
                if (addToSum) sum += bj;
                addToSum = !addToSum;
                if (j == n) ans = bjp;
            }
            ans /= 2.0L * sum - bj;  // J0 + 2 (J2 + J4 + ...) = 1
        }
        if ((n & 1) && signword::isStrictlyNegative(x)) ans = -ans;
        out[i] = static_cast<double>(negateOddOrder ? -ans : ans);
    }
}

void besselYn(int order, const double* xs, double* out, std::uint32_t count) {
    std::int64_t n = order < 0 ? -static_cast<std::int64_t>(order) : order;
    bool negate = order < 0 && (n & 1);  // Y_-n = (-1)^n Y_n
    for (std::uint32_t i = 0; i < count; ++i) {
        double x = xs[i];
        if (signword::high(x) < 1) {
            out[i] = kNegInf;  // zero, negative, or too small to divide by
            continue;
        }
        long double y = besselYUp(n, x);
        out[i] = static_cast<double>(negate ? -y : y);
    }
}

void reservedOrderFunctionA(int, const double*, double*, std::uint32_t) {}
void reservedOrderFunctionB(int, const double*, double*, std::uint32_t) {}
