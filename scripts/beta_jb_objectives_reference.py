#!/usr/bin/python3
"""Reference values and gradients of the beta and Johnson SB objectives.

Every objective has the exact gradient, taken here by mpmath's numerical
differentiation at 40 digits.  The printed
values feed tests/fitting/beta_fits_test.cpp and
tests/fitting/johnson_sb_fits_test.cpp.
"""
import mpmath as mp

from mp_gradient import exact_gradient

mp.mp.dps = 40


def fmt(v):
    return mp.nstr(v, 20)


# Beta objectives over p = (m, M, a, b).
BETA_X = [mp.mpf(s) for s in ("0.2", "0.4", "0.5", "0.7")]
BETA_P = [mp.mpf(s) for s in ("0.1", "0.75", "2.5", "3")]


def beta_ml(m, M, a, b):
    n = len(BETA_X)
    A = mp.fsum(mp.log(x - m) for x in BETA_X)
    B = mp.fsum(mp.log(M - (x - m)) for x in BETA_X)
    return n * ((a + b - 1) * mp.log(M) + mp.log(mp.beta(a, b))) - ((a - 1) * A + (b - 1) * B)


def beta_cvm(m, M, a, b):
    n = len(BETA_X)
    return mp.fsum(((i + mp.mpf(0.5)) / n - mp.betainc(a, b, 0, (x - m) / M, regularized=True)) ** 2
                   for i, x in enumerate(BETA_X))


print("FunBetML", fmt(beta_ml(*BETA_P)), [fmt(g) for g in exact_gradient(beta_ml, BETA_P)])
print("FunBetCvM", fmt(beta_cvm(*BETA_P)), [fmt(g) for g in exact_gradient(beta_cvm, BETA_P)])

# Johnson SB objectives: ML over (L, U) with mu and sigma profiled out (less
# n (1 + ln 2 pi)/2), CvM over (L, U, mu, sigma).
JB_X = [mp.mpf(s) for s in ("1.2", "1.9", "2.4", "3.1", "3.3")]
JB_P = [mp.mpf(s) for s in ("1", "3.5", "0.1", "0.9")]


def jb_ml(L, U):
    n = len(JB_X)
    e = [mp.log((x - L) / (U - x)) for x in JB_X]
    mu = mp.fsum(e) / n
    v = mp.fsum((ei - mu) ** 2 for ei in e) / n
    nll = mp.fsum(-mp.log(mp.npdf(ei, mu, mp.sqrt(v))) + mp.log((x - L) * (U - x) / (U - L))
                  for ei, x in zip(e, JB_X))
    return nll - n * (1 + mp.log(2 * mp.pi)) / 2, mu, mp.sqrt(v)


def jb_cvm(L, U, mu, sigma):
    n = len(JB_X)
    return mp.fsum(((i + mp.mpf(0.5)) / n - mp.ncdf((mp.log((x - L) / (U - x)) - mu) / sigma)) ** 2
                   for i, x in enumerate(JB_X))


value, mu, sigma = jb_ml(JB_P[0], JB_P[1])
print("FunJBML", fmt(value), [fmt(g) for g in exact_gradient(lambda L, U: jb_ml(L, U)[0], JB_P[:2])],
      "mu", fmt(mu), "sigma", fmt(sigma))
print("FunJBCvM", fmt(jb_cvm(*JB_P)), [fmt(g) for g in exact_gradient(jb_cvm, JB_P)])
