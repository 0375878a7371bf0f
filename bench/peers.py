#!/usr/bin/python3
"""Fits the same samples with this library (through its exports, loaded with
ctypes) and with scipy.stats.<family>.fit, in the same run, and prints both
times, both log-likelihoods (scipy's logpdf for both) and, for the minimum
Cramer-von Mises fits, both W^2 = sum((i + 0.5)/n - F(x_i))^2.

    /usr/bin/python3 bench/peers.py [build/libsiminput.so] [--sizes 1000,5000]

One row of FITS per fit: add rows for further families (beta, Johnson SB,
lognormal, Johnson SU) in the same form.  Each row gives the sample, the
export and its fixed inputs, how its outputs map to the scipy distribution,
and the scipy fit it is set against.  Where a row has a target ("ML"
targets), the ratio of times must be at most 0.5 and our log-likelihood no
lower than scipy's.
"""
import ctypes
import sys
import time
from dataclasses import dataclass, field
from typing import Callable, Sequence

import numpy as np
from scipy import stats

SEED = 20240611


@dataclass
class Fit:
    export: str                      # the export's name
    dist: object                     # the scipy distribution
    draw: Callable                   # (rng, n) -> unsorted sample
    outputs: int                     # output cells after the fixed inputs
    frozen: Callable                 # outputs -> frozen scipy distribution
    peer: Callable                   # sorted sample -> frozen scipy distribution
    fixed: Sequence[float] = ()      # fixed inputs (locations, end points)
    cvm: bool = False                # report W^2
    target: bool = False             # time ratio <= 0.5 and log-likelihood >= scipy's
    initial: Sequence[float] = field(default_factory=tuple)  # in/out cells' entry values


def gamma_draw(rng, n):
    return 3.0 + rng.gamma(2.5, 1.5, n)


def weibull_draw(rng, n):
    return 1.0 + 2.0 * rng.weibull(1.8, n)


def triangular_draw(rng, n):
    return rng.triangular(2.0, 4.0, 8.0, n)


def expon_draw(rng, n):
    return 2.0 + rng.exponential(2.0, n)


def peer_fit(dist, **fixed):
    return lambda x: dist(*dist.fit(x, **fixed))


def triang_frozen(a, b, c):
    return stats.triang((c - a) / (b - a), loc=a, scale=b - a)


FITS = [
    Fit("FitExpML", stats.expon, expon_draw, 2,
        lambda o: stats.expon(loc=o[0], scale=1.0 / o[1]), peer_fit(stats.expon)),
    Fit("FitExpCML", stats.expon, expon_draw, 1,
        lambda o: stats.expon(loc=2.0, scale=1.0 / o[0]), peer_fit(stats.expon, floc=2.0), fixed=(2.0,)),
    Fit("FitExpCvM", stats.expon, expon_draw, 2,
        lambda o: stats.expon(loc=o[0], scale=1.0 / o[1]), peer_fit(stats.expon), cvm=True),
    Fit("FitUniCvM", stats.uniform, lambda rng, n: rng.uniform(1.0, 4.0, n), 2,
        lambda o: stats.uniform(loc=o[0], scale=o[1] - o[0]), peer_fit(stats.uniform), cvm=True),
    Fit("FitNorCvM", stats.norm, lambda rng, n: rng.normal(10.0, 2.0, n), 2,
        lambda o: stats.norm(loc=o[0], scale=np.sqrt(o[1])), peer_fit(stats.norm), cvm=True),
    Fit("FitGamCML", stats.gamma, gamma_draw, 2,
        lambda o: stats.gamma(o[0], loc=3.0, scale=o[1]), peer_fit(stats.gamma, floc=3.0),
        fixed=(3.0,), initial=(1.0, 0.0)),
    Fit("FitGamML", stats.gamma, gamma_draw, 3,
        lambda o: stats.gamma(o[1], loc=o[0], scale=o[2]), peer_fit(stats.gamma), target=True),
    Fit("FitGamCvM", stats.gamma, gamma_draw, 3,
        lambda o: stats.gamma(o[1], loc=o[0], scale=o[2]), peer_fit(stats.gamma), cvm=True),
    Fit("FitWeiCML", stats.weibull_min, weibull_draw, 2,
        lambda o: stats.weibull_min(o[0], loc=1.0, scale=1.0 / o[1]), peer_fit(stats.weibull_min, floc=1.0),
        fixed=(1.0,)),
    Fit("FitWeiML", stats.weibull_min, weibull_draw, 3,
        lambda o: stats.weibull_min(o[1], loc=o[0], scale=1.0 / o[2]), peer_fit(stats.weibull_min),
        target=True),
    Fit("FitWeiCvM", stats.weibull_min, weibull_draw, 3,
        lambda o: stats.weibull_min(o[1], loc=o[0], scale=1.0 / o[2]), peer_fit(stats.weibull_min), cvm=True),
    Fit("FitTriCML", stats.triang, triangular_draw, 1,
        lambda o: triang_frozen(2.0, 8.0, o[0]), peer_fit(stats.triang, floc=2.0, fscale=6.0),
        fixed=(2.0, 8.0)),
    Fit("FitTriML", stats.triang, triangular_draw, 3,
        lambda o: triang_frozen(*o), peer_fit(stats.triang), target=True),
    Fit("FitTriCvM", stats.triang, triangular_draw, 3,
        lambda o: triang_frozen(*o), peer_fit(stats.triang), cvm=True),
]


