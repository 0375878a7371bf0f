#!/usr/bin/python3
"""Reference minima of the Cramer-von Mises sums of the eleven minimum-distance
fits, found independently of the library: for each fit, samples of its own
family and of a neighbouring one (n = 10 ... 5000), and for each sample the
smallest value of the same constrained sum the fit's objective computes,

    S(p) = sum_i ((i + 0.5)/n - F(x_(i); p))^2  over the fit's bounds and domain,

by Nelder-Mead from several starts, each end restarted until it no longer
improves, and a bounded quasi-Newton polish with numerical derivatives.

The samples come from one deterministic rule that tests/fitting/
cvm_fit_minimum_test.cpp repeats: a splitmix64 stream per sample, uniforms
((z >> 12) + 0.5) 2^-52, normals by Box and Muller, each family by a fixed
transformation written with the same operations in the same order (Python's
math module and the C++ <cmath> call the same C library).  Samples of up to 100
values are stored in the table as hex floats; the larger ones are regenerated
by the test and checked against the sum stored here.

Writes tests/fitting/cvm_fit_minimum_reference.h.  Takes several minutes;
`--quick` stops after the samples of up to 100 values (for trying changes)."""
import math
import multiprocessing
import os
import sys

import numpy as np
from scipy import optimize, special

MASK = (1 << 64) - 1
TWO_PI = 6.283185307179586
OFFSET = 1e-7  # the fits' bound offset and smallest shape, rate, variance
PENALTY = 1e7


# ---------------------------------------------------------------------------
# The sample rule.

class Stream:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def uniform(self):
        return (float(self.next() >> 12) + 0.5) * 2.0 ** -52

    def normal(self):
        u1 = self.uniform()
        u2 = self.uniform()
        return math.sqrt(-2.0 * math.log(u1)) * math.cos(TWO_PI * u2)


def draw_exponential(s):
    return 2.0 - 2.0 * math.log(s.uniform())


def draw_uniform(s):
    return 1.0 + 3.0 * s.uniform()


def draw_normal(s):
    return 10.0 + 2.0 * s.normal()


def draw_logistic(s):
    u = s.uniform()
    return 10.0 + 1.1 * math.log(u / (1.0 - u))


def gamma2(s):
    g = -math.log(s.uniform())
    return g - math.log(s.uniform())


def gamma35(s):
    g = gamma2(s) - math.log(s.uniform())
    z = s.normal()
    return g + 0.5 * (z * z)


def draw_gamma(s):
    g = gamma2(s)
    z = s.normal()
    return 3.0 + 1.5 * (g + 0.5 * (z * z))


def draw_weibull(s):
    return 1.0 + 2.0 * math.pow(-math.log(s.uniform()), 1.0 / 1.8)


def draw_triangular(s):
    u = s.uniform()
    if u < 2.0 / 6.0:
        return 2.0 + math.sqrt(u * 12.0)
    return 8.0 - math.sqrt((1.0 - u) * 24.0)


def draw_beta(s):
    g = gamma2(s)
    h = gamma35(s)
    return 1.0 + 3.0 * (g / (g + h))


def draw_johnson_sb(s):
    e = 0.3 + 0.8 * s.normal()
    return 2.0 + 7.0 / (1.0 + math.exp(-e))


def draw_lognormal(s):
    return 5.0 + math.exp(1.0 + 0.5 * s.normal())


def draw_johnson_su(s):
    return 10.0 + 2.0 * math.sinh(0.5 + 0.8 * s.normal())


FAMILIES = {
    "exponential": draw_exponential,
    "uniform": draw_uniform,
    "normal": draw_normal,
    "logistic": draw_logistic,
    "gamma": draw_gamma,
    "weibull": draw_weibull,
    "triangular": draw_triangular,
    "beta": draw_beta,
    "johnson_sb": draw_johnson_sb,
    "lognormal": draw_lognormal,
    "johnson_su": draw_johnson_su,
}
FAMILY_INDEX = {name: k for k, name in enumerate(FAMILIES)}
STORED_LIMIT = 100


