"""Fitting the library's families to a sample: the library's fit report,
read into Python, and goodness of fit of a given law.

fit() asks the library for its report (ReportNew) and reads it back: the
rows, each a distinct law with every fit that reached it, measured,
bootstrapped and ranked; and the recommendation with its reason.  Which
fits run, where a fit heads, how rows are merged, ranked, bootstrapped and
recommended, and the words that say so are all the library's; this module
only checks the Python input and carries the report over.
"""

import ctypes
import math
import warnings
from dataclasses import dataclass, field

import numpy as np

from . import families as _families
from ._library import int_cell, lib, real_cell, text
from .laws import Law, LawFit
from .stream import _int32

MAX_SAMPLE = 5000
MIN_SAMPLE = 5
# The rank keys by their SIMINPUT_RANK_* codes, and the recommendation's
# reasons by their SIMINPUT_RECOMMEND_* codes.
RANK_KEYS = ("aic", "ks", "ad", "cvm", "bic")
REASONS = ("none", "best", "next", "all_rejected", "untested")
STATISTICS = ("ks", "ad", "cvm")
_CELLS = 4  # SIMINPUT_MAX_PARAMS
# SIMINPUT_LOCATION_* and SIMINPUT_ROUNDING_*.
_AUTO, _FREE, _GIVEN = 0, 1, 2
_FIND, _IGNORE = 0, 1
# The cells of ReportNew's options and of what ReportSample, ReportRow and
# ReportRowFit write, named as siminput.h names them without "SIMINPUT".
_REPORT_OPTIONS = 8
_OPTION_RANK, _OPTION_REPLICATES, _OPTION_SEED, _OPTION_THREADS = 0, 1, 2, 3
_OPTION_LOCATION, _OPTION_KIND, _OPTION_ROUNDING, _OPTION_TRIALS = 4, 5, 6, 7
_SAMPLE_COUNTS, _SAMPLE_VALUES = 6, 6
_SAMPLE_N, _SAMPLE_DISTINCT, _SAMPLE_KIND, _SAMPLE_REPLICATES, _SAMPLE_SEED, _SAMPLE_RANK = 0, 1, 2, 3, 4, 5
_SAMPLE_MEAN, _SAMPLE_SD, _SAMPLE_MINIMUM, _SAMPLE_MAXIMUM, _SAMPLE_RESOLUTION, _SAMPLE_LOCATION = 0, 1, 2, 3, 4, 5
_ROW_COUNTS, _ROW_VALUES = 9, 25
_ROW_FAMILY, _ROW_METHOD, _ROW_CODE, _ROW_KIND, _ROW_ESTIMATED, _ROW_FITS = 0, 1, 2, 3, 4, 5
_ROW_RANK, _ROW_REQUESTED, _ROW_REPLICATES = 6, 7, 8
_ROW_PARAMETERS, _ROW_LOGLIK, _ROW_AIC, _ROW_BIC, _ROW_STATISTICS, _ROW_PVALUES = 0, 4, 5, 6, 7, 10
_ROW_SE, _ROW_LOWER, _ROW_UPPER = 13, 17, 21
_ROWFIT_COUNTS, _ROWFIT_VALUES = 7, 9
_ROWFIT_FAMILY, _ROWFIT_METHOD, _ROWFIT_CODE, _ROWFIT_KIND, _ROWFIT_DETAIL = 0, 1, 2, 3, 4
_ROWFIT_LIMIT, _ROWFIT_UPPER_END = 5, 6
_ROWFIT_PARAMETERS, _ROWFIT_LOGLIK, _ROWFIT_MIRRORED = 0, 4, 5
# SIMINPUT_LIMIT_MIRRORED_GAMMA and _LOGNORMAL, and the families mirrored.
_MIRRORED = {-3: 4, -4: 9}
_INT32_MAX = 2**31 - 1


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


def sample(data):
    """The data as a sorted float64 array, or ValueError naming the problem."""
    return np.sort(checked(data))


class DataLooksDiscrete(UserWarning):
    """The sample has few distinct values for its size: a continuous fit
    places its mass between values that never occur."""


def looks_discrete(n, distinct):
    """Whether a sample of n values with `distinct` distinct ones looks
    discrete, as the tool says it: fewer distinct values than the square
    root of the size."""
    return distinct * distinct < n


