"""Fitting the library's families to a sample, and goodness of fit.

fit() runs every chosen (family, method) fit of the library on the sample,
measures each one (log-likelihood, AIC, the Kolmogorov-Smirnov, Anderson-
Darling and Cramer-von Mises statistics) and, with `boot` replicates, gives
parametric-bootstrap p-values and parameter standard errors and intervals,
which account for the parameters having been estimated from the same data.
"""

import ctypes
import math
import os
import warnings
from concurrent.futures import ThreadPoolExecutor
from dataclasses import dataclass, field

import numpy as np

from . import families as _families
from ._library import int_cell, lib, real_cell
from .stream import Stream, _int32, _shape_of

MAX_SAMPLE = 5000
MIN_SAMPLE = 5
RANK_KEYS = {"aic": "AIC", "ks": "KS", "ad": "A²", "cvm": "W²"}
STATISTICS = ("ks", "ad", "cvm")
_PARAMS = 4  # cells of a parameter vector


def sample(data):
    """The data as a sorted float64 array, or ValueError naming the problem."""
    return np.sort(checked(data))


def checked(data):
    """The data as a float64 array in their order, or ValueError naming the
    problem (not flat, not numbers, not finite, too few or too many)."""
    if isinstance(data, (str, bytes)):
        raise ValueError("data must be a sequence of numbers, not a string")
    try:
        array = np.asarray(data)
    except ValueError as error:
        raise ValueError(f"data cannot be read as a flat sequence of numbers ({error})") from None
    if array.ndim != 1:
        what = "a single number" if array.ndim == 0 else f"an array of shape {array.shape}"
        raise ValueError(f"data must be one-dimensional, got {what}")
    if array.dtype.kind in "USa":
        for index, value in enumerate(array.tolist()):
            try:
                float(value)
            except ValueError:
                raise ValueError(f"data[{index}] is {value!r}, not a number") from None
        raise ValueError(f"data holds strings ({array[0].item()!r}, ...); convert them to numbers first")
    if array.dtype.kind == "O":
        for index, value in enumerate(array):
            if isinstance(value, (str, bytes)) or not np.isscalar(value) or isinstance(value, complex):
                raise ValueError(f"data[{index}] is {value!r}, not a number")
        array = array.astype(np.float64)
    if array.dtype.kind not in "iuf":
        raise ValueError(f"data must be real numbers, not {array.dtype}")
    array = array.astype(np.float64)
    bad = np.flatnonzero(~np.isfinite(array))
    if bad.size:
        value = array[bad[0]]
        more = f" (and {bad.size - 1} more)" if bad.size > 1 else ""
        raise ValueError(f"data[{bad[0]}] is {value}: every value must be a finite number{more}")
    if array.size < MIN_SAMPLE:
        raise ValueError(f"only {array.size} values: at least {MIN_SAMPLE} are needed to fit a distribution")
    if array.size > MAX_SAMPLE:
        raise ValueError(f"{array.size} values: the library fits at most {MAX_SAMPLE}")
    return array


def distinct_values(x):
    """The number of distinct values of the sorted array x."""
    return int(np.count_nonzero(np.diff(x))) + 1 if x.size else 0


def looks_discrete(x):
    """Whether the sorted sample has few distinct values for its size (fewer
    than the square root of its size), as counts or rounded data do."""
    return distinct_values(x) ** 2 < x.size


def judge(x):
    """Refuses a sorted sample no continuous law describes (every value the
    same) with ValueError; returns the note for one that looks discrete, or
    None."""
    distinct = distinct_values(x)
    if distinct == 1:
        raise ValueError(
            f"all {x.size} values equal {x[0]:g}: no continuous distribution describes a single value"
        )
    if distinct**2 < x.size:
        return (
            f"only {distinct} distinct values among {x.size}: the data look discrete, and a continuous fit"
            " places its mass between values that never occur; fit them as counts with fit(data, discrete=True)"
        )
    return None


