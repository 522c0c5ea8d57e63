#!/usr/bin/python3
# Derives the small-argument rational functions of J0, J1, Y0 and Y1 used by
# values/numlib/bessel.cpp below 8: for z = x*x in [0, 64], a numerator of
# degree 9 over a monic denominator of degree 9, fitted to
#   J0:  J0(x)
#   J1:  J1(x) / x                                   (applied as x*P/Q)
#   Y0:  Y0(x) - (2/pi) ln(x) J0(x)
#   Y1:  (Y1(x) - (2/pi) (J1(x) ln(x) - 1/x)) / x    (applied as x*P/Q)
# The three last are entire functions of z, so a rational in z fits them.
#
# It also derives the order-1 Hankel phase amplitude used from 8 on: with
# y = (8/x)^2, Q1(x) = (8/x) PQ1(y)/QQ1(y), degree 5 over monic degree 5, where
# J1 = sqrt(2/(pi x)) (P1 cos chi - Q1 sin chi), chi = x - 3 pi/4. (The
# published set of this form is good to only 3e-13 near x = 8; the P1 set,
# W. J. Cody's order-0 sets and this one are all within 1e-17.)
#
# Method: values from mpmath at 50 digits on Chebyshev points; the linearised
# fit P(z) - f(z) Q(z) = 0 solved by least squares and iterated with the
# weights 1/Q (Sanathanan-Koerner), then Lawson's reweighting pulls the error
# towards equal ripple. The error is weighted so that it is the absolute error
# of the function itself (times x for J1 and Y1). Prints the coefficients in
# ascending powers of z, 21 significant digits (enough for the 64-bit
# mantissa of long double), and the largest absolute error found on a dense
# grid with the coefficients rounded to long double precision.
#
# Run: /usr/bin/python3 tools/numref/special_coeffs.py
import mpmath as mp

mp.mp.dps = 50
DEG = 9
ZMAX = 64
NODES = 260


def target(name, x):
    x = mp.mpf(x)
    two_pi = 2 / mp.pi
    if name == "J0":
        return mp.besselj(0, x)
    if name == "J1":
        return mp.besselj(1, x) / x
    if name == "Y0":
        return mp.bessely(0, x) - two_pi * mp.log(x) * mp.besselj(0, x)
    if name == "Y1":
        return (mp.bessely(1, x) - two_pi * (mp.besselj(1, x) * mp.log(x) - 1 / x)) / x
    raise ValueError(name)


def weight(name, x):
    # Error of the applied function: x*P/Q for J1 and Y1.
    return mp.mpf(x) if name in ("J1", "Y1") else mp.mpf(1)


def nodes():
    # Chebyshev points on (0, ZMAX) in z, kept off the ends (f is evaluated
    # at x > 0 only; the ends are checked on the dense grid afterwards).
    return [ZMAX * (1 - mp.cos(mp.pi * (k + mp.mpf(0.5)) / NODES)) / 2 for k in range(NODES)]


def poly(c, t):
    s = mp.mpf(0)
    for a in reversed(c):
        s = s * t + a
    return s


def fit(name):
    ts = [z / ZMAX for z in nodes()]          # fit in t = z/64 for conditioning
    fs = [target(name, mp.sqrt(t * ZMAX)) for t in ts]
    ws = [weight(name, mp.sqrt(t * ZMAX)) for t in ts]
    p, q = fit_points(ts, fs, ws, DEG)
    # back to z: P(z) = 64^9 Pt(z/64), Q(z) = 64^9 Qt(z/64), Q stays monic
    pz = [p[k] * mp.mpf(ZMAX) ** (DEG - k) for k in range(DEG + 1)]
    qz = [q[k] * mp.mpf(ZMAX) ** (DEG - k) for k in range(DEG + 1)]
    return pz, qz


