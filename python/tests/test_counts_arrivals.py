"""Counts and arrivals: the count fits against the tool and closed forms,
the arrival rate against the tool and a known profile, and the arrival and
empirical draws against the tool and an independent inversion."""

import json
import math
import subprocess

import numpy as np
import pytest
from scipy import optimize, special, stats

import siminput


def run_json(tool, *arguments):
    out = subprocess.run([str(tool), *map(str, arguments), "--json"], check=True, capture_output=True, text=True)
    return json.loads(out.stdout)


def same(ours, theirs):
    """A number equal to the tool's to the bit (JSON null: not a number)."""
    return (theirs is None and not math.isfinite(ours)) or ours == theirs


@pytest.fixture(scope="module")
def defects(source):
    return source / "data" / "defects_per_batch_generated.txt"


@pytest.fixture(scope="module")
def arrival_times(source):
    return source / "data" / "arrival_times_generated.txt"


@pytest.mark.parametrize("trials", [None, 40])
def test_count_fits_equal_the_tool(tool, defects, trials):
    """as_dict() of the count report is `siminput fit --discrete --json` on
    the same counts, key for key and number for number."""
    x = np.loadtxt(defects, comments="#")
    extra = [] if trials is None else ["--trials", trials]
    theirs = run_json(tool, "fit", "--discrete", defects, "--boot", 39, "--seed", 7, *extra)
    result = siminput.fit(x, discrete=True, trials=trials, boot=39, seed=7)
    ours = result.as_dict(source=theirs["sample"]["source"])
    assert ours["rows"] == theirs["rows"] and ours == theirs
    assert result.kind == "counts" and ours["sample"]["resolution"] is None
    binomial = result["binomial"]
    assert binomial.params["N"] == (x.max() if trials is None else trials) and binomial.estimated == 1


def nbinom_loglik(x, r, p):
    return stats.nbinom.logpmf(x, r, p).sum()


@pytest.mark.parametrize("seed", [3, 11])
def test_count_fits_are_the_maximum_likelihood_answers(seed):
    """Closed forms for the Poisson, geometric and binomial laws; the
    negative binomial's likelihood, maximised numerically with scipy, no
    higher than the library's, and its parameters the same to 1e-8; every
    law's pmf, distribution and quantile functions and log-likelihood are
    scipy's."""
    with siminput.Stream(seed) as stream:
        x = stream.negative_binomial(3, 0.35, size=500)
    mean = x.mean()
    result = siminput.fit(x, discrete=True, trials=60, boot=0)
    assert [len(row.fits) for row in result] == [1, 1, 1, 1]  # over-dispersed: each law its own row
    assert result["Poisson"].params["lambda"] == pytest.approx(mean, rel=1e-15)
    assert result["geometric"].params["p"] == pytest.approx(1 / (1 + mean), rel=1e-15)
    assert result["binomial"].params == {"N": 60.0, "p": pytest.approx(mean / 60, rel=1e-15)}
    nb = result["negative binomial"]
    start = [math.log(nb.params["r"] * 1.5), special.logit(0.5)]
    best = optimize.minimize(lambda v: -nbinom_loglik(x, math.exp(v[0]), special.expit(v[1])), start,
                             method="Nelder-Mead", options=dict(xatol=1e-12, fatol=1e-13, maxiter=20000))
    assert nb.loglik >= -best.fun - 1e-9
    assert math.exp(best.x[0]) == pytest.approx(nb.params["r"], rel=1e-5)  # the optimiser's own precision
    # The profile equation the fit solves, at the library's r, to 1e-8.
    r = nb.params["r"]
    residual = special.digamma(x + r).sum() - x.size * special.digamma(r) - x.size * math.log1p(mean / r)
    assert abs(residual) < 1e-8 * x.size
    assert nb.params["p"] == pytest.approx(r / (r + mean), rel=1e-14)
    ks = np.arange(0, 40)
    for row in result:
        fitted, law = row.law, row.law.to_scipy()
        np.testing.assert_allclose(fitted.pmf(ks), law.pmf(ks), rtol=1e-12, atol=1e-300, err_msg=row.label)
        np.testing.assert_allclose(fitted.cdf(ks + 0.5), law.cdf(ks), rtol=1e-12, err_msg=row.label)
        np.testing.assert_allclose(fitted.sf(ks), law.sf(ks), rtol=1e-11, err_msg=row.label)
        q = np.array([1e-6, 0.1, 0.5, 0.9, 1 - 1e-9])
        np.testing.assert_array_equal(fitted.ppf(q), law.ppf(q), err_msg=row.label)
        draws = fitted.rvs(4000, 17)
        assert draws.dtype == np.int32, row.label
        assert abs(draws.mean() - law.mean()) < 5 * law.std() / math.sqrt(draws.size), row.label
        assert row.loglik == pytest.approx(law.logpmf(x).sum(), rel=1e-12), row.label
        assert row.aic == 2 * row.estimated - 2 * row.loglik
    assert result.best is nb and nb.rank == 1 and result.recommendation.reason == "untested"


