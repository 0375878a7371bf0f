#!/usr/bin/python3
"""Reference values for the Cooke end-point estimators.

Python floats are binary64 and math.pow is the C library's pow, so this
recomputes the estimators with exactly the arithmetic they are defined by:
u_0 = 1, u_(i+1) = u_i - 1/n by running subtraction, w_i = u_i^n - u_(i+1)^n,
sums in index order.  The last column gives the estimate that weights from
1 - i/n would give instead, to show which samples tell the two apart.

Run: /usr/bin/python3 scripts/est_cooke_reference.py
"""
import math


def weighted_sum(x, order, running=True):
    n = len(x)
    fraction = 1.0 / n
    u = 1.0
    total = 0.0
    for i in range(n):
        nxt = u - fraction if running else 1.0 - (i + 1) / n
        total += (math.pow(u, float(n)) - math.pow(nxt, float(n))) * x[order[i]]
        u = nxt
    return total


def shift(x, running=True):
    return 2.0 * x[0] - weighted_sum(x, list(range(len(x))), running)


def upper(x, running=True):
    return 2.0 * x[-1] - weighted_sum(x, list(range(len(x) - 1, -1, -1)), running)


SAMPLES = {
    "1..4": [1.0, 2.0, 3.0, 4.0],
    "4..1 unsorted": [4.0, 3.0, 2.0, 1.0],
    "single value": [2.5],
    "thirds": [0.1, 0.7, 1.3],
    "ten uneven": [0.3, 0.35, 1.2, 1.21, 2.0, 2.5, 3.75, 3.8, 5.0, 9.5],
    "seven": [10.0, 10.5, 11.0, 13.0, 17.0, 17.5, 30.0],
}

for name, x in SAMPLES.items():
    print(f'{{"{name}", {{{", ".join(repr(v) for v in x)}}}, '
          f'{shift(x).hex()}, {upper(x).hex()}}},  '
          f'// {shift(x)!r} {upper(x)!r}; from 1 - i/n: {shift(x, False)!r} {upper(x, False)!r}')
