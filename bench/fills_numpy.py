#!/usr/bin/python3
"""Fills 10^6 values through this library's fill exports (loaded with ctypes,
one call each) and with numpy's Generator(MT19937), in the same run, and
prints both times, their ratio and the target.

    /usr/bin/python3 bench/fills_numpy.py [build/libsiminput.so]

Each time is the smallest processor time of one fill over repeated fills; the
two sides alternate so that a change of load reaches both.
"""
import ctypes
import sys
import time

import numpy as np

COUNT = 10**6
REPEATS = 15


def best_times(ours, theirs):
    """Smallest processor times of the two calls, taken in turn."""
    best = [float("inf"), float("inf")]
    for _ in range(REPEATS):
        for k, call in enumerate((ours, theirs)):
            start = time.process_time()
            call()
            best[k] = min(best[k], time.process_time() - start)
    return best


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else "build/libsiminput.so"
    lib = ctypes.CDLL(path)
    int32, double = ctypes.c_int32, ctypes.c_double
    stream = int32(lib.StreamNew(ctypes.byref(int32(123)), ctypes.byref(int32(0))))
    if stream.value < 1:
        sys.exit("StreamNew failed")
    count = int32(COUNT)
    out = np.empty(COUNT)
    cells = out.ctypes.data_as(ctypes.POINTER(double))
    generator = np.random.Generator(np.random.MT19937(123))

    def fill(name, *parameters):
        function = getattr(lib, name)
        function.restype = int32
        arguments = [ctypes.byref(stream), ctypes.byref(count), cells] + [ctypes.byref(double(p)) for p in parameters]

        def call():
            if function(*arguments) != COUNT:
                sys.exit(f"{name} failed")
        return call

    rows = [
        ("NormMTFill(0, 1)", fill("NormMTFill", 0.0, 1.0), "standard_normal", lambda: generator.standard_normal(COUNT),
         1.0),
        ("ExpoMTFill(1)", fill("ExpoMTFill", 1.0), "exponential", lambda: generator.exponential(size=COUNT), 1.0),
        ("GammMTFill(2.5, 1)", fill("GammMTFill", 2.5, 1.0), "gamma(2.5)", lambda: generator.gamma(2.5, size=COUNT),
         1.25),
        ("BetaMTFill(2, 3)", fill("BetaMTFill", 2.0, 3.0), "beta(2, 3)", lambda: generator.beta(2.0, 3.0, size=COUNT),
         1.25),
    ]
    print(f"{'ours':20} {'numpy':16} {'ms ours':>8} {'ms numpy':>9} {'ratio':>6} {'target':>6}")
    for name, ours, peer, theirs, target in rows:
        mine, numpys = best_times(ours, theirs)
        ratio = mine / numpys
        verdict = "" if ratio <= target else "  above target"
        print(f"{name:20} {peer:16} {mine * 1e3:8.2f} {numpys * 1e3:9.2f} {ratio:6.2f} {target:6.2f}{verdict}")
    lib.StreamFree(ctypes.byref(stream))


if __name__ == "__main__":
    main()
