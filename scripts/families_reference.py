#!/usr/bin/python3
"""Reference values of the family laws for tests/families/family_reference.h.

For each family, a few parameter vectors (in the fits' parametrisation) and
points spread over both tails (placed with scipy's ppf and isf, then rounded
to doubles): F, 1 - F and the density at the exact doubles, by mpmath at 60
digits, with the condition number of each, sum over x and the parameters v
of |v d ln(value)/dv|, so that the test can hold every value to a budget in
units of that condition.  Also the Anderson-Darling A^2 of four samples in
the far tails of their laws (samples built from exactly rounded operations,
which C++ reproduces bit for bit).

Run with Debian's python3 (numpy, scipy, mpmath):
    /usr/bin/python3 scripts/families_reference.py > tests/families/family_reference.h
"""

import math
import sys

import mpmath as mp
import numpy as np
from scipy import stats

mp.mp.dps = 60
EPS = 2.0 ** -52

# ---- high-precision laws -------------------------------------------------------


def _lentz(terms, b0):
    """b0 + a1/(b1 + a2/(b2 + ...)) for terms yielding (a_m, b_m)."""
    tiny = mp.mpf('1e-400')
    tol = mp.mpf(10) ** (-mp.mp.dps + 5)
    f = b0 if b0 != 0 else tiny
    c, d = f, mp.mpf(0)
    for a, b in terms:
        d = b + a * d
        d = tiny if d == 0 else d
        c = b + a / c
        c = tiny if c == 0 else c
        d = 1 / d
        delta = c * d
        f *= delta
        if abs(delta - 1) < tol:
            return f
    raise RuntimeError('continued fraction did not converge')


def gamma_tails(a, t):
    """(P(a, t), Q(a, t)), each from its own side."""
    a, t = mp.mpf(a), mp.mpf(t)
    if t <= 0:
        return mp.mpf(0), mp.mpf(1)
    lnpre = a * mp.log(t) - t - mp.loggamma(a)
    if t < a:
        def lower():
            m = 1
            while True:
                k = (m + 1) // 2
                yield (-(a + k - 1) * t if m % 2 else k * t), a + m
                m += 1
        p = mp.exp(lnpre) / _lentz(lower(), a)
        return p, 1 - p

    def upper():
        i = 1
        while True:
            yield -i * (i - a), t + 1 - a + 2 * i
            i += 1
    q = mp.exp(lnpre) / _lentz(upper(), t + 1 - a)
    return 1 - q, q


def beta_lower(a, b, z):
    """I_z(a, b) by the continued fraction on the side where it converges."""
    a, b, z = mp.mpf(a), mp.mpf(b), mp.mpf(z)
    if z <= 0:
        return mp.mpf(0)
    if z >= 1:
        return mp.mpf(1)
    if z > (a + 1) / (a + b + 2):
        return 1 - beta_lower(b, a, 1 - z)

    def terms():
        m = 1
        while True:
            yield -(a + m - 1) * (a + b + m - 1) * z / ((a + 2 * m - 2) * (a + 2 * m - 1)), 1
            yield m * (b - m) * z / ((a + 2 * m - 1) * (a + 2 * m)), 1
            m += 1
    lnpre = a * mp.log(z) + b * mp.log(1 - z) - (mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b))
    return mp.exp(lnpre) / a / _lentz(terms(), 1)


def ncdf(z):
    return mp.ncdf(z)


def normal_based(zmap, dz):
    """A law through z(x): F = Phi(z), S = Phi(-z), f = phi(z) dz/dx."""
    def law(p, x):
        z = zmap(p, x)
        if z is None:
            return None
        return ncdf(z), ncdf(-z), mp.npdf(z) * dz(p, x)
    return law


def law_exponential(p, x):
    m, lam = p
    y = x - m
    if y < 0:
        return mp.mpf(0), mp.mpf(1), mp.mpf(0)
    return -mp.expm1(-lam * y), mp.exp(-lam * y), lam * mp.exp(-lam * y)


def law_uniform(p, x):
    a, b = p
    if x <= a:
        return mp.mpf(0), mp.mpf(1), mp.mpf(0)
    if x >= b:
        return mp.mpf(1), mp.mpf(0), mp.mpf(0)
    return (x - a) / (b - a), (b - x) / (b - a), 1 / (b - a)


