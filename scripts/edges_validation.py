#!/usr/bin/python3
"""Validation of the family edges and the maximum-spacing fits.

1. False alarms: samples from each family with clear skew, judged by FitLimit
   after the family's maximum-likelihood fit; the share flagged.  Each flag
   is then checked independently: a Nelder-Mead search of the family's
   likelihood (scipy's densities, from the library's fit, the law drawn from
   and a moment start) looks for an interior point more likely than the
   limit that was reported.  "at the edge": none more likely by over 0.01
   (the sample's likelihood has its supremum at the limit: the flag is
   right); "within allowance": the family's best point is more likely, by
   less than the limit allowance (the limit cannot be told from it at 5 %);
   "beyond": more likely by more than that (a wrong flag).  Two more rows
   show laws of the family near an edge (a beta close to its gamma limit, a
   Johnson SU close to its lognormal one), where a flag says that the
   simpler law cannot be told from the fit at this size.
2. Detection: samples from a limiting law (normal for the lognormal, gamma
   and beta fits, lognormal for Johnson SB and SU, smallest extreme value for
   the Weibull fit); the share flagged with that law.
3. Maximum spacing against scipy.stats.fit(..., method='mse'): the mean log
   spacing of both answers (computed here with scipy's distribution and
   survival functions) and the time of both.

Usage: edges_validation.py path/to/libsiminput.so [seeds] [n]
"""
import ctypes
import sys
import time

import numpy as np
from scipy import optimize, stats

LIB = ctypes.CDLL(sys.argv[1] if len(sys.argv) > 1 else "build/libsiminput.so")
SEEDS = int(sys.argv[2]) if len(sys.argv) > 2 else 200
N = int(sys.argv[3]) if len(sys.argv) > 3 else 200

I32 = ctypes.c_int32
D = ctypes.c_double
P_I32 = ctypes.POINTER(I32)
P_D = ctypes.POINTER(D)

FAMILY = {"normal": 3, "gamma": 4, "weibull": 5, "beta": 7, "johnson_sb": 8, "lognormal": 9,
          "johnson_su": 10, "sev": 15}
ML_FIT = {"gamma": ("FitGamML", 3), "weibull": ("FitWeiML", 3), "lognormal": ("FitLNML", 3),
          "beta": ("FitBetML", 4), "johnson_sb": ("FitJBML", 4), "johnson_su": ("FitJUML", 4)}
MSP_FIT = {"gamma": "FitGamMSP", "weibull": "FitWeiMSP", "lognormal": "FitLNMSP", "beta": "FitBetMSP"}

for name in ["FitLimit"] + [v[0] for v in ML_FIT.values()] + list(MSP_FIT.values()):
    getattr(LIB, name).restype = I32


def fit(name, k, x):
    n = I32(len(x))
    arr = (D * len(x))(*x)
    cells = [D(0.0) for _ in range(k)]
    code = getattr(LIB, name)(ctypes.byref(n), arr, *[ctypes.byref(c) for c in cells])
    return code, [c.value for c in cells]


def edge(family, x, with_limit=False):
    name, k = ML_FIT[family]
    code, params = fit(name, k, x)
    if code in (-1, -2):
        return None
    n = I32(len(x))
    arr = (D * len(x))(*x)
    p = (D * 4)(*(params + [0.0] * (4 - k)))
    limit = (D * 4)()
    verdict = LIB.FitLimit(ctypes.byref(I32(FAMILY[family])), ctypes.byref(I32(1)), ctypes.byref(n), arr, p, limit)
    return (verdict, params, list(limit)) if with_limit else verdict


# The family's law in scipy from the library's parameter vector, and from an
# unconstrained vector (logs of the positive parameters) for the search.
FAMILY_LAW = {
    "gamma": lambda p: stats.gamma(p[1], loc=p[0], scale=p[2]),
    "weibull": lambda p: stats.weibull_min(p[1], loc=p[0], scale=1.0 / p[2]),
    "lognormal": lambda p: stats.lognorm(p[1], loc=p[2], scale=np.exp(p[0])),
    "beta": lambda p: stats.beta(p[2], p[3], loc=p[0], scale=p[1]),
    "johnson_sb": lambda p: stats.johnsonsb(-p[0] / p[1], 1.0 / p[1], loc=p[2], scale=p[3]),
    "johnson_su": lambda p: stats.johnsonsu(-p[0] / p[1], 1.0 / p[1], loc=p[2], scale=p[3]),
}
POSITIVE = {"gamma": (1, 2), "weibull": (1, 2), "lognormal": (1,), "beta": (1, 2, 3), "johnson_sb": (1, 3),
            "johnson_su": (1, 3)}