@pytest.mark.parametrize("n", [500, 5000])
def test_recovery_from_the_library_generators(n):
    """Each law fitted to its own generator's draws recovers its parameters
    within 4 standard errors (the negative binomial's from the inverse
    Fisher information at r = 4, p = 0.4: 9.75 and 0.605 for one value)."""
    root = math.sqrt(n)
    with siminput.Stream(8, n) as stream:
        samples = {
            "Poisson": (stream.poisson(3.5, size=n), {"lambda": (3.5, math.sqrt(3.5) / root)}),
            "binomial": (stream.binomial(12, 0.3, size=n), {"p": (0.3, math.sqrt(0.3 * 0.7 / 12) / root)}),
            "geometric": (stream.negative_binomial(1, 0.25, size=n), {"p": (0.25, math.sqrt(0.75) * 0.25 / root)}),
            "negative binomial": (stream.negative_binomial(4, 0.4, size=n), {"r": (4.0, 9.75 / root), "p": (0.4, 0.605 / root)}),
        }
    for family, (x, expected) in samples.items():
        row = siminput.fit(x, discrete=True, trials=max(12, x.max()), boot=0)[family]
        assert row.family == family
        for name, (value, se) in expected.items():
            assert abs(row.params[name] - value) < 4 * se, (family, name, row.params[name])


def test_count_bootstrap_rejects_the_wrong_law_and_keeps_the_binomial_trials():
    """The bootstrap of the chi-square statistic: over-dispersed counts put
    the Poisson law's p-value at its floor 1/(1 + B) and not the negative
    binomial's, which is recommended; p-values on the grid (1 + k)/(1 + S);
    the binomial's refits keep its N, given and so without an SE or
    interval; the same numbers for any number of threads."""
    with siminput.Stream(30) as stream:
        x = stream.negative_binomial(2, 0.3, size=400)
    result = siminput.fit(x, discrete=True, trials=int(x.max()) + 5, boot=99, seed=2)
    for row in result:
        assert row.replicates == row.replicates_requested == 99 and row.pvalue_kind == "bootstrap", row.label
        k = row.pvalues["chi_square"] * 100 - 1
        assert abs(k - round(k)) < 1e-9 and 0 <= round(k) <= 99, row.label
        assert list(row.se) == list(row.intervals) == list(row.params), row.label
        assert row.parameter_sets.shape == (99, len(row.params))
    assert result["Poisson"].pvalues["chi_square"] == 1 / 100
    nb = result["negative binomial"]
    assert nb.pvalues["chi_square"] > 0.05 and result.recommended == nb.law
    binomial = result["binomial"]
    assert math.isnan(binomial.se["N"]) and all(map(math.isnan, binomial.intervals["N"]))
    assert binomial.se["p"] > 0
    assert np.all(binomial.parameter_sets[:, 0] == x.max() + 5)
    r, p = nb.params.values()
    (r_low, r_high), (p_low, p_high) = nb.intervals.values()
    assert r_low < r < r_high and p_low < p < p_high
    again = siminput.fit(x, discrete=True, trials=int(x.max()) + 5, boot=99, seed=2, threads=1)
    assert again.as_dict() == result.as_dict()


def test_negative_binomial_without_a_maximum_heads_to_the_poisson_law():
    """Counts whose variance does not exceed their mean: the negative
    binomial has no finite maximum (code -4) and heads to the Poisson law,
    listed in the Poisson row; its fit stopped nowhere."""
    result = siminput.fit([2, 3, 2, 3, 2, 3, 2, 3, 2, 3], discrete=True, boot=0)
    poisson = result["Poisson"]
    assert result["negative binomial"] is poisson and poisson.meaning == "ok"
    nb = next(fit for fit in poisson.fits if fit.family == "negative binomial")
    assert nb.code == -4 and nb.verdict == "→ Poisson" and nb.label == "negative binomial ML → Poisson"
    assert all(math.isnan(value) for value in nb.stopped_at.values())
    assert "negative binomial ML → Poisson" in result.table()


def test_a_binomial_with_too_few_trials_is_a_failed_fit():
    """trials below the largest count: the library refuses the binomial
    fit, a row of its own, not ranked; the other laws are fitted."""
    result = siminput.fit([1, 2, 9, 4, 5], discrete=True, trials=8, boot=0)
    binomial = result["binomial"]
    assert not binomial.ranked and binomial.code == -1 and binomial.meaning.startswith("refused")
    assert {row.family for row in result.ranked} >= {"Poisson", "geometric"}