@dataclass(frozen=True)
class SampleSummary:
    """What the report made of the sample: its size, distinct values, mean,
    standard deviation (divisor n - 1), extremes, the resolution of rounded
    data (None when none was found or looked for), the location the
    location-given fits took (None when none ran) and the kind."""

    n: int
    distinct: int
    mean: float
    sd: float
    minimum: float
    maximum: float
    resolution: object
    location: object
    kind: str


@dataclass(frozen=True)
class RowFit:
    """One fit that reached a row's law: its family and method, its result
    code (with FitCodeKind's kind and detail), the library's judgement of
    where it stopped (`limit`: 0 interior, the family code it heads to,
    -2 unbounded, -3 or -4 a mirrored gamma or lognormal, -1 not judged),
    its verdict in words ("ok", "→ gamma", "unbounded: location at the
    minimum", ...), where it stopped (`stopped_at`, by its family's
    parameter names), its log-likelihood there, and for a mirrored law the
    family's fit to the negated values (`mirrored_fit`, else None)."""

    family: str
    family_code: int
    method: str
    method_code: int
    code: int
    kind: int
    detail: int
    limit: int
    upper_end: bool
    verdict: str
    stopped_at: dict
    loglik: float
    mirrored_fit: object = None

    @property
    def heads_elsewhere(self):
        """Whether the fit heads to the law of another family."""
        return self.limit > 0

    @property
    def label(self):
        """The fit as the tool names it: "gamma ML", and with where it heads,
        "beta ML → gamma", "gamma ML → mirrored gamma"."""
        own = f"{self.family} {self.method}"
        return f"{own} {self.verdict}" if self.heads_elsewhere or self.mirrored_fit is not None else own


@dataclass(repr=False)
class Row:
    """One row of the report: a distinct law with every fit that reached it
    (a fit heading to a limiting law is listed under that law), or a fit
    that stands for no law (failed, unbounded, heading to a mirrored law),
    not ranked.

    law: the Law (its parameters by name, functions and draws, and its
    bootstrap's parameter_sets).  method, code: those of the fit its
    bootstrap refits by; meaning: that code's verdict.  statistics and
    pvalues by "ks", "ad", "cvm" (counts: "chi_square" and its "degrees",
    one p-value); pvalue_kind: "bootstrap", "approximate" (a fully specified
    law's, too large where the parameters were estimated) or None.  se and
    intervals by parameter name (NaN without a bootstrap).  rank: 1, 2, ...
    or None; index: the row's place in the report.
    """

    index: int
    rank: object
    law: Law
    method: str
    method_code: int
    estimated: int
    code: int
    kind: int
    meaning: str
    loglik: float
    aic: float
    bic: float
    statistics: dict
    pvalues: dict
    pvalue_kind: object
    replicates_requested: int
    replicates: int
    se: dict
    intervals: dict
    fits: tuple = field(default_factory=tuple)

    @property
    def family(self):
        return self.law.family

    @property
    def family_code(self):
        return self.law.family_code

    @property
    def params(self):
        return self.law.params

    @property
    def parameter_sets(self):
        return self.law.parameter_sets

    @property
    def ranked(self):
        return self.rank is not None

    @property
    def own_fit(self):
        """The fit the row is named after: the first of its own family that
        does not head elsewhere, else its first fit."""
        own = [f for f in self.fits if f.family_code == self.family_code and not f.heads_elsewhere]
        return own[0] if own else (self.fits[0] if self.fits else None)

    @property
    def label(self):
        """The label of its own fit, as the tool shows the row."""
        return self.own_fit.label if self.fits else self.family

    # The law's functions, for row.cdf(x) as for row.law.cdf(x).
    def cdf(self, x):
        return self.law.cdf(x)

    def sf(self, x):
        return self.law.sf(x)

    def pdf(self, x):
        return self.law.pdf(x)

    def logpdf(self, x):
        return self.law.logpdf(x)

    def ppf(self, q):
        return self.law.ppf(q)

    def rvs(self, size=None, stream=None):
        return self.law.rvs(size, stream)

    def to_scipy(self):
        return self.law.to_scipy()

    def __repr__(self):
        params = ", ".join(f"{name}={value:.6g}" for name, value in self.params.items())
        rank = f"#{self.rank}" if self.ranked else "not ranked"
        return f"<Row {rank} {self.label}: {params}; {self.meaning} (code {self.code}); AIC {self.aic:.6g}>"


