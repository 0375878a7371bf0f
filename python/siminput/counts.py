"""Fitting counts: the Poisson, geometric, negative binomial and binomial
laws by maximum likelihood, ranked by AIC, each with the chi-square test of
the fitted law.

fit_counts() runs what `siminput fit --discrete` runs, through the same
exports, on the counts in the order given (the log-likelihood is summed in
that order), so its numbers are the tool's to the bit.
"""

import ctypes
import math
from dataclasses import dataclass, field

import numpy as np

from ._library import int_cell, lib
from .fitting import RankedFits, _Law, checked, code_meaning
from .stream import _int32

_INT32_MAX = 2**31 - 1


@dataclass(frozen=True)
class CountFamily:
    code: int
    name: str
    parameters: tuple
    estimated: int  # parameters the fit estimates (the binomial's N is given)
    methods: tuple = ("ML",)

    def to_scipy(self, params):
        """The frozen scipy.stats distribution with the same law."""
        from scipy import stats

        if self.code == 11:
            return stats.poisson(params[0])
        if self.code == 12:  # scipy's geom counts trials, the library failures
            return stats.geom(params[0], loc=-1)
        if self.code == 13:
            return stats.nbinom(params[0], params[1])
        return stats.binom(int(params[0]), params[1])


POISSON, GEOMETRIC, NEG_BINOMIAL, BINOMIAL = 11, 12, 13, 14
COUNT_FAMILIES = (
    CountFamily(POISSON, "Poisson", ("lambda",), 1),
    CountFamily(GEOMETRIC, "geometric", ("p",), 1),
    CountFamily(NEG_BINOMIAL, "negative binomial", ("r", "p"), 2),
    CountFamily(BINOMIAL, "binomial", ("N", "p"), 1),
)
_BY_NAME = {family.name.lower(): family for family in COUNT_FAMILIES}

# FitNegBinomial's code when the sample's variance does not exceed its mean.
_POISSON_LIMIT = -4


def counts(data):
    """The data as an int32 array in their order, or ValueError naming the
    problem: as fit's checks, and every value a whole number >= 0."""
    x = checked(data)
    bad = np.flatnonzero((x != np.floor(x)) | (x < 0) | (x > _INT32_MAX))
    if bad.size:
        raise ValueError(f"data[{bad[0]}] is {x[bad[0]]:.17g}: counts must be whole numbers from 0 to {_INT32_MAX}")
    return x.astype(np.int32)


@dataclass(repr=False)
class CountFit(_Law):
    """One count law fitted by maximum likelihood.  pmf(k) is P(X = k);
    cdf, sf and ppf (the smallest k with cdf(k) >= q), rvs(size, stream)
    (counts as whole doubles) come from the library's family interface.

    params: by name (the binomial's N is the number of trials given, not
    estimated).  chi_square, degrees, cells, pvalue: the chi-square test with
    cells pooled from the tails until each expects at least 5 counts, its
    p-value treating the parameters as known up to the degrees they take
    (NaN with fewer than one degree).  boot_pvalue: the parametric
    bootstrap's p-value of the statistic (samples drawn from the fitted law,
    refitted by it, the binomial keeping its N, the cells pooled afresh),
    from `replicates` of the `boot` asked for, with the parameters' bootstrap
    se and 95 % intervals by name; NaN and empty when the library's
    bootstrap does not take the count laws.  A failed fit (code < 0) keeps its
    code, kind and meaning; the negative binomial's code -4 says the sample's
    variance does not exceed its mean, where the likelihood rises toward the
    Poisson law.
    """

    family: str
    code: int
    kind: str
    meaning: str
    params: dict
    loglik: float = math.nan
    aic: float = math.nan
    chi_square: float = math.nan
    degrees: int = 0
    cells: int = 0
    pvalue: float = math.nan
    boot: int = 0
    replicates: int = 0
    boot_pvalue: float = math.nan
    se: dict = field(default_factory=dict)
    intervals: dict = field(default_factory=dict)
    rank: int = None

    @property
    def family_entry(self):
        return _BY_NAME[self.family.lower()]

    @property
    def ok(self):
        return self.code >= 0

    @property
    def label(self):
        return self.family

    def _vector(self):
        return np.array(list(self.params.values()), dtype=np.float64)

    def pmf(self, k):
        """P(X = k) from the library, at a count or an array of counts."""
        values = np.asarray(k)
        flat = np.empty(values.size)
        cell, vector = int_cell(self.family_entry.code), self._vector()
        for i, value in enumerate(values.reshape(-1).tolist()):
            flat[i] = lib().PmfDiscrete(cell, vector, int_cell(_int32(value, "k")))
        return flat[0].item() if values.ndim == 0 else flat.reshape(values.shape)

    def to_scipy(self):
        """The frozen scipy.stats distribution of the same law."""
        return self.family_entry.to_scipy(list(self.params.values()))

    def __repr__(self):
        params = ", ".join(f"{name}={value:.6g}" for name, value in self.params.items())
        return f"<CountFit {self.family}: {self.meaning} (code {self.code}); {params}; AIC {self.aic:.6g}>"