# The kinds of result code (SIMINPUT_CODE_* of siminput.h): their names and
# what they say, the detail FitCodeKind writes filled in.
_KINDS = {
    0: ("success", "ok"),
    1: ("refused", "refused: sample size, location or end points"),
    2: ("unusable_start", "unusable starting values"),
    3: ("worse_than_start", "ended worse than its start"),
    4: ("iteration_limit", "iteration limit reached"),
    5: ("outside_domain_or_nan", "ended outside the domain or NaN"),
    6: ("line_search_nan", "NaN after a line-search failure (status {detail})"),
    7: ("conjugate_gradient_nan", "NaN after {detail} conjugate-gradient iterations"),
    8: ("raised_error", "error raised in the library"),
    9: ("unknown", "a code this fit never returns"),
}
_NO_TABLE = -1


def code_meaning(family, method, code):
    """(kind, text): what the library says a fit's result code means.  A
    pair without a code table (the closed-form normal ML fit), or a library
    without the table, is read by the sign of the code alone."""
    kind, detail = _NO_TABLE, ctypes.c_int32()
    if lib().has("FitCodeKind"):
        kind = lib().FitCodeKind(
            int_cell(family.code), int_cell(_families.METHODS[method]), int_cell(code), ctypes.byref(detail)
        )
    if kind == _NO_TABLE:
        return ("success", "ok") if code >= 0 else ("failed", "failed")
    name, text = _KINDS.get(kind, _KINDS[9])
    return name, text.format(detail=detail.value)


class _Law:
    """A family with its parameter vector: the library's functions of it."""

    def _evaluate(self, export, x):
        out = lib().pointwise(export, self.family_entry.code, self._vector(), x)
        return out.item() if out.ndim == 0 else out

    def _vector(self):
        vector = np.full(_PARAMS, np.nan)
        vector[: len(self.params)] = list(self.params.values())
        return vector

    def cdf(self, x):
        """P(X <= x) from the library."""
        return self._evaluate("CdfDist", x)

    def sf(self, x):
        """P(X > x) from the library, computed from the upper tail."""
        return self._evaluate("SurvivalDist", x)

    def pdf(self, x):
        """The density from the library."""
        return self._evaluate("PdfDist", x)

    def logpdf(self, x):
        """The log density from the library, computed in logs: finite where
        the density underflows to 0 far in a tail, -inf outside the
        support."""
        return self._evaluate("LogPdfDist", x)

    def ppf(self, q):
        """The quantile function, the inverse of cdf."""
        return self._evaluate("QuantileDist", q)

    def rvs(self, size=None, stream=None):
        """Variates of the law from the family's own generator.  stream: a
        Stream, a seed for a new Stream, or None for the library's shared
        engine."""
        if stream is None:
            return self._draw(size, Stream.shared())
        if isinstance(stream, Stream):
            return self._draw(size, stream)
        with Stream(stream) as own:
            return self._draw(size, own)

    def _draw(self, size, stream):
        shape, count = _shape_of(size)
        out = np.empty(count)
        drawn = lib().DrawDist(stream._live(), int_cell(self.family_entry.code), self._vector(), int_cell(count), out)
        if drawn != count:
            raise ValueError(f"the library drew no {self.family} variates for these parameters")
        return out[0].item() if shape is None else out.reshape(shape)

    def to_scipy(self):
        """The frozen scipy.stats distribution of the same law."""
        return self.family_entry.to_scipy(list(self.params.values()))


