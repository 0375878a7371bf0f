#!/usr/bin/python3
"""Calibration of the parametric bootstrap: for each fit, SAMPLES samples of n
values drawn from a law of its own family, B replicates each; prints the share
of bootstrap p < 0.05 for KS, A^2 and W^2 (near 5 % when calibrated), with
how many samples the fit itself refused and the mean share of replicates
whose refit succeeded.
    python3 scripts/bootstrap_calibration.py LIB [SAMPLES N B [fit ...]] [--threads T] [--no-scipy]
Fits are named as in LAWS ("normal ML", "gamma CvM", ...); all twenty when
none is named.  Also compares the normal A^2 p-value with
scipy.stats.goodness_of_fit on the same samples (same B) and times Weibull ML
A^2 against it (skipped with --no-scipy)."""
import ctypes, sys, time
import numpy as np
from scipy import stats

# (family, method, a draw of n values from a clearly shaped law of the family)
EXPONENTIAL = lambda g, n: 1.0 + g.exponential(2.0, n)
UNIFORM = lambda g, n: g.uniform(2.0, 5.0, n)
NORMAL = lambda g, n: g.normal(10.0, 2.0, n)
GAMMA = lambda g, n: g.gamma(2.5, 0.8, n)
WEIBULL = lambda g, n: 0.5 + g.weibull(1.5, n) * 2.0
TRIANGULAR = lambda g, n: g.triangular(1.0, 2.0, 5.0, n)
BETA = lambda g, n: 1.0 + 3.0 * g.beta(2.5, 4.0, n)
# Johnson SB: shift + range / (1 + exp(-Z)), Z normal (mu, sigma).
JOHNSON_SB = lambda g, n: 1.0 + 4.0 / (1.0 + np.exp(-g.normal(-0.5, 0.8, n)))
LOGNORMAL = lambda g, n: 1.0 + g.lognormal(0.5, 0.4, n)
# Johnson SU: shift + scale sinh(Z), Z normal (mu, sigma).
JOHNSON_SU = lambda g, n: 2.0 + 1.5 * np.sinh(g.normal(0.5, 0.7, n))
LAWS = {
    "exponential ML": (1, 1, EXPONENTIAL),
    "exponential CvM": (1, 2, EXPONENTIAL),
    "uniform CvM": (2, 2, UNIFORM),
    "normal ML": (3, 1, NORMAL),
    "normal CvM": (3, 2, NORMAL),
    "gamma ML": (4, 1, GAMMA),
    "gamma CvM": (4, 2, GAMMA),
    "Weibull ML": (5, 1, WEIBULL),
    "Weibull CvM": (5, 2, WEIBULL),
    "triangular ML": (6, 1, TRIANGULAR),
    "triangular CvM": (6, 2, TRIANGULAR),
    "beta ML": (7, 1, BETA),
    "beta CvM": (7, 2, BETA),
    "Johnson SB ML": (8, 1, JOHNSON_SB),
    "Johnson SB CvM": (8, 2, JOHNSON_SB),
    "lognormal ML": (9, 1, LOGNORMAL),
    "lognormal CvM": (9, 2, LOGNORMAL),
    "lognormal CvM Cooke": (9, 3, LOGNORMAL),
    "Johnson SU ML": (10, 1, JOHNSON_SU),
    "Johnson SU CvM": (10, 2, JOHNSON_SU),
}


class Library:
    """GofBootstrap and FitDist of the built library through ctypes."""

    def __init__(self, path, threads=0):
        self.lib = ctypes.CDLL(path)
        self.threads = threads

    @staticmethod
    def _i32(v):
        return ctypes.byref(ctypes.c_int32(v))

    @staticmethod
    def _dp(a):
        return a.ctypes.data_as(ctypes.POINTER(ctypes.c_double))

    def fit(self, family, method, x):
        """The pair's parameters of the sorted x, or None when the fit fails."""
        params = np.full(4, np.nan)
        code = self.lib.FitDist(self._i32(family), self._i32(method), self._i32(len(x)), self._dp(x),
                                self._dp(params))
        return params if code >= 0 else None

    def boot(self, family, method, x, B, seed, params=None):
        """(p-values of KS, A^2, W^2, replicates whose refit succeeded), or None."""
        x = np.ascontiguousarray(np.sort(x), dtype=float)
        if params is None:
            params = self.fit(family, method, x)
            if params is None:
                return None
        pv, se, lo, hi = (np.full(4, np.nan) for _ in range(4))
        i32, dp = self._i32, self._dp
        s = self.lib.GofBootstrap(i32(family), i32(method), i32(len(x)), dp(x), dp(params), i32(B), i32(seed),
                                  i32(self.threads), dp(pv), dp(se), dp(lo), dp(hi))
        return (pv[:3], s) if s > 0 else None


