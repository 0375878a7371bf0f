#!/usr/bin/python3
"""Reference values for the engine tests.

An independent MT19937 (the reference generator's single-seed initialisation
and tempering, seeded with 123) gives the uniform stream; each uniform is
k * 2^-53 with k = (u1 >> 11) + u2 * 2^21.  The generators' plain arithmetic
is done in binary64 as the library does it, and each log, exp, pow and sqrt
is evaluated with mpmath at 50 digits and rounded once, as a correctly rounded
mathematical library would.  Run with Debian's /usr/bin/python3 (mpmath).
"""
import mpmath

mpmath.mp.dps = 50


def mt19937(seed):
    w = [0] * 624
    w[0] = seed
    for i in range(1, 624):
        w[i] = (1812433253 * (w[i - 1] ^ (w[i - 1] >> 30)) + i) & 0xFFFFFFFF
    i = 624
    while True:
        if i >= 624:
            for j in range(624):
                y = (w[j] & 0x80000000) | (w[(j + 1) % 624] & 0x7FFFFFFF)
                w[j] = w[(j + 397) % 624] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            i = 0
        y = w[i]
        i += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        yield y


def uniforms(count):
    g = mt19937(123)
    out = []
    for _ in range(count):
        u1, u2 = next(g), next(g)
        out.append(((u1 >> 11) + (u2 << 21)) * 2.0**-53)
    return out


def ln(x):
    return float(mpmath.log(mpmath.mpf(x)))


def exp(x):
    return float(mpmath.exp(mpmath.mpf(x)))


def pw(x, y):
    return float(mpmath.power(mpmath.mpf(x), mpmath.mpf(y)))


def sqrt(x):
    return float(mpmath.sqrt(mpmath.mpf(x)))


def gamma(alpha, beta, u):
    r = 1 / alpha
    if alpha <= 0.4:
        s, d, A, h = r, 0.0, alpha + alpha, 0.0
    else:
        s = r * (1 + (alpha - 0.4) / 3.6) if alpha <= 4 else pw(r, 0.5)
        d = alpha - 1 / s
        A = alpha + 1 / s
        h = d * (ln(d) - 1) / 2
    G = A * (ln(A) - 1) / 2
    while True:
        p = h + ln(u.pop(0))
        q = G + ln(u.pop(0))
        T = s * (d * q - A * p)
        w = exp(s * (q - p))
        if T >= w:
            return w * beta


def main():
    U = uniforms(8)
    print("uniforms", [repr(x) for x in U[:3]])
    print("ExpoMT(2)", repr((-2.0) * ln(U[0])))
    print("WeibMT(2, 0.5)", repr(pw(-ln(U[0]), 1 / 2.0) / 0.5))
    print("TriaMT(0, 10, 0.3)", repr(0 + (10 - 0) * (1 - sqrt((1 - U[0]) * (1 - 0.3)))))
    print("LogLMT(2, 3)", repr(3 * pw(U[0] / (1 - U[0]), 1 / 2.0)))
    print("PareMT(1, 0.5)", repr(1 * pw(U[0], -0.5)))
    print("ErlaMT(1, 3)", repr((-1.0) * ln(U[0] * U[1] * U[2])))
    print("GammMT(2.5, 1)", repr(gamma(2.5, 1.0, list(U))))
    print("GammMT(0.3, 1)", repr(gamma(0.3, 1.0, list(U))))
    print("GammMT(7, 2)", repr(gamma(7.0, 2.0, list(U))))
    z = ((2.3153508 * U[0] - 1) + (-1 + 2 * U[1])) + (-1 + 2 * U[2])
    print("NormMT(0, 1)", repr(0 + 1 * z), "NormMT(10, 2)", repr(10 + 2 * z))
    print("LogNMT(0.5, 0.25)", repr(exp(0.5 + 0.25 * z)))
    big = uniforms(1001)
    print("uniform 1001", repr(big[1000]))


if __name__ == "__main__":
    main()
