#!/usr/bin/python3
"""Reference values for the spline and linear-interpolation tests.

Run with Debian's python3 (scipy, numpy):
    /usr/bin/python3 tools/numref/spline.py > tests/data/numlib/spline.txt

Each line is a key and its numbers; "set NAME" starts a new table. The
natural cubic spline comes from scipy.interpolate.CubicSpline with
bc_type='natural' (which extends the end cubics beyond the table, as the
library does); linear values from numpy.interp inside the table and the end
lines outside it.
"""
import numpy as np
from scipy.interpolate import CubicSpline


def fmt(v):
    return repr(float(v))


def line(key, values):
    print(key, " ".join(fmt(v) for v in values))


def linear(xs, ys, p):
    if p < xs[0]:
        return ys[0] + (ys[1] - ys[0]) / (xs[1] - xs[0]) * (p - xs[0])
    if p > xs[-1]:
        return ys[-2] + (ys[-1] - ys[-2]) / (xs[-1] - xs[-2]) * (p - xs[-2])
    return np.interp(p, xs, ys)


def table(name, xs, ys, points, limits, zero=False):
    xs = np.asarray(xs, dtype=float)
    ys = np.asarray(ys, dtype=float)
    cs = CubicSpline(xs, ys, bc_type="natural", extrapolate=True)
    print("set", name)
    line("x", xs)
    line("y", ys)
    line("c", cs.c[1])
    line("points", points)
    line("spline", cs(points))
    line("linear", [linear(xs, ys, p) for p in points])
    line("deriv", cs(xs, 1))
    line("running", [cs.integrate(xs[0], x) for x in xs])
    line("total", [cs.integrate(xs[0], xs[-1])])
    for lo, hi in limits:
        a = min(max(lo, xs[0]), xs[-1])
        b = min(max(hi, xs[0]), xs[-1])
        line("between", [lo, hi, cs.integrate(a, b)])
    if zero:
        roots = [r for r in cs.roots(extrapolate=False) if xs[0] <= r <= xs[-1]]
        line("zero", [min(roots)])


def main():
    # Unevenly spaced samples of a smooth function; points outside, on the
    # samples, between them, unsorted and repeated.
    xs = [0.0, 0.3, 0.7, 1.2, 1.25, 2.0, 2.9, 3.1, 3.8, 4.4, 5.0]
    ys = [np.sin(x) + 0.3 * x for x in xs]
    points = [-0.7, 0.0, 0.15, 0.3, 0.31, 1.22, 1.9, 2.0, 2.95, 4.9, 5.0, 5.6,
              3.5, 0.05, 4.0, 1.3, 1.3, 7.0]
    limits = [(0.1, 0.2), (0.5, 4.2), (4.2, 0.5), (-3.0, 10.0), (1.21, 1.24),
              (2.0, 3.1)]
    table("smooth", xs, ys, points, limits)

    # The worked example with known coefficients.
    table("example", [0.0, 1.0, 2.5, 3.0, 5.0], [1.0, 2.0, 0.0, 4.0, 3.0],
          [-1.0, 0.5, 2.7, 4.0, 6.0], [(0.5, 4.0), (-3.0, 10.0)])

    # Zero crossings: the worked example and a cosine on an uneven grid.
    table("zero1", [0.0, 1.0, 2.0, 3.0], [-1.0, -0.5, 0.5, 2.0], [1.5], [],
          zero=True)
    xs = [0.0, 0.4, 0.9, 1.3, 1.5, 1.8, 2.6, 3.0]
    table("zero2", xs, [np.cos(x) for x in xs], [1.6], [], zero=True)


if __name__ == "__main__":
    main()
