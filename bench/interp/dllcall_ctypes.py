#!/usr/bin/env python3
"""Python ctypes calling the library of the library-call benchmark
(bench/userlib/bench.c, built as libbench.so beside bench_dllcall): ns per
call of add(double, double) and of scaled_sum(double*, int, double, double)
with a vector of 8 doubles, for comparison with bench_dllcall.

Usage: bench/interp/dllcall_ctypes.py BUILD/bench/userlib/libbench.so"""
import ctypes
import sys
import timeit

N = 1000000


def ns_per_call(statement, names):
    best = min(timeit.repeat(statement, globals=names, number=N, repeat=3))
    empty = min(timeit.repeat("pass", number=N, repeat=3))
    return (best - empty) / N * 1e9


def main():
    lib = ctypes.CDLL(sys.argv[1])
    add = lib.add
    add.argtypes = [ctypes.c_double, ctypes.c_double]
    add.restype = ctypes.c_double
    scaled_sum = lib.scaled_sum
    scaled_sum.argtypes = [ctypes.POINTER(ctypes.c_double), ctypes.c_int, ctypes.c_double, ctypes.c_double]
    scaled_sum.restype = ctypes.c_double
    v = (ctypes.c_double * 8)(1, 2, 3, 4, 5, 6, 7, 8)
    names = {"add": add, "scaled_sum": scaled_sum, "v": v}
    print("ctypes add: %.1f ns per call" % ns_per_call("add(1.0, 1e-9)", names))
    print("ctypes scaled_sum: %.1f ns per call" % ns_per_call("scaled_sum(v, 8, 0.5, 1.0)", names))


main()
