"""Fits at the edge of their family and data at the edge of what a
continuous law describes: limits, unbounded likelihoods, the spacing fits,
equal values and data that look discrete."""

import math

import numpy as np
import pytest
from scipy import stats

import siminput

LOCATION_ML = ["gamma", "lognormal", "Weibull", "beta"]


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_normal_samples_send_gamma_and_lognormal_to_the_normal_law(seed):
    """The gamma and lognormal ML fits of a normal sample head to the normal
    law: ranked as the normal ML fit, at its AIC, drawn as it; where each
    stopped is kept."""
    with siminput.Stream(seed) as stream:
        x = stream.normal(10.0, 2.0, size=300)
    result = siminput.fit(x, families=LOCATION_ML + ["normal"], methods="ML", boot=0)
    normal = result["normal", "ML"]
    for family in ("gamma", "lognormal"):
        fit = result[family, "ML"]
        assert fit.ranked_as_limit and fit.limit.code == 3 and fit.limit.family == "normal", fit
        assert fit.result_text == "→ normal" and fit.law is fit.limit
        assert fit.limit.params["mean"] == pytest.approx(normal.params["mean"], rel=1e-12)
        assert fit.limit.params["variance"] == pytest.approx(normal.params["variance"], rel=1e-9)
        assert fit.aic == pytest.approx(normal.aic, rel=1e-12) and fit.loglik >= fit.own_loglik - 1.353
        assert fit.rank is not None and fit.rankable
        assert list(fit.params) == list(fit.family_entry.parameters)  # where it stopped
        assert fit.law.cdf(11.0) == pytest.approx(stats.norm(10.0, 2.0).cdf(11.0), abs=0.05)


def test_fits_heading_to_the_same_law_share_its_bootstrap():
    """The gamma and lognormal ML fits of a normal sample stand for the
    normal ML fit: one bootstrap serves the three rows, each with its own
    copies of the figures."""
    with siminput.Stream(7) as stream:
        x = stream.normal(10.0, 2.0, size=200)
    result = siminput.fit(x, families=["gamma", "lognormal", "normal"], methods="ML", boot=49)
    normal = result["normal", "ML"]
    alone = siminput.fit(x, families="normal", methods="ML", boot=49)["normal", "ML"]
    for fit in (result["gamma", "ML"], result["lognormal", "ML"], normal):
        assert fit.law.family == "normal" and fit.replicates == 49
        assert (fit.pvalues, fit.se, fit.intervals) == (alone.pvalues, alone.se, alone.intervals)
    result["gamma", "ML"].pvalues["ks"] = -1.0
    assert normal.pvalues["ks"] == alone.pvalues["ks"]


@pytest.mark.parametrize("seed", [1, 2, 3, 4])
def test_skewed_samples_of_the_family_are_not_flagged(seed):
    with siminput.Stream(seed) as stream:
        x = 5.0 + stream.gamma(2.0, 1.5, size=300)
    result = siminput.fit(x, families=["gamma", "lognormal", "Weibull"], methods="ML", boot=0)
    for fit in result:
        assert fit.limit is not None and fit.limit.kind == "interior" and fit.limit.text == "", fit
        assert fit.law is fit and fit.result_text == "ok" and fit.loglik == fit.own_loglik


def weibull_with_ties(n, seed, ties=4):
    """Weibull shape 0.7 from 3, its smallest few values tied at the minimum."""
    with siminput.Stream(seed, n) as stream:
        x = np.sort(3.0 + stream.weibull(0.7, size=n, scale=2.0))
    x[:ties] = x[0]
    return x


def test_a_weibull_sample_with_ties_at_its_minimum_is_unbounded():
    """Shape 0.7 with the location on the tied minimum: the likelihood has
    no maximum; the ML fit is in the result, judged unbounded, not ranked."""
    result = siminput.fit(weibull_with_ties(500, 1), families=["Weibull", "gamma"], methods="ML", boot=0)
    for family in ("Weibull", "gamma"):
        fit = result[family, "ML"]
        assert fit.ok and fit.limit.kind == "unbounded" and fit.limit.code == -2, fit
        assert fit.result_text == "unbounded: location at the minimum" and fit.rank is None
        assert not fit.rankable and fit.law is fit
    assert result.best is None
    assert "not ranked" in result.table()