@dataclass(repr=False)
class Limit(_Law):
    """The library's judgement of a successful maximum-likelihood or
    maximum-spacing fit of a family with a location (or end points): whether
    its answer is an interior maximum or the fit is heading to an edge of
    the family.

    code: FitLimit's result: 0 interior; a family code (3 normal, 4 gamma,
    9 lognormal, 15 smallest extreme value) when the profile likelihood
    rises toward that limiting law, which is at least as likely as the fit;
    -2 when the likelihood is unbounded (the location on the smallest value,
    or a beta's upper end on the largest, with a shape that makes the
    density infinite there); -3 (-4) when the fit heads to the mirror image
    of a gamma (lognormal), a left-skewed law with a fixed upper end that no
    family takes.  kind: "interior", "limit", "unbounded" or "mirrored".
    family and params: the limiting law and its maximum-likelihood
    parameters by name (kind "limit"), or "mirrored gamma" and the gamma's
    fit to -x (kind "mirrored"); cdf, pdf, ppf, sf, rvs and to_scipy are
    the limiting law's.  text: "→ normal", "unbounded: location at the
    minimum", "→ mirrored gamma", ... as the tool writes it (empty for an
    interior maximum).
    """

    code: int
    kind: str
    family: str = None
    params: dict = field(default_factory=dict)
    upper_end: bool = False

    @property
    def family_entry(self):
        return _families.LIMIT_LAWS[self.code]

    @property
    def text(self):
        if self.kind in ("limit", "mirrored"):
            return f"→ {self.family}"
        if self.kind == "unbounded":
            return "unbounded: upper end at the maximum" if self.upper_end else "unbounded: location at the minimum"
        return ""

    def __repr__(self):
        params = ", ".join(f"{name}={value:.6g}" for name, value in self.params.items())
        return f"<Limit {self.code} {self.kind}{': ' + self.text if self.text else ''}{'; ' + params if params else ''}>"


_LIMIT_UNBOUNDED = -2
_LIMIT_REFUSED = -1


@dataclass(repr=False)
class Fit(_Law):
    """One fit of one family by one method.

    params, se, intervals: by parameter name, in the library's
    parametrisation (see siminput.families).  statistics and pvalues: by
    "ks", "ad", "cvm"; pvalues are the bootstrap's when it ran (`boot`
    replicates asked for, `replicates` of them refitted), otherwise
    approximate_pvalues, those of a fully specified law (too large when the
    parameters were estimated; none for W²).  A statistic that is infinite
    on the data (a fitted end point on a data value) gets no bootstrap
    p-value: it is infinite on every replicate too.  kind names the sort of
    result code ("success", "refused", "iteration_limit", ...) and meaning
    says it in words.  A failed fit (code < 0) keeps its code, kind and
    meaning; its parameters are NaN or the starting values the library left.
    limit: the library's judgement of a successful ML or MSP fit of a
    family with a location (a Limit), None for the fits it does not judge.
    A fit heading to a limiting law stands for that law, as in the tool:
    loglik, aic, the statistics, p-values (the bootstrap of the law's own ML
    fit; the smallest extreme value's by FitSevML refits, as the tool runs
    it), SEs and intervals are the law's, by its parameter names, and `law`
    is fit.limit; params stay
    where the fit stopped, with own_loglik there.  A fit whose likelihood is
    unbounded is not ranked.
    """

    family: str
    method: str
    code: int
    kind: str
    meaning: str
    params: dict
    loglik: float = math.nan
    aic: float = math.nan
    statistics: dict = field(default_factory=dict)
    pvalues: dict = field(default_factory=dict)
    pvalues_approximate: bool = True
    approximate_pvalues: dict = field(default_factory=dict)
    se: dict = field(default_factory=dict)
    intervals: dict = field(default_factory=dict)
    boot: int = 0
    replicates: int = 0
    rank: int = None
    limit: Limit = None
    own_loglik: float = math.nan

    @property
    def family_entry(self):
        return _families.family(self.family)

    @property
    def ok(self):
        return self.code >= 0

    @property
    def ranked_as_limit(self):
        """Whether the fit is heading to a limiting law, and ranked as it."""
        return self.limit is not None and self.limit.kind == "limit"

    @property
    def law(self):
        """The law the fit stands for: its limiting law when it is heading
        to one, else itself."""
        return self.limit if self.ranked_as_limit else self

    @property
    def rankable(self):
        """Whether the fit takes a place in the ranking: a success whose
        likelihood is not unbounded, or a fit (successful or not) heading to
        a limiting law, ranked as that law."""
        unranked = self.limit is not None and self.limit.kind in ("unbounded", "mirrored")
        return (self.ok and not unranked) or self.ranked_as_limit

    @property
    def result_text(self):
        """The result in words as the tool writes it: the limit's text in
        place of "ok", or of the failure, where the library judged the fit
        at an edge."""
        if self.limit is not None and self.limit.text:
            return self.limit.text
        return self.meaning

    @property
    def label(self):
        return f"{self.family} {self.method}"

    def __repr__(self):
        params = ", ".join(f"{name}={value:.6g}" for name, value in self.params.items())
        return f"<Fit {self.label}: {self.meaning} (code {self.code}); {params}; AIC {self.aic:.6g}>"