def fit_points(ts, fs, ws, DEG):
    q = [mp.mpf(0)] * DEG + [mp.mpf(1)]       # monic in t
    extra = [mp.mpf(1)] * len(ts)
    p = None
    for it in range(40):
        rows, rhs = [], []
        for t, f, w, e in zip(ts, fs, ws, extra):
            s = w * e / poly(q, t)
            rows.append([s * t ** k for k in range(DEG + 1)] + [-s * f * t ** k for k in range(DEG)])
            rhs.append(s * f * t ** DEG)
        sol, _ = mp.qr_solve(mp.matrix(rows), mp.matrix(rhs))
        p = [sol[k] for k in range(DEG + 1)]
        q = [sol[DEG + 1 + k] for k in range(DEG)] + [mp.mpf(1)]
        errs = [abs(w * (f - poly(p, t) / poly(q, t))) for t, f, w in zip(ts, fs, ws)]
        if it >= 8:                           # Lawson step after SK settled
            extra = [e * mp.sqrt(er / max(errs)) + mp.mpf(10) ** -40 for e, er in zip(extra, errs)]
    return p, q


def hankel_q1(x):
    chi = x - 3 * mp.pi / 4
    j, y = mp.besselj(1, x), mp.bessely(1, x)
    return mp.sqrt(mp.pi * x / 2) * (y * mp.cos(chi) - j * mp.sin(chi))


def fit_hankel_q1():
    n = 120
    ys = [(1 - mp.cos(mp.pi * (k + mp.mpf(0.5)) / n)) / 2 for k in range(n)]
    xs = [8 / mp.sqrt(y) for y in ys]
    fs = [hankel_q1(x) * x / 8 for x in xs]
    ws = [8 / x for x in xs]                  # the error enters as (8/x) PQ/QQ
    p, q = fit_points(ys, fs, ws, 5)
    worst = 0
    for i in range(1, 401):
        x = 8 / (1 - mp.mpf(i - 1) / 400)
        y = (8 / x) ** 2
        approx = (8 / x) * poly([to_long_double(c) for c in p], y) / poly([to_long_double(c) for c in q], y)
        worst = max(worst, abs(hankel_q1(x) - approx))
    return p, q, worst


def to_long_double(v):
    # Round to a 64-bit mantissa, as the C++ literal with an L suffix does.
    m, e = mp.frexp(v)
    return mp.ldexp(mp.nint(m * 2 ** 64), e - 64)


def check(name, pz, qz):
    pl = [to_long_double(c) for c in pz]
    ql = [to_long_double(c) for c in qz]
    worst = 0
    for i in range(1, 2001):
        x = mp.mpf(8) * i / 2000
        z = x * x
        err = abs(weight(name, x) * (target(name, x) - poly(pl, z) / poly(ql, z)))
        worst = max(worst, err)
    qmin = min(poly(ql, mp.mpf(ZMAX) * i / 400) for i in range(401))
    return worst, qmin


if __name__ == "__main__":
    p, q, worst = fit_hankel_q1()
    print("Q1 Hankel set: max abs error for x >= 8 %s" % mp.nstr(worst, 3))
    print("  PQ1: " + ",\n       ".join(mp.nstr(c, 21, min_fixed=1, max_fixed=0) + "L" for c in p))
    print("  QQ1: " + ",\n       ".join(mp.nstr(c, 21, min_fixed=1, max_fixed=0) + "L" for c in q))
    for name in ("J0", "J1", "Y0", "Y1"):
        pz, qz = fit(name)
        worst, qmin = check(name, pz, qz)
        print("%s: max abs error on (0, 8] %s, min Q on [0, 64] %s" % (name, mp.nstr(worst, 3), mp.nstr(qmin, 5)))
        print("  P: " + ",\n     ".join(mp.nstr(c, 21, min_fixed=1, max_fixed=0) + "L" for c in pz))
        print("  Q: " + ",\n     ".join(mp.nstr(c, 21, min_fixed=1, max_fixed=0) + "L" for c in qz))
