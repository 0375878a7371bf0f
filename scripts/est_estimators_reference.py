#!/usr/bin/python3
"""High-precision reference values for the moment and shape estimators.

Each estimate is the exact solution (50 significant digits with mpmath) of the
equation the estimator solves, so the tests see the method's own error
(root-finder tolerance, the Weibull iteration's stopping rule, rounding) and
nothing else.

Run: /usr/bin/python3 scripts/est_estimators_reference.py
"""
from mpmath import mp, mpf, log, sqrt, digamma, findroot, fsum

mp.dps = 50


def gamma_ml(x, shift=0):
    d = [mpf(v) - shift for v in x]
    s1 = fsum(log(v) for v in d) / len(d)
    s2 = fsum(d) / len(d)
    shape = findroot(lambda a: log(a) - digamma(a) - (log(s2) - s1), (mpf('1e-3'), mpf(1e6)), solver='anderson')
    return shape, s2 / shape, s1


def log_moments(z):
    n = len(z)
    mean = fsum(z) / n
    sd = sqrt(fsum((v - mean) ** 2 for v in z) / (n - 1))
    return mean, sd


def lognormal(x, shift=0):
    return log_moments([log(mpf(v) - shift) for v in x])


def johnson_sb(x, xi, lam):
    ys = [(mpf(v) - xi) / lam for v in x]
    return log_moments([log(y / (1 - y)) for y in ys])


def weibull_ml(x, shift=0):
    d = [mpf(v) - shift for v in x]
    n = len(d)
    s = fsum(log(v) for v in d)

    def equation(a):
        t = fsum(v ** a for v in d)
        u = fsum(v ** a * log(v) for v in d)
        return 1 / a - (u / t - s / n)

    shape = findroot(equation, (mpf('0.05'), mpf(1000)), solver='anderson')
    scale = (fsum(v ** shape for v in d) / n) ** (1 / shape)
    return shape, scale


def show(name, *values):
    print(f"{name}: " + ", ".join(mp.nstr(v, 20) for v in values))


show("gamma {1,2,3,4}: shape, scale, S1", *gamma_ml([1, 2, 3, 4]))
show("gamma {0.5,1.5,1.75,4,9} shift 0.25: shape, scale, S1", *gamma_ml([0.5, 1.5, 1.75, 4, 9], mpf("0.25")))
show("gamma {2.2,2.3,2.25} (nearly equal): shape, scale, S1", *gamma_ml([mpf("2.2"), mpf("2.3"), mpf("2.25")]))
show("lognormal {1,2,3,4}: mu, sigma", *lognormal([1, 2, 3, 4]))
show("lognormal {1.5,2,7,30} shift 1: mu, sigma", *lognormal([mpf("1.5"), 2, 7, 30], 1))
show("johnson sb {1.5,2,2.5,3.9} xi 1 lambda 3: mu, sigma", *johnson_sb([mpf("1.5"), 2, mpf("2.5"), mpf("3.9")], 1, 3))
show("weibull {1,2,3,4}: shape, scale", *weibull_ml([1, 2, 3, 4]))
show("weibull {100,101,102,103}: shape, scale", *weibull_ml([100, 101, 102, 103]))
