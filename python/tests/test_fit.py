"""Fitting: the same answers as the tool, scipy's equivalents of every fit,
the ranked result, goodness of fit, and the refusals of bad input."""

import json
import math
import subprocess
import warnings

import numpy as np
import pytest
from scipy import stats

import siminput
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


@pytest.fixture(scope="module")
def service(service_times):
    return read_values(service_times)


@pytest.fixture(scope="module")
def result(service):
    return siminput.fit(service, boot=BOOT, seed=SEED)


def same_number(ours, theirs):
    if theirs is None:
        return ours is None or not math.isfinite(ours)
    return ours == theirs


def assert_same_limit(fit, theirs, label):
    """A fit's judgement as the tool writes it: "limit": null where it is
    not judged, else {"code", "family" (null without a limiting law),
    "text", "parameters" by name, "fit_log_likelihood" where it stopped}."""
    if fit.limit is None:
        assert theirs is None, label
        return
    limit = fit.limit
    assert (theirs["code"], theirs["family"], theirs["text"]) == (limit.code, limit.family, limit.text), label
    assert list(limit.params) == sorted(theirs["parameters"], key=list(limit.params).index), label
    assert all(same_number(limit.params[name], value) for name, value in theirs["parameters"].items()), label
    assert same_number(fit.own_loglik, theirs["fit_log_likelihood"]), label


def test_fit_equals_the_tool(tool, service_times, service, result):
    """Every fit as `siminput fit --json` reports it on the same file: code,
    rank, parameters to the bit, log-likelihood, AIC, statistics and
    p-values (the bootstrap's when the tool has --boot, else the approximate
    ones of both)."""
    command = [str(tool), "fit", str(service_times), "--json"]
    help_text = subprocess.run([str(tool), "fit", "--help"], check=True, capture_output=True, text=True).stdout
    boot = BOOT if "--boot" in help_text else 0
    if boot:
        command += ["--boot", str(BOOT), "--seed", str(SEED)]
    theirs = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)["fits"]
    methods = sorted({f["method"] for f in theirs})  # a tool without the spacing fits
    if not boot or "MSP" not in methods:
        result = siminput.fit(service, methods=methods, boot=boot, seed=SEED)
    # A tool that judges limits ranks as we do; one that does not ranks every
    # fit by its own figures, so only the fits we rank by theirs keep its order.
    judged = any("limit" in f for f in theirs)
    own = lambda f: f.rankable and not f.ranked_as_limit
    keys = [(f.family, f.method) for f in result if judged or own(f)]
    assert [(f["family"], f["method"]) for f in theirs if judged or own(result[f["family"], f["method"]])] == keys
    assert sorted((f["family"], f["method"]) for f in theirs) == sorted((f.family, f.method) for f in result)
    for their in theirs:
        ours = result[their["family"], their["method"]]
        if judged:
            assert ours.rank == their["rank"], ours.label
        assert_same_as_the_tool(ours, their, judged)


def assert_same_as_the_tool(ours, their, judged):
    """One fit as the tool's JSON has it: code, limit, parameters to the
    bit, log-likelihood, AIC, statistics, approximate and bootstrap
    p-values, SEs and intervals."""
    label = ours.label
    assert ours.code == their["code"] and ours.ok == their["ok"], label
    if judged:
        assert_same_limit(ours, their["limit"], label)
    assert list(ours.params) == sorted(their["parameters"], key=list(ours.params).index), label
    for name, value in their["parameters"].items():
        assert same_number(ours.params[name], value), (label, name)
    if not judged and ours.ranked_as_limit:  # the tool measures where the fit stopped
        assert same_number(ours.own_loglik, their["log_likelihood"]), label
        return
    assert same_number(ours.loglik, their["log_likelihood"]), label
    assert same_number(ours.aic, their["aic"]), label
    for key, field in (("ks", "ks"), ("ad", "anderson_darling"), ("cvm", "cramer_von_mises")):
        entry = their[field]
        assert same_number(ours.statistics.get(key), entry.get("statistic")), (label, key)
        if "p_value" in entry:
            assert same_number(ours.approximate_pvalues.get(key), entry["p_value"]), (label, key)
    if "bootstrap" not in their:
        return
    b = their["bootstrap"]
    assert (ours.boot, ours.replicates) == (b["replicates_requested"], b["replicates"]), label
    for key, field in (("ks", "ks"), ("ad", "anderson_darling"), ("cvm", "cramer_von_mises")):
        expected = b[f"{field}_p_value"]
        assert same_number(ours.pvalues.get(key) if ours.replicates else None, expected), (label, key)
    for name, entry in b["parameters"].items():
        assert same_number(ours.se.get(name), entry["se"]), (label, name)
        lower, upper = ours.intervals.get(name, (None, None))
        assert same_number(lower, entry["lower"]) and same_number(upper, entry["upper"]), (label, name)