law_normal = normal_based(lambda p, x: (x - p[0]) / mp.sqrt(p[1]), lambda p, x: 1 / mp.sqrt(p[1]))


def law_gamma(p, x):
    m, a, s = p
    t = (x - m) / s
    if t <= 0:
        return mp.mpf(0), mp.mpf(1), mp.mpf(0)
    lo, up = gamma_tails(a, t)
    return lo, up, mp.exp((a - 1) * mp.log(t) - t - mp.loggamma(a)) / s


def law_weibull(p, x):
    m, k, lam = p
    y = x - m
    if y <= 0:
        return mp.mpf(0), mp.mpf(1), mp.mpf(0)
    s = (lam * y) ** k
    return -mp.expm1(-s), mp.exp(-s), k * lam * (lam * y) ** (k - 1) * mp.exp(-s)


def law_triangular(p, x):
    a, b, c = p
    if x <= a:
        return mp.mpf(0), mp.mpf(1), mp.mpf(0)
    if x >= b:
        return mp.mpf(1), mp.mpf(0), mp.mpf(0)
    if x < c:
        F = (x - a) ** 2 / ((b - a) * (c - a))
        return F, 1 - F, 2 * (x - a) / ((b - a) * (c - a))
    S = (b - x) ** 2 / ((b - a) * (b - c))
    return 1 - S, S, 2 * (b - x) / ((b - a) * (b - c))


def law_beta(p, x):
    m, M, a, b = p
    z = (x - m) / M
    if z <= 0:
        return mp.mpf(0), mp.mpf(1), mp.mpf(0)
    if z >= 1:
        return mp.mpf(1), mp.mpf(0), mp.mpf(0)
    lnf = (a - 1) * mp.log(z) + (b - 1) * mp.log(1 - z) - (mp.loggamma(a) + mp.loggamma(b) - mp.loggamma(a + b))
    return beta_lower(a, b, z), beta_lower(b, a, 1 - z), mp.exp(lnf) / M


def _sb_z(p, x):
    mu, sigma, xi, lam = p
    c, w = x - xi, xi + lam - x
    if c <= 0 or w <= 0:
        return None
    return (mp.log(c / w) - mu) / sigma


def law_johnson_sb(p, x):
    mu, sigma, xi, lam = p
    z = _sb_z(p, x)
    if z is None:
        below = x - xi <= 0
        return (mp.mpf(0), mp.mpf(1), mp.mpf(0)) if below else (mp.mpf(1), mp.mpf(0), mp.mpf(0))
    c, w = x - xi, xi + lam - x
    return ncdf(z), ncdf(-z), mp.npdf(z) / sigma * lam / (c * w)


def law_lognormal(p, x):
    mu, sigma, shift = p
    y = x - shift
    if y <= 0:
        return mp.mpf(0), mp.mpf(1), mp.mpf(0)
    z = (mp.log(y) - mu) / sigma
    return ncdf(z), ncdf(-z), mp.npdf(z) / (sigma * y)


def law_johnson_su(p, x):
    mu, sigma, shift, scale = p
    y = x - shift
    z = (mp.asinh(y / scale) - mu) / sigma
    return ncdf(z), ncdf(-z), mp.npdf(z) / (sigma * mp.sqrt(y * y + scale * scale))


# ---- the families, their parameter sets and scipy twins ----------------------------