@dataclass(repr=False)
class Recommendation:
    """The library's recommendation: reason "best" (the best-ranked law, no
    bootstrap test rejects it), "next" (the best-ranked is rejected,
    `rejected_row`; `row` is the best-ranked one no test rejects, `distance`
    its key less the rejected row's), "all_rejected" (every law rejected:
    `row` the best-ranked; the empirical law is offered instead), "untested"
    (no bootstrap ran) or "none" (no law ranked); `law` is the row's, `text`
    the library's sentence."""

    reason: str
    row: object
    rejected_row: object
    distance: object
    text: str

    @property
    def law(self):
        return None if self.row is None else self.row.law

    def __repr__(self):
        return f"<Recommendation {self.reason}: {self.text}>"


class FitResult:
    """The library's report of one sample (see fit()): `rows` in rank
    order, the ranked ones first; `recommendation`; `sample`, the report's
    summary of the values; `data`, the values sorted."""

    def __init__(self, rows, recommendation, sample, rank, replicates, seed, data, note=None):
        self.rows = rows
        self.recommendation = recommendation
        self.sample = sample
        self.rank = rank
        self.replicates = replicates
        self.seed = seed
        self.data = data
        self.note = note

    @property
    def kind(self):
        return self.sample.kind

    @property
    def recommended(self):
        """The recommended law, or None."""
        return self.recommendation.law

    @property
    def best(self):
        """The best-ranked row, or None when none is ranked (the
        recommendation may be another: see `recommendation`)."""
        return self.rows[0] if self.rows and self.rows[0].ranked else None

    @property
    def ranked(self):
        return [row for row in self.rows if row.ranked]

    @property
    def looks_discrete(self):
        """Whether continuous data have few distinct values for their size."""
        return self.note is not None

    def __iter__(self):
        return iter(self.rows)

    def __len__(self):
        return len(self.rows)

    def __getitem__(self, key):
        """By position; by (family, method): the row that fit reached,
        result["gamma", "ML"]; by family: the row its only fit run reached,
        result["Poisson"]."""
        if isinstance(key, (tuple, str)):
            entry = _families.family(key[0] if isinstance(key, tuple) else key)
            method = _families.method(key[1], entry) if isinstance(key, tuple) else None
            found = [(row, fit) for row in self.rows for fit in row.fits
                     if fit.family_code == entry.code and (method is None or fit.method == method)]
            if len({(fit.family, fit.method) for _, fit in found}) > 1:
                raise KeyError(f"{entry.name} was fitted by several methods: give one, result[{entry.name!r}, 'ML']")
            if not found:
                raise KeyError(key)
            return found[0][0]
        return self.rows[key]

    def __repr__(self):
        return self.table()

    def table(self, digits=6):
        """The report as a text table."""
        from .report import table

        return table(self, digits)

    def to_pandas(self):
        """One line per row, in rank order (needs pandas)."""
        from .report import to_pandas

        return to_pandas(self)

    def plot(self, top=3, figure=None):
        """Histogram with the densities of the best-ranked laws, P-P and Q-Q
        plots (needs matplotlib); returns the figure."""
        from .plot import plot

        return plot(self, top, figure)

    def save(self, path, row=None):
        """Writes the law file of the recommended row, or of `row` (a Row or
        its position in `rows`), for `siminput sample --law`."""
        if row is None:
            row = self.recommendation.row
            if row is None:
                raise ValueError("the report recommends no law (no fit ended at a maximum): name a row to save")
            if self.recommendation.reason == "all_rejected":
                warnings.warn(f"every law is rejected; saving the best-ranked one, {row.label}", stacklevel=2)
        elif not isinstance(row, Row):
            row = self.rows[row]
        row.law.save(path)

    def as_dict(self, source=None):
        """The report as the tool's `siminput fit --json` document, key for
        key and number for number (non-finite numbers as None); `source`
        names the sample."""
        counts = self.kind == "counts"

        def number(value):
            return value if value is not None and math.isfinite(value) else None

        def named(values):
            return {name: number(value) for name, value in values.items()}

        rows = []
        for row in self.rows:
            if counts:
                statistics = {"chi_square": number(row.statistics["chi_square"]),
                              "degrees": number(row.statistics["degrees"])}
                pvalues = {"chi_square": number(row.pvalues["chi_square"])}
            else:
                statistics = {key: number(row.statistics[key]) for key in STATISTICS}
                pvalues = {key: number(row.pvalues[key]) for key in STATISTICS}
            fits = []
            for fit in row.fits:
                entry = {"family": fit.family, "method": fit.method, "code": fit.code, "verdict": fit.verdict,
                         "stopped_at": named(fit.stopped_at), "loglik": number(fit.loglik)}
                if fit.mirrored_fit is not None:
                    entry["mirrored_fit"] = named(fit.mirrored_fit)
                fits.append(entry)
            rows.append({
                "rank": row.rank, "family": row.family, "family_code": row.family_code, "method": row.method,
                "method_code": row.method_code, "parameters": named(row.params), "estimated": row.estimated,
                "code": row.code, "meaning": row.meaning, "loglik": number(row.loglik), "aic": number(row.aic),
                "bic": number(row.bic), "statistics": statistics, "p_values": pvalues,
                "p_value_kind": row.pvalue_kind, "replicates_requested": row.replicates_requested,
                "replicates": row.replicates, "standard_errors": named(row.se),
                "intervals": {name: [number(lower), number(upper)] for name, (lower, upper) in row.intervals.items()},
                "fits": fits,
            })
        choice = self.recommendation
        chosen = choice.row
        s = self.sample
        return {
            "sample": {"source": source, "n": s.n, "distinct": s.distinct, "kind": s.kind, "mean": number(s.mean),
                       "sd": number(s.sd), "minimum": number(s.minimum), "maximum": number(s.maximum),
                       "resolution": number(s.resolution), "location": number(s.location)},
            "rank_key": self.rank,
            "replicates": self.replicates,
            "seed": self.seed,
            "rows": rows,
            "recommendation": {
                "reason": choice.reason,
                "row": None if chosen is None else chosen.index,
                "rejected_row": None if choice.rejected_row is None else choice.rejected_row.index,
                "distance": number(choice.distance),
                "family": None if chosen is None else chosen.family,
                "method": None if chosen is None else chosen.method,
                "parameters": None if chosen is None else named(chosen.params),
                "text": choice.text,
            },
        }


