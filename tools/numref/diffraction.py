"""The diffraction integral as the value engine defines it, for the scripts
that make reference values (dataarray.py, builtins.py): the field u sampled
at (xs[j], ys[i]) is summed with trapezoid weights into the points
(xo[b], yo[a]) of a plane at distance z, wavelength lam:
    e = z / (i lam) * sum w u exp(i k r) / r^2,  k = 2 pi / lam.
"""
import numpy as np


def weights(grid):
    n = len(grid)
    if n < 2:
        return np.ones(1)
    w = np.zeros(n)
    w[0] = (grid[1] - grid[0]) / 2
    w[-1] = (grid[-1] - grid[-2]) / 2
    for i in range(1, n - 1):
        w[i] = (grid[i + 1] - grid[i - 1]) / 2
    return w


def diffraction(u, xs, ys, xo, yo, z, lam):
    k = 2 * np.pi / lam
    wy, wx = weights(ys), weights(xs)
    e = np.zeros((len(yo), len(xo)), dtype=complex)
    for a, y in enumerate(yo):
        for b, x in enumerate(xo):
            r2 = (xs[None, :] - x) ** 2 + (ys[:, None] - y) ** 2 + z * z
            e[a, b] = z / (1j * lam) * np.sum(wy[:, None] * wx[None, :] * u * np.exp(1j * k * np.sqrt(r2)) / r2)
    return e