FAMILIES = [
    # code, name, law, scipy frozen law of p, parameter sets
    (1, 'exponential', law_exponential, lambda p: stats.expon(loc=p[0], scale=1 / p[1]),
     [(0.0, 1.0), (1000.0, 0.0025), (-3.5, 40.0)]),
    (2, 'uniform', law_uniform, lambda p: stats.uniform(loc=p[0], scale=p[1] - p[0]),
     [(0.0, 1.0), (-7.25, 1e6)]),
    (3, 'normal', law_normal, lambda p: stats.norm(loc=p[0], scale=math.sqrt(p[1])),
     [(0.0, 1.0), (1e4, 2.5e-3), (-3.0, 7.0e8)]),
    (4, 'gamma', law_gamma, lambda p: stats.gamma(p[1], loc=p[0], scale=p[2]),
     [(0.0, 1.0, 1.0), (2.0, 0.3, 5.0), (-1.5, 3.7, 0.25), (10.0, 250.0, 0.04), (0.0, 4.0e4, 1.0),
      (0.0, 0.02, 1.0)]),
    (5, 'Weibull', law_weibull, lambda p: stats.weibull_min(p[1], loc=p[0], scale=1 / p[2]),
     [(0.0, 1.0, 1.0), (5.0, 0.6, 0.02), (-2.0, 3.4, 1.7), (100.0, 25.0, 0.01)]),
    (6, 'triangular', law_triangular,
     lambda p: stats.triang((p[2] - p[0]) / (p[1] - p[0]), loc=p[0], scale=p[1] - p[0]),
     [(0.0, 1.0, 0.25), (-2.0, 8.0, -2.0), (10.0, 11.0, 11.0)]),
    (7, 'beta', law_beta, lambda p: stats.beta(p[2], p[3], loc=p[0], scale=p[1]),
     [(0.0, 1.0, 2.0, 3.0), (5.0, 2.0, 0.4, 0.7), (-1.0, 10.0, 45.0, 3.0), (0.0, 1.0, 600.0, 900.0),
      (2.0, 0.5, 1.0, 1.0)]),
    (8, 'Johnson SB', law_johnson_sb,
     lambda p: stats.johnsonsb(-p[0] / p[1], 1 / p[1], loc=p[2], scale=p[3]),
     [(0.0, 1.0, 0.0, 1.0), (0.7, 0.3, 10.0, 5.0), (-1.2, 2.5, -3.0, 100.0)]),
    (9, 'lognormal', law_lognormal, lambda p: stats.lognorm(p[1], loc=p[2], scale=math.exp(p[0])),
     [(0.0, 1.0, 0.0), (2.3, 0.4, -5.0), (-1.0, 2.2, 100.0)]),
    (10, 'Johnson SU', law_johnson_su,
     lambda p: stats.johnsonsu(-p[0] / p[1], 1 / p[1], loc=p[2], scale=p[3]),
     [(0.0, 1.0, 0.0, 1.0), (-0.8, 0.6, 3.0, 0.5), (1.5, 2.0, -100.0, 20.0)]),
]

# Tail probabilities at which points are placed, on each side.
TAILS = [1e-300, 1e-150, 1e-40, 1e-12, 1e-4, 0.05, 0.3, 0.5]


def points(frozen):
    xs = set()
    for q in TAILS:
        for x in (frozen.ppf(q), frozen.isf(q)):
            if np.isfinite(x):
                xs.add(float(x))
    return sorted(xs)


def conditions(law, p, x):
    """For F, 1 - F and f: the sum over x and each parameter v of
    |v d ln(value)/dv|, by central differences at 60 digits."""
    h = mp.mpf(10) ** -25
    totals = [mp.mpf(0)] * 3
    args = [mp.mpf(v) for v in p] + [mp.mpf(x)]
    for j, v in enumerate(args):
        if v == 0:
            continue
        up, down = list(args), list(args)
        up[j] = v * (1 + h)
        down[j] = v * (1 - h)
        his = law(up[:-1], up[-1])
        los = law(down[:-1], down[-1])
        for k in range(3):
            if his[k] > 0 and los[k] > 0:
                totals[k] += abs((mp.log(his[k]) - mp.log(los[k])) / (2 * h))
    return totals


def padded(p):
    """A parameter vector as the four cells of the C++ table."""
    return list(p) + [0.0] * (4 - len(p))


def hexd(v):
    """A double as C++ source, exact."""
    v = float(v)
    if math.isinf(v):
        return '-kInf' if v < 0 else 'kInf'
    return repr(v) if v == 0 else float.hex(v)


def law_rows():
    rows = []
    for code, name, law, frozen_of, sets in FAMILIES:
        for p in sets:
            mp_p = [mp.mpf(v) for v in p]
            for x in points(frozen_of(p)):
                F, S, f = law(mp_p, mp.mpf(x))
                if F == 0 or S == 0:
                    continue
                conds = conditions(law, p, x)
                rows.append((code, name, p, x, F, S, f, conds))
    return rows


# ---- Anderson-Darling in the far tails ---------------------------------------------


def heavy_sample(n):
    """1/q^2 for q = (n - i - 0.5)/n: a right tail far beyond a normal fit."""
    return [1.0 / (((n - i - 0.5) / n) * ((n - i - 0.5) / n)) for i in range(n)]