def law_generator(name):
    """Each fit's samples from its own generator, so that a fit gives the same
    samples whether it runs alone or with others."""
    return np.random.default_rng([20261212, list(LAWS).index(name)])


def calibrate(lib, name, samples, n, B):
    family, method, draw = LAWS[name]
    g = law_generator(name)
    rejected, done, refused, refits = np.zeros(3), 0, 0, 0
    t = time.perf_counter()
    for i in range(samples):
        result = lib.boot(family, method, draw(g, n), B, i + 1)
        if result is None:
            refused += 1
            continue
        p, s = result
        done += 1
        refits += s
        rejected += p < 0.05
    share = rejected / max(done, 1)
    print(f"{name:20s} {done:4d} samples ({refused} refused)  KS {share[0]:.3f}  A2 {share[1]:.3f}"
          f"  W2 {share[2]:.3f}  refits {refits / max(done * B, 1):.3f}  ({time.perf_counter() - t:.1f} s)",
          flush=True)


def against_scipy(lib):
    """Normal A^2 p-values against scipy on the same samples, and the time of
    one Weibull ML A^2 test at n = 200, B = 999."""
    g = np.random.default_rng(20261213)
    print("scipy goodness_of_fit(norm, statistic='ad'), n = 50, B = 999:")
    for i in range(5):
        x = np.sort(g.normal(0.0, 1.0, 50))
        ours = lib.boot(3, 1, x, 999, 100 + i)[0][1]
        theirs = stats.goodness_of_fit(stats.norm, x, statistic="ad", n_mc_samples=999,
                                       random_state=np.random.default_rng(i)).pvalue
        # Two independent estimates of the same p, each with variance p(1-p)/B.
        mcse = np.sqrt(max(theirs * (1 - theirs), 1e-3) / 999) * np.sqrt(2)
        print(f"  sample {i}: ours {ours:.3f}  scipy {theirs:.3f}  |diff|/SE {abs(ours - theirs) / mcse:.2f}")
    x = np.sort(0.5 + g.weibull(1.5, 200) * 2.0)
    t = time.perf_counter()
    lib.boot(5, 1, x, 999, 7)
    ours = time.perf_counter() - t
    t = time.perf_counter()
    stats.goodness_of_fit(stats.weibull_min, x, statistic="ad", n_mc_samples=999,
                          random_state=np.random.default_rng(7))
    theirs = time.perf_counter() - t
    print(f"Weibull ML A2, n = 200, B = 999: ours {ours:.2f} s, scipy {theirs:.2f} s, ratio {ours / theirs:.3f}")


def main():
    args, threads, scipy_too = [], 0, True
    it = iter(sys.argv[1:])
    for a in it:
        if a == "--threads":
            threads = int(next(it))
        elif a == "--no-scipy":
            scipy_too = False
        else:
            args.append(a)
    lib = Library(args[0], threads)
    samples, n, B = (int(a) for a in args[1:4]) if len(args) > 3 else (200, 50, 199)
    names = args[4:] or list(LAWS)
    unknown = [name for name in names if name not in LAWS]
    if unknown:
        sys.exit(f"unknown fit {unknown}; known: {', '.join(LAWS)}")
    print(f"calibration: {samples} samples of n = {n}, B = {B}; share of p < 0.05 (KS, A2, W2)", flush=True)
    for name in names:
        calibrate(lib, name, samples, n, B)
    if scipy_too:
        against_scipy(lib)


if __name__ == "__main__":
    main()