@pytest.mark.skipif(not siminput.families.spacing_available(), reason="the library has no spacing fits")
def test_the_spacing_fit_recovers_the_shape_where_the_likelihood_is_unbounded():
    """The Weibull spacing fit's shape on shape-0.7 samples with ties at the
    minimum: its relative error shrinks from n = 500 to 5000 (averaged over
    seeds), within a few percent at 5000."""
    errors = {}
    for n in (500, 5000):
        shapes = [siminput.fit(weibull_with_ties(n, seed), families="Weibull", methods="MSP", boot=0)[0]
                  for seed in (1, 2, 3)]
        assert all(fit.ok for fit in shapes)
        errors[n] = np.mean([abs(fit.params["shape"] / 0.7 - 1.0) for fit in shapes])
    assert errors[5000] < errors[500] and errors[5000] < 0.03, errors


def test_a_left_skewed_sample_sends_the_weibull_fit_to_the_smallest_extreme_value_law():
    """A smallest-extreme-value sample: the Weibull ML fit heads to that law,
    whose functions and measures are scipy's gumbel_l's, and which is
    bootstrapped by its own refits."""
    with siminput.Stream(2) as stream:
        u = stream.random(300)
    x = 5.0 + 1.5 * np.log(-np.log1p(-u))
    result = siminput.fit(x, families=["Weibull", "normal"], methods="ML", boot=19)
    fit = result["Weibull", "ML"]
    assert fit.ranked_as_limit and fit.limit.code == 15 and fit.limit.text == "→ smallest extreme value"
    law = fit.law.to_scipy()
    location, scale = fit.limit.params["location"], fit.limit.params["scale"]
    assert law.mean() == pytest.approx(location - np.euler_gamma * scale)
    assert fit.loglik == pytest.approx(law.logpdf(x).sum(), rel=1e-13)
    assert fit.aic == pytest.approx(4.0 - 2.0 * fit.loglik, rel=1e-15)
    assert fit.statistics["ks"] == pytest.approx(stats.kstest(x, law.cdf).statistic, rel=1e-12)
    grid = np.array([-5.0, 0.0, 4.0, 6.0, 7.5])
    np.testing.assert_allclose(fit.law.cdf(grid), law.cdf(grid), rtol=1e-13)
    np.testing.assert_allclose(fit.law.pdf(grid), law.pdf(grid), rtol=1e-13)
    np.testing.assert_allclose(fit.law.ppf([0.01, 0.5, 0.99]), law.ppf([0.01, 0.5, 0.99]), rtol=1e-13)
    # Bootstrapped by refits of this law: p-values on the grid (1 + k)/(1 + S),
    # intervals around the estimate.
    assert fit.replicates == 19 and not fit.pvalues_approximate
    for p in fit.pvalues.values():
        assert 1 / 20 <= p <= 1 and abs(p * 20 - round(p * 20)) < 1e-12
    for name, value in fit.limit.params.items():
        lower, upper = fit.intervals[name]
        assert lower < value < upper and fit.se[name] > 0, name
    assert stats.kstest(fit.law.rvs(4000, 5), law.cdf).pvalue > 1e-3
    assert fit.rank == 1
    # Its draws are location + scale ln E, E the exponential law's variates
    # (location 0, rate 1) on the same stream, as the bootstrap draws them.
    with siminput.Stream(5) as stream:
        expected = [location + scale * math.log(e) for e in stream.exponential(1.0, 50).tolist()]
    np.testing.assert_array_equal(fit.law.rvs(50, 5), expected)


def test_data_that_look_discrete_are_fitted_with_a_note():
    """5000 die rolls: six values.  The fits run; the result and a warning
    say the data look discrete and point to discrete=True."""
    with siminput.Stream(3) as stream:
        rolls = 1.0 + np.floor(6.0 * stream.random(5000))
    with pytest.warns(siminput.DataLooksDiscrete, match="only 6 distinct values among 5000.*discrete=True"):
        result = siminput.fit(rolls, families=["normal", "uniform"], boot=0)
    assert result.looks_discrete and "discrete=True" in result.table()
    assert all(fit.ok for fit in result)
    counts = siminput.fit(rolls.astype(int), discrete=True, boot=0)
    assert counts.best is not None


@pytest.mark.parametrize("n, distinct, flagged", [(100, 9, True), (100, 10, False), (30, 5, True), (30, 6, False)])
def test_looking_discrete_is_fewer_distinct_values_than_the_root_of_the_size(n, distinct, flagged):
    x = np.resize(np.arange(float(distinct)), n)
    assert siminput.fitting.looks_discrete(np.sort(x)) == flagged