def fit(data, families=None, methods=None, rank="aic", boot=999, seed=1, threads=0, discrete=False, trials=None,
        location="auto", rounding=True):
    """The library's fit report of `data`: every chosen fit run, the fits
    that end at the same law merged into one row, the rows measured
    (log-likelihood, AIC, BIC, the Kolmogorov-Smirnov, Anderson-Darling and
    Cramer-von Mises statistics, or for counts the chi-square test),
    bootstrapped, ranked, and one recommended (see FitResult).

    data: a one-dimensional sequence of 5 to 5000 finite numbers in any
    order (ValueError otherwise, and for what the library refuses: values
    all equal, counts that are not whole numbers).  families, methods: names
    (a name or a list) that narrow the library's default set of fits; a fit
    outside that set (the smallest extreme value's) runs when its family is
    named; None: the default set.  rank: "aic", "bic", "ks", "ad" or "cvm",
    smaller is better.  boot: bootstrap replicates asked for per law (0:
    none, and the p-values are a fully specified law's; the fits whose
    refits are slow take fewer, as the library decides); seed: the
    bootstrap's streams.  threads: 0 for every core; the numbers do not
    depend on it.  location: "auto" (the locations fitted, and also fixed
    at 0 by the location-given (CML) fits when every value is positive),
    "free" (only fitted) or a number (the CML fits at that location, which
    must lie below every value, and the families without a location).
    rounding: find the resolution of rounded data and bootstrap the laws as
    recorded (False: take the values as exact).

    discrete=True fits counts (whole numbers 0 ... 2^31 - 1) by the count
    laws, with chi-square tests; trials is the binomial's number of trials
    (None: the largest count).
    """
    x = checked(data)
    if rank not in RANK_KEYS:
        raise ValueError(f"unknown rank {rank!r}; rank by one of {', '.join(RANK_KEYS)}")
    boot, seed, threads = _int32(boot, "boot"), _int32(seed, "seed"), _int32(threads, "threads")
    for name, value in (("boot", boot), ("threads", threads)):
        if value < 0:
            raise ValueError(f"{name} must not be negative: {value}")
    if trials is not None and not discrete:
        raise ValueError("trials is the binomial's number of trials: it needs discrete=True")
    trials = 0 if trials is None else _int32(trials, "trials")
    if trials < 0:
        raise ValueError(f"trials must not be negative: {trials}")
    mode, given = _location(location)
    kind = "counts" if discrete else "continuous"
    listed = _listed_fits(kind, families, methods, mode, float(x.min()))

    options = np.zeros(_REPORT_OPTIONS, np.int32)
    options[_OPTION_RANK] = RANK_KEYS.index(rank)
    options[_OPTION_REPLICATES] = boot
    options[_OPTION_SEED] = seed
    options[_OPTION_THREADS] = threads
    options[_OPTION_LOCATION] = mode
    options[_OPTION_KIND] = _families.KINDS.index(kind)
    options[_OPTION_ROUNDING] = _FIND if rounding else _IGNORE
    options[_OPTION_TRIALS] = trials
    pairs = np.array([[pair.family.code, pair.method_code] for pair in listed], np.int32).reshape(-1)
    handle = lib().ReportNew(int_cell(x.size), x, options, real_cell(given), int_cell(len(listed)),
                             np.ascontiguousarray(pairs if pairs.size else np.zeros(2, np.int32)))
    if handle < 1:
        raise ValueError(_refusal(x, kind, mode, given))
    try:
        result = _read_report(handle, np.sort(x))
    finally:
        lib().ReportFree(int_cell(handle))
    if not discrete and looks_discrete(result.sample.n, result.sample.distinct):
        result.note = (
            f"only {result.sample.distinct} distinct values among {result.sample.n}: the data look discrete, and a"
            " continuous fit places its mass between values that never occur; fit them as counts with"
            " fit(data, discrete=True)"
        )
        warnings.warn(result.note, DataLooksDiscrete, stacklevel=2)
    return result