def best_time(f, budget=0.3, most=50):
    """Smallest processor time of one call over repeated calls."""
    best = float("inf")
    spent = 0.0
    for _ in range(most):
        start = time.process_time()
        result = f()
        elapsed = time.process_time() - start
        best = min(best, elapsed)
        spent += elapsed
        if spent > budget:
            break
    return best, result


def w2(frozen, x):
    n = len(x)
    return float(np.sum(((np.arange(n) + 0.5) / n - frozen.cdf(x)) ** 2))


def ours(lib, fit, x):
    n = ctypes.c_int32(len(x))
    sample = np.ascontiguousarray(x, dtype=np.float64)
    fixed = [ctypes.c_double(v) for v in fit.fixed]
    initial = list(fit.initial) + [0.0] * (fit.outputs - len(fit.initial))
    cells = [ctypes.c_double(v) for v in initial]
    function = getattr(lib, fit.export)
    function.restype = ctypes.c_int32

    def call():
        for cell, value in zip(cells, initial):
            cell.value = value
        return function(ctypes.byref(n), sample.ctypes.data_as(ctypes.POINTER(ctypes.c_double)),
                        *[ctypes.byref(c) for c in fixed + cells])

    seconds, code = best_time(call)
    return seconds, code, [c.value for c in cells]


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    path = args[0] if args else "build/libsiminput.so"
    sizes = [1000, 5000]
    if "--sizes" in sys.argv:
        sizes = [int(s) for s in sys.argv[sys.argv.index("--sizes") + 1].split(",")]
    lib = ctypes.CDLL(path)
    header = (f"{'fit':10} {'n':>5} {'code':>5} {'ours ms':>9} {'scipy ms':>9} {'ratio':>6} "
              f"{'loglik ours':>13} {'loglik scipy':>13} {'W2 ours':>9} {'W2 scipy':>9}  target")
    print(header)
    for fit in FITS:
        for n in sizes:
            x = np.sort(fit.draw(np.random.default_rng(SEED + n), n))
            our_seconds, code, out = ours(lib, fit, x)
            peer_seconds, peer = best_time(lambda: fit.peer(x), budget=1.0, most=5)
            mine = fit.frozen(out)
            ll_ours = float(np.sum(mine.logpdf(x)))
            ll_peer = float(np.sum(peer.logpdf(x)))
            ratio = our_seconds / peer_seconds
            w2s = f"{w2(mine, x):9.5f} {w2(peer, x):9.5f}" if fit.cvm else f"{'':9} {'':9}"
            verdict = ""
            if fit.target:
                met = ratio <= 0.5 and ll_ours >= ll_peer
                verdict = ("met" if met else "MISSED") + " (ratio <= 0.5, loglik >= scipy's)"
            print(f"{fit.export:10} {n:5d} {code:5d} {our_seconds * 1e3:9.3f} {peer_seconds * 1e3:9.3f} "
                  f"{ratio:6.3f} {ll_ours:13.4f} {ll_peer:13.4f} {w2s}  {verdict}")


if __name__ == "__main__":
    main()
