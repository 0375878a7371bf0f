"""Fitting: the report as the tool's JSON has it, its rows (distinct laws,
ranked, bootstrapped), the location modes, the recommendation against the
report's own exports, scipy's equivalents of every law, goodness of fit,
and the refusals of bad input."""

import ctypes
import json
import math
import subprocess
import warnings

import numpy as np
import pytest
from scipy import stats

import siminput
from siminput._library import int_cell, lib, real_cell, text
from siminput.fitting import sample as checked_sample

BOOT = 59  # above the 49 replicates that the slow refits take at most
SEED = 4321


def read_values(path):
    """The numbers of a data file: '#' lines and the header line left out."""
    values = []
    for line in open(path):
        if line.startswith("#") or not line[:1].strip("+-.0123456789") == "":
            continue
        values.extend(float(v) for v in line.split())
    return np.array(values)


def tool_json(tool, path, *arguments):
    command = [str(tool), "fit", str(path), "--json", *map(str, arguments)]
    return json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)


def written(tmp_path, name, values):
    path = tmp_path / name
    path.write_text("".join(f"{value:.17g}\n" for value in values))
    return path


@pytest.fixture(scope="module")
def service(service_times):
    return read_values(service_times)


@pytest.fixture(scope="module")
def result(service):
    return siminput.fit(service, boot=BOOT, seed=SEED)


def assert_same_document(ours, theirs):
    """as_dict() against the tool's document, the source aside: equal key
    for key, numbers with == (so to the bit)."""
    ours["sample"]["source"] = theirs["sample"]["source"]
    assert ours.keys() == theirs.keys()
    assert ours["sample"] == theirs["sample"]
    assert len(ours["rows"]) == len(theirs["rows"])
    for mine, their in zip(ours["rows"], theirs["rows"]):
        assert mine == their, (mine["family"], mine["method"])
    assert ours == theirs


def sev_sample():
    with siminput.Stream(2) as stream:
        return 5.0 + 1.5 * np.log(-np.log1p(-stream.random(300)))


def heavy_sample():
    """Thirty standard normal quantiles and one value at 1000."""
    return np.append(np.round(stats.norm.ppf((np.arange(30) + 0.5) / 30), 3), 1000.0)


# (name, sample: a data file or a function of none, tool options, fit options)
TOOL_CASES = [
    ("service times", "service_times.txt", ["--boot", BOOT, "--seed", SEED], dict(boot=BOOT, seed=SEED)),
    ("location free, BIC", "service_times.txt", ["--boot", 0, "--location", "free", "--rank", "bic"],
     dict(boot=0, location="free", rank="bic")),
    ("location given", "service_times.txt", ["--boot", 0, "--location", 0.1], dict(boot=0, location=0.1)),
    ("left skew: limits at the normal and extreme-value laws", "statecrime_white_percent.txt", ["--boot", 0],
     dict(boot=0)),
    ("a long right tail: limits at the gamma and lognormal laws", "statecrime_violent_rate.txt",
     ["--boot", 19, "--seed", 5], dict(boot=19, seed=5)),
    ("ties at the minimum: unbounded likelihoods", "theoph_concentration.txt", ["--boot", 0], dict(boot=0)),
    ("five distinct values among 1809: rounded data", "nist_smls02_responses.txt", ["--boot", 9, "--rank", "ks"],
     dict(boot=9, rank="ks")),
    ("smallest extreme value", sev_sample, ["--boot", 19, "--seed", 3], dict(boot=19, seed=3)),
    ("a density that underflows", heavy_sample, ["--boot", 0], dict(boot=0)),
]


@pytest.mark.parametrize("case", TOOL_CASES, ids=[case[0] for case in TOOL_CASES])
def test_as_dict_is_the_tools_json(tool, source, tmp_path, case):
    """as_dict() equals `siminput fit --json` on the same values, key for key
    and number for number: rows, their fits and verdicts, the bootstrap, the
    recommendation and its text."""
    _, values, arguments, options = case
    if callable(values):
        x = values()
        path = written(tmp_path, "sample.txt", x)
    else:
        path = source / "data" / values
        if not path.is_file():
            pytest.skip(f"no {values} in data/")
        x = read_values(path)
    theirs = tool_json(tool, path, *arguments)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", siminput.DataLooksDiscrete)
        ours = siminput.fit(x, **options)
    assert_same_document(ours.as_dict(), theirs)