COUNT_REFUSALS = {
    "negative": ([1, 2, -1, 4, 5], r"data\[2\] is -1: counts must be whole numbers"),
    "not whole": ([1, 2, 3.5, 4, 5], r"data\[2\] is 3.5"),
    "too large": ([1, 2, 3, 2**31, 5], r"data\[3\] is 2147483648"),
    "NaN": ([1, 2, 3, math.nan, 5], r"data\[3\] is nan"),
    "too few": ([1, 2, 3], "only 3 values"),
    "trials not whole": (([1, 2, 3, 4, 5], dict(trials=7.5)), "trials must be a whole number"),
    "trials negative": (([1, 2, 3, 4, 5], dict(trials=-1)), "trials must not be negative"),
    "a continuous family": (([1, 2, 3, 4, 5], dict(families="gamma")), "no fit left: no counts fit"),
}


@pytest.mark.parametrize("data, message", COUNT_REFUSALS.values(), ids=COUNT_REFUSALS.keys())
def test_bad_counts_raise_naming_the_problem(data, message):
    data, options = data if isinstance(data, tuple) else (data, {})
    with pytest.raises(ValueError, match=message):
        siminput.fit(data, discrete=True, **options)


def test_trials_need_discrete():
    with pytest.raises(ValueError, match="it needs discrete=True"):
        siminput.fit(np.arange(1.0, 11.0), trials=10)


@pytest.mark.parametrize("bins", [1, 12, 24])
def test_arrivals_equal_the_tool(tool, arrival_times, bins):
    times = np.loadtxt(arrival_times, comments="#")
    theirs = run_json(tool, "arrivals", arrival_times, "--cycle", 24, "--bins", bins)
    ours = siminput.arrivals(times, 24, bins)
    assert (ours.events, ours.cycles, ours.bins) == (theirs["events"], theirs["cycles"], theirs["bins"])
    for b, row in enumerate(theirs["rates"]):
        assert (ours.edges[b], ours.edges[b + 1]) == (row["from"], row["to"])
        assert (ours.rates[b], ours.lower[b], ours.upper[b]) == (row["rate"], row["lower"], row["upper"])
    for mine, their, fields in (
        (ours.constant_rate, theirs["constantRate"], ("chi_square", "degrees", "pvalue")),
        (ours.dispersion, theirs["dispersion"], ("index", "degrees", "pvalue")),
    ):
        for name in fields:
            key = {"chi_square": "chiSquare", "pvalue": "pValue"}.get(name, name)
            assert same(mine[name], their[key]), name
        assert mine["verdict"] == their["verdict"]
    assert ours.constant_rate["verdict"] in ours.table()


# A day in six bins with a night without arrivals.
PROFILE = np.array([0.0, 2.0, 8.0, 5.0, 6.0, 1.0])


def test_arrivals_recover_a_known_profile_and_keep_a_constant_rate():
    """Times drawn over 200 days of a known profile give that profile back
    within its 95 % limits in most bins (and a varying rate); a constant
    rate is not rejected more often than nominally over 40 seeds."""
    with siminput.Stream(21) as stream:
        times = stream.nhpp(PROFILE, 24.0, 200 * 24.0)
    result = siminput.arrivals(times, 24.0, PROFILE.size)
    assert result.cycles == 200
    inside = (result.lower <= PROFILE) & (PROFILE <= result.upper)
    assert inside.sum() >= 5 and result.rates[0] == 0 and result.lower[0] == 0
    np.testing.assert_allclose(result.rates, PROFILE, rtol=0.06)
    assert result.constant_rate["pvalue"] < 1e-6 and "varies" in result.constant_rate["verdict"]
    rejected = 0
    for seed in range(40):
        with siminput.Stream(seed, 1) as stream:
            times = stream.nhpp([3.0], 24.0, 30 * 24.0)
        rejected += siminput.arrivals(times, 24.0, 8).constant_rate["pvalue"] < 0.05
    assert rejected <= 6  # 2 expected; 6 or more has probability below 0.5 %


ARRIVAL_REFUSALS = {
    "negative time": (([1.0, -2.0, 3.0], 24, 4), r"times\[1\] is -2.0"),
    "infinite time": (([1.0, math.inf], 24, 4), r"times\[1\] is inf"),
    "no times": (([], 24, 4), "no event times"),
    "2-D": ((np.ones((3, 2)), 24, 4), "one-dimensional"),
    "cycle zero": (([1.0, 2.0], 0, 4), "cycle must be positive"),
    "no bins": (([1.0, 2.0], 24, 0), "bins must be at least 1"),
}