def _vector_of(params):
    vector = np.full(_PARAMS, np.nan)
    vector[: len(params)] = params
    return vector


def _loglik(entry, x, vector):
    """The sum of the library's log densities in sample order, as the tool
    forms it (finite where a density underflows far in a tail); -inf for a
    NaN."""
    loglik = 0.0
    for log_density in lib().pointwise("LogPdfDist", entry.code, vector, x).tolist():
        loglik += log_density
    return -math.inf if math.isnan(loglik) else loglik


def _measure(entry, x, params):
    """Log-likelihood, AIC and the three statistics of a law at a sample."""
    vector = _vector_of(params)
    loglik = _loglik(entry, x, vector)
    aic = 2.0 * len(params) - 2.0 * loglik
    stats = np.full(3, np.nan)
    if not lib().GofStats(int_cell(entry.code), vector, int_cell(x.size), x, stats):
        stats[:] = np.nan
    stats = stats.tolist()
    return loglik, aic, dict(zip(STATISTICS, stats)), vector


def judge_limit(entry, method, x, vector):
    """The library's judgement (a Limit) of an ML or MSP fit of a
    family with a location; None for the fits it does not judge, when it
    refuses, or for a library without the judgement."""
    if entry.name not in _families.LOCATION_FAMILIES or method not in _families.JUDGED_METHODS:
        return None
    if not lib().has("FitLimit"):
        return None
    out = np.full(_PARAMS, np.nan)
    code = lib().FitLimit(int_cell(entry.code), int_cell(_families.METHODS[method]), int_cell(x.size), x, vector, out)
    if code == _LIMIT_REFUSED:
        return None
    if code == _LIMIT_UNBOUNDED:
        # A beta fit is unbounded at its lower end with alpha below 1, else at its upper end.
        return Limit(code, "unbounded", upper_end=entry.name == "beta" and not vector[2] < 1.0)
    mirrored = _families.MIRRORED_LAWS.get(code)
    if mirrored is not None:
        named = dict(zip(mirrored.parameters, out[: len(mirrored.parameters)].tolist()))
        return Limit(code, "mirrored", "mirrored " + mirrored.name, named)
    law = _families.LIMIT_LAWS.get(code)
    if code == 0 or law is None:
        return Limit(code, "interior")
    return Limit(code, "limit", law.name, dict(zip(law.parameters, out[: len(law.parameters)].tolist())))


def _approximate_pvalues(n, statistics):
    """p-values from the null distributions of a fully specified law: the
    exact Kolmogorov-Smirnov one and the Anderson-Darling approximation; the
    library has none for W²."""
    d, a2 = statistics["ks"], statistics["ad"]
    ks = 1.0 - lib().Kolm(real_cell(d), int_cell(n)) if 0.0 <= d <= 1.0 else math.nan
    if math.isinf(a2):
        ad = 0.0
    elif a2 > 0.0:
        ad = 1.0 - lib().AndDarAc(int_cell(n), real_cell(a2))
    else:
        ad = math.nan
    clamp = lambda p: p if math.isnan(p) else min(max(p, 0.0), 1.0)
    return {"ks": clamp(ks), "ad": clamp(ad), "cvm": math.nan}


