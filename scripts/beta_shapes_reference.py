#!/usr/bin/python3
"""Reference shapes for the beta maximum-likelihood equations.

For a sample on (m, m + M) the shapes solve
    psi(a) - psi(a + b) = mean(ln z),  psi(b) - psi(a + b) = mean(ln(1 - z)),
with z = (x - m)/M.  Solved here at 40 digits with mpmath; the values feed the
table in tests/fitting/beta_fits_test.cpp.
"""
import mpmath as mp

mp.mp.dps = 40

SAMPLES = [
    ([0.2, 0.4, 0.5, 0.7], 0, 1),
    ([0.1, 0.3, 0.35, 0.6, 0.9], 0, 1),
    ([1.5, 2.25, 2.5, 3.0, 3.75, 4.0], 1, 4),
]

for xs, m, M in SAMPLES:
    zs = [(mp.mpf(x) - m) / M for x in xs]
    s11 = mp.fsum(mp.log(z) for z in zs) / len(zs)
    s12 = mp.fsum(mp.log(1 - z) for z in zs) / len(zs)
    a, b = mp.findroot(lambda a, b: [mp.digamma(a) - mp.digamma(a + b) - s11,
                                     mp.digamma(b) - mp.digamma(a + b) - s12],
                       (mp.mpf(2), mp.mpf(2)))
    print(xs, m, M, mp.nstr(a, 17), mp.nstr(b, 17))