EDGE_SAMPLES = [
    "statecrime_white_percent.txt",  # left skew: limits at the normal and smallest-extreme-value laws
    "statecrime_violent_rate.txt",  # a long right tail: limits at the gamma and lognormal laws
    "theoph_concentration.txt",  # ties at the minimum: unbounded likelihoods
    "nist_smls02_responses.txt",  # five distinct values among 1809: looks discrete
]


@pytest.mark.parametrize("name", EDGE_SAMPLES)
def test_real_samples_at_the_edges_equal_the_tool(tool, source, name):
    """The real samples at the edges of the families (when the tree has
    them): every fit, its limit and rank as the tool's JSON (the
    bootstraps of limits and of unbounded fits have tests of their own)."""
    path = source / "data" / name
    if not path.is_file():
        pytest.skip(f"no {name} in data/")
    command = [str(tool), "fit", str(path), "--json", "--boot", "0"]
    theirs = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)["fits"]
    if not any("limit" in f for f in theirs):
        pytest.skip("the tool does not judge limits")
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", siminput.DataLooksDiscrete)
        result = siminput.fit(read_values(path), boot=0)
    assert [(f["family"], f["method"]) for f in theirs] == [(f.family, f.method) for f in result]
    for ours, their in zip(result, theirs):
        assert ours.rank == their["rank"], ours.label
        assert_same_as_the_tool(ours, their, judged=True)
    assert any(fit.limit is not None and fit.limit.text for fit in result) or result.looks_discrete


def test_a_fit_at_the_smallest_extreme_value_limit_equals_the_tool(tool, tmp_path):
    """A smallest-extreme-value sample: the Weibull ML fit heads to that law,
    bootstrapped as family 15 of the library; its measures and its bootstrap
    are the tool's to the bit."""
    with siminput.Stream(2) as stream:
        x = 5.0 + 1.5 * np.log(-np.log1p(-stream.random(300)))
    path = tmp_path / "sev.txt"
    path.write_text("".join(f"{value:.17g}\n" for value in x))
    command = [str(tool), "fit", str(path), "--json", "--boot", "19", "--seed", "3"]
    theirs = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)["fits"]
    their = next(f for f in theirs if (f["family"], f["method"]) == ("Weibull", "ML"))
    if "limit" not in their:
        pytest.skip("the tool does not judge limits")
    (ours,) = siminput.fit(x, families="Weibull", methods="ML", boot=19, seed=3)
    assert ours.limit.code == 15 and ours.replicates == 19
    assert_same_as_the_tool(ours, their, judged=True)


def test_likelihood_stays_finite_where_the_density_underflows(tool, tmp_path):
    """Thirty standard normal quantiles and one value at 1000: the lognormal
    and Weibull CvM fits put 1000 so far in their upper tails that the
    density there underflows to 0.  Every fit keeps a finite log-likelihood
    and AIC, the tool's to the bit, and logpdf at 1000 is finite and agrees
    with scipy's own log density."""
    x = np.append(np.round(stats.norm.ppf((np.arange(30) + 0.5) / 30), 3), 1000.0)
    path = tmp_path / "heavy.txt"
    path.write_text("".join(f"{value:.17g}\n" for value in x))
    command = [str(tool), "fit", str(path), "--json", "--boot", "0"]
    theirs = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)["fits"]
    result = siminput.fit(x, boot=0)
    assert [(f["family"], f["method"]) for f in theirs] == [(f.family, f.method) for f in result]
    for ours, their in zip(result, theirs):
        assert math.isfinite(ours.loglik) and math.isfinite(ours.aic), ours.label
        assert ours.loglik == their["log_likelihood"], ours.label
        assert ours.aic == their["aic"], ours.label
    for family in ("lognormal", "Weibull"):
        fit = next(f for f in result if (f.family, f.method) == (family, "CvM"))
        assert fit.pdf(1000.0) == 0.0, fit.label
        assert fit.logpdf(1000.0) == pytest.approx(fit.to_scipy().logpdf(1000.0), rel=1e-12), fit.label
        assert fit.logpdf(x).sum() == pytest.approx(fit.loglik, rel=1e-13), fit.label
    assert result.fits[0].logpdf(-np.inf) == -np.inf