def _bootstrap(entry, method, x, vector, boot, seed, threads, statistics):
    """(replicates, p-values, SEs, intervals) of the parametric bootstrap.
    A statistic infinite on the data gets no p-value."""
    k = len(entry.parameters)
    pvalues = np.full(3, np.nan)
    se, lower, upper = (np.full(_PARAMS, np.nan) for _ in range(3))
    replicates = lib().GofBootstrap(
        int_cell(entry.code), int_cell(_families.METHODS[method]), int_cell(x.size), x, vector, int_cell(boot),
        int_cell(seed), int_cell(threads), pvalues, se, lower, upper,
    )
    if replicates < 0:
        return 0, dict.fromkeys(STATISTICS, math.nan), {}, {}
    names = entry.parameters
    return (
        replicates,
        {key: p if math.isfinite(statistics[key]) else math.nan for key, p in zip(STATISTICS, pvalues.tolist())},
        {names[i]: float(se[i]) for i in range(k)},
        {names[i]: (float(lower[i]), float(upper[i])) for i in range(k)},
    )


def fit_one(entry, method, x, boot=999, seed=1, threads=0):
    """One fit of the sorted, checked sample x (see fit())."""
    result, law, law_method, vector = _fit_and_measure(entry, method, x)
    _bootstrap_into(result, law, law_method, x, vector, boot, seed, threads, {})
    return result


def _fit_and_measure(entry, method, x):
    """The fit, its judgement and the measures of the law it stands for;
    also that law, its method and its parameter vector (None for a fit that
    wrote no point)."""
    vector = np.full(_PARAMS, np.nan)
    code = lib().FitDist(int_cell(entry.code), int_cell(_families.METHODS[method]), int_cell(x.size), x, vector)
    k = len(entry.parameters)
    params = dict(zip(entry.parameters, vector[:k].tolist()))
    result = Fit(entry.name, method, code, *code_meaning(entry, method, code), params)
    if not np.all(np.isfinite(vector[:k])):
        return result, entry, method, None
    result.own_loglik = _loglik(entry, x, vector)
    # A fit that ran off toward an edge may end on a failure code with its
    # last point written: judged too, as the tool judges it.
    result.limit = judge_limit(entry, method, x, vector)
    # A fit heading to a limiting law stands for it, measured and
    # bootstrapped as that law's own ML fit.
    law, law_method = entry, method
    if result.ranked_as_limit:
        law, law_method = result.limit.family_entry, "ML"
    result.loglik, result.aic, result.statistics, vector = _measure(law, x, list(result.law.params.values()))
    result.approximate_pvalues = _approximate_pvalues(x.size, result.statistics)
    result.pvalues = result.approximate_pvalues
    return result, law, law_method, vector


def _bootstrap_into(result, law, law_method, x, vector, boot, seed, threads, done):
    """The bootstrap of the law a fit stands for, into its result.  done:
    the bootstraps already run, by law, method and parameter bits (rows that
    stand for the same law share one, as in the tool)."""
    if boot == 0 or vector is None or not result.rankable:  # no bootstrap of a failed fit or an unbounded likelihood
        return
    result.boot = _families.bootstrap_replicates(law, law_method, x.size, boot)
    key = (law.code, law_method, vector[: len(law.parameters)].tobytes())
    if key not in done:
        done[key] = _bootstrap(law, law_method, x, vector, result.boot, seed, threads, result.statistics)
    replicates, pvalues, se, intervals = done[key]
    result.replicates, result.se, result.intervals = replicates, dict(se), dict(intervals)
    if result.replicates > 0:
        result.pvalues, result.pvalues_approximate = dict(pvalues), False


def _checked_options(rank, boot, seed, threads):
    if rank not in RANK_KEYS:
        raise ValueError(f"unknown rank {rank!r}; rank by one of {', '.join(RANK_KEYS)}")
    boot = _int32(boot, "boot")
    if boot < 0:
        raise ValueError(f"boot must not be negative: {boot}")
    threads = _int32(threads, "threads")
    if threads < 0:
        raise ValueError(f"threads must not be negative: {threads}")
    return boot, _int32(seed, "seed"), threads