def sample(family, n, replicate):
    seed = 1000003 * (FAMILY_INDEX[family] + 1) + 7919 * n + replicate
    s = Stream(seed)
    return seed, sorted(FAMILIES[family](s) for _ in range(n))


# ---------------------------------------------------------------------------
# The constrained sums, as the objectives compute them.  Each returns the sum
# and takes p in the fit's own parameter order; `bounds` gives the fit's
# bounds, `domain` its further domain test (the penalty).

def cvm(F, n):
    pos = (np.arange(n) + 0.5) / n
    return float(np.sum((pos - F) ** 2))


def cooke_shift(x):
    """Cooke's lower end point, with the library's running weights."""
    n = len(x)
    fraction = 1.0 / n
    u = 1.0
    s = 0.0
    for i in range(n):
        v = u - fraction
        s += (math.pow(u, n) - math.pow(v, n)) * x[i]
        u = v
    return 2.0 * x[0] - s


def fit_table(x):
    """The eleven objectives over the sorted sample x: name -> (sum, bounds,
    domain test, starts)."""
    x = np.asarray(x)
    n = len(x)
    x0, xn = x[0], x[-1]
    mean = float(np.mean(x))
    sd = float(np.std(x, ddof=1))
    width = xn - x0
    shift = cooke_shift(list(x))
    inf = np.inf

    def exp_sum(p):
        m, lam = p
        return cvm(1.0 - np.exp(-lam * (x - m)), n)

    def uni_sum(p):
        a, b = p
        return cvm((x - a) / (b - a), n)

    def nor_sum(p):
        mu, v = p
        return cvm(special.ndtr((x - mu) / math.sqrt(v)), n)

    def gam_sum(p):
        m, a, b = p
        return cvm(special.gammainc(a, (x - m) / b), n)

    def wei_sum(p):
        m, a, lam = p
        return cvm(-np.expm1(-np.power(lam * (x - m), a)), n)

    def tri_sum(p):
        a, b, c = p
        w, v, s = b - a, c - a, b - c
        left = c > x
        F = np.where(left, (x - a) ** 2 / (w * v) if v > 0 else 0.0, 1.0 - (b - x) ** 2 / (w * s) if s > 0 else 1.0)
        return cvm(F, n)

    def bet_sum(p):
        m, M, a, b = p
        return cvm(special.betainc(a, b, np.clip((x - m) / M, 0.0, 1.0)), n)

    def jsb_sum(p):
        L, U, mu, sig = p
        return cvm(special.ndtr((np.log((x - L) / (U - x)) - mu) / sig), n)

    def ln_sum(p):
        s, mu, sig = p
        return cvm(special.ndtr((np.log(x - s) - mu) / sig), n)

    def ln1_sum(p):
        mu, sig = p
        with np.errstate(divide="ignore"):
            return cvm(special.ndtr((np.log(x - shift) - mu) / sig), n)

    def jsu_sum(p):
        xi, lam, mu, sig = p
        return cvm(special.ndtr((np.arcsinh((x - xi) / lam) - mu) / sig), n)

    def gamma_start():
        m = x0 - 0.2 * sd
        return [m, ((mean - m) / sd) ** 2, sd * sd / (mean - m)]

    def beta_start():
        m, U = x0 - 0.05 * width, xn + 0.05 * width
        z = (x - m) / (U - m)
        zm, zv = float(np.mean(z)), float(np.var(z))
        k = zm * (1 - zm) / zv - 1
        return [m, U - m, max(zm * k, 0.2), max((1 - zm) * k, 0.2)]

    def jsb_start():
        L, U = x0 - 0.05 * width, xn + 0.05 * width
        e = np.log((x - L) / (U - x))
        return [L, U, float(np.mean(e)), float(np.std(e))]

    def ln_start():
        s = x0 - 0.3 * sd
        e = np.log(x - s)
        return [s, float(np.mean(e)), float(np.std(e))]

    def ln1_start():
        e = np.log(x - shift) if shift < x0 else np.log(x[1:] - shift)
        return [float(np.mean(e)), float(np.std(e))]

    no_domain = lambda p: True
    return {
        "FitExpCvM": (exp_sum, [(-inf, x0 - OFFSET), (0.0, inf)], no_domain,
                      [[x0 - 0.05 * sd, 1.0 / max(mean - x0, 1e-3)]]),
        "FitUniCvM": (uni_sum, [(-inf, x0 - OFFSET), (xn + OFFSET, inf)], no_domain,
                      [[x0 - 0.02 * width, xn + 0.02 * width]]),
        "FitNorCvM": (nor_sum, [(-inf, inf), (OFFSET, inf)], no_domain, [[mean, sd * sd]]),
        "FitGamCvM": (gam_sum, [(-inf, x0 - OFFSET), (OFFSET, inf), (OFFSET, inf)], no_domain, [gamma_start()]),
        "FitWeiCvM": (wei_sum, [(-inf, x0 - OFFSET), (OFFSET, inf), (OFFSET, inf)], no_domain,
                      [[x0 - 0.2 * sd, 1.5, 1.0 / (mean - x0 + 0.2 * sd)]]),
        "FitTriCvM": (tri_sum, [(-inf, x0 - OFFSET), (xn + OFFSET, inf), (x0, xn)], no_domain,
                      [[x0 - 0.05 * width, xn + 0.05 * width, min(max(3 * mean - x0 - xn, x0), xn)]]),
        "FitBetCvM": (bet_sum, [(-inf, x0 - OFFSET), (width + OFFSET, inf), (OFFSET, inf), (OFFSET, inf)],
                      lambda p: not (xn > p[0] + p[1]), [beta_start()]),
        "FitJBCvM": (jsb_sum, [(-inf, x0 - OFFSET), (xn + OFFSET, inf), (-inf, inf), (OFFSET, inf)],
                     lambda p: abs(p[3]) > OFFSET, [jsb_start()]),
        "FitLNCvM": (ln_sum, [(-inf, x0 - OFFSET), (-inf, inf), (OFFSET, inf)],
                     lambda p: abs(p[2]) > OFFSET, [ln_start()]),
        "FitLNCvM1": (ln1_sum, [(-inf, inf), (OFFSET, inf)], lambda p: abs(p[1]) > OFFSET, [ln1_start()]),
        "FitJUCvM": (jsu_sum, [(-inf, inf), (OFFSET, inf), (-inf, inf), (OFFSET, inf)],
                     lambda p: abs(p[1]) > OFFSET and abs(p[3]) > OFFSET,
                     [[float(np.median(x)), sd, 0.0, 1.0], [mean, 0.5 * sd, 0.0, 0.5]]),
    }


