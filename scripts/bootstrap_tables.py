#!/usr/bin/python3
"""The parametric bootstrap against published tables of goodness of fit with
estimated parameters.
    python3 scripts/bootstrap_tables.py LIB [normal] [exponential] [--threads T]

Normal, mean and variance estimated: Stephens' modified statistic
A* = A^2 (1 + 0.75/n + 2.25/n^2) and its piecewise exponential p-value
formulas (D'Agostino and Stephens 1986) take the variance with divisor
n - 1; the ML fit takes divisor n, which moves A^2.  A^2 is invariant under
location and scale and both estimators are equivariant, so each version has
one null law, simulated here from M normal samples (numpy): the formula is
compared with the law of its own statistic, and the bootstrap p-value of a
sample with the simulated law of the ML statistic.  The bootstrap law is
that same law, so the bootstrap p-value is (1 + X)/(1 + B) with X binomial
(B, p): standard error sqrt(p (1 - p) / B) about the simulated p (whose own
error, sqrt(p (1 - p) / M), is negligible).  The sample's bootstrap p is also
set beside Stephens' p of its n - 1 statistic: the two differ by the
formula's error and by the divisor besides the Monte Carlo error.

Exponential, location and rate estimated: the quantiles of the bootstrap
KS statistic D* of the exponential ML fit (location = the minimum, rate =
1/(mean - minimum)) against the published critical values of the modified
statistic (D - 0.2/m)(sqrt m + 0.26 + 0.5/sqrt m) of the exponential with
estimated scale, which the two-parameter case uses on the m = n - 1 excesses
over the minimum with the scale estimated by their mean.  The replicates
are drawn here as the bootstrap draws them (substream r of the seed, the
family's generator, the same refit and statistics), checked against
GofBootstrap's p-value to the bit; the same draws give the published
statistic, and an independent numpy simulation gives the ML statistic's
law.  Each quantile is judged by the share of D* at or above the published
value, alpha +- 4 sqrt(alpha (1 - alpha) / R)."""
import ctypes, functools, math, sys
import numpy as np
from scipy import special

import bootstrap_calibration

NORMAL, EXPONENTIAL, ML = 3, 1, 1
print = functools.partial(print, flush=True)


class Library(bootstrap_calibration.Library):
    """The calibration's access to the library, with the statistics of a law
    and draws on a substream."""

    def gof(self, family, params, x):
        out = np.full(3, np.nan)
        assert self.lib.GofStats(self._i32(family), self._dp(params), self._i32(len(x)), self._dp(x),
                                 self._dp(out))
        return out

    def draw(self, seed, substream, family, params, n):
        stream = self.lib.StreamNew(self._i32(seed), self._i32(substream))
        assert stream > 0
        out = np.empty(n)
        assert self.lib.DrawDist(self._i32(stream), self._i32(family), self._dp(params), self._i32(n),
                                 self._dp(out)) == n
        self.lib.StreamFree(self._i32(stream))
        return out

    def ml_fit(self, family, x):
        params = self.fit(family, ML, x)
        assert params is not None
        return params

    def ml_pvalues(self, family, x, params, B, seed):
        pvalues, successes = self.boot(family, ML, x, B, seed, params)
        assert successes == B, successes
        return pvalues


# ---- normal, mean and variance estimated ------------------------------------

def anderson_darling(z):
    """A^2 of standardised values, sorted along the last axis, under the
    standard normal."""
    n = z.shape[-1]
    i = np.arange(1, n + 1)
    return -n - np.mean((2 * i - 1) * (special.log_ndtr(z) + special.log_ndtr(-z[..., ::-1])), axis=-1)


def standardised(x, ddof):
    return (x - x.mean(axis=-1, keepdims=True)) / x.std(axis=-1, ddof=ddof, keepdims=True)