def _rank_key(fit, rank):
    return fit.aic if rank == "aic" else fit.statistics.get(rank, math.nan)


def rank_fits(fits, rank):
    """The rankable fits by the key, smallest first (NaN last, ties in input
    order), a fit heading to a limiting law by that law's figures; then the
    others (failed, or with an unbounded likelihood) in input order; sets
    each ranked fit's rank."""
    ok = [f for f in fits if f.rankable]
    order = sorted(range(len(ok)), key=lambda i: (math.isnan(_rank_key(ok[i], rank)), _nan_last(_rank_key(ok[i], rank)), i))
    ranked = [ok[i] for i in order]
    for position, fit in enumerate(ranked, start=1):
        fit.rank = position
    return ranked + [f for f in fits if not f.rankable]


def _nan_last(value):
    return math.inf if math.isnan(value) else value


def fit(data, families=None, methods=None, rank="aic", boot=999, seed=1, threads=0, discrete=False, trials=None):
    """Fits the library's families to `data` and ranks the fits.

    data: a one-dimensional sequence of 5 to 5000 finite numbers (need not be
    sorted), not all equal (ValueError).  Data with few distinct values for
    their size (fewer than the square root of the size) are fitted, but the
    result's `note` says they look discrete, and a warning points to
    discrete=True.  families: names or None for all ten; methods: any of
    "ML", "CvM", "CvM1", "MSP" (maximum spacing, when the library has it)
    or None for all.  rank: "aic", "ks", "ad" or "cvm" (smaller is better);
    an ML or MSP fit heading to a limiting law is ranked by that law's
    figures, one at an unbounded likelihood not at all (see Fit.limit).  boot: bootstrap replicates per successful fit (0: approximate
    p-values of a fully specified law, no SEs); as the tool does, the fits
    whose refits are slow (Johnson SU, gamma CvM) take at most 49 (19 above
    500 values).  seed: the bootstrap's streams (replicate r of a fit draws
    from substream r of the seed).
    threads: for the bootstrap, 0 = every core; the numbers do not depend
    on it.  Bad data raise ValueError; a fit that fails is in the result
    with its code.

    discrete=True fits counts (whole numbers >= 0) instead: the Poisson,
    geometric, negative binomial and binomial laws by maximum likelihood,
    ranked by AIC, with chi-square tests (see siminput.counts.fit_counts;
    trials is the binomial's number of trials, by default the largest
    count; families, methods and rank do not apply).
    """
    if discrete:
        if families is not None or methods is not None or rank != "aic":
            raise ValueError("discrete=True fits the four count laws ranked by AIC: families, methods and rank do not apply")
        from .counts import fit_counts

        return fit_counts(data, trials=trials, boot=boot, seed=seed, threads=threads)
    if trials is not None:
        raise ValueError("trials is the binomial's number of trials: it needs discrete=True")
    x = sample(data)
    note = judge(x)
    chosen = _families.pairs(families, methods)
    boot, seed, threads = _checked_options(rank, boot, seed, threads)
    if note:
        warnings.warn(note, DataLooksDiscrete, stacklevel=2)
    fits = _fit_all(chosen, x, boot, seed, threads)
    return FitResult(x, rank_fits(fits, rank), rank, boot, seed, note)


def _fit_all(chosen, x, boot, seed, threads):
    """fit_one of every (entry, method), in that order.  The fits run on
    every core (the library's calls release the interpreter, and each fit is
    independent, so the results are the same); then the bootstraps, one
    after another, each on the cores it is given."""
    jobs = list(chosen)
    workers = max(1, min(os.cpu_count() or 1, len(jobs)))
    with ThreadPoolExecutor(max_workers=workers) as pool:
        measured = list(pool.map(lambda job: _fit_and_measure(job[0], job[1], x), jobs))
    done = {}
    for result, law, law_method, vector in measured:
        _bootstrap_into(result, law, law_method, x, vector, boot, seed, threads, done)
    return [result for result, _, _, _ in measured]


class DataLooksDiscrete(UserWarning):
    """The sample has few distinct values for its size: a continuous fit
    places its mass between values that never occur."""


