#!/usr/bin/python3
"""Time of the fit and of the parametric bootstrap (GofBootstrap) of every fit
the tool ranks on a sample, through ctypes, wall clock and CPU of all
threads (the CPU time is the steadier figure on a busy machine).  B
replicates are asked for and the library's policy (GofReplicates) caps them
as in the tool; unlike the tool, a fit heading to a limit is bootstrapped
as itself, not as its limiting law:
python3 scripts/bootstrap_timings.py LIB FILE B"""
import ctypes, sys, time
import numpy as np

FITS = [(1, 1, "exponential ML"), (1, 2, "exponential CvM"), (2, 2, "uniform CvM"), (3, 1, "normal ML"),
        (3, 2, "normal CvM"), (4, 1, "gamma ML"), (4, 2, "gamma CvM"), (4, 4, "gamma MSP"), (5, 1, "Weibull ML"),
        (5, 2, "Weibull CvM"), (5, 4, "Weibull MSP"), (6, 1, "triangular ML"), (6, 2, "triangular CvM"),
        (7, 1, "beta ML"), (7, 2, "beta CvM"), (7, 4, "beta MSP"), (8, 1, "Johnson SB ML"), (8, 2, "Johnson SB CvM"),
        (9, 1, "lognormal ML"), (9, 2, "lognormal CvM"), (9, 3, "lognormal CvM1"), (9, 4, "lognormal MSP"),
        (10, 1, "Johnson SU ML"), (10, 2, "Johnson SU CvM")]


def main():
    lib = ctypes.CDLL(sys.argv[1])
    lines = [l for l in open(sys.argv[2]) if not l.startswith("#")]
    x = np.sort(np.array([float(t) for l in lines for t in l.split() if t[0] in "0123456789.-+"]))
    B = int(sys.argv[3])
    i32 = lambda v: ctypes.byref(ctypes.c_int32(v))
    dp = lambda a: a.ctypes.data_as(ctypes.POINTER(ctypes.c_double))
    total = cpu = 0.0
    for family, method, name in FITS:
        params = np.full(4, np.nan)
        fitted = time.perf_counter()
        code = lib.FitDist(i32(family), i32(method), i32(len(x)), dp(x), dp(params))
        fitted = time.perf_counter() - fitted
        if code < 0:
            print(f"{name:16s} fit failed ({code}) in {fitted:.3f} s")
            continue
        replicates = lib.GofReplicates(i32(family), i32(method), i32(len(x)), i32(B))
        pv, se, lo, hi = (np.full(4, np.nan) for _ in range(4))
        t, c = time.perf_counter(), time.process_time()
        s = lib.GofBootstrap(i32(family), i32(method), i32(len(x)), dp(x), dp(params), i32(replicates), i32(1),
                             i32(0), dp(pv), dp(se), dp(lo), dp(hi))
        dt, dc = time.perf_counter() - t, time.process_time() - c
        total += dt + fitted
        cpu += dc
        print(f"{name:16s} fit {fitted:7.3f} s  S = {s:4d} of {replicates:4d}  {dt:8.3f} s wall {dc:8.3f} s CPU  "
              f"p = {pv[0]:.3f} {pv[1]:.3f} {pv[2]:.3f}")
    print(f"total {total:.2f} s wall, {cpu:.2f} s CPU")


if __name__ == "__main__":
    main()
