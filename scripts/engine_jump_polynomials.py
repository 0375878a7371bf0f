#!/usr/bin/python3
"""Jump-ahead polynomials of the MT19937 engine.

The engine's outputs are a linear recurrence over GF(2): every bit of the
output sequence satisfies the recurrence whose characteristic polynomial P(t)
has degree 19937.  Berlekamp-Massey on one output bit of an independent
MT19937 (the reference initialisation, recurrence and tempering, seeded with
123) recovers P from 2 * 19937 bits.  Advancing a state by J outputs is then
the polynomial t^J mod P applied to the state (Haramoto, Matsumoto, Nishimura,
Panneton and L'Ecuyer 2008): squarings and multiplications by t in GF(2)[t]
modulo P.

Polynomials are Python integers used as bit vectors: bit i holds the
coefficient of t^i.  Written out as 312 64-bit words, bit i in word i / 64.

Writes
  src/engine/jump_table.h           P, and t^(2^(128 + i)) mod P for
                                    i = 0 ... 30 (the substream jumps)
  tests/engine/jump_polynomials.h   t^J mod P for the small J of the tests

    /usr/bin/python3 scripts/engine_jump_polynomials.py [repository root]
"""
import os
import sys

WORDS = 624
DEGREE = 19937
POLYNOMIAL_WORDS = 312          # 64-bit words: 19968 bits hold degree 19937
SUBSTREAM_EXPONENT = 128        # one substream jump is 2^128 outputs
SUBSTREAM_TABLE = 31            # 2^(128 + i), i = 0 ... 30: any int32 count
SMALL_JUMPS = [1, 2, 623, 624, 625, 1247, 10**6]


def mt19937(seed):
    """The 32-bit outputs of the reference MT19937."""
    w = [0] * WORDS
    w[0] = seed
    for i in range(1, WORDS):
        w[i] = (1812433253 * (w[i - 1] ^ (w[i - 1] >> 30)) + i) & 0xFFFFFFFF
    i = WORDS
    while True:
        if i >= WORDS:
            for j in range(WORDS):
                y = (w[j] & 0x80000000) | (w[(j + 1) % WORDS] & 0x7FFFFFFF)
                w[j] = w[(j + 397) % WORDS] ^ (y >> 1) ^ (0x9908B0DF if y & 1 else 0)
            i = 0
        y = w[i]
        i += 1
        y ^= y >> 11
        y ^= (y << 7) & 0x9D2C5680
        y ^= (y << 15) & 0xEFC60000
        y ^= y >> 18
        yield y


def berlekamp_massey(bits):
    """The shortest linear recurrence of a bit sequence: its connection
    polynomial C (bit i the coefficient of x^i, C(0) = 1) and length L."""
    c, b = 1, 1
    length, gap = 0, 1
    history = 0                 # bit i holds s[n - i]
    for n, s in enumerate(bits):
        history = (history << 1) | s
        discrepancy = (c & history).bit_count() & 1
        if discrepancy:
            previous = c
            c ^= b << gap
            if 2 * length <= n:
                length, b, gap = n + 1 - length, previous, 1
                continue
        gap += 1
    return c, length


def characteristic_polynomial():
    outputs = mt19937(123)
    bits = [next(outputs) & 1 for _ in range(2 * DEGREE + 200)]
    c, length = berlekamp_massey(bits)
    if length != DEGREE:
        sys.exit(f"Berlekamp-Massey found a recurrence of length {length}, not {DEGREE}")
    # P(t) = t^L C(1/t): the connection polynomial read backwards.
    p = int(format(c, f"0{length + 1}b")[::-1], 2)
    if not (p & 1 and p >> DEGREE == 1):
        sys.exit("the characteristic polynomial must have degree 19937 and a constant term")
    return p


def reduce(a, p):
    while a.bit_length() > DEGREE:
        a ^= p << (a.bit_length() - 1 - DEGREE)
    return a


def square(a, p):
    """a^2 mod p: over GF(2) squaring spreads the coefficients apart."""
    if a == 0:
        return 0
    return reduce(int("0".join(format(a, "b")), 2), p)


def times_t(a, p):
    return reduce(a << 1, p)


def power_of_t(exponent, p):
    """t^exponent mod p, by squaring and multiplying from the top bit."""
    result = 1
    for bit in format(exponent, "b"):
        result = square(result, p)
        if bit == "1":
            result = times_t(result, p)
    return result