class RankedFits:
    """Fits in rank order (self.fits), the ranked ones first."""

    @property
    def best(self):
        """The best-ranked fit, or None when none is ranked.  When it is
        heading to a limiting law, best.law is that law."""
        return self.fits[0] if self.fits and self.fits[0].rank is not None else None

    def __iter__(self):
        return iter(self.fits)

    def __len__(self):
        return len(self.fits)


@dataclass(repr=False)
class FitResult(RankedFits):
    """The fits of one sample, best first by `rank`, failed fits last."""

    sample: np.ndarray
    fits: list
    rank: str
    boot: int
    seed: int
    note: str = None  # set when the data look discrete

    @property
    def looks_discrete(self):
        """Whether the data have few distinct values for their size."""
        return self.note is not None

    def __getitem__(self, key):
        """By position, or by (family, method): result["gamma", "ML"]."""
        if isinstance(key, tuple):
            entry, method = _families.family(key[0]), _families.method(key[1])
            for candidate in self.fits:
                if candidate.family == entry.name and candidate.method == method:
                    return candidate
            raise KeyError(key)
        return self.fits[key]

    def __repr__(self):
        return self.table()

    def table(self, digits=6):
        """The ranked fits as a text table."""
        from .report import table

        return table(self, digits)

    def to_pandas(self):
        """One row per fit, in rank order (needs pandas)."""
        from .report import to_pandas

        return to_pandas(self)

    def plot(self, top=3, figure=None):
        """Histogram with the best fits' densities, P-P and Q-Q plots
        (needs matplotlib); returns the figure."""
        from .plot import plot

        return plot(self, top, figure)


@dataclass
class GofResult:
    """Goodness of fit of one law at a sample."""

    family: str
    params: dict
    method: str
    statistics: dict
    pvalues: dict
    replicates: int


def gof(data, family, params, method=None, boot=999, seed=1, threads=0):
    """The KS, A² and W² statistics of the law `family` with `params` (a dict
    by name or a sequence in the library's order) at `data`, with p-values.

    method None: the law is fully specified in advance; p-values from the
    exact Kolmogorov-Smirnov null distribution and the Anderson-Darling one
    (none for W²).  method "ML", "CvM" or "CvM1": the parameters were
    estimated from the data by that fit; p-values from `boot` parametric
    bootstrap replicates that refit each sample.
    """
    x = sample(data)
    entry = _families.family(family)
    if isinstance(params, dict):
        missing = [name for name in entry.parameters if name not in params]
        extra = [name for name in params if name not in entry.parameters]
        if missing or extra:
            raise ValueError(f"the {entry.name} law takes {', '.join(entry.parameters)}")
        values = [float(params[name]) for name in entry.parameters]
    else:
        values = [float(value) for value in params]
        if len(values) != len(entry.parameters):
            raise ValueError(f"the {entry.name} law takes {len(entry.parameters)} parameters: {', '.join(entry.parameters)}")
    boot, seed, threads = _checked_options("aic", boot, seed, threads)
    vector = np.full(_PARAMS, np.nan)
    vector[: len(values)] = values
    statistics = np.full(3, np.nan)
    named = dict(zip(entry.parameters, values))
    if not lib().GofStats(int_cell(entry.code), vector, int_cell(x.size), x, statistics):
        shown = ", ".join(f"{name} {value:g}" for name, value in named.items())
        raise ValueError(f"not a usable {entry.name} law: {shown}")
    statistics = dict(zip(STATISTICS, statistics.tolist()))
    if method is None:
        return GofResult(entry.name, named, None, statistics, _approximate_pvalues(x.size, statistics), 0)
    method = _families.method(method, entry)
    if boot < 1:
        raise ValueError("with estimated parameters the p-values need boot >= 1 replicates")
    replicates, pvalues, _, _ = _bootstrap(entry, method, x, vector, boot, seed, threads, statistics)
    return GofResult(entry.name, named, method, statistics, pvalues, replicates)
