#!/usr/bin/python3
"""Reference values for the least-squares fit tests.

Run with Debian's python3 (numpy):
    /usr/bin/python3 tools/numref/fit.py > tests/data/numlib/fit.txt

Each line is a key and its numbers; "set NAME" starts a case. Lines come
from numpy.polyfit (straight lines, weighted by 1/sigma), numpy.linalg.lstsq
(basis fits, rows divided by sigma), numpy.polynomial.chebyshev.chebfit on the
abscissas mapped onto [-1, 1] and numpy.polynomial.polynomial.polyfit for the
power coefficients; the power form of a given Chebyshev series comes from
cheb2poly composed with the mapping.
"""
import numpy as np
from numpy.polynomial import chebyshev as C
from numpy.polynomial import polynomial as P


def line(key, values):
    print(key, " ".join(repr(float(v)) for v in values))


def main():
    rng = np.random.default_rng(20261214)
    n = 25
    x = np.sort(rng.uniform(-2.0, 5.0, n))
    sigma = rng.uniform(0.05, 0.6, n)
    y_line = 1.5 - 0.75 * x + rng.normal(0.0, 1.0, n) * sigma
    y_curve = np.exp(-0.3 * x) * np.cos(x) + rng.normal(0.0, 1.0, n) * sigma

    print("set data")
    line("x", x)
    line("sigma", sigma)
    line("yline", y_line)
    line("ycurve", y_curve)

    print("set line")
    b, a = np.polyfit(x, y_line, 1)
    line("plain", [a, b])
    b, a = np.polyfit(x, y_line, 1, w=1.0 / sigma)
    line("weighted", [a, b])

    # Basis 1, sin x, exp(-x/2), x^2.
    design = np.column_stack([np.ones(n), np.sin(x), np.exp(-x / 2), x * x])
    print("set basis")
    line("plain", np.linalg.lstsq(design, y_curve, rcond=None)[0])
    line("weighted", np.linalg.lstsq(design / sigma[:, None], y_curve / sigma,
                                     rcond=None)[0])

    xmin, xmax = x.min(), x.max()
    scale = 2.0 / (xmax - xmin)
    mid = (xmax + xmin) * 0.5
    t = x * scale - mid * scale
    for terms in (1, 2, 4, 6):
        print("set cheb%d" % terms)
        line("plain", C.chebfit(t, y_curve, terms - 1))
        line("weighted", C.chebfit(t, y_curve, terms - 1, w=1.0 / sigma))
        line("power", P.polyfit(x, y_curve, terms - 1))
        line("powerweighted", P.polyfit(x, y_curve, terms - 1, w=1.0 / sigma))

    # A given series converted with a given mapping.
    print("set convert")
    c = [0.7, -1.2, 0.4, 2.5, -0.3]
    scale, mid = 0.8, -1.5
    power_t = P.Polynomial(C.cheb2poly(c))
    power_x = power_t(P.Polynomial([-mid * scale, scale]))
    line("cheb", c)
    line("map", [scale, mid])
    line("power", power_x.coef)


if __name__ == "__main__":
    main()