def limit_loglik(verdict, limit, x):
    """The log-likelihood of the limiting law FitLimit reported."""
    x = np.asarray(x)
    if verdict == 3:
        return float(np.sum(stats.norm.logpdf(x, limit[0], np.sqrt(limit[1]))))
    if verdict == 15:
        return float(np.sum(stats.gumbel_l.logpdf(x, limit[0], limit[1])))
    if verdict in (4, -3):
        return float(np.sum(FAMILY_LAW["gamma"](limit).logpdf(x if verdict == 4 else -x)))
    if verdict in (9, -4):
        return float(np.sum(FAMILY_LAW["lognormal"](limit).logpdf(x if verdict == 9 else -x)))
    return -np.inf


def best_interior(family, x, starts):
    """The highest log-likelihood of the family a Nelder-Mead search finds."""
    x = np.asarray(x)
    positive = POSITIVE[family]

    def free(p):
        return [np.log(v) if j in positive else v for j, v in enumerate(p)]

    def negative_loglik(q):
        p = [np.exp(v) if j in positive else v for j, v in enumerate(q)]
        with np.errstate(all="ignore"):
            value = -np.sum(FAMILY_LAW[family](p).logpdf(x))
        return value if np.isfinite(value) else 1e300

    best = -np.inf
    for start in starts:
        if not all(np.isfinite(start)) or any(start[j] <= 0 for j in positive):
            continue
        result = optimize.minimize(negative_loglik, free(start), method="Nelder-Mead",
                                   options={"maxiter": 20000, "maxfev": 20000, "xatol": 1e-10, "fatol": 1e-10})
        best = max(best, -result.fun)
    return best


# The laws drawn from, in the library's parameter vectors: starts for the search.
DRAWN = {"gamma": [10.0, 2.0, 3.0], "weibull": [5.0, 1.3, 0.5], "lognormal": [1.0, 0.6, 3.0],
         "beta": [1.0, 6.0, 2.0, 4.0], "johnson_sb": [1.0, 0.8, 2.0, 10.0], "johnson_su": [-0.5, 0.6, 5.0, 2.0]}
LIMIT_ALLOWANCE = 1.353


def classify_flag(family, x, params, verdict, limit):
    """'at the edge', 'within allowance' or 'beyond' for one flagged sample."""
    if verdict == -2:
        return "at the edge"  # unbounded: no maximum to search for
    moments = {"johnson_su": [0.0, 1.0, float(np.mean(x)), float(np.std(x))],
               "johnson_sb": [0.0, 1.0, x[0] - 0.1 * (x[-1] - x[0]), 1.2 * (x[-1] - x[0])]}
    starts = [params, DRAWN[family]] + ([moments[family]] if family in moments else [])
    gain = best_interior(family, x, starts) - limit_loglik(verdict, limit, x)
    if gain <= 0.01:
        return "at the edge"
    return "within allowance" if gain <= LIMIT_ALLOWANCE else "beyond"


def draw(law, rng, n):
    if law == "normal":
        x = 50 + 4 * rng.standard_normal(n)
    elif law == "lognormal":
        x = 3 + np.exp(1 + 0.6 * rng.standard_normal(n))
    elif law == "gamma":
        x = 10 + 3 * rng.gamma(2.0, size=n)
    elif law == "weibull":
        x = 5 + 2 * rng.weibull(1.3, size=n)
    elif law == "beta":
        x = 1 + 6 * rng.beta(2.0, 4.0, size=n)
    elif law == "beta_near_gamma":
        x = 1 + 6 * rng.beta(2.0, 6.0, size=n)
    elif law == "johnson_sb":
        z = rng.standard_normal(n)
        x = 2 + 10 / (1 + np.exp(-(z - 1.0) / 0.8))   # ln((x-2)/(12-x)) normal(1, 0.8)
    elif law == "johnson_su":
        x = 5 + 2 * np.sinh(-0.5 + 0.6 * rng.standard_normal(n))  # asinh((x-5)/2) normal(-0.5, 0.6)
    elif law == "johnson_su_near_lognormal":
        x = 5 + 2 * np.sinh(0.8 + 0.7 * rng.standard_normal(n))
    elif law == "sev":
        x = 20 + 2 * np.log(-np.log1p(-rng.random(n)))
    return np.sort(x).tolist()


