#!/usr/bin/python3
"""Reference values for the real array's numerical operations.

Run with Debian's python3 (scipy, numpy):
    /usr/bin/python3 tools/numref/realarray.py > tests/data/realarray.txt

Each line is a key and its numbers; "set NAME" starts a new case. Natural
cubic splines come from scipy.interpolate.CubicSpline(bc_type='natural');
fits from numpy's weighted least squares; linear systems from
numpy.linalg.solve and numpy.linalg.lstsq.
"""
import numpy as np
from numpy.polynomial import chebyshev as C
from numpy.polynomial import polynomial as P
from scipy.interpolate import CubicSpline


def line(key, values):
    print(key, " ".join(repr(float(v)) for v in np.ravel(values)))


def spline_case(name, xs, ys, points):
    xs = np.asarray(xs, float)
    ys = np.asarray(ys, float)
    # scipy wants increasing abscissas; the spline of a decreasing table is
    # the same curve, so it is built on the reversed table.
    order = np.argsort(xs)
    cs = CubicSpline(xs[order], ys[order], bc_type="natural", extrapolate=True)
    print("set", name)
    line("x", xs)
    line("y", ys)
    line("points", points)
    inside = [p if xs.min() <= p <= xs.max() else np.nan for p in points]
    lin = [np.interp(p, xs[order], ys[order]) for p in inside]
    line("linear", lin)
    line("spline", cs(points))
    line("running", [cs.integrate(xs[0], x) for x in xs])
    line("derivative", cs(xs, 1))


def fits():
    rng = np.random.default_rng(20261214)
    xs = np.linspace(-1.0, 3.0, 12) + rng.uniform(-0.05, 0.05, 12)
    ys = 0.5 - 1.25 * xs + 0.3 * xs**2 + rng.normal(0, 0.05, 12)
    sig = rng.uniform(0.5, 2.0, 12)
    print("set fit")
    line("x", xs)
    line("y", ys)
    line("sigma", sig)
    # Straight line: numpy weights multiply the residuals, so w = 1 / sigma.
    b, a = np.polyfit(xs, ys, 1, w=1 / sig)
    line("line_weighted", [a, b])
    b, a = np.polyfit(xs, ys, 1)
    line("line", [a, b])
    line("power3", P.polyfit(xs, ys, 2, w=1 / sig))
    lo, hi = xs.min(), xs.max()
    t = (2 * xs - (lo + hi)) / (hi - lo)
    line("cheb3", C.chebfit(t, ys, 2, w=1 / sig))
    basis = np.column_stack([np.ones_like(xs), xs, np.sin(xs)])
    coef = np.linalg.lstsq(basis / sig[:, None], ys / sig, rcond=None)[0]
    line("basis_sin", coef)


def systems():
    a = np.array([[4.0, -2.0, 1.0, 0.5], [3.0, 6.0, -4.0, 2.0], [2.0, 1.0, 8.0, -1.0], [1.0, -3.0, 2.0, 7.0]])
    b = np.array([1.0, -2.0, 3.0, 0.25])
    print("set solve")
    line("a", a)
    line("b", b)
    line("x", np.linalg.solve(a, b))
    m = np.array([[1.0, 0.5, -1.0], [2.0, -1.0, 0.25], [0.5, 3.0, 1.0], [-1.0, 2.0, 2.0], [3.0, 0.0, -2.0]])
    r = np.array([1.0, 2.0, -1.0, 0.5, 4.0])
    print("set lstsq")
    line("a", m)
    line("b", r)
    line("x", np.linalg.lstsq(m, r, rcond=None)[0])


xs = [0.0, 0.4, 1.1, 1.5, 2.3, 3.0, 3.2, 4.5]
spline_case("increasing", xs, np.sin(xs) + 0.1 * np.array(xs), [-0.5, 0.0, 0.2, 1.1, 1.9, 2.95, 4.5, 5.0])
xd = [5.0, 4.2, 3.0, 2.5, 1.0, 0.0]
spline_case("decreasing", xd, np.exp(-np.array(xd) / 2), [5.5, 4.9, 3.3, 2.5, 0.7, -0.3])
fits()
systems()
