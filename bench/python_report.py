#!/usr/bin/python3
"""The library's whole fit report (every fit of the default set, the limits,
the measures, one row per law; no bootstrap) against scipy fitting its
comparable families by maximum likelihood (scipy.stats.<family>.fit with
its default starts), in the same run, on the same samples of 200 and 5000
values.  Prints both times (the fastest of a few runs) and their ratio.

    /usr/bin/python3 bench/python_report.py [build/libsiminput.so]
"""
import ctypes
import sys
import time
import warnings

import numpy as np
from scipy import stats

I, D = ctypes.c_int32, ctypes.c_double
lib = ctypes.CDLL(sys.argv[1] if len(sys.argv) > 1 else "build/libsiminput.so")

# The families of the default set that scipy fits by maximum likelihood.
PEERS = [stats.expon, stats.uniform, stats.norm, stats.gamma, stats.weibull_min, stats.triang, stats.beta,
         stats.johnsonsb, stats.lognorm, stats.johnsonsu]


def report(x):
    options = (I * 8)(0, 0, 1, 0, 0, 0, 0, 0)
    data = (D * len(x))(*x)
    handle = lib.ReportNew(ctypes.byref(I(len(x))), data, options, ctypes.byref(D(0)), ctypes.byref(I(0)), None)
    lib.ReportFree(ctypes.byref(I(handle)))


def scipy_fits(x):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        for dist in PEERS:
            dist.fit(x)


def fastest(function, x, runs):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        function(x)
        best = min(best, time.perf_counter() - start)
    return best


rng = np.random.default_rng(20261213)
print(f"{'n':>6} {'report (s)':>12} {'scipy ML (s)':>13} {'ratio':>7}")
for n in (200, 5000):
    x = 0.3 + rng.gamma(2.5, 0.8, n)
    runs = 5 if n <= 200 else 2
    ours = fastest(report, x, runs)
    theirs = fastest(scipy_fits, x, runs)
    print(f"{n:>6} {ours:12.3f} {theirs:13.3f} {ours / theirs:7.2f}")