def _fit_law(law, x, trials):
    n = int_cell(x.size)
    a, b = np.full(1, np.nan), np.full(1, np.nan)
    if law.code == POISSON:
        code = lib().FitPoisson(n, x, a)
        values = [a[0]]
    elif law.code == GEOMETRIC:
        code = lib().FitGeometric(n, x, a)
        values = [a[0]]
    elif law.code == NEG_BINOMIAL:
        code = lib().FitNegBinomial(n, x, a, b)
        values = [a[0], b[0]]
    else:
        code = lib().FitBinomial(n, x, int_cell(trials), b)
        values = [float(trials), b[0]]
    return code, values


def _bootstrap(fit, x, boot, seed, threads):
    """The bootstrap p-value of a fit's chi-square statistic, through the
    library's bootstrap as the tool asks for it: the counts as doubles in
    their order, the fitted law's parameter vector."""
    if fit.code < 0 or fit.cells < 0 or boot < 1:
        return
    vector = np.full(4, np.nan)
    vector[: len(fit.params)] = fit._vector()
    pvalues, se, lower, upper = (np.full(4, np.nan) for _ in range(4))
    fit.boot = boot
    done = lib().GofBootstrap(
        int_cell(fit.family_entry.code), int_cell(1), int_cell(x.size), x.astype(np.float64), vector,
        int_cell(boot), int_cell(seed), int_cell(threads), pvalues, se, lower, upper,
    )
    fit.replicates = max(done, 0)
    if done > 0:
        fit.boot_pvalue = float(pvalues[0])
        names = fit.family_entry.parameters
        fit.se = {name: float(se[i]) for i, name in enumerate(names)}
        fit.intervals = {name: (float(lower[i]), float(upper[i])) for i, name in enumerate(names)}


def fit_one(law, x, trials):
    """One count law fitted to the int32 counts x (see fit_counts())."""
    code, values = _fit_law(law, x, trials)
    if code == _POISSON_LIMIT and law.code == NEG_BINOMIAL:
        kind, meaning = "no_maximum", "no finite maximum: the variance does not exceed the mean (the Poisson limit)"
    else:
        kind, meaning = code_meaning(law, "ML", code)
    result = CountFit(law.name, code, kind, meaning, dict(zip(law.parameters, [float(v) for v in values])))
    if code < 0:
        return result
    cell, vector, n = int_cell(law.code), result._vector(), int_cell(x.size)
    result.loglik = lib().LLDiscrete(cell, vector, n, x)
    result.aic = 2.0 * law.estimated - 2.0 * result.loglik
    statistic, degrees, pvalue = np.full(1, np.nan), np.zeros(1, np.int32), np.full(1, np.nan)
    result.cells = lib().ChiSquareGof(cell, vector, n, x, statistic, degrees, pvalue)
    if result.cells > 0:
        result.chi_square, result.degrees, result.pvalue = float(statistic[0]), int(degrees[0]), float(pvalue[0])
    return result