# The parameters whose start is spread multiplicatively (scales, shapes,
# rates) rather than by a shift.
SCALE_PARAMETERS = {
    "FitExpCvM": [1], "FitUniCvM": [], "FitNorCvM": [1], "FitGamCvM": [1, 2], "FitWeiCvM": [1, 2],
    "FitTriCvM": [], "FitBetCvM": [2, 3], "FitJBCvM": [3], "FitLNCvM": [2], "FitLNCvM1": [1],
    "FitJUCvM": [1, 3],
}


def minimum(fit, x, starts_extra, rng):
    total, bounds, domain, starts = fit_table(x)[fit]
    lo = np.array([b[0] for b in bounds])
    hi = np.array([b[1] for b in bounds])
    sd = float(np.std(x, ddof=1))

    def objective(p):
        p = np.clip(p, lo, hi)
        if not domain(p):
            return PENALTY
        with np.errstate(all="ignore"):
            v = total(p)
        return v if math.isfinite(v) else PENALTY

    spread = []
    for s in starts:
        spread.append(np.array(s, dtype=float))
        for _ in range(starts_extra):
            q = np.array(s, dtype=float)
            for j in range(len(q)):
                if j in SCALE_PARAMETERS[fit]:
                    q[j] *= math.exp(rng.normal(0.0, 0.4))
                else:
                    q[j] += rng.normal(0.0, 0.2 * sd)
            spread.append(q)
    k = len(lo)

    def nelder_mead(p, value, evaluations):
        r = optimize.minimize(objective, p, method="Nelder-Mead", bounds=bounds,
                              options=dict(xatol=1e-11, fatol=1e-16, maxfev=evaluations, adaptive=k > 2))
        return (np.clip(r.x, lo, hi), r.fun) if r.fun < value else (p, value)

    def quasi_newton(p, value):
        r = optimize.minimize(objective, p, method="L-BFGS-B", bounds=bounds,
                              options=dict(ftol=1e-16, gtol=1e-14, maxiter=1000))
        return (np.clip(r.x, lo, hi), r.fun) if r.fun < value else (p, value)

    # Every start: Nelder-Mead, a quasi-Newton polish, Nelder-Mead again.
    ends = []
    for s in spread:
        p = np.clip(s, lo, hi)
        value = objective(p)
        if value >= PENALTY:
            continue
        p, value = nelder_mead(p, value, 400 * k)
        p, value = quasi_newton(p, value)
        p, value = nelder_mead(p, value, 400 * k)
        ends.append((value, p))
    # The best end, restarted until a round no longer improves it.
    value, p = min(ends, key=lambda e: e[0])
    for _ in range(20):
        before = value
        p, value = nelder_mead(p, value, 1000 * k)
        p, value = quasi_newton(p, value)
        if value >= before * (1.0 - 1e-13):
            break
    return value, p, runs_away(fit, p, starts[0], float(x[-1] - x[0]))