def spread_sample(n, lo, hi):
    """lo + (hi - lo) (i + 0.5)/n."""
    return [lo + (hi - lo) * ((i + 0.5) / n) for i in range(n)]


def anderson_darling(law, p, xs):
    xs = sorted(xs)
    n = len(xs)
    lnF, lnS = [], []
    for x in xs:
        F, S, _ = law([mp.mpf(v) for v in p], mp.mpf(x))
        lnF.append(mp.log(F))
        lnS.append(mp.log(S))
    total = mp.fsum((2 * i + 1) * (lnF[i] + lnS[n - 1 - i]) for i in range(n))
    return -n - total / n


def tail_cases():
    cases = []
    # Normal ML fit of the heavy sample: mean and variance with divisor n.
    xs = heavy_sample(5000)
    mean = math.fsum(xs) / len(xs)
    var = math.fsum((x - mean) ** 2 for x in xs) / len(xs)
    cases.append(('normal fit of a heavy right tail', 3, (mean, var), 'heavy', 5000, (0.0, 0.0)))
    cases.append(('gamma with values far in both tails', 4, (0.0, 40.0, 1.0), 'spread', 400, (0.05, 1200.0)))
    cases.append(('beta with values next to both ends', 7, (0.0, 1.0, 80.0, 80.0), 'spread', 300,
                  (1e-6, 1.0 - 1e-6)))
    cases.append(('Johnson SU far out on both sides', 10, (0.0, 0.05, 0.0, 1.0), 'spread', 200, (-1e6, 1e6)))
    out = []
    for label, code, p, kind, n, (lo, hi) in cases:
        law = next(f[2] for f in FAMILIES if f[0] == code)
        xs = heavy_sample(n) if kind == 'heavy' else spread_sample(n, lo, hi)
        out.append((label, code, p, kind, n, lo, hi, anderson_darling(law, p, xs)))
    return out


def main():
    w = sys.stdout.write
    w('// Generated by scripts/families_reference.py: do not edit.\n')
    w('// F, 1 - F and the density of the family laws at exact doubles (mpmath, 60\n')
    w('// digits), each with its condition number, and the Anderson-Darling A^2 of\n')
    w('// samples in the far tails of their laws.\n')
    w('#ifndef SIMINPUT_TESTS_FAMILIES_FAMILY_REFERENCE_H\n#define SIMINPUT_TESTS_FAMILIES_FAMILY_REFERENCE_H\n\n')
    w('#include <cstdint>\n#include <limits>\n\nnamespace siminput::familytest {\n\n')
    w('struct LawValue {\n    int32_t family;\n    double p[4];\n    double x;\n')
    w('    double cdf, survival, pdf;\n    double cdfCondition, survivalCondition, pdfCondition;\n};\n\n')
    w('inline const LawValue kLawValues[] = {\n')
    for code, name, p, x, F, S, f, conds in law_rows():
        pp = padded(p)
        if f < mp.mpf('1e-300'):
            f = mp.mpf(0)  # below the range the test compares (it skips a zero)
        w('    {%d, {%s}, %s, %s, %s, %s, %.3g, %.3g, %.3g},  // %s\n' % (
            code, ', '.join(hexd(v) for v in pp), hexd(x), mp.nstr(F, 20), mp.nstr(S, 20), mp.nstr(f, 20),
            float(conds[0]), float(conds[1]), float(conds[2]), name))
    w('};\n\n')
    w('// The sample is built in the test: "heavy" 1/q^2 with q = (n - i - 0.5)/n,\n')
    w('// "spread" lo + (hi - lo)(i + 0.5)/n.\n')
    w('struct TailCase {\n    const char* label;\n    int32_t family;\n    double p[4];\n    bool heavy;\n')
    w('    int32_t n;\n    double lo, hi;\n    double andersonDarling;\n};\n\n')
    w('inline const TailCase kTailCases[] = {\n')
    for label, code, p, kind, n, lo, hi, a2 in tail_cases():
        pp = padded(p)
        w('    {"%s", %d, {%s}, %s, %d, %s, %s, %s},\n' % (
            label, code, ', '.join(hexd(v) for v in pp), 'true' if kind == 'heavy' else 'false', n, hexd(lo),
            hexd(hi), mp.nstr(a2, 20)))
    w('};\n\n}  // namespace siminput::familytest\n\n#endif\n')


if __name__ == '__main__':
    main()
