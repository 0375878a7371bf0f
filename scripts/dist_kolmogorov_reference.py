#!/usr/bin/python3
"""Prints the exact Kolmogorov-Smirnov null probabilities P(D_n <= d) of the
table kKolmogorovExact in tests/distributions/goodness_of_fit_test.cpp.

The values come from SciPy's kstwo, which evaluates the exact distribution
for n <= 140 by an algorithm of its own; the rows are chosen inside the range
where the library uses its exact matrix-power method (d^2 n <= 7.24, and
d^2 n <= 3.76 when n > 99).  Run with Debian's /usr/bin/python3.
"""
from scipy.stats import kstwo

ROWS = [(1, 0.6), (1, 0.9), (2, 0.3), (2, 0.8), (3, 0.45), (5, 0.2), (5, 0.5), (10, 0.274), (10, 0.1),
        (10, 0.45), (25, 0.123), (37, 0.2), (50, 0.05), (64, 0.17), (99, 0.2), (99, 0.25), (120, 0.124),
        (140, 0.16)]


def main():
    for n, d in ROWS:
        assert d * d * n <= 7.24 and (n <= 99 or d * d * n <= 3.76)
        print("    {%r, %d, %r}," % (d, n, float(kstwo.cdf(d, n))))


if __name__ == "__main__":
    main()