def fit_counts(data, trials=None, boot=999, seed=1, threads=0):
    """Fits the four count laws to `data` (5 to 5000 whole numbers >= 0, in
    any order) and ranks them by AIC, failed fits last.  trials: the
    binomial's number of trials N, at least the largest count; by default
    the largest count (at least 1), as the tool takes it.  boot, seed and
    threads: the parametric bootstrap of each law's chi-square statistic,
    as `siminput fit --discrete --boot B --seed S` runs it (boot=0: none;
    the numbers do not depend on threads, 0 = every core).
    """
    x = counts(data)
    largest = int(x.max())
    given = trials is not None
    trials = _int32(trials, "trials") if given else max(largest, 1)
    if trials < max(largest, 1):
        raise ValueError(f"trials ({trials}) is below the largest count {largest}")
    boot, threads, seed = _int32(boot, "boot"), _int32(threads, "threads"), _int32(seed, "seed")
    for name, value in (("boot", boot), ("threads", threads)):
        if value < 0:
            raise ValueError(f"{name} must not be negative: {value}")
    fits = [fit_one(law, x, trials) for law in COUNT_FAMILIES]
    for fit in fits:
        _bootstrap(fit, x, boot, seed, threads)
    ok = sorted((f for f in fits if f.ok), key=lambda f: f.aic)  # stable: ties in the laws' order
    for position, fit in enumerate(ok, start=1):
        fit.rank = position
    return CountFitResult(x, ok + [f for f in fits if not f.ok], trials, given, boot, seed)


@dataclass(repr=False)
class CountFitResult(RankedFits):
    """The count laws fitted to one sample, best first by AIC."""

    sample: np.ndarray  # the counts, in the order given
    fits: list
    trials: int
    trials_given: bool
    boot: int = 0
    seed: int = 1

    def __getitem__(self, key):
        """By position, or by the law's name: result["negative binomial"]."""
        if isinstance(key, str):
            for candidate in self.fits:
                if candidate.family.lower() == key.lower():
                    return candidate
            raise KeyError(key)
        return self.fits[key]

    def __repr__(self):
        return self.table()

    def table(self, digits=6):
        """The ranked laws as a text table, as the tool prints them."""
        from .report import aligned, number

        header = ["rank", "law", "parameters", "result", "log-lik", "AIC", "chi²", "df", "p", "boot p"]
        rows = []
        for fit in self.fits:
            params = ", ".join(f"{name} {number(value, digits)}" for name, value in fit.params.items())
            rows.append([
                str(fit.rank) if fit.rank else "-", fit.family, params if fit.ok else "-",
                f"{fit.meaning} ({fit.code})", number(fit.loglik, 7), number(fit.aic, 7),
                number(fit.chi_square, 4), str(fit.degrees) if fit.ok else "-", number(fit.pvalue, 3),
                number(fit.boot_pvalue, 3),
            ])
        line = aligned(header, rows, [True, False, False, False, True, True, True, True, True, True])

        x = self.sample
        given = "given" if self.trials_given else "the largest count"
        return "\n".join(
            [f"{x.size} counts, mean {number(float(x.mean()))}, largest {int(x.max())}",
             "Ranked by AIC, best first; chi-square cells pooled from the tails until each expects at least 5.",
             "", line(header)]
            + [line(row) for row in rows]
            + ["", f"The binomial takes N = {self.trials} ({given}).", self._boot_note()]
        )

    def _boot_note(self):
        if self.boot == 0:
            return "No bootstrap (boot=0): p is the chi-square upper tail."
        if not any(fit.replicates for fit in self.fits):
            return "No bootstrap p-values: this library's bootstrap does not take the count laws."
        return (f"boot p: the parametric bootstrap's ({self.boot} replicates, seed {self.seed}): samples drawn"
                " from the fitted law, refitted, the statistic recomputed with its cells pooled afresh.")

    def to_pandas(self):
        """One row per law, in rank order (needs pandas)."""
        import pandas as pd

        rows = []
        for fit in self.fits:
            row = {"rank": fit.rank, "family": fit.family, "code": fit.code, "ok": fit.ok, "kind": fit.kind,
                   "meaning": fit.meaning, "loglik": fit.loglik, "aic": fit.aic, "chi_square": fit.chi_square,
                   "degrees": fit.degrees, "cells": fit.cells, "pvalue": fit.pvalue, "boot": fit.boot,
                   "replicates": fit.replicates, "boot_pvalue": fit.boot_pvalue}
            row.update(fit.params)
            rows.append(row)
        frame = pd.DataFrame(rows)
        frame["rank"] = frame["rank"].astype("Int64")
        return frame
