#!/usr/bin/python3
"""Prints the reference log-likelihoods of the table kReference in
tests/distributions/loglik_test.cpp: the sum of ln f(x_i) over a fixed
sample, each density written out from its definition and evaluated with
mpmath at 50 digits.  Run with Debian's /usr/bin/python3.
"""
import mpmath as mp

mp.mp.dps = 50
UNIT = [0.12, 0.35, 0.5, 0.77, 0.91]
POSITIVE = [1.2, 2.5, 3.1, 4.8, 7.3]


def phi(z):
    return mp.exp(-z * z / 2) / mp.sqrt(2 * mp.pi)


def beta(x, a, b):
    return x ** (a - 1) * (1 - x) ** (b - 1) / mp.beta(a, b)


def expo(x, loc, rate):
    return rate * mp.exp(-rate * (x - loc))


def gamma(x, loc, k, theta):
    y = x - loc
    return y ** (k - 1) * mp.exp(-y / theta) / (mp.gamma(k) * theta ** k)


def normal(x, mu, v):
    return mp.exp(-(x - mu) ** 2 / (2 * v)) / mp.sqrt(2 * mp.pi * v)


def tri(x, a, b, c):
    return 2 * (x - a) / ((b - a) * (c - a)) if x <= c else 2 * (b - x) / ((b - a) * (b - c))


def uni(x, a, b):
    return 1 / (b - a)


def weibull(x, loc, k, rate):
    y = x - loc
    return k * rate * (rate * y) ** (k - 1) * mp.exp(-(rate * y) ** k)


def johnson_sb(x, m, s, xi, lam):
    u, w = x - xi, xi + lam - x
    return lam * phi((mp.log(u / w) - m) / s) / (s * u * w)


def johnson_su(x, m, s, xi, lam):
    y = (x - xi) / abs(lam)
    mm = m if lam > 0 else -m
    return phi((mp.asinh(y) - mm) / s) / (s * abs(lam) * mp.sqrt(1 + y * y))


def lognormal(x, m, s, xi):
    return phi((mp.log(x - xi) - m) / s) / (s * (x - xi))


ROWS = [
    ("llBet", beta, UNIT, (2.5, 1.5)),
    ("llBet", beta, UNIT, (0.4, 0.7)),
    ("llExp", expo, POSITIVE, (1.0, 0.35)),
    ("llGam", gamma, POSITIVE, (0.5, 2.2, 1.3)),
    ("llNor", normal, POSITIVE, (3.5, 4.0)),
    ("llTri", tri, POSITIVE, (0.0, 8.0, 3.0)),
    ("llUni", uni, POSITIVE, (1.0, 8.0)),
    ("llWei", weibull, POSITIVE, (0.2, 1.7, 0.25)),
    ("logVJoB", johnson_sb, POSITIVE, (0.3, 0.9, 0.5, 8.0)),
    ("logVJoU", johnson_su, POSITIVE, (0.4, 1.3, 3.0, 2.0)),
    ("logVJoU", johnson_su, POSITIVE, (0.4, 1.3, 3.0, -2.0)),
    ("logVLN", lognormal, POSITIVE, (0.9, 0.6, 0.4)),
]


def main():
    for name, density, sample, params in ROWS:
        ll = mp.fsum(mp.log(density(mp.mpf(x), *[mp.mpf(p) for p in params])) for x in sample)
        print('    {"%s", %s, {%s}, %s},' % (name, "kUnit" if sample is UNIT else "kPositive",
                                            ", ".join(repr(p) for p in params), mp.nstr(ll, 20)))


if __name__ == "__main__":
    main()