def test_rows_are_distinct_laws_each_listing_the_fits_that_reached_it(result):
    """Every default fit runs once (on positive values the location-given
    ones too) and is listed under exactly one row; no two rows that stand
    for a law have the same family and parameter bits; the ranked rows come
    first, 1, 2, ... by AIC; a fit heading to another family's law is listed
    under that law."""
    default = [pair for pair in siminput.FITS if pair.default and pair.family.kind == "continuous"]
    listed = [(fit.family, fit.method) for row in result for fit in row.fits]
    assert sorted(listed) == sorted((pair.family.name, pair.method) for pair in default)
    ranked = result.ranked
    laws = [(row.family_code, row.law.vector().tobytes()) for row in ranked]
    assert len(set(laws)) == len(laws)
    assert result.rows[: len(ranked)] == ranked and [row.rank for row in ranked] == list(range(1, len(ranked) + 1))
    assert all(row.rank is None for row in result.rows[len(ranked):])
    assert [row.aic for row in ranked] == sorted(row.aic for row in ranked)
    assert [row.index for row in result] == list(range(len(result)))
    n = result.sample.n
    for row in ranked:
        assert row.aic == 2 * row.estimated - 2 * row.loglik
        assert row.bic == pytest.approx(row.estimated * math.log(n) - 2 * row.loglik, rel=1e-15)
        for fit in row.fits:
            assert fit.family_code == row.family_code or fit.limit == row.family_code, fit.label
            assert list(fit.stopped_at) == list(siminput.family(fit.family).parameters)
            assert result[fit.family, fit.method] is row
    assert any(fit.heads_elsewhere for row in ranked for fit in row.fits)  # the beta ML fit heads to the gamma law
    assert result.best is ranked[0]
    assert result.sample.n == 200 and result.sample.kind == "continuous" and result.sample.resolution is None


def test_each_row_carries_its_bootstrap(result):
    """The ranked rows' bootstraps: p-values on the grid 1/(1 + S) ... 1 (none
    where the statistic is infinite on the data), and SEs and intervals that
    are the standard deviations and percentiles of the row's parameter
    sets, which come back as an (S, k) array."""
    for row in result.ranked:
        names = list(row.params)
        assert row.pvalue_kind == "bootstrap" and 0 < row.replicates <= row.replicates_requested <= BOOT, row.label
        sets = row.parameter_sets
        assert sets.shape == (row.replicates, len(names)) and np.all(np.isfinite(sets)), row.label
        assert row.law.replicates == row.replicates and row.law.seed == SEED
        given = row.law.family_entry.location if row.law.fit.location_given else None
        for j, name in enumerate(names):
            if j == given:  # not estimated: no SE nor interval
                assert math.isnan(row.se[name]) and all(map(math.isnan, row.intervals[name])), row.label
                continue
            assert row.se[name] == pytest.approx(np.std(sets[:, j], ddof=1), rel=1e-9), (row.label, name)
            lower, upper = row.intervals[name]
            assert (lower, upper) == pytest.approx(tuple(np.percentile(sets[:, j], [2.5, 97.5])), rel=1e-9, abs=1e-12)
        for key, p in row.pvalues.items():
            if math.isinf(row.statistics[key]):  # an end point on a data value: no test
                assert math.isnan(p), (row.label, key)
            else:
                assert 1 / (row.replicates + 1) <= p <= 1, (row.label, key)
    for row in result.rows:
        if not row.ranked:
            assert row.pvalue_kind is None and row.replicates == 0 and row.parameter_sets.size == 0


def test_views_of_the_result(result):
    text = result.table()
    assert all(row.label in text for row in result) and result.recommendation.text in text
    pytest.importorskip("pandas")
    frame = result.to_pandas()
    assert list(frame["label"]) == [row.label for row in result]
    assert frame.loc[0, "aic"] == result.best.aic
    name = next(iter(result.best.params))
    assert frame.loc[0, f"se_{name}"] == result.best.se[name]
    assert frame["recommended"].sum() == 1 and frame.loc[result.recommendation.row.index, "recommended"]