def _location(location):
    """The location mode and the given location."""
    if isinstance(location, str):
        modes = {"auto": _AUTO, "free": _FREE}
        if location not in modes:
            raise ValueError(f"location must be 'auto', 'free' or a number, not {location!r}")
        return modes[location], 0.0
    try:
        return _GIVEN, float(location)
    except (TypeError, ValueError):
        raise ValueError(f"location must be 'auto', 'free' or a number, not {location!r}") from None


def _as_list(names):
    return [names] if isinstance(names, (str, int)) else list(names)


def _listed_fits(kind, families, methods, mode, minimum):
    """The fits the report runs, narrowed by `families` and `methods`: []
    for the library's default set.  The default set's fits of the kind that
    pass the filters (a fit outside it when its family is named), where the
    location mode lets them run: the location-given fits where the mode
    gives a location (a number, or "auto" with every value positive), and
    with a number only those and the fits of the families without a
    location, as the library runs its default set (ReportNew)."""
    if families is None and methods is None:
        return []
    named = None if families is None else {_families.family(name).code for name in _as_list(families)}
    chosen = None if methods is None else {_families.method(name) for name in _as_list(methods)}
    listed = []
    for pair in _families.fits():
        if pair.family.kind != kind:
            continue
        if named is not None and pair.family.code not in named:
            continue
        if chosen is not None and pair.method not in chosen:
            continue
        if not pair.default and named is None:
            continue
        if pair.location_given:
            if mode == _FREE or (mode == _AUTO and not minimum > 0.0):
                continue
        elif mode == _GIVEN and pair.family.location is not None:
            continue
        listed.append(pair)
    if not listed:
        raise ValueError(f"no fit left: no {kind} fit of the families and methods chosen runs with this location")
    return listed


def _refusal(x, kind, mode, given):
    """Why the library refused the sample, as far as the values tell."""
    if kind == "counts":
        bad = np.flatnonzero((x != np.floor(x)) | (x < 0) | (x > _INT32_MAX))
        if bad.size:
            return f"data[{bad[0]}] is {x[bad[0]]:.17g}: counts must be whole numbers from 0 to {_INT32_MAX}"
    elif np.all(x == x[0]):
        return f"all {x.size} values equal {x[0]:g}: no continuous distribution describes a single value"
    if mode == _GIVEN and not (math.isfinite(given) and given < x.min()):
        return f"the location {given:g} is not below the smallest value {x.min():.17g}"
    return "the library refused the sample and options (see ReportNew in siminput.h)"