def runs_away(fit, p, start, width):
    """Whether the smallest sum lies toward infinity: the best point has a
    scale, shape or rate a thousand times off its start, or a location a
    hundred sample widths away.  The sum then only approaches its infimum in
    a limit of the family (a gamma or beta tending to the normal, a Johnson SB
    end point leaving to infinity), which no finite fit attains."""
    for j, (v, s) in enumerate(zip(p, start)):
        if j in SCALE_PARAMETERS[fit]:
            if not 1e-3 < abs(v / s) < 1e3:
                return True
        elif abs(v - s) > 100.0 * width:
            return True
    return False


# Each fit on samples of its own family and of a neighbouring one.
CASES = {
    "FitExpCvM": ("exponential", "weibull"),
    "FitUniCvM": ("uniform", "triangular"),
    "FitNorCvM": ("normal", "logistic"),
    "FitGamCvM": ("gamma", "weibull"),
    "FitWeiCvM": ("weibull", "gamma"),
    "FitTriCvM": ("triangular", "beta"),
    "FitBetCvM": ("beta", "triangular"),
    "FitJBCvM": ("johnson_sb", "beta"),
    "FitLNCvM": ("lognormal", "gamma"),
    "FitLNCvM1": ("lognormal", "gamma"),
    "FitJUCvM": ("johnson_su", "logistic"),
}
SIZES = [(10, 0), (10, 1), (30, 0), (30, 1), (100, 0), (300, 0), (1000, 0), (5000, 0)]


def reference_minimum(job):
    fit, family, n, replicate, (seed, x) = job
    rng = np.random.default_rng(seed)
    extra = 6 if n <= 300 else 2
    value, p, limit = minimum(fit, np.array(x), extra, rng)
    print(f"{fit:10s} {family:12s} n={n:5d} r={replicate} min={value:.12g} p={list(p)}"
          f"{' toward infinity' if limit else ''}", file=sys.stderr, flush=True)
    return fit, family, n, replicate, value, p, limit


