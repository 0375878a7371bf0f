#!/usr/bin/python3
"""The library's parametric bootstrap (GofBootstrap, Weibull ML fit, 999
replicates, every core) against scipy.stats.goodness_of_fit(weibull_min, ...,
statistic='ad', n_mc_samples=999) on the same samples of 200 values, in the
same run: wall and CPU time per test, their ratio, and both A^2 p-values.
The library's first bootstrap in a process makes its substream engines; the
later ones (every later fit and sample with the same seed) reuse them, so
the first is shown on its own and the ratio is given both ways.
    /usr/bin/python3 bench/python_bootstrap.py [LIBRARY] [SAMPLES]
"""

import ctypes
import sys
import time
import warnings
from pathlib import Path

import numpy as np
from scipy import stats

N = 200
B = 999
WEIBULL, ML = 5, 1


def clocks(function):
    wall, cpu = time.perf_counter(), time.process_time()
    value = function()
    return time.perf_counter() - wall, time.process_time() - cpu, value


def main():
    root = Path(__file__).resolve().parent.parent
    lib = ctypes.CDLL(sys.argv[1] if len(sys.argv) > 1 else str(root / "build" / "libsiminput.so"))
    samples = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    i32 = lambda v: ctypes.byref(ctypes.c_int32(v))
    dp = lambda a: a.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
    rng = np.random.default_rng(2024)

    def ours(x):
        params = np.full(4, np.nan)
        if lib.FitDist(i32(WEIBULL), i32(ML), i32(N), dp(x), dp(params)) < 0:
            return None
        pv, se, lo, hi = (np.full(4, np.nan) for _ in range(4))
        s = lib.GofBootstrap(i32(WEIBULL), i32(ML), i32(N), dp(x), dp(params), i32(B), i32(1), i32(0),
                             dp(pv), dp(se), dp(lo), dp(hi))
        return pv[1] if s > 0 else None

    def theirs(x):
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            return stats.goodness_of_fit(stats.weibull_min, x, statistic="ad", n_mc_samples=B,
                                         random_state=np.random.default_rng(1)).pvalue

    print(f"Weibull ML fit, A^2 bootstrap, n = {N}, B = {B}; seconds per test")
    print(f"{'sample':>6} {'ours wall':>10} {'ours CPU':>9} {'scipy wall':>11} {'scipy CPU':>10} "
          f"{'ratio wall':>11} {'ratio CPU':>10} {'p ours':>7} {'p scipy':>8}")
    totals = np.zeros(4)
    first = None
    for k in range(samples):
        x = np.sort(0.2 + 2.0 * rng.weibull(1.6, size=N))
        ow, oc, op = clocks(lambda: ours(x))
        sw, sc, sp = clocks(lambda: theirs(x))
        print(f"{k + 1:6d} {ow:10.3f} {oc:9.3f} {sw:11.3f} {sc:10.3f} {ow / sw:11.4f} {oc / sc:10.4f} "
              f"{op:7.3f} {sp:8.3f}")
        if k == 0:
            first = (ow, oc, sw, sc)
        else:
            totals += (ow, oc, sw, sc)
    print(f"first test: ratio {first[0] / first[2]:.4f} wall, {first[1] / first[3]:.4f} CPU")
    if samples > 1:
        print(f"later tests: ratio {totals[0] / totals[2]:.4f} wall, {totals[1] / totals[3]:.4f} CPU")


if __name__ == "__main__":
    main()
