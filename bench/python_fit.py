#!/usr/bin/python3
"""siminput.fit against scipy.stats' fit, one family at a time, on 1000
values drawn from that family: time and log-likelihood at the estimates.
    PYTHONPATH=python /usr/bin/python3 bench/python_fit.py
"""

import math
import sys
import time
import warnings
from pathlib import Path

import numpy as np
from scipy import stats

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "python"))
import siminput  # noqa: E402

N = 1000
# family, method of ours, our draw, scipy's distribution
CASES = [
    ("exponential", "ML", lambda s: 2.0 + s.exponential(1.5, size=N), stats.expon),
    ("uniform", "CvM", lambda s: s.uniform(1.0, 4.0, size=N), stats.uniform),
    ("normal", "ML", lambda s: s.normal(10.0, 2.0, size=N), stats.norm),
    ("gamma", "ML", lambda s: 1.0 + s.gamma(2.5, 0.8, size=N), stats.gamma),
    ("Weibull", "ML", lambda s: 0.5 + s.weibull(1.6, size=N, scale=2.0), stats.weibull_min),
    ("triangular", "ML", lambda s: s.triangular(1.0, 2.0, 5.0, size=N), stats.triang),
    ("beta", "ML", lambda s: 1.0 + 3.0 * s.beta(2.0, 5.0, size=N), stats.beta),
    ("Johnson SB", "ML", lambda s: s.johnson_sb(0.3, 0.7, 1.0, 4.0, size=N), stats.johnsonsb),
    ("lognormal", "ML", lambda s: 1.0 + s.lognormal(0.2, 0.5, size=N), stats.lognorm),
    ("Johnson SU", "ML", lambda s: s.johnson_su(0.5, 0.8, 2.0, 1.5, size=N), stats.johnsonsu),
]


def timed(function, repeat):
    best, value = math.inf, None
    for _ in range(repeat):
        start = time.perf_counter()
        value = function()
        best = min(best, time.perf_counter() - start)
    return best, value


def main(repeat=3):
    print(f"n = {N}; times are the best of {repeat} (ms); siminput.fit with boot=0 (the fit and its measures)")
    print(f"{'family':12} {'fit':4} {'siminput':>9} {'scipy':>9} {'ratio':>7} {'loglik ours':>12} {'loglik scipy':>12}")
    for family, method, draw, law in CASES:
        with siminput.Stream(2024) as stream:
            x = draw(stream)
        ours_time, result = timed(lambda: siminput.fit(x, families=[family], methods=[method], boot=0), repeat)
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")
            theirs_time, params = timed(lambda: law.fit(x), repeat)
            theirs_loglik = float(np.sum(law.logpdf(x, *params)))
        ours = result.rows[0]
        print(f"{family:12} {method:4} {1e3 * ours_time:9.2f} {1e3 * theirs_time:9.2f} "
              f"{ours_time / theirs_time:7.3f} {ours.loglik:12.3f} {theirs_loglik:12.3f}")


if __name__ == "__main__":
    main()