@pytest.mark.parametrize("arguments, message", ARRIVAL_REFUSALS.values(), ids=ARRIVAL_REFUSALS.keys())
def test_bad_arrival_input_raises(arguments, message):
    with pytest.raises(ValueError, match=message):
        siminput.arrivals(*arguments)


def tool_sample(tool, *arguments):
    out = subprocess.run([str(tool), "sample", *map(str, arguments)], check=True, capture_output=True, text=True)
    return np.array([float(v) for v in out.stdout.split()])


def test_draws_equal_the_tool(tool, tmp_path, arrival_times):
    """The tool draws from Stream(seed) and prints 17 digits: the same
    arrivals and empirical values to the bit."""
    rates = tmp_path / "rates.txt"
    rates.write_text("\n".join(map(str, PROFILE)) + "\n")
    theirs = tool_sample(tool, "nhpp", "--rates", rates, "--cycle", 24, "--horizon", 240, "--start", 5, "--seed", 9)
    with siminput.Stream(9) as stream:
        assert np.array_equal(stream.nhpp(PROFILE, 24, 240, start=5), theirs)
    theirs = tool_sample(tool, "empirical", arrival_times, "-n", 50, "--seed", 9)
    with siminput.Stream(9) as stream:
        assert np.array_equal(stream.empirical(np.loadtxt(arrival_times, comments="#"), 50), theirs)


def inverted_arrivals(exponentials, rates, cycle, start, horizon):
    """Arrival times by inverting the cumulative rate of the periodic
    piecewise-constant rate, from the unit exponentials' running sums."""
    width = cycle / rates.size
    cells = int(math.ceil((start + horizon) / width)) + 1
    edges = np.arange(cells + 1) * width
    cumulative = np.concatenate([[0.0], np.cumsum(np.resize(rates, cells) * width)])
    first = int(start // width)
    targets = cumulative[first] + rates[first % rates.size] * (start - edges[first]) + np.cumsum(exponentials)
    cell = np.searchsorted(cumulative, targets, side="right") - 1
    times = edges[cell] + (targets - cumulative[cell]) / np.resize(rates, cells + 1)[cell]
    return times[times < start + horizon]


def test_nhpp_is_the_inversion_of_the_cumulative_rate():
    """Against an independent inversion from the same unit exponentials:
    the same count and times to 1e-9, none in the night without arrivals,
    one exponential beyond the horizon."""
    start, horizon = 7.5, 24.0 * 30
    with siminput.Stream(4, 2) as stream:
        times = stream.nhpp(PROFILE, 24.0, horizon, start=start)
        after = stream.random()
    with siminput.Stream(4, 2) as stream:
        exponentials = stream.exponential(1.0, size=times.size + 1)
        assert stream.random() == after
    expected = inverted_arrivals(exponentials, PROFILE, 24.0, start, horizon)
    assert times.size == expected.size
    np.testing.assert_allclose(times, expected, rtol=1e-9)
    assert np.all(np.diff(times) >= 0) and times[0] >= start and times[-1] < start + horizon
    assert not np.any(np.mod(times, 24.0) < 4.0)


def test_nhpp_grows_its_room_and_draws_the_same():
    """With room for one arrival the fill reports the count needed; the
    stream goes back and draws the same arrivals, ending where a call with
    room for all ends."""
    with siminput.Stream(6) as a, siminput.Stream(6) as b:
        short = a._nhpp_fill(PROFILE, 24.0, 0.0, 48.0, 1)
        roomy = b._nhpp_fill(PROFILE, 24.0, 0.0, 48.0, 10000)
        assert short.size > 1 and np.array_equal(short, roomy)
        assert a.random() == b.random()
    with siminput.Stream(6) as stream:
        assert stream.nhpp([0.0, 0.0], 24.0, 100.0).size == 0
        assert stream.nhpp(PROFILE, 24.0, 0.0).size == 0


def test_empirical_is_linear_between_the_order_statistics():
    """One uniform per value: (n - 1) U picks the segment, the value is
    interpolated in it; the sample's order does not matter."""
    sample = np.array([5.0, 1.0, 3.0, 2.5, 10.0])
    with siminput.Stream(12) as stream:
        drawn = stream.empirical(sample, size=2000)
    with siminput.Stream(12) as stream:
        u = stream.random(2000)
    x = np.sort(sample)
    position = (x.size - 1) * u
    i = np.minimum(position.astype(int), x.size - 2)
    assert np.array_equal(drawn, x[i] + (position - i) * (x[i + 1] - x[i]))
    with siminput.Stream(1) as stream:
        assert np.all(stream.empirical([4.0], 3) == 4.0)
        for bad, message in (([], "at least one value"), ([1.0, math.nan], "finite")):
            with pytest.raises(ValueError, match=message):
                stream.empirical(bad, 3)