# Probabilities at which each law is compared with scipy's, tails included.
LOWER = [1e-12, 1e-8, 1e-5, 1e-3, 0.02, 0.1, 0.3, 0.5]
UPPER = [0.5, 0.3, 0.1, 0.02, 1e-3, 1e-5, 1e-8, 1e-12]
# scipy computes the uniform and triangular upper tails from the
# standardised value, as 1 - y, which loses the digits the library keeps
# near the upper end (1e-10 relative at 1e-12 of tail): those two are
# compared down to 1e-3.
SCIPY_UPPER_LIMIT = {"uniform": 1e-3, "triangular": 1e-3}


def test_to_scipy_agrees_with_the_library(result):
    """cdf, sf and pdf of every fit's law equal scipy's to 1e-12 relative,
    from the far lower tail (cdf) to the far upper tail (sf); the quantile
    function inverts scipy's distribution function."""
    checked = 0
    for fit in result:
        if not fit.ok:
            continue
        law = fit.to_scipy()
        lower = np.array([law.ppf(p) for p in LOWER])
        limit = SCIPY_UPPER_LIMIT.get(fit.family, 0.0)
        upper = np.array([law.isf(p) for p in UPPER if p >= limit])
        for x in lower:
            if law.cdf(x) > 0:
                assert fit.cdf(x) == pytest.approx(law.cdf(x), rel=1e-12), (fit.label, x)
        for x in upper:
            if law.sf(x) > 0:
                assert fit.sf(x) == pytest.approx(law.sf(x), rel=1e-12), (fit.label, x)
        for x in np.concatenate([lower, upper]):
            assert fit.pdf(x) == pytest.approx(law.pdf(x), rel=1e-12), (fit.label, x)
        inner = np.array([1e-6, 0.01, 0.25, 0.5, 0.75, 0.99, 1 - 1e-6])
        np.testing.assert_allclose(fit.ppf(inner), law.ppf(inner), rtol=1e-9, err_msg=fit.label)
        checked += 1
    assert checked >= 15


def test_result_is_ranked_and_complete(result):
    assert len(result) == 20 + 4 * siminput.families.spacing_available()
    ranked = [fit for fit in result if fit.rankable]
    assert result.fits[: len(ranked)] == ranked
    assert [fit.rank for fit in ranked] == list(range(1, len(ranked) + 1))
    assert all(fit.rank is None for fit in result if not fit.rankable)
    assert [fit.aic for fit in ranked] == sorted(fit.aic for fit in ranked)
    assert result.best is ranked[0]
    assert result["weibull", "ml"] is next(f for f in result if f.label == "Weibull ML")
    assert any(fit.ranked_as_limit for fit in ranked)  # the beta ML fit heads to the gamma law
    for fit in ranked:
        # A fit heading to a limiting law is measured and bootstrapped as that law.
        names = fit.law.family_entry.parameters
        assert list(fit.law.params) == list(names) == list(fit.se) == list(fit.intervals)
        assert list(fit.params) == list(fit.family_entry.parameters)
        assert fit.aic == pytest.approx(2 * len(names) - 2 * fit.loglik, rel=1e-15)
        assert fit.replicates > 0 and not fit.pvalues_approximate
        for name in names:
            lower, upper = fit.intervals[name]
            assert lower <= upper and fit.se[name] >= 0, (fit.label, name)
        assert set(fit.pvalues) == {"ks", "ad", "cvm"}
        for key, p in fit.pvalues.items():
            if math.isinf(fit.statistics[key]):  # an end point on a data value: no test
                assert math.isnan(p), (fit.label, key)
            else:
                assert 1 / (fit.replicates + 1) <= p <= 1, (fit.label, key)
    text = result.table()
    assert all(fit.label in text for fit in result)
    frame = result.to_pandas()
    assert list(frame["family"] + " " + frame["method"]) == [fit.label for fit in result]
    assert frame.loc[0, "aic"] == result.best.aic
    assert frame.loc[0, f"se_{next(iter(result.best.params))}"] == next(iter(result.best.se.values()))


def test_rankings_by_each_statistic(service):
    for key in ("ks", "ad", "cvm"):
        ranked = [f.statistics[key] for f in siminput.fit(service, rank=key, boot=0) if f.rank]
        assert ranked == sorted(ranked)


def test_without_bootstrap_the_pvalues_are_marked_approximate(service):
    result = siminput.fit(service, families="gamma", methods="ML", boot=0)
    (fit,) = result.fits
    assert fit.pvalues_approximate and fit.pvalues == fit.approximate_pvalues
    assert fit.se == {} and fit.replicates == 0
    # scipy's null distribution is exact up to n = 140; at n = 200 it is an
    # approximation good to a few parts in a million.
    n = service.size
    assert fit.pvalues["ks"] == pytest.approx(stats.kstwo(n).sf(fit.statistics["ks"]), rel=2e-5)


