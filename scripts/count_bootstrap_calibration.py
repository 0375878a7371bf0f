#!/usr/bin/python3
"""Calibration of the chi-square bootstrap p-value of the count fits: SAMPLES
samples of n counts drawn (numpy) from a law of the fitted family, B
replicates each; prints the share of bootstrap p < 0.05 and < 0.10 (near 5 %
and 10 % when calibrated) and the share of the chi-square table's p < 0.05
beside it.
    /usr/bin/python3 scripts/count_bootstrap_calibration.py LIB [SAMPLES N B]"""
import ctypes, sys, time
import numpy as np

# (name, family, trials given to the binomial fit, a draw of n counts)
LAWS = [
    ("Poisson 3", 11, 0, lambda g, n: g.poisson(3.0, n)),
    ("Poisson 0.7", 11, 0, lambda g, n: g.poisson(0.7, n)),
    ("geometric 0.3", 12, 0, lambda g, n: g.geometric(0.3, n) - 1),
    ("neg. binomial 2, 0.4", 13, 0, lambda g, n: g.negative_binomial(2.0, 0.4, n)),
    ("neg. binomial 0.8, 0.2", 13, 0, lambda g, n: g.negative_binomial(0.8, 0.2, n)),
    ("binomial 10, 0.3", 14, 10, lambda g, n: g.binomial(10, 0.3, n)),
]


def main():
    lib = ctypes.CDLL(sys.argv[1])
    samples, n, B = (int(a) for a in sys.argv[2:5]) if len(sys.argv) > 4 else (300, 50, 199)
    i32 = lambda v: ctypes.byref(ctypes.c_int32(v))
    dp = lambda a: a.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
    ip = lambda a: a.ctypes.data_as(ctypes.POINTER(ctypes.c_int32))
    lib.ChiSquareGof.restype = ctypes.c_int32
    g = np.random.default_rng(20261213)
    print(f"chi-square bootstrap: {samples} samples of n = {n}, B = {B}")
    for name, family, trials, draw in LAWS:
        boot, table, done = [], [], 0
        t = time.perf_counter()
        for i in range(samples):
            counts = draw(g, n).astype(np.int32)
            x = counts.astype(np.float64)
            params = np.zeros(4)
            params[0] = trials
            if lib.FitDist(i32(family), i32(1), i32(n), dp(x), dp(params)) < 0:
                continue
            pv, se, lo, hi = (np.full(4, np.nan) for _ in range(4))
            s = lib.GofBootstrap(i32(family), i32(1), i32(n), dp(x), dp(params), i32(B), i32(i + 1), i32(0),
                                 dp(pv), dp(se), dp(lo), dp(hi))
            if s <= 0:
                continue
            statistic, degrees, pvalue = ctypes.c_double(), ctypes.c_int32(), ctypes.c_double()
            lib.ChiSquareGof(i32(family), dp(params), i32(n), ip(counts), ctypes.byref(statistic),
                             ctypes.byref(degrees), ctypes.byref(pvalue))
            done += 1
            boot.append(pv[0])
            table.append(pvalue.value)
        boot, table = np.array(boot), np.array(table)
        valid = table[~np.isnan(table)]
        print(f"{name:24s} {done:4d} fitted  boot p<0.05 {np.mean(boot < 0.05):.3f}  p<0.10 {np.mean(boot < 0.10):.3f}"
              f"  mean {boot.mean():.3f}   table p<0.05 {np.mean(valid < 0.05) if len(valid) else np.nan:.3f}"
              f"  ({time.perf_counter() - t:.1f} s)")


if __name__ == "__main__":
    main()
