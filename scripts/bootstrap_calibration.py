#!/usr/bin/python3
"""Calibration of the parametric bootstrap: for each fit, SAMPLES samples of n
values drawn from a law of its own family, B replicates each; prints the share
of bootstrap p < 0.05 for KS, A^2 and W^2 (near 5 % when calibrated).
    python3 scripts/bootstrap_calibration.py LIB [SAMPLES N B [fit ...]]
Also compares the normal A^2 p-value with scipy.stats.goodness_of_fit on the
same samples (same B) and times Weibull ML A^2 against it."""
import ctypes, sys, time
import numpy as np
from scipy import stats

# (family, method, name, a draw of n values from a law of the family)
LAWS = {
    "normal ML": (3, 1, lambda g, n: g.normal(10.0, 2.0, n)),
    "exponential CvM": (1, 2, lambda g, n: 1.0 + g.exponential(2.0, n)),
    "gamma ML": (4, 1, lambda g, n: g.gamma(2.5, 0.8, n)),
    "Weibull ML": (5, 1, lambda g, n: 0.5 + g.weibull(1.5, n) * 2.0),
    "lognormal ML": (9, 1, lambda g, n: 1.0 + g.lognormal(0.5, 0.4, n)),
}


def main():
    lib = ctypes.CDLL(sys.argv[1])
    samples, n, B = (int(a) for a in sys.argv[2:5]) if len(sys.argv) > 4 else (200, 50, 199)
    names = sys.argv[5:] or list(LAWS)
    i32 = lambda v: ctypes.byref(ctypes.c_int32(v))
    dp = lambda a: a.ctypes.data_as(ctypes.POINTER(ctypes.c_double))

    def boot(family, method, x, B, seed):
        params = np.full(4, np.nan)
        if lib.FitDist(i32(family), i32(method), i32(len(x)), dp(x), dp(params)) < 0:
            return None
        pv, se, lo, hi = (np.full(4, np.nan) for _ in range(4))
        s = lib.GofBootstrap(i32(family), i32(method), i32(len(x)), dp(x), dp(params), i32(B), i32(seed),
                             i32(0), dp(pv), dp(se), dp(lo), dp(hi))
        return pv[:3] if s > 0 else None

    g = np.random.default_rng(20261212)
    print(f"calibration: {samples} samples of n = {n}, B = {B}; share of p < 0.05 (KS, A2, W2)")
    for name in names:
        family, method, draw = LAWS[name]
        rejected, done = np.zeros(3), 0
        t = time.perf_counter()
        for i in range(samples):
            p = boot(family, method, np.sort(draw(g, n)), B, i + 1)
            if p is None:
                continue
            done += 1
            rejected += p < 0.05
        share = rejected / max(done, 1)
        print(f"{name:16s} {done:4d} samples  KS {share[0]:.3f}  A2 {share[1]:.3f}  W2 {share[2]:.3f}"
              f"  ({time.perf_counter() - t:.1f} s)")

    # Against scipy: normal A^2 p-values on the same samples, and the time of
    # one Weibull ML A^2 test at n = 200, B = 999.
    print("scipy goodness_of_fit(norm, statistic='ad'), n = 50, B = 999:")
    for i in range(5):
        x = np.sort(g.normal(0.0, 1.0, 50))
        ours = boot(3, 1, x, 999, 100 + i)[1]
        theirs = stats.goodness_of_fit(stats.norm, x, statistic="ad", n_mc_samples=999,
                                       random_state=np.random.default_rng(i)).pvalue
        mcse = np.sqrt(max(theirs * (1 - theirs), 1e-3) / 999) * np.sqrt(2)
        print(f"  sample {i}: ours {ours:.3f}  scipy {theirs:.3f}  |diff|/SE {abs(ours - theirs) / mcse:.2f}")
    x = np.sort(0.5 + g.weibull(1.5, 200) * 2.0)
    t = time.perf_counter()
    boot(5, 1, x, 999, 7)
    ours = time.perf_counter() - t
    t = time.perf_counter()
    stats.goodness_of_fit(stats.weibull_min, x, statistic="ad", n_mc_samples=999,
                          random_state=np.random.default_rng(7))
    theirs = time.perf_counter() - t
    print(f"Weibull ML A2, n = 200, B = 999: ours {ours:.2f} s, scipy {theirs:.2f} s, ratio {ours / theirs:.3f}")


if __name__ == "__main__":
    main()
