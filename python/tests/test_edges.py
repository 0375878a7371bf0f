"""Fits at the edge of their family and data at the edge of what a
continuous law describes: limits, unbounded likelihoods, the spacing fits,
equal values and data that look discrete."""

import math
import warnings

import numpy as np
import pytest
from scipy import stats

import siminput

LOCATION_ML = ["gamma", "lognormal", "Weibull", "beta"]


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_normal_samples_send_gamma_and_lognormal_to_the_normal_law(seed):
    """The gamma and lognormal ML fits of a normal sample head to the normal
    law: listed under the normal ML fit's row (the same law to the bit),
    ranked, measured and drawn as it; where each stopped is kept."""
    with siminput.Stream(seed) as stream:
        x = stream.normal(10.0, 2.0, size=300)
    result = siminput.fit(x, families=LOCATION_ML + ["normal"], methods="ML", boot=0)
    normal = result["normal", "ML"]
    assert normal.family == "normal" and normal.fits[0].label == "normal ML" and normal.ranked
    for family in ("gamma", "lognormal"):
        assert result[family, "ML"] is normal
        fit = next(f for f in normal.fits if f.family == family)
        assert fit.limit == 3 and fit.verdict == "→ normal" and fit.label == f"{family} ML → normal"
        assert list(fit.stopped_at) == list(siminput.family(family).parameters)  # where it stopped
        assert normal.loglik >= fit.loglik - 1.353
    assert normal.law.cdf(11.0) == pytest.approx(stats.norm(10.0, 2.0).cdf(11.0), abs=0.05)
    laws = [(row.family, row.law.vector().tobytes()) for row in result.ranked]
    assert len(set(laws)) == len(laws)


def test_fits_heading_to_the_same_law_share_its_row_and_bootstrap():
    """The gamma and lognormal ML fits of a normal sample stand for the
    normal ML fit's law: one row, one bootstrap, the normal ML fit's own."""
    with siminput.Stream(7) as stream:
        x = stream.normal(10.0, 2.0, size=200)
    result = siminput.fit(x, families=["gamma", "lognormal", "normal"], methods="ML", boot=49)
    alone = siminput.fit(x, families="normal", methods="ML", boot=49)["normal", "ML"]
    (row,) = result.ranked
    assert [fit.label for fit in row.fits] == ["normal ML", "gamma ML → normal", "lognormal ML → normal"]
    assert row.replicates == 49 and row.method == "ML"
    assert (row.pvalues, row.se, row.intervals) == (alone.pvalues, alone.se, alone.intervals)
    assert row.parameter_sets.tobytes() == alone.parameter_sets.tobytes()


@pytest.mark.parametrize("seed", [1, 2, 3, 4])
def test_skewed_samples_of_the_family_are_not_flagged(seed):
    with siminput.Stream(seed) as stream:
        x = 5.0 + stream.gamma(2.0, 1.5, size=300)
    result = siminput.fit(x, families=["gamma", "lognormal", "Weibull"], methods="ML", boot=0)
    for row in result:
        (fit,) = row.fits
        assert fit.limit == 0 and fit.verdict == "ok" and row.meaning == "ok", row
        assert row.family == fit.family and row.loglik == fit.loglik and row.params == fit.stopped_at


def weibull_with_ties(n, seed, ties=4):
    """Weibull shape 0.7 from 3, its smallest few values tied at the minimum."""
    with siminput.Stream(seed, n) as stream:
        x = np.sort(3.0 + stream.weibull(0.7, size=n, scale=2.0))
    x[:ties] = x[0]
    return x


def test_a_weibull_sample_with_ties_at_its_minimum_is_unbounded():
    """Shape 0.7 with the location on the tied minimum: the likelihood has
    no maximum; each ML fit is a row judged unbounded, not ranked, and
    nothing is recommended."""
    result = siminput.fit(weibull_with_ties(500, 1), families=["Weibull", "gamma"], methods="ML", boot=0)
    for family in ("Weibull", "gamma"):
        row = result[family, "ML"]
        (fit,) = row.fits
        assert fit.code >= 0 and fit.limit == -2 and not fit.upper_end, row
        assert row.meaning == "unbounded: location at the minimum" and row.rank is None
    assert result.best is None and result.recommended is None and result.recommendation.reason == "none"
    assert "not ranked" in result.table()


def test_the_spacing_fit_recovers_the_shape_where_the_likelihood_is_unbounded():
    """The Weibull spacing fit's shape on shape-0.7 samples with ties at the
    minimum: its relative error shrinks from n = 500 to 5000 (averaged over
    seeds), within a few percent at 5000."""
    errors = {}
    for n in (500, 5000):
        fits = [siminput.fit(weibull_with_ties(n, seed), families="Weibull", methods="MSP", boot=0)[0].fits[0]
                for seed in (1, 2, 3)]
        assert all(fit.code >= 0 for fit in fits)
        errors[n] = np.mean([abs(fit.stopped_at["shape"] / 0.7 - 1.0) for fit in fits])
    assert errors[5000] < errors[500] and errors[5000] < 0.03, errors


