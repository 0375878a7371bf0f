#!/usr/bin/python3
"""Prints the GaussLegendre18 table of Lib/fungammabeta.h.

The table is the half of the 36-point Gauss-Legendre rule on [-1, 1] with
positive nodes xi_0 > xi_1 > ... > xi_17: y_j = 1 - xi_j, w_j = omega_j.
Nodes are found by Newton's method on P_36 at 60 significant digits and
printed with 17 significant digits (enough to round-trip a double).
Run with Debian's /usr/bin/python3 (python3-mpmath).
"""
import mpmath

mpmath.mp.dps = 60
N = 36


def legendre_and_derivative(x):
    p0, p1 = mpmath.mpf(1), x
    for k in range(2, N + 1):
        p0, p1 = p1, ((2 * k - 1) * x * p1 - (k - 1) * p0) / k
    dp = N * (x * p1 - p0) / (x * x - 1)
    return p1, dp


def positive_nodes():
    rows = []
    for i in range(1, N // 2 + 1):
        x = mpmath.cos(mpmath.pi * (i - mpmath.mpf(1) / 4) / (N + mpmath.mpf(1) / 2))
        for _ in range(100):
            p, dp = legendre_and_derivative(x)
            step = p / dp
            x -= step
            if abs(step) < mpmath.mpf(10) ** -55:
                break
        _, dp = legendre_and_derivative(x)
        rows.append((x, 2 / ((1 - x * x) * dp * dp)))
    return rows  # xi decreasing


def main():
    rows = positive_nodes()
    assert abs(sum(w for _, w in rows) - 1) < mpmath.mpf(10) ** -50
    for xi, w in rows:
        print("    {%s, %s}," % (mpmath.nstr(1 - xi, 17, min_fixed=-4, max_fixed=1),
                               mpmath.nstr(w, 17, min_fixed=-4, max_fixed=1)))


if __name__ == "__main__":
    main()