@pytest.mark.parametrize(
    "family, method, n, requested, expected",
    [
        ("beta", "MSP", 51, 999, 199),
        ("beta", "MSP", 2001, 999, 49),
        ("gamma", "MSP", 1000, 999, 499),
        ("gamma", "CvM", 206, 999, 199),
        ("Johnson SU", "ML", 501, 999, 99),
        ("Johnson SU", "CvM", 206, 25, 25),
        ("lognormal", "MSP", 4000, 999, 999),
        ("normal", "ML", 206, 999, 999),
    ],
)
def test_bootstrap_replicates_are_the_library_policy(family, method, n, requested, expected):
    """The replicates of a fit's bootstrap, capped for the slow refits by the
    fit and n as the tool caps them (the library's GofReplicates)."""
    entry = siminput.families.family(family)
    assert siminput.families.bootstrap_replicates(entry, method, n, requested) == expected


def test_failed_and_unbounded_fits_are_results_left_unranked():
    """Five equal values and one above them: some fits fail, and the gamma
    and Weibull ML fits that put their location on the five are at an
    unbounded likelihood; all are in the result, after the ranked ones."""
    with pytest.warns(siminput.DataLooksDiscrete):
        result = siminput.fit([2.0, 2.0, 2.0, 2.0, 2.0, 2.1], boot=9)
    unranked = [fit for fit in result if not fit.rankable]
    assert result.fits[-len(unranked):] == unranked
    failed = [fit for fit in unranked if not fit.ok]
    assert failed, "every fit succeeded"
    for fit in failed:
        assert fit.code < 0 and fit.kind != "success" and fit.meaning and fit.rank is None
    unbounded = {fit.label for fit in unranked if fit.limit and fit.limit.kind == "unbounded"}
    assert {"gamma ML", "Weibull ML"} <= unbounded
    for fit in unranked:  # no bootstrap: the tool bootstraps ranked fits only
        assert fit.boot == fit.replicates == 0 and fit.pvalues_approximate and fit.se == {}, fit.label
    assert all(fit.rank is None for fit in unranked)
    text = result.table()
    assert text.count("unbounded: ") == len(unbounded)


def test_the_fitted_law_draws_from_itself(result):
    for fit in result:
        if fit.ok:
            with siminput.Stream(77, 3) as stream:
                x = fit.rvs(20000, stream)
            assert stats.kstest(x, fit.to_scipy().cdf).statistic < math.sqrt(math.log(2e6) / 40000), fit.label
    best = result.best
    assert np.array_equal(best.rvs(5, 9), best.rvs(5, siminput.Stream(9)))
    assert best.rvs(size=(2, 3), stream=1).shape == (2, 3)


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


def test_gof_with_estimated_parameters_is_the_fit_bootstrap(result, service):
    fit = result["gamma", "ML"]
    g = siminput.gof(service, "gamma", fit.params, method="ML", boot=BOOT, seed=SEED)
    assert g.statistics == fit.statistics and g.pvalues == fit.pvalues
    assert siminput.gof(service, "gamma", list(fit.params.values()), "ML", boot=BOOT, seed=SEED).pvalues == fit.pvalues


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
    "all equal": ([2.5] * 40, "all 40 values equal 2.5: no continuous distribution"),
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
        (dict(rank="bic"), "unknown rank 'bic'"),
        (dict(boot=-1), "boot must not be negative"),
        (dict(seed=2**40), "seed must fit in 32 bits"),
    ],
)
def test_bad_options_raise(options, message):
    with pytest.raises(ValueError, match=message):
        siminput.fit(np.arange(1.0, 11.0), **options)


def test_checked_sample_accepts_what_numpy_reads_as_numbers():
    assert checked_sample([3, 1, 2, 5, 4]).tolist() == [1.0, 2.0, 3.0, 4.0, 5.0]
    assert checked_sample(np.array([5, 4, 3, 2, 1], np.int16)).dtype == np.float64
    assert checked_sample([np.float32(1), 2, 3.5, 4, 5])[2] == 3.5


def test_plot_shows_the_best_fits(result):
    import matplotlib

    matplotlib.use("Agg")
    figure = result.plot(top=3)
    histogram, pp, qq = figure.axes
    assert [line.get_label() for line in histogram.get_lines()] == [fit.label for fit in result.fits[:3]]
    assert len(pp.get_lines()) == len(qq.get_lines()) == 4  # three fits and the diagonal
    assert np.array_equal(qq.get_lines()[0].get_ydata(), result.sample)