def report_of(values, options, fits=()):
    """(reason, row, rejected, distance, text, rows) of ReportNew called
    directly through ctypes."""
    x = np.ascontiguousarray(values, dtype=np.float64)
    cells = np.array(options, np.int32)
    pairs = np.array(fits or [0, 0], np.int32)
    handle = lib().ReportNew(int_cell(x.size), x, cells, real_cell(0.0), int_cell(len(fits) // 2), pairs)
    assert handle > 0
    row, rejected, distance = ctypes.c_int32(), ctypes.c_int32(), ctypes.c_double()
    counts, values = np.zeros(6, np.int32), np.zeros(6)
    rows = lib().ReportSample(int_cell(handle), counts, values)
    reason = lib().ReportRecommendation(int_cell(handle), ctypes.byref(row), ctypes.byref(rejected),
                                        ctypes.byref(distance))
    words = text(lib().ReportRecommendationText, int_cell(handle))
    assert lib().ReportFree(int_cell(handle))
    return reason, row.value, rejected.value, distance.value, words, rows


# (fit options, the report's options: rank, replicates, seed, threads, location, kind, rounding, trials)
RECOMMENDATIONS = [
    (dict(boot=0), [0, 0, 1, 0, 0, 0, 0, 0]),
    (dict(boot=19, seed=2, rank="ks"), [1, 19, 2, 0, 0, 0, 0, 0]),
    (dict(boot=39, seed=3, families=["normal", "exponential"]), [0, 39, 3, 0, 0, 0, 0, 0]),
]


@pytest.mark.parametrize("options, cells", RECOMMENDATIONS)
def test_the_recommendation_is_the_reports(service, options, cells):
    """The recommendation's reason, row, rejected row, distance and text are
    those ReportRecommendation gives for the same sample and options, and
    `recommended` is that row's law."""
    ours = siminput.fit(service, **options)
    fits = []
    if "families" in options:
        fits = [code for pair in siminput.FITS if pair.family.name in options["families"] and pair.default
                for code in (pair.family.code, pair.method_code)]
    reason, row, rejected, distance, words, rows = report_of(service, cells, fits)
    choice = ours.recommendation
    assert len(ours) == rows
    assert choice.reason == siminput.fitting.REASONS[reason] and choice.text == words
    assert (choice.row.index if choice.row else -1, choice.rejected_row.index if choice.rejected_row else -1) == (
        row, rejected)
    assert (choice.distance is None and math.isnan(distance)) or choice.distance == distance
    assert ours.recommended is choice.law is (choice.row.law if choice.row else None)
    if options.get("families"):  # the exponential and normal laws are rejected on these gamma service times
        assert choice.reason in ("next", "all_rejected") and choice.rejected_row is not None
    elif options["boot"] == 0:
        assert choice.reason == "untested" and choice.row is ours.best


def test_location_modes(service):
    """"auto" adds the location-given fits at 0 on positive values (a gamma
    row with location 0); "free" runs none; a number runs them there, with
    the families without a location; on values not all positive "auto"
    runs none."""
    auto = siminput.fit(service, families="gamma", boot=0)
    cml = [row for row in auto if row.method == "CML"]
    assert len(cml) == 1 and cml[0].params["location"] == 0.0 and cml[0].law.fit.location_given
    assert auto.sample.location == 0.0
    free = siminput.fit(service, families="gamma", boot=0, location="free")
    assert all(fit.method != "CML" for row in free for fit in row.fits) and free.sample.location is None
    assert len(free) == len(auto) - 1
    given = siminput.fit(service, boot=0, location=0.1)
    for row in given:
        family = siminput.family(row.fits[0].family)
        assert row.fits[0].method == "CML" or family.location is None, row.label
        if row.fits[0].method == "CML":
            assert row.fits[0].stopped_at[family.parameters[family.location]] == 0.1
    assert given.sample.location == 0.1
    shifted = siminput.fit(service - 1.0, families=["gamma", "lognormal"], boot=0)
    assert all(fit.method != "CML" for row in shifted for fit in row.fits) and shifted.sample.location is None


def test_rankings_by_each_key(service):
    for key in ("ks", "ad", "cvm", "bic"):
        result = siminput.fit(service, rank=key, boot=0)
        values = [row.bic if key == "bic" else row.statistics[key] for row in result.ranked]
        assert values == sorted(values) and result.as_dict()["rank_key"] == key


def test_without_bootstrap_the_pvalues_are_approximate(service):
    result = siminput.fit(service, families="gamma", methods="ML", boot=0)
    (row,) = result.rows
    assert row.pvalue_kind == "approximate" and row.replicates == row.replicates_requested == 0
    assert all(math.isnan(se) for se in row.se.values()) and row.parameter_sets.shape == (0, 3)
    assert math.isnan(row.pvalues["cvm"]) and result.recommendation.reason == "untested"
    # scipy's null distribution is exact up to n = 140; at n = 200 it is an
    # approximation good to a few parts in a million.
    n = service.size
    assert row.pvalues["ks"] == pytest.approx(stats.kstwo(n).sf(row.statistics["ks"]), rel=2e-5)


@pytest.mark.parametrize(
    "family, method, n, requested, expected",
    [
        ("beta", "MSP", 51, 999, 199),
        ("Johnson SU", "CvM", 206, 25, 25),
        ("normal", "ML", 206, 999, 999),
    ],
)
def test_a_slow_refit_takes_fewer_replicates(family, method, n, requested, expected):
    """The replicates a row's bootstrap takes are the library's: all that
    are asked for, except for the fits whose refits are slow."""
    with siminput.Stream(4, n) as stream:
        x = 3.0 + 10.0 * stream.beta(2.0, 5.0, size=n)
    (row,) = [row for row in siminput.fit(x, families=family, methods=method, boot=requested) if row.ranked]
    assert (row.method, row.replicates_requested) == (method, expected)


def test_failed_and_unbounded_fits_are_rows_left_unranked():
    """Five equal values and one above them: some fits fail, and the gamma
    and Weibull ML fits that put their location on the five are at an
    unbounded likelihood; each is a row of its own after the ranked ones,
    without a bootstrap."""
    with pytest.warns(siminput.DataLooksDiscrete):
        result = siminput.fit([2.0, 2.0, 2.0, 2.0, 2.0, 2.1], boot=9)
    unranked = [row for row in result if not row.ranked]
    assert unranked and result.rows[-len(unranked):] == unranked
    assert any(row.code < 0 for row in unranked), "every fit succeeded"
    for row in unranked:
        assert len(row.fits) == 1 and row.rank is None and row.meaning == row.fits[0].verdict
        assert row.replicates == 0 and row.pvalue_kind is None and row.parameter_sets.size == 0
    unbounded = {row.label for row in unranked if row.meaning.startswith("unbounded: ")}
    assert {"gamma ML", "Weibull ML"} <= unbounded
    assert result.table().count("unbounded: ") == len(unbounded)


def test_the_fitted_law_draws_from_itself(result):
    for row in result.ranked:
        with siminput.Stream(77, 3) as stream:
            x = row.law.rvs(20000, stream)
        assert stats.kstest(x, row.law.to_scipy().cdf).statistic < math.sqrt(math.log(2e6) / 40000), row.label
    law = result.recommended
    assert np.array_equal(law.rvs(5, 9), law.rvs(5, siminput.Stream(9)))
    assert np.array_equal(result.recommendation.row.rvs(5, 9), law.rvs(5, 9))
    assert result.best.cdf(3.0) == result.best.law.cdf(3.0) and result.best.to_scipy().cdf(3.0) > 0
    assert law.rvs(size=(2, 3), stream=1).shape == (2, 3)


def test_likelihood_stays_finite_where_the_density_underflows():
    """One value at 1000 beside thirty normal quantiles: the lognormal and
    Weibull CvM fits put 1000 so far in their upper tails that the density
    there underflows to 0.  Every row keeps a finite log-likelihood and
    AIC, and logpdf at 1000 is finite and agrees with scipy's."""
    x = heavy_sample()
    result = siminput.fit(x, boot=0)
    for row in result.ranked:
        assert math.isfinite(row.loglik) and math.isfinite(row.aic), row.label
    for family in ("lognormal", "Weibull"):
        law = result[family, "CvM"].law
        assert law.pdf(1000.0) == 0.0, family
        assert law.logpdf(1000.0) == pytest.approx(law.to_scipy().logpdf(1000.0), rel=1e-12), family
        assert law.logpdf(x).sum() == pytest.approx(result[family, "CvM"].loglik, rel=1e-13), family
    assert result.recommended.logpdf(-np.inf) == -np.inf


# Probabilities at which each law is compared with scipy's, tails included.
LOWER = [1e-12, 1e-8, 1e-5, 1e-3, 0.02, 0.1, 0.3, 0.5]
UPPER = [0.5, 0.3, 0.1, 0.02, 1e-3, 1e-5, 1e-8, 1e-12]
# scipy computes the uniform and triangular upper tails from the
# standardised value, as 1 - y, which loses the digits the library keeps
# near the upper end (1e-10 relative at 1e-12 of tail): those two are
# compared down to 1e-3.
SCIPY_UPPER_LIMIT = {"uniform": 1e-3, "triangular": 1e-3}


def test_to_scipy_agrees_with_the_library(result):
    """cdf, sf and pdf of every ranked law equal scipy's to 1e-12 relative,
    from the far lower tail (cdf) to the far upper tail (sf); the quantile
    function inverts scipy's distribution function."""
    checked = 0
    for row in result.ranked:
        fitted, law = row.law, row.law.to_scipy()
        lower = np.array([law.ppf(p) for p in LOWER])
        limit = SCIPY_UPPER_LIMIT.get(row.family, 0.0)
        upper = np.array([law.isf(p) for p in UPPER if p >= limit])
        for x in lower:
            if law.cdf(x) > 0:
                assert fitted.cdf(x) == pytest.approx(law.cdf(x), rel=1e-12), (row.label, x)
        for x in upper:
            if law.sf(x) > 0:
                assert fitted.sf(x) == pytest.approx(law.sf(x), rel=1e-12), (row.label, x)
        for x in np.concatenate([lower, upper]):
            assert fitted.pdf(x) == pytest.approx(law.pdf(x), rel=1e-12), (row.label, x)
        inner = np.array([1e-6, 0.01, 0.25, 0.5, 0.75, 0.99, 1 - 1e-6])
        np.testing.assert_allclose(fitted.ppf(inner), law.ppf(inner), rtol=1e-9, err_msg=row.label)
        checked += 1
    assert checked >= 15


def test_gof_of_a_fully_specified_law_agrees_with_scipy():
    with siminput.Stream(31) as stream:
        x = stream.normal(1.0, 2.0, size=60)
    g = siminput.gof(x, "normal", {"mean": 1.0, "variance": 4.0})
    law = stats.norm(1.0, 2.0)
    ks = stats.kstest(x, law.cdf, method="exact")
    assert g.statistics["ks"] == pytest.approx(ks.statistic, rel=1e-13)
    assert g.pvalues["ks"] == pytest.approx(ks.pvalue, rel=1e-7)
    assert g.statistics["cvm"] == pytest.approx(stats.cramervonmises(x, law.cdf).statistic, rel=1e-12)
    F = law.cdf(np.sort(x))
    i = np.arange(1, x.size + 1)
    a2 = -x.size - np.mean((2 * i - 1) * (np.log(F) + np.log1p(-F[::-1])))
    assert g.statistics["ad"] == pytest.approx(a2, rel=1e-12)


def test_gof_with_estimated_parameters_is_the_rows_bootstrap(result, service):
    row = result["gamma", "ML"]
    g = siminput.gof(service, "gamma", row.params, method="ML", boot=row.replicates_requested, seed=SEED)
    assert g.statistics == row.statistics and g.pvalues == row.pvalues and g.replicates == row.replicates
    again = siminput.gof(service, "gamma", list(row.params.values()), "ML", boot=row.replicates_requested, seed=SEED)
    assert again.pvalues == row.pvalues


@pytest.mark.parametrize(
    "family, params, options, message",
    [
        ("normal", {"mean": 0.0, "variance": -1.0}, {}, "not a usable normal law: mean 0, variance -1"),
        ("normal", {"mean": 0.0, "sd": 1.0}, {}, "the normal law takes mean, variance"),
        ("gamma", [1.0, 2.0], {}, "takes 3 parameters"),
        ("uniform", [0.0, 10.0], {"method": "ML"}, "the uniform family has no ML fit"),
        ("normal", [0.0, 1.0], {"method": "ML", "boot": 0}, "need boot >= 1"),
    ],
)
def test_gof_refusals(family, params, options, message):
    with pytest.raises(ValueError, match=message):
        siminput.gof(np.arange(1.0, 11.0), family, params, **options)


BAD_DATA = {
    "NaN": ([1.0, 2.0, math.nan, 4.0, 5.0, 6.0], r"data\[2\] is nan"),
    "infinity": ([1.0, 2.0, 3.0, 4.0, 5.0, math.inf], r"data\[5\] is inf"),
    "too few": ([1.0, 2.0, 3.0, 4.0], "only 4 values: at least 5"),
    "empty": ([], "only 0 values"),
    "too many": (np.arange(5001.0), "5001 values: the library fits at most 5000"),
    "all equal (the report refuses them)": ([2.5] * 40, "all 40 values equal 2.5: no continuous distribution"),
    "2-D": (np.ones((10, 2)), r"one-dimensional, got an array of shape \(10, 2\)"),
    "a number": (3.0, "one-dimensional, got a single number"),
    "a string": ("1 2 3 4 5", "not a string"),
    "strings": (["1", "2", "3", "4", "5"], "holds strings"),
    "a string among numbers": ([1.0, 2.0, "x", 4.0, 5.0], "holds strings|not a number"),
    "None among numbers": ([1.0, 2.0, None, 4.0, 5.0], r"data\[2\] is None"),
    "complex": (np.ones(6, complex), "real numbers"),
}


@pytest.mark.parametrize("data, message", BAD_DATA.values(), ids=BAD_DATA.keys())
def test_bad_data_raise_naming_the_problem(data, message):
    with pytest.raises(ValueError, match=message):
        siminput.fit(data)


@pytest.mark.parametrize(
    "options, message",
    [
        (dict(families=["gamma", "cauchy"]), "unknown family 'cauchy'"),
        (dict(methods="moments"), "unknown method 'moments'"),
        (dict(families="uniform", methods="ML"), "no fit left"),
        (dict(families="gamma", methods="CML", location="free"), "no fit left"),
        (dict(rank="median"), "unknown rank 'median'"),
        (dict(boot=-1), "boot must not be negative"),
        (dict(seed=2**40), "seed must fit in 32 bits"),
        (dict(location="middle"), "location must be 'auto', 'free' or a number"),
        (dict(location=1.0), "the location 1 is not below the smallest value 1"),
        (dict(trials=10), "it needs discrete=True"),
    ],
)
def test_bad_options_raise(options, message):
    with pytest.raises(ValueError, match=message):
        siminput.fit(np.arange(1.0, 11.0), **options)


def test_checked_sample_accepts_what_numpy_reads_as_numbers():
    assert checked_sample([3, 1, 2, 5, 4]).tolist() == [1.0, 2.0, 3.0, 4.0, 5.0]
    assert checked_sample(np.array([5, 4, 3, 2, 1], np.int16)).dtype == np.float64
    assert checked_sample([np.float32(1), 2, 3.5, 4, 5])[2] == 3.5


def test_plot_shows_the_three_best_laws(result):
    matplotlib = pytest.importorskip("matplotlib")

    matplotlib.use("Agg")
    figure = result.plot(top=3)
    histogram, pp, qq = figure.axes
    assert [line.get_label() for line in histogram.get_lines()] == [row.label for row in result.ranked[:3]]
    assert len(pp.get_lines()) == len(qq.get_lines()) == 4  # three laws and the diagonal
    assert np.array_equal(qq.get_lines()[0].get_ydata(), result.data)


def test_a_result_pickles_as_it_is(result):
    """Results travel between processes (siminput.dask): a pickled result
    comes back with the same document, parameter sets and laws."""
    import pickle

    back = pickle.loads(pickle.dumps(result))
    assert back.as_dict() == result.as_dict() and back.recommended == result.recommended
    assert [row.parameter_sets.tobytes() for row in back] == [row.parameter_sets.tobytes() for row in result]
    assert back.recommendation.row is back.rows[result.recommendation.row.index]