def _read_report(handle, data):
    """The FitResult of a live report."""
    library = lib()
    report = int_cell(handle)
    facts, summary = np.zeros(_SAMPLE_COUNTS, np.int32), np.zeros(_SAMPLE_VALUES)
    count = library.ReportSample(report, facts, summary)
    resolution, location = summary[_SAMPLE_RESOLUTION].item(), summary[_SAMPLE_LOCATION].item()
    sample = SampleSummary(
        n=facts[_SAMPLE_N].item(), distinct=facts[_SAMPLE_DISTINCT].item(), mean=summary[_SAMPLE_MEAN].item(),
        sd=summary[_SAMPLE_SD].item(), minimum=summary[_SAMPLE_MINIMUM].item(),
        maximum=summary[_SAMPLE_MAXIMUM].item(), resolution=resolution if resolution > 0 else None,
        location=None if math.isnan(location) else location, kind=_families.KINDS[facts[_SAMPLE_KIND]],
    )
    seed = facts[_SAMPLE_SEED].item()
    rows = [_read_row(handle, r, sample, seed) for r in range(count)]
    row, rejected, distance = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_double()
    reason = library.ReportRecommendation(report, ctypes.byref(row), ctypes.byref(rejected), ctypes.byref(distance))
    recommendation = Recommendation(
        REASONS[reason],
        rows[row.value] if row.value >= 0 else None,
        rows[rejected.value] if rejected.value >= 0 else None,
        None if math.isnan(distance.value) else distance.value,
        text(library.ReportRecommendationText, report),
    )
    return FitResult(rows, recommendation, sample, RANK_KEYS[facts[_SAMPLE_RANK]],
                     facts[_SAMPLE_REPLICATES].item(), seed, data)


def _read_row(handle, r, sample, seed):
    """Row r of a live report, its fits and its bootstrap's parameter sets."""
    library = lib()
    c, values = np.zeros(_ROW_COUNTS, np.int32), np.zeros(_ROW_VALUES)
    library.ReportRow(int_cell(handle), int_cell(r), c, values)
    c, v = c.tolist(), values.tolist()
    family_code, method_code, rank, replicates = c[_ROW_FAMILY], c[_ROW_METHOD], c[_ROW_RANK], c[_ROW_REPLICATES]
    entry = _families.family(family_code)
    names = entry.parameters
    k = len(names)
    fits = tuple(_read_fit(handle, r, j) for j in range(c[_ROW_FITS]))
    # The meaning of the row's code: the verdict of its own family's fit; a
    # law reached only from other families refits by its own fit, whose code
    # is a success ("ok") or says what went wrong.
    own = next((f.verdict for f in fits if f.family_code == family_code and not f.heads_elsewhere), None)
    meaning = own if own is not None else ("ok" if c[_ROW_KIND] == 0 else fits[0].verdict)
    statistics, pvalues = v[_ROW_STATISTICS:_ROW_STATISTICS + 3], v[_ROW_PVALUES:_ROW_PVALUES + 3]
    if sample.kind == "counts":
        statistics = {"chi_square": statistics[0], "degrees": statistics[1]}
        pvalues = {"chi_square": pvalues[0]}
    else:
        statistics, pvalues = dict(zip(STATISTICS, statistics)), dict(zip(STATISTICS, pvalues))
    if replicates > 0:
        pvalue_kind = "bootstrap"
    elif rank > 0 and any(not math.isnan(p) for p in pvalues.values()):
        pvalue_kind = "approximate"
    else:
        pvalue_kind = None
    sets = np.full(max(replicates, 1) * _CELLS, np.nan)
    found = library.ReportParameterSets(int_cell(handle), int_cell(r), int_cell(replicates), sets) if replicates else 0
    pair = _families.fit_pair(family_code, method_code)
    law = Law(
        entry, v[_ROW_PARAMETERS:_ROW_PARAMETERS + k],
        LawFit(pair.method, method_code, c[_ROW_CODE], tuple(f.label for f in fits), pair.location_given),
        sample.n, replicates, seed if replicates > 0 else None, sets.reshape(-1, _CELLS)[: max(found, 0), :k],
    )
    return Row(
        index=r, rank=rank if rank > 0 else None, law=law, method=pair.method, method_code=method_code,
        estimated=c[_ROW_ESTIMATED], code=c[_ROW_CODE], kind=c[_ROW_KIND], meaning=meaning,
        loglik=v[_ROW_LOGLIK], aic=v[_ROW_AIC], bic=v[_ROW_BIC], statistics=statistics, pvalues=pvalues,
        pvalue_kind=pvalue_kind, replicates_requested=c[_ROW_REQUESTED], replicates=replicates,
        se=dict(zip(names, v[_ROW_SE:_ROW_SE + k])),
        intervals={name: (v[_ROW_LOWER + j], v[_ROW_UPPER + j]) for j, name in enumerate(names)}, fits=fits,
    )


