#!/usr/bin/python3
"""Reference values and gradients of the objectives of the exponential,
uniform, normal, gamma, Weibull and triangular fits, at fixed points over one
small sorted sample, computed in 50-digit arithmetic: the values from the
formulas the objectives state, the gradients as the formulas they state or,
for the normal, gamma and triangular Cramer-von Mises sums, by mpmath's
numerical differentiation of the value.

Prints the C++ table rows used by tests/fitting/*_fits_test.cpp."""
import mpmath as mp

from mp_gradient import exact_gradient

mp.mp.dps = 50

X = [mp.mpf(s) for s in ("1.2", "1.9", "2.5", "3.1", "4.4", "6.0")]
N = len(X)


def pos(i):
    return (i + mp.mpf("0.5")) / N


def exp_cvm(m, lam):
    v = g0 = g1 = 0
    for i, x in enumerate(X):
        y = x - m
        c = mp.e ** (-lam * y)
        d = pos(i) - (1 - c)
        v += d * d
        g0 += d * c
        g1 += d * y * c
    return v, [2 * lam * g0, -2 * g1]


def uni_cvm(a, b):
    w = b - a
    v = g0 = g1 = 0
    for i, x in enumerate(X):
        d = pos(i) - (x - a) / w
        v += d * d
        g0 += d * (b - x)
        g1 += d * (x - a)
    return v, [g0 / (w * w / 2), g1 / (w * w / 2)]


def nor_value(mu, var):
    s = mp.sqrt(var)
    return sum((pos(i) - mp.ncdf(x, mu, s)) ** 2 for i, x in enumerate(X))


def nor_cvm(mu, var):
    return nor_value(mu, var), exact_gradient(nor_value, [mu, var])


def gam_profiled(m, a):
    S = sum(x - m for x in X)
    L = sum(mp.log(x - m) for x in X)
    R = sum(1 / (x - m) for x in X)
    value = N * (mp.loggamma(a) + a - a * mp.log(a * N)) + N * a * mp.log(S) - (a - 1) * L
    slope = N * (mp.digamma(a) - mp.log(a * N)) + N * mp.log(S) - L
    return value, [(a - 1) * R - N * N * a / S, slope]


def gam_value(m, a, b):
    return sum((pos(i) - mp.gammainc(a, 0, (x - m) / b, regularized=True)) ** 2 for i, x in enumerate(X))


def gam_cvm(m, a, b):
    return gam_value(m, a, b), exact_gradient(gam_value, [m, a, b])


def wei_ml(m, a):
    T = sum((x - m) ** a for x in X)
    U = sum((x - m) ** a * mp.log(x - m) for x in X)
    L = sum(mp.log(x - m) for x in X)
    G = sum((x - m) ** (a - 1) for x in X)
    R = sum(1 / (x - m) for x in X)
    value = -(N * mp.log(a) - N * mp.log(T) + (a - 1) * L)
    return value, [-N * a * G / T + (a - 1) * R, -N / a + N * U / T - L]


def wei_cvm(m, a, lam):
    v = g0 = g1 = g2 = 0
    for i, x in enumerate(X):
        u = lam * (x - m)
        c = mp.e ** (-(u ** a))
        d = pos(i) - (1 - c)
        e = u ** (a - 1)
        v += d * d
        g0 += d * c * e
        g1 += d * c * u ** a * mp.log(u)
        g2 += d * c * e * (x - m)
    return v, [2 * a * lam * g0, -2 * g1, -2 * a * g2]


def tri_sums(a, b, c):
    left = right = mleft = mright = lower = upper = 0
    for x in X:
        if c > x:
            left += mp.log(x - a) - mp.log(c - a)
            mleft += 1 / (c - a)
            lower += 1 / (x - a) - 1 / (c - a)
        else:
            right += mp.log(b - x) - mp.log(b - c)
            mright += 1 / (b - c)
            upper += 1 / (b - x) - 1 / (b - c)
    return left, right, mleft, mright, lower, upper


def tri_cml(a, b, c):
    left, right, mleft, mright, _, _ = tri_sums(a, b, c)
    return -left - right, [mleft - mright]


def tri_ml(a, b, c):
    left, right, mleft, mright, lower, upper = tri_sums(a, b, c)
    w = b - a
    return N * mp.log(w) - left - right, [-N / w + lower, N / w - upper, mleft - mright]


def tri_value(a, b, c):
    w, v, s = b - a, c - a, b - c
    val = 0
    for i, x in enumerate(X):
        F = (x - a) ** 2 / (w * v) if c > x else 1 - (b - x) ** 2 / (w * s)
        val += (pos(i) - F) ** 2
    return val


def tri_cvm(a, b, c):
    return tri_value(a, b, c), exact_gradient(tri_value, [a, b, c])


m = mp.mpf
CASES = [
    ("FunExpCvM", ["0.8", "0.45"], exp_cvm(m("0.8"), m("0.45"))),
    ("FunUniCvM", ["0.9", "6.4"], uni_cvm(m("0.9"), m("6.4"))),
    ("FunNorCvM", ["3.0", "2.5"], nor_cvm(m("3.0"), m("2.5"))),
    ("FunGamML", ["0.5", "1.7"], gam_profiled(m("0.5"), m("1.7"))),
    ("FunGamCvM", ["0.5", "1.7", "1.4"], gam_cvm(m("0.5"), m("1.7"), m("1.4"))),
    ("FunWeiML", ["0.7", "1.6"], wei_ml(m("0.7"), m("1.6"))),
    ("FunWeiCvM", ["0.7", "1.6", "0.35"], wei_cvm(m("0.7"), m("1.6"), m("0.35"))),
    ("FunTriCML", ["0.5", "6.5", "2.8"], tri_cml(m("0.5"), m("6.5"), m("2.8"))),
    ("FunTriML", ["0.5", "6.5", "2.8"], tri_ml(m("0.5"), m("6.5"), m("2.8"))),
    ("FunTriCvM", ["0.5", "6.5", "2.8"], tri_cvm(m("0.5"), m("6.5"), m("2.8"))),
]

for name, point, (value, grad) in CASES:
    g = ", ".join(mp.nstr(x, 17, min_fixed=-5, max_fixed=5) for x in grad)
    print(f"// {name} at ({', '.join(point)})")
    print(f"{{{mp.nstr(value, 17)}, {{{g}}}}},")
