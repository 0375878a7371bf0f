"""Calibration of the report's bootstrap on rounded data.

Samples of a law are drawn on fixed streams and rounded to a resolution h
(as data recorded in whole minutes or grams are); the report of each is made
with one fit and 199 bootstrap replicates, once taking the values as exact
(SIMINPUT_ROUNDING_IGNORE) and once bootstrapping the law as recorded (the
resolution found, every replicate rounded to it).  Printed: the share of
samples with p < 0.05 for each statistic.  Where the law holds, that share
should be near 5 %.

    /usr/bin/python3 scripts/rounded_calibration.py build/libsiminput.so [samples]
"""
import ctypes
import sys

import numpy as np

I, D = ctypes.c_int32, ctypes.c_double
lib = ctypes.CDLL(sys.argv[1] if len(sys.argv) > 1 else "build/libsiminput.so")
SAMPLES = int(sys.argv[2]) if len(sys.argv) > 2 else 200
REPLICATES = 199

# (label, family, params, method, n, h)
CASES = [
    ("gamma (0, 2.5, 4) ML, n 250, whole numbers", 4, [0.0, 2.5, 4.0], 1, 250, 1.0),
    ("normal (20, 9) ML, n 250, whole numbers", 3, [20.0, 9.0], 1, 250, 1.0),
    ("Weibull (0, 1.5, 0.1) ML, n 250, whole numbers", 5, [0.0, 1.5, 0.1], 1, 250, 1.0),
    ("lognormal (1, 0.5, 0) ML, n 200, to 0.5", 9, [1.0, 0.5, 0.0], 1, 200, 0.5),
]


def draw(family, params, n, seed, substream):
    stream = lib.StreamNew(ctypes.byref(I(seed)), ctypes.byref(I(substream)))
    out = (D * n)()
    p = (D * 4)(*params)
    lib.DrawDist(ctypes.byref(I(stream)), ctypes.byref(I(family)), p, ctypes.byref(I(n)), out)
    lib.StreamFree(ctypes.byref(I(stream)))
    return np.array(out)


def pvalues(x, family, method, rounding):
    options = (I * 8)(0, REPLICATES, 1, 0, 1, 0, rounding, 0)
    pair = (I * 2)(family, method)
    n = I(len(x))
    data = (D * len(x))(*x)
    handle = lib.ReportNew(ctypes.byref(n), data, options, ctypes.byref(D(0)), ctypes.byref(I(1)), pair)
    if handle < 1:
        return None, 0.0
    counts, values = (I * 9)(), (D * 25)()
    sample_counts, sample_values = (I * 6)(), (D * 6)()
    lib.ReportSample(ctypes.byref(I(handle)), sample_counts, sample_values)
    lib.ReportRow(ctypes.byref(I(handle)), ctypes.byref(I(0)), counts, values)
    lib.ReportFree(ctypes.byref(I(handle)))
    if counts[6] == 0 or counts[8] == 0:
        return None, sample_values[4]
    return np.array(values[10:13]), sample_values[4]


print(f"{SAMPLES} samples per case, {REPLICATES} replicates; share of p < 0.05 (KS, A², W²)")
for label, family, params, method, n, h in CASES:
    shares = {0: [], 1: []}
    found = []
    for s in range(SAMPLES):
        x = np.round(draw(family, params, n, 20261213, s) / h) * h
        for rounding in (1, 0):
            p, resolution = pvalues(x, family, method, rounding)
            if rounding == 0:
                found.append(resolution)
            if p is not None:
                shares[rounding].append(p < 0.05)
    exact = np.mean(shares[1], axis=0) * 100
    recorded = np.mean(shares[0], axis=0) * 100
    print(f"{label}: resolution found {np.median(found):g} in {np.mean(np.array(found) == h) * 100:.0f} % of samples")
    print(f"  values taken as exact:   " + "  ".join(f"{v:5.1f} %" for v in exact) + f"  ({len(shares[1])} samples)")
    print(f"  bootstrapped as recorded: " + "  ".join(f"{v:5.1f} %" for v in recorded) + f"  ({len(shares[0])} samples)")