def stephens_normal_p(a2, n):
    """Upper-tail p-value of A^2 (mean and variance estimated) from the
    modified statistic."""
    a = a2 * (1 + 0.75 / n + 2.25 / n**2)
    if a >= 0.6:
        return math.exp(1.2937 - 5.709 * a + 0.0186 * a * a)
    if a >= 0.34:
        return math.exp(0.9177 - 4.279 * a - 1.38 * a * a)
    if a >= 0.2:
        return 1 - math.exp(-8.318 + 42.796 * a - 59.938 * a * a)
    return 1 - math.exp(-13.436 + 101.14 * a - 223.73 * a * a)


def normal_null_laws(n, M):
    """M values of A^2 under the normal null, with the variance of divisor n
    (the ML fit's) and n - 1 (the tables'), from the same samples."""
    g = np.random.default_rng(20261216)
    ml, unbiased = [], []
    for _ in range(M // 20000):
        x = np.sort(g.normal(size=(20000, n)), axis=1)
        ml.append(anderson_darling(standardised(x, 0)))
        unbiased.append(anderson_darling(standardised(x, 1)))
    return np.sort(np.concatenate(ml)), np.sort(np.concatenate(unbiased))


def upper_share(sorted_values, a):
    return (len(sorted_values) - np.searchsorted(sorted_values, a, side="left")) / len(sorted_values)


def normal_against_stephens(lib, n=50, B=1999, M=400000):
    ml_law, unbiased_law = normal_null_laws(n, M)
    print(f"Normal, mean and variance estimated, n = {n}: Stephens' p against a simulation of {M} null samples")
    print("  A2     p (divisor n-1)  p (divisor n)  Stephens p   (simulation SE <= 0.0008)")
    for a in (0.2, 0.3, 0.4, 0.5, 0.6, 0.75, 0.9, 1.1):
        print(f"  {a:4.2f}  {upper_share(unbiased_law, a):15.4f}  {upper_share(ml_law, a):13.4f}"
              f"  {stephens_normal_p(a, n):10.4f}")
    print(f"Normal ML, A^2 bootstrap p (B = {B}) of samples against the simulated null law of the ML A^2 and"
          " against Stephens' p of the sample's A^2 (divisor n - 1):")
    print("  sample  A2 (ML)  boot p  simulated p  |diff|/SE  A2 (n-1)  Stephens p  |diff|/SE")
    g = np.random.default_rng(20261214)
    # Normal samples spread the p-values over (0, 1); a few from heavier or
    # skewed laws reach the small ones, where the formula is most accurate.
    draws = [lambda: g.normal(5.0, 2.0, n)] * 14 + [lambda: g.standard_t(5, n)] * 3 + \
            [lambda: g.gamma(8.0, 1.0, n)] * 3
    worst = [0.0, 0.0]
    for k, draw in enumerate(draws):
        x = np.sort(draw())
        params = lib.ml_fit(NORMAL, x)
        a2_ml = lib.gof(NORMAL, params, x)[1]
        p_boot = lib.ml_pvalues(NORMAL, x, params, B, 1000 + k)[1]
        p_sim = upper_share(ml_law, a2_ml)
        a2_unbiased = anderson_darling(standardised(x, 1))
        p_stephens = stephens_normal_p(a2_unbiased, n)
        z = []
        for p in (p_sim, p_stephens):
            se = math.sqrt(max(p * (1 - p), 1.0 / B) / B)
            z.append(abs(p_boot - p) / se)
        worst = [max(w, v) for w, v in zip(worst, z)]
        print(f"  {k:6d}  {a2_ml:7.4f}  {p_boot:6.4f}  {p_sim:11.4f}  {z[0]:9.2f}  {a2_unbiased:8.4f}"
              f"  {p_stephens:10.4f}  {z[1]:9.2f}")
    print(f"  largest |diff|/SE: {worst[0]:.2f} against the simulated law, {worst[1]:.2f} against Stephens")


# ---- exponential, location and rate estimated ------------------------------

# Modified statistic (D - 0.2/m)(sqrt m + 0.26 + 0.5/sqrt m) of the
# exponential with estimated scale: its upper-tail percentage points.
EXPONENTIAL_KS = {0.15: 0.926, 0.10: 0.990, 0.05: 1.094, 0.025: 1.190, 0.01: 1.308}


def ks_exponential(y, scale):
    """KS D of values y >= 0, sorted along the last axis, under the
    exponential of that scale (one per row)."""
    m = y.shape[-1]
    f = -np.expm1(-y / scale)
    i = np.arange(1, m + 1)
    return np.maximum(np.max(i / m - f, axis=-1), np.max(f - (i - 1) / m, axis=-1))


def modified_from_critical(c, m):
    """The D whose modified statistic is c."""
    return c / (math.sqrt(m) + 0.26 + 0.5 / math.sqrt(m)) + 0.2 / m


def published_statistic(x):
    """The two-parameter case as the tables take it: the m = n - 1 excesses
    over the minimum, scale = their mean."""
    y = x[..., 1:] - x[..., :1]
    return ks_exponential(y, y.mean(axis=-1, keepdims=True))


def ml_statistic(x):
    """D of the ML fit (location = minimum, rate = 1/(mean - minimum)), in numpy."""
    y = x - x[..., :1]
    return ks_exponential(y, y.mean(axis=-1, keepdims=True))


def exponential_against_table(lib, n=50, R=10000, seed=4242, M=200000):
    m = n - 1
    g = np.random.default_rng(20261215)
    x = np.sort(3.0 + g.exponential(1.5, n))
    params = lib.ml_fit(EXPONENTIAL, x)
    observed = lib.gof(EXPONENTIAL, params, x)[0]
    d_star, published = np.empty(R), np.empty(R)
    for r in range(R):
        y = np.sort(lib.draw(seed, r, EXPONENTIAL, params, n))
        d_star[r] = lib.gof(EXPONENTIAL, lib.ml_fit(EXPONENTIAL, y), y)[0]
        published[r] = published_statistic(y)
    # The replica is the export's own computation.
    p_export = lib.ml_pvalues(EXPONENTIAL, x, params, R, seed)[0]
    p_replica = (1 + np.count_nonzero(d_star >= observed)) / (1 + R)
    print(f"Exponential ML, KS, n = {n}: {R} replicates; p of a sample {observed:.4f}: "
          f"GofBootstrap {p_export:.6f}, replica {p_replica:.6f}, {'same' if p_export == p_replica else 'DIFFERENT'}")
    # An independent simulation of both statistics' null laws.
    ml_law, published_law = [], []
    for _ in range(M // 20000):
        z = np.sort(g.exponential(1.0, (20000, n)), axis=1)
        ml_law.append(ml_statistic(z))
        published_law.append(published_statistic(z))
    ml_law, published_law = np.concatenate(ml_law), np.concatenate(published_law)
    print(f"  share of each statistic at or above the published critical D; the bootstrap's SE"
          f" sqrt(p (1 - p) / {R}), the simulation's ({M} samples) below 0.0008")
    print("  alpha  critical D  published statistic:  boot   simul.  |  ML D*: boot  simul.  |diff|/SE"
          "  boot quantile")
    for alpha, c in EXPONENTIAL_KS.items():
        d = modified_from_critical(c, m)
        p_ml = np.mean(ml_law >= d)
        boot = np.mean(d_star >= d)
        se = math.sqrt(p_ml * (1 - p_ml) / R)
        print(f"  {alpha:5.3f}  {d:10.4f}  {np.mean(published >= d):26.4f}  {np.mean(published_law >= d):7.4f}  |"
              f"  {boot:11.4f}  {p_ml:6.4f}  {abs(boot - p_ml) / se:9.2f}  {np.quantile(d_star, 1 - alpha):13.4f}")


def main():
    args, threads = [], 2
    it = iter(sys.argv[1:])
    for a in it:
        if a == "--threads":
            threads = int(next(it))
        else:
            args.append(a)
    lib = Library(args[0], threads)
    parts = args[1:] or ["normal", "exponential"]
    if "normal" in parts:
        normal_against_stephens(lib)
    if "exponential" in parts:
        exponential_against_table(lib)


if __name__ == "__main__":
    main()
