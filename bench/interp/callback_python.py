#!/usr/bin/python3
"""The Python sides of bench_callback (bench/interp/callback.cpp), on the same
machine: one call-back round trip library -> Python function -> library
through ctypes CFUNCTYPE on the benchmark's library (call_back_loop of
bench/userlib/bench.c); and scipy's brentq and quad calling a Python
function (x x - 2 to a root from [0, 2], sin over [0, pi], tolerance 1e-6),
in evaluations of the function per second.

Usage: bench/interp/callback_python.py BUILD/bench/userlib/libbench.so
(Debian's python3 with python3-scipy: scripts/deps.sh numref)"""
import ctypes
import math
import sys
import time

from scipy.integrate import quad
from scipy.optimize import brentq

N = 1000000
REPEATS = 3


def best_of(run):
    best = None
    for _ in range(REPEATS):
        start = time.perf_counter()
        count = run()
        elapsed = time.perf_counter() - start
        if best is None or elapsed < best[0]:
            best = (elapsed, count)
    return best


def main():
    lib = ctypes.CDLL(sys.argv[1])
    callback_type = ctypes.CFUNCTYPE(ctypes.c_double, ctypes.c_double)
    loop = lib.call_back_loop
    loop.argtypes = [callback_type, ctypes.c_int]
    loop.restype = ctypes.c_double
    identity = callback_type(lambda x: x)
    elapsed, _ = best_of(lambda: loop(identity, N))
    print("ctypes CFUNCTYPE call-back: %.1f ns per call" % (elapsed / N * 1e9))

    calls = [0]

    def square2(x):
        calls[0] += 1
        return x * x - 2

    def sine(x):
        calls[0] += 1
        return math.sin(x)

    def roots():
        calls[0] = 0
        for _ in range(2000):
            brentq(square2, 0.0, 2.0, xtol=1e-6)
        return calls[0]

    def integrals():
        calls[0] = 0
        for _ in range(200):
            quad(sine, 0.0, math.pi, epsabs=0, epsrel=1e-6)
        return calls[0]

    for name, run, each in (("brentq", roots, 2000), ("quad", integrals, 200)):
        elapsed, count = best_of(run)
        print("scipy %s: %.2f M evaluations/s (%d per call)" % (name, count / elapsed / 1e6, count // each))


main()