def main():
    quick = "--quick" in sys.argv
    sizes = [s for s in SIZES if not quick or s[0] <= STORED_LIMIT]
    samples = {}
    for family in FAMILIES:
        for n, replicate in sizes:
            samples[(family, n, replicate)] = sample(family, n, replicate)
    jobs = [(fit, family, n, replicate, samples[(family, n, replicate)])
            for fit, families in CASES.items() for family in families for n, replicate in sizes]
    with multiprocessing.Pool(2) as pool:
        rows = pool.map(reference_minimum, jobs, chunksize=1)
    write_header(samples, rows)


def hexfloat(v):
    return float(v).hex()


def write_header(samples, rows):
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "fitting",
                        "cvm_fit_minimum_reference.h")
    out = []
    out.append("// Generated by scripts/cvm_fits_reference.py: the samples and the reference")
    out.append("// minima of the Cramer-von Mises sums of the eleven minimum-distance fits.")
    out.append("#ifndef SIMINPUT_TESTS_FITTING_CVM_FIT_MINIMUM_REFERENCE_H")
    out.append("#define SIMINPUT_TESTS_FITTING_CVM_FIT_MINIMUM_REFERENCE_H")
    out.append("")
    out.append("#include <cstdint>")
    out.append("")
    out.append("namespace siminput {")
    out.append("namespace cvmreference {")
    out.append("")
    out.append("// The families in the order of the sample rule's seeds.")
    out.append("enum class Family { " + ", ".join(_camel(f) for f in FAMILIES) + " };")
    out.append("constexpr const char* kFamilyNames[] = {" + ", ".join(f'"{f}"' for f in FAMILIES) + "};")
    out.append("")
    index = {}
    for k, ((family, n, replicate), (seed, x)) in enumerate(sorted(samples.items(), key=lambda kv: (
            FAMILY_INDEX[kv[0][0]], kv[0][1], kv[0][2]))):
        index[(family, n, replicate)] = k
        if n <= STORED_LIMIT:
            out.append(f"constexpr double kSample{k}[{n}] = {{")
            for j in range(0, n, 4):
                out.append("    " + ", ".join(hexfloat(v) for v in x[j:j + 4]) + ",")
            out.append("};")
    out.append("")
    out.append("// A sample: its family, size, seed of the rule, the stored values (null")
    out.append("// when the test draws them) and the sum of the values in index order.")
    out.append("struct Sample {")
    out.append("    Family family;")
    out.append("    int32_t n;")
    out.append("    uint64_t seed;")
    out.append("    const double* values;")
    out.append("    double sum;")
    out.append("};")
    out.append("")
    out.append("constexpr Sample kSamples[] = {")
    for (family, n, replicate), k in sorted(index.items(), key=lambda kv: kv[1]):
        seed, x = samples[(family, n, replicate)]
        total = 0.0
        for v in x:
            total += v
        values = f"kSample{k}" if n <= STORED_LIMIT else "nullptr"
        out.append(f"    {{Family::{_camel(family)}, {n}, {seed}u, {values}, {hexfloat(total)}}},")
    out.append("};")
    out.append("")
    out.append("// A fit on a sample: the smallest sum found, where (unused places 0), and")
    out.append("// whether it lies toward infinity (a limit of the family).")
    out.append("struct Case {")
    out.append("    const char* fit;")
    out.append("    int32_t sample;")
    out.append("    double minimum;")
    out.append("    double point[4];")
    out.append("    bool limit;")
    out.append("};")
    out.append("")
    out.append("constexpr Case kCases[] = {")
    for fit, family, n, replicate, value, p, limit in rows:
        point = list(p) + [0.0] * (4 - len(p))
        out.append(f"    {{\"{fit}\", {index[(family, n, replicate)]}, {hexfloat(value)}, "
                   f"{{{', '.join(repr(float(v)) for v in point)}}}, {'true' if limit else 'false'}}},")
    out.append("};")
    out.append("")
    out.append("}  // namespace cvmreference")
    out.append("}  // namespace siminput")
    out.append("")
    out.append("#endif")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def _camel(name):
    return "".join(part.capitalize() for part in name.split("_"))


if __name__ == "__main__":
    main()