def test_a_left_skewed_sample_sends_the_weibull_fit_to_the_smallest_extreme_value_law():
    """A smallest-extreme-value sample: the Weibull ML fit heads to that law,
    whose functions and measures are scipy's gumbel_l's, and which is
    bootstrapped by its own refits (the law's ML fit, outside the default
    set of fits)."""
    with siminput.Stream(2) as stream:
        u = stream.random(300)
    x = 5.0 + 1.5 * np.log(-np.log1p(-u))
    result = siminput.fit(x, families=["Weibull", "normal"], methods="ML", boot=20)
    row = result["Weibull", "ML"]
    (fit,) = row.fits
    assert row.family == "smallest extreme value" and row.method == "ML"
    assert fit.limit == 15 and fit.verdict == "→ smallest extreme value"
    law = row.law.to_scipy()
    location, scale = row.params["location"], row.params["scale"]
    assert law.mean() == pytest.approx(location - np.euler_gamma * scale)
    assert row.loglik == pytest.approx(law.logpdf(x).sum(), rel=1e-13)
    assert row.aic == pytest.approx(4.0 - 2.0 * row.loglik, rel=1e-15)
    assert row.statistics["ks"] == pytest.approx(stats.kstest(x, law.cdf).statistic, rel=1e-12)
    grid = np.array([-5.0, 0.0, 4.0, 6.0, 7.5])
    np.testing.assert_allclose(row.law.cdf(grid), law.cdf(grid), rtol=1e-13)
    np.testing.assert_allclose(row.law.pdf(grid), law.pdf(grid), rtol=1e-13)
    np.testing.assert_allclose(row.law.ppf([0.01, 0.5, 0.99]), law.ppf([0.01, 0.5, 0.99]), rtol=1e-13)
    # Bootstrapped by refits of this law: p-values on the grid (1 + k)/(1 + S),
    # intervals around the estimate.
    assert row.replicates == 20 and row.pvalue_kind == "bootstrap"
    for p in row.pvalues.values():
        assert 1 / 21 <= p <= 1 and abs(p * 21 - round(p * 21)) < 1e-12
    for name, value in row.params.items():
        lower, upper = row.intervals[name]
        assert lower < value < upper and row.se[name] > 0, name
    assert stats.kstest(row.law.rvs(4000, 5), law.cdf).pvalue > 1e-3
    assert row.rank == 1 and result.recommended is row.law
    # Its draws are location + scale ln E, E the exponential law's variates
    # (location 0, rate 1) on the same stream, as the bootstrap draws them.
    with siminput.Stream(5) as stream:
        expected = [location + scale * math.log(e) for e in stream.exponential(1.0, 50).tolist()]
    np.testing.assert_array_equal(row.law.rvs(50, 5), expected)
    # Named, the family's own fit runs and reaches the same law.
    own = siminput.fit(x, families="smallest extreme value", boot=0)
    assert own[0].law.vector().tobytes() == row.law.vector().tobytes()


def test_data_that_look_discrete_are_fitted_with_a_note():
    """5000 die rolls: six values.  The fits run; the result and a warning
    say the data look discrete and point to discrete=True; the report finds
    their resolution, 1."""
    with siminput.Stream(3) as stream:
        rolls = 1.0 + np.floor(6.0 * stream.random(5000))
    with pytest.warns(siminput.DataLooksDiscrete, match="only 6 distinct values among 5000.*discrete=True"):
        result = siminput.fit(rolls, families=["normal", "uniform"], boot=0)
    assert result.looks_discrete and "discrete=True" in result.table()
    assert result.sample.distinct == 6 and result.sample.resolution == 1.0
    with pytest.warns(siminput.DataLooksDiscrete):
        assert siminput.fit(rolls, families="normal", boot=0, rounding=False).sample.resolution is None
    assert all(row.ranked for row in result)
    counts = siminput.fit(rolls.astype(int), discrete=True, boot=0)
    assert counts.best is not None and not counts.looks_discrete


@pytest.mark.parametrize("n, distinct, flagged", [(100, 9, True), (100, 10, False), (30, 5, True), (30, 6, False)])
def test_looking_discrete_is_fewer_distinct_values_than_the_root_of_the_size(n, distinct, flagged):
    x = np.resize(np.arange(float(distinct)), n)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        result = siminput.fit(x, families="normal", methods="ML", boot=0)
    assert result.looks_discrete == flagged == any(w.category is siminput.DataLooksDiscrete for w in caught)