def false_alarms():
    print(f"False alarms over {SEEDS} samples of {N} from the family (share flagged, any edge):")
    for family, law in [("gamma", "gamma"), ("weibull", "weibull"), ("lognormal", "lognormal"), ("beta", "beta"),
                        ("johnson_sb", "johnson_sb"), ("johnson_su", "johnson_su"),
                        ("beta", "beta_near_gamma"), ("johnson_su", "johnson_su_near_lognormal")]:
        flagged = judged = 0
        kinds = {"at the edge": 0, "within allowance": 0, "beyond": 0}
        for seed in range(SEEDS):
            x = draw(law, np.random.default_rng(seed), N)
            judgement = edge(family, x, with_limit=True)
            if judgement is None:
                continue
            verdict, params, limit = judgement
            judged += 1
            if verdict == 0:
                continue
            flagged += 1
            kinds[classify_flag(family, x, params, verdict, limit)] += 1
        print(f"  {law:26s} {flagged:4d} / {judged:4d} = {100.0 * flagged / max(judged, 1):5.1f} %   "
              + ", ".join(f"{kind} {count}" for kind, count in kinds.items()))


def detection():
    print(f"Detection over {SEEDS} samples of {N} from the limiting law (share flagged with it):")
    for family, law, wanted in [("lognormal", "normal", {3}), ("gamma", "normal", {3}), ("beta", "normal", {3, 4}),
                                ("johnson_sb", "lognormal", {9}), ("johnson_su", "lognormal", {9}),
                                ("weibull", "sev", {15})]:
        hits = judged = 0
        for seed in range(SEEDS):
            verdict = edge(family, draw(law, np.random.default_rng(10000 + seed), N))
            if verdict is None:
                continue
            judged += 1
            hits += verdict in wanted
        print(f"  {family:11s} on {law:9s} {hits:4d} / {judged:4d} = {100.0 * hits / max(judged, 1):5.1f} %")


def mean_log_spacing(dist, x):
    x = np.asarray(x)
    cdf = dist.cdf(x)
    sf = dist.sf(x)
    upper = np.concatenate([cdf, [1.0]])
    lower = np.concatenate([[0.0], cdf])
    sf_upper = np.concatenate([sf, [0.0]])
    sf_lower = np.concatenate([[1.0], sf])
    spacing = np.where(upper <= 0.5, upper - lower, sf_lower - sf_upper)
    with np.errstate(divide="ignore"):
        return float(np.mean(np.log(spacing)))


def scipy_comparison(samples):
    print(f"Maximum spacing, {samples} samples of {N}: mean log spacing (higher is better) and time")
    cases = {
        "weibull": (lambda p: stats.weibull_min(p[1], loc=p[0], scale=1.0 / p[2]),
                    stats.weibull_min, lambda x, r: {"c": (0.05, 20), "loc": (x[0] - 10 * r, x[0]),
                                                     "scale": (1e-3 * r, 10 * r)}),
        "gamma": (lambda p: stats.gamma(p[1], loc=p[0], scale=p[2]),
                  stats.gamma, lambda x, r: {"a": (0.05, 200), "loc": (x[0] - 10 * r, x[0]),
                                             "scale": (1e-3 * r, 10 * r)}),
        "lognormal": (lambda p: stats.lognorm(p[1], loc=p[2], scale=np.exp(p[0])),
                      stats.lognorm, lambda x, r: {"s": (0.01, 5), "loc": (x[0] - 10 * r, x[0]),
                                                   "scale": (1e-3 * r, 10 * r)}),
        "beta": (lambda p: stats.beta(p[2], p[3], loc=p[0], scale=p[1]),
                 stats.beta, lambda x, r: {"a": (0.05, 50), "b": (0.05, 50), "loc": (x[0] - r, x[0]),
                                           "scale": (r, 5 * r)}),
    }
    for family, (ours, dist, bounds) in cases.items():
        ours_total = theirs_total = 0.0
        ours_time = theirs_time = 0.0
        wins = 0
        for seed in range(samples):
            x = draw(family, np.random.default_rng(20000 + seed), N)
            r = x[-1] - x[0]
            t0 = time.perf_counter()
            code, p = fit(MSP_FIT[family], 4 if family == "beta" else 3, x)
            t1 = time.perf_counter()
            res = stats.fit(dist, np.asarray(x), bounds=bounds(x, r), method="mse")
            t2 = time.perf_counter()
            a = mean_log_spacing(ours(p), x)
            b = mean_log_spacing(dist(*res.params), x)
            ours_total += a
            theirs_total += b
            wins += a >= b - 1e-9
            ours_time += t1 - t0
            theirs_time += t2 - t1
        print(f"  {family:9s} ours {ours_total / samples:.6f}  scipy {theirs_total / samples:.6f}  "
              f"ours >= scipy in {wins}/{samples}  time {1e3 * ours_time / samples:.1f} ms vs "
              f"{1e3 * theirs_time / samples:.1f} ms (ratio {ours_time / theirs_time:.4f})")


if __name__ == "__main__":
    false_alarms()
    detection()
    scipy_comparison(10)