def _read_fit(handle, r, j):
    """Fit j of row r of a live report."""
    c, values = np.zeros(_ROWFIT_COUNTS, np.int32), np.zeros(_ROWFIT_VALUES)
    lib().ReportRowFit(int_cell(handle), int_cell(r), int_cell(j), c, values)
    c, v = c.tolist(), values.tolist()
    family_code, method_code, limit = c[_ROWFIT_FAMILY], c[_ROWFIT_METHOD], c[_ROWFIT_LIMIT]
    names = _families.family(family_code).parameters
    mirrored = None
    if limit in _MIRRORED:
        law_names = _families.family(_MIRRORED[limit]).parameters
        mirrored = dict(zip(law_names, v[_ROWFIT_MIRRORED:_ROWFIT_MIRRORED + len(law_names)]))
    return RowFit(
        family=_families.family(family_code).name, family_code=family_code,
        method=_families.fit_pair(family_code, method_code).method, method_code=method_code, code=c[_ROWFIT_CODE],
        kind=c[_ROWFIT_KIND], detail=c[_ROWFIT_DETAIL], limit=limit, upper_end=bool(c[_ROWFIT_UPPER_END]),
        verdict=text(lib().ReportFitVerdict, int_cell(handle), int_cell(r), int_cell(j)),
        stopped_at=dict(zip(names, v[_ROWFIT_PARAMETERS:_ROWFIT_PARAMETERS + len(names)])),
        loglik=v[_ROWFIT_LOGLIK], mirrored_fit=mirrored,
    )


@dataclass
class GofResult:
    """Goodness of fit of one law at a sample."""

    family: str
    params: dict
    method: str
    statistics: dict
    pvalues: dict
    replicates: int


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


def gof(data, family, params, method=None, boot=999, seed=1, threads=0):
    """The KS, A² and W² statistics of the continuous law `family` with
    `params` (a dict by name or a sequence in the library's order) at
    `data`, with p-values.

    method None: the law is fully specified in advance; p-values from the
    exact Kolmogorov-Smirnov null distribution and the Anderson-Darling one
    (none for W²).  method "ML", "CvM", ...: the parameters were estimated
    from the data by that fit; p-values from `boot` parametric bootstrap
    replicates that refit each sample (GofBootstrap).
    """
    x = sample(data)
    law = Law(family, params)
    entry = law.family_entry
    boot, seed, threads = _int32(boot, "boot"), _int32(seed, "seed"), _int32(threads, "threads")
    vector = law.vector()
    statistics = np.full(3, np.nan)
    if not lib().GofStats(int_cell(entry.code), vector, int_cell(x.size), x, statistics):
        shown = ", ".join(f"{name} {value:g}" for name, value in law.params.items())
        raise ValueError(f"not a usable {entry.name} law: {shown}")
    statistics = dict(zip(STATISTICS, statistics.tolist()))
    if method is None:
        return GofResult(entry.name, law.params, None, statistics, _approximate_pvalues(x.size, statistics), 0)
    method = _families.method(method, entry)
    if boot < 1 or threads < 0:
        raise ValueError("with estimated parameters the p-values need boot >= 1 replicates (and threads >= 0)")
    pvalues, se, lower, upper = (np.full(_CELLS, np.nan) for _ in range(4))
    replicates = lib().GofBootstrap(
        int_cell(entry.code), int_cell(_families.methods()[method]), int_cell(x.size), x, vector, int_cell(boot),
        int_cell(seed), int_cell(threads), pvalues, se, lower, upper,
    )
    # A statistic infinite on the data is infinite on every replicate: no p-value.
    found = {key: p if replicates > 0 and math.isfinite(statistics[key]) else math.nan
             for key, p in zip(STATISTICS, pvalues.tolist())}
    return GofResult(entry.name, law.params, method, statistics, found, max(replicates, 0))
