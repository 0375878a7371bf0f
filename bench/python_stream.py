#!/usr/bin/python3
"""Filling 10^6 variates from Python: siminput.Stream against numpy's
Generator(MT19937), in the same run.  Run from the source tree after a build:
    PYTHONPATH=python /usr/bin/python3 bench/python_stream.py
"""

import sys
import timeit
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "python"))
import siminput  # noqa: E402

SIZE = 10**6
CASES = [
    ("normal(0, 1)", lambda s: s.normal(0.0, 1.0, size=SIZE), lambda g: g.normal(0.0, 1.0, size=SIZE)),
    ("exponential(1)", lambda s: s.exponential(1.0, size=SIZE), lambda g: g.exponential(1.0, size=SIZE)),
    ("gamma(2.5, 1)", lambda s: s.gamma(2.5, 1.0, size=SIZE), lambda g: g.gamma(2.5, 1.0, size=SIZE)),
    ("beta(2, 3)", lambda s: s.beta(2.0, 3.0, size=SIZE), lambda g: g.beta(2.0, 3.0, size=SIZE)),
]


def best(function, repeat):
    return min(timeit.repeat(function, number=1, repeat=repeat))


def main(repeat=15):
    stream = siminput.Stream(123)
    generator = np.random.Generator(np.random.MT19937(123))
    print(f"{SIZE} values per call, best of {repeat} (ms)")
    print(f"{'law':16} {'siminput':>9} {'numpy':>9} {'ratio':>6}")
    for name, ours, theirs in CASES:
        # Interleave the two so that load on the machine hits both alike.
        a, b = [], []
        for _ in range(repeat):
            a.append(best(lambda: ours(stream), 1))
            b.append(best(lambda: theirs(generator), 1))
        print(f"{name:16} {1e3 * min(a):9.2f} {1e3 * min(b):9.2f} {min(a) / min(b):6.2f}")


if __name__ == "__main__":
    main()