def check_recurrence(p):
    """The outputs satisfy the recurrence of P: sum over set coefficients of
    the words t^i ahead is zero, for a few starting points."""
    outputs = mt19937(4357)
    words = [next(outputs) for _ in range(DEGREE + 3000)]
    exponents = [i for i in range(DEGREE + 1) if p >> i & 1]
    for start in (0, 1, 623, 2500):
        total = 0
        for i in exponents:
            total ^= words[start + i]
        if total:
            sys.exit(f"the outputs do not satisfy the recurrence at {start}")


def words_of(a):
    return [(a >> (64 * k)) & 0xFFFFFFFFFFFFFFFF for k in range(POLYNOMIAL_WORDS)]


def array_text(a, indent):
    words = [f"0x{w:016x}u" for w in words_of(a)]
    lines = [", ".join(words[k:k + 4]) for k in range(0, len(words), 4)]
    return (",\n" + indent).join(lines)


def write(path, text):
    with open(path, "w") as f:
        f.write(text)
    print("wrote", path)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    p = characteristic_polynomial()
    check_recurrence(p)

    jumps = []
    a = power_of_t(2**SUBSTREAM_EXPONENT, p)
    for i in range(SUBSTREAM_TABLE):
        jumps.append(a)
        a = square(a, p)

    body = [
        "// Generated by scripts/engine_jump_polynomials.py: the characteristic",
        "// polynomial of the MT19937 recurrence (found by Berlekamp-Massey on its",
        "// outputs) and the jump polynomials of the substreams.  Bit i % 64 of word",
        "// i / 64 holds the coefficient of t^i.",
        "#ifndef SIMINPUT_ENGINE_JUMP_TABLE_H",
        "#define SIMINPUT_ENGINE_JUMP_TABLE_H",
        "",
        "#include <cstdint>",
        "",
        "namespace siminput::jump_table {",
        "",
        f"constexpr int kDegree = {DEGREE};",
        f"constexpr int kWords = {POLYNOMIAL_WORDS};",
        f"constexpr int kSubstreamExponent = {SUBSTREAM_EXPONENT};",
        f"constexpr int kSubstreamJumps = {SUBSTREAM_TABLE};",
        "",
        "// P(t), of degree 19937.",
        "constexpr uint64_t kCharacteristic[kWords] = {",
        "    " + array_text(p, "    ") + "};",
        "",
        "// t^(2^(128 + i)) mod P, i = 0 ... 30, and 2^(128 + i) mod 624.",
        "constexpr uint64_t kSubstream[kSubstreamJumps][kWords] = {",
    ]
    for a in jumps:
        body.append("    {" + array_text(a, "     ") + "},")
    body.append("};")
    remainders = [str(pow(2, SUBSTREAM_EXPONENT + i, WORDS)) for i in range(SUBSTREAM_TABLE)]
    body.append("constexpr int32_t kSubstreamRemainder[kSubstreamJumps] = {")
    body += ["    " + ", ".join(remainders[k:k + 16]) + "," for k in range(0, len(remainders), 16)]
    body.append("};")
    body += ["", "}  // namespace siminput::jump_table", "", "#endif", ""]
    write(os.path.join(root, "src/engine/jump_table.h"), "\n".join(body))

    body = [
        "// Generated by scripts/engine_jump_polynomials.py: t^J mod P for small J, by",
        "// the same arithmetic as the substream jumps, so that a jump can be checked",
        "// against drawing J outputs one by one.",
        "#ifndef SIMINPUT_TESTS_ENGINE_JUMP_POLYNOMIALS_H",
        "#define SIMINPUT_TESTS_ENGINE_JUMP_POLYNOMIALS_H",
        "",
        "#include <cstdint>",
        "",
        '#include "engine/jump_table.h"',
        "",
        "namespace siminput::testing {",
        "",
        "struct SmallJump {",
        "    uint64_t outputs;",
        "    uint64_t polynomial[jump_table::kWords];",
        "};",
        "",
        "constexpr SmallJump kSmallJumps[] = {",
    ]
    for j in SMALL_JUMPS:
        body.append(f"    {{{j}u,")
        body.append("     {" + array_text(power_of_t(j, p), "      ") + "}},")
    body += ["};", "", "}  // namespace siminput::testing", "", "#endif", ""]
    write(os.path.join(root, "tests/engine/jump_polynomials.h"), "\n".join(body))


if __name__ == "__main__":
    main()
