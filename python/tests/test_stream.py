"""Streams: every fill equals the per-value export's sequence on the shared
engine, each method draws the law its docstring names, and a stream's
lifetime, position and refusals."""

import ctypes
import math
import pickle

import numpy as np
import pytest
from scipy import stats

import siminput
from siminput._library import int_cell, lib, real_cell
from siminput.stream import AliasTable, _poisson_tables

ALIAS = AliasTable([1.5, 2.5, 7.0, -1.0], [0.2, 0.5, 0.3, 0.0])


def poisson_cells(lam):
    Q, alias, n, total, last = _poisson_tables(lam)
    return [real_cell(lam), alias, Q, int_cell(n), real_cell(total), real_cell(last)]


def hyperexponential_cdf(p, m1, m2):
    return lambda x: p * -np.expm1(-x / m1) + (1 - p) * -np.expm1(-x / m2)


d, i = real_cell, int_cell
# id: (method, arguments, keywords, per-value export, its arguments, the law)
CASES = {
    "random": ("random", (), {}, "RanMT", lambda: [], stats.uniform()),
    "uniform": ("uniform", (2.0, 5.0), {}, "UnifMT", lambda: [d(2.0), d(5.0)], stats.uniform(2, 3)),
    "exponential": ("exponential", (1.5,), {}, "ExpoMT", lambda: [d(1.5)], stats.expon(scale=1.5)),
    "normal": ("normal", (1.0, 2.0), {}, "NormMT", lambda: [d(1.0), d(2.0)], stats.norm(1, 2)),
    "gamma": ("gamma", (2.5, 0.8), {}, "GammMT", lambda: [d(2.5), d(0.8)], stats.gamma(2.5, scale=0.8)),
    "gamma small shape": ("gamma", (0.3, 2.0), {}, "GammMT", lambda: [d(0.3), d(2.0)], stats.gamma(0.3, scale=2)),
    "beta": ("beta", (2.0, 3.0), {}, "BetaMT", lambda: [d(2.0), d(3.0)], stats.beta(2, 3)),
    "weibull": ("weibull", (1.7,), {"scale": 2.0}, "WeibMT", lambda: [d(1.7), d(0.5)], stats.weibull_min(1.7, scale=2)),
    "lognormal": ("lognormal", (0.1, 0.5), {}, "LogNMT", lambda: [d(0.1), d(0.5)], stats.lognorm(0.5, scale=math.exp(0.1))),
    "triangular": ("triangular", (1.0, 2.0, 4.0), {}, "TriaMT", lambda: [d(1.0), d(4.0), d(1.0 / 3.0)],
                   stats.triang(1 / 3, loc=1, scale=3)),
    "poisson": ("poisson", (3.5,), {}, "PoiAMT", lambda: poisson_cells(3.5), stats.poisson(3.5)),
    "poisson large mean": ("poisson", (1000.0,), {}, "PoiAMT", lambda: poisson_cells(1000.0), stats.poisson(1000)),
    "binomial": ("binomial", (10, 0.3), {}, "BinoMT", lambda: [d(0.3), i(10)], stats.binom(10, 0.3)),
    "negative binomial": ("negative_binomial", (3, 0.4), {}, "BineMT", lambda: [i(3), d(0.4)], stats.nbinom(3, 0.4)),
    "bernoulli": ("bernoulli", (0.3,), {}, "BernMT", lambda: [d(0.3)], stats.bernoulli(0.3)),
    "erlang": ("erlang", (3, 0.5), {}, "ErlaMT", lambda: [d(0.5), i(3)], stats.gamma(3, scale=0.5)),
    "loglogistic": ("loglogistic", (2.0, 1.5), {}, "LogLMT", lambda: [d(2.0), d(1.5)], stats.fisk(2, scale=1.5)),
    "pareto": ("pareto", (2.5,), {"scale": 1.5}, "PareMT", lambda: [d(1.5), d(1 / 2.5)], stats.pareto(2.5, scale=1.5)),
    "pearson5": ("pearson5", (3.0, 2.0), {}, "PeaVMT", lambda: [d(3.0), d(2.0)], stats.invgamma(3, scale=2)),
    "pearson6": ("pearson6", (2.0, 3.0, 1.5), {}, "PeVIMT", lambda: [d(2.0), d(3.0), d(1.5)],
                 stats.betaprime(2, 3, scale=1.5)),
    "johnson sb": ("johnson_sb", (0.2, 0.8, 1.0, 3.0), {}, "JohBMT", lambda: [d(0.2), d(0.8), d(1.0), d(3.0)],
                   stats.johnsonsb(-0.25, 1.25, loc=1, scale=3)),
    "johnson su": ("johnson_su", (0.2, 0.8, 1.0, 3.0), {}, "JohUMT", lambda: [d(0.2), d(0.8), d(1.0), d(3.0)],
                   stats.johnsonsu(-0.25, 1.25, loc=1, scale=3)),
    "hyperexponential": ("hyperexponential", (0.3, 1.0, 5.0), {}, "HiexMT", lambda: [d(0.3), d(1.0), d(5.0)],
                         hyperexponential_cdf(0.3, 1.0, 5.0)),
    "alias": ("alias", (ALIAS,), {}, "AliaMT", lambda: [ALIAS.values, ALIAS.alias, ALIAS.Q, i(ALIAS.values.size)],
              stats.rv_discrete(values=([-1.0, 1.5, 2.5, 7.0], [0.0, 0.2, 0.5, 0.3]))),
}


def bits(values):
    array = np.asarray(values)
    return array.view(np.int64) if array.dtype == np.float64 else array.astype(np.int64)


@pytest.mark.parametrize("size", [None, 1, 2, 1000, (7, 3)])
@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_fill_equals_the_per_value_sequence(case, size):
    method, args, kwargs, export, export_args, _ = case
    count = 1 if size is None else math.prod(np.atleast_1d(size))
    lib().IniciaMT()
    per_value = getattr(lib(), export)
    expected = np.array([per_value(*export_args()) for _ in range(count)])
    next_uniform = lib().RanMT()
    with siminput.Stream(123, 0) as stream:
        drawn = getattr(stream, method)(*args, size=size, **kwargs)
        assert stream.random() == next_uniform, "the fill used another number of uniforms"
    if size is None:
        assert isinstance(drawn, (float, int)) and bits(drawn) == bits(expected[0])
    else:
        assert drawn.shape == np.empty(size).shape
        assert np.array_equal(bits(drawn.ravel()), bits(expected))


def test_shared_stream_is_the_per_value_engine():
    lib().IniciaMT()
    expected = [lib().NormMT(real_cell(0.0), real_cell(1.0)) for _ in range(5)]
    lib().IniciaMT()
    assert siminput.Stream.shared().standard_normal(size=5).tolist() == expected


def discrete_distance(sample, law):
    values, counts = np.unique(sample, return_counts=True)
    empirical = np.cumsum(counts) / sample.size
    return np.max(np.abs(empirical - law.cdf(values)))


@pytest.mark.parametrize("case", CASES.values(), ids=CASES.keys())
def test_method_draws_the_law_it_names(case):
    """Dvoretzky-Kiefer-Wolfowitz: with 20000 values the empirical
    distribution function stays within 0.019 of the law's with probability
    1 - 1e-6 (a fixed stream: the test cannot flake)."""
    method, args, kwargs, _, _, law = case
    with siminput.Stream(2024, 1) as stream:
        sample = getattr(stream, method)(*args, size=20000, **kwargs)
    if not hasattr(law, "cdf"):
        distance = stats.kstest(sample, law).statistic
    elif sample.dtype.kind == "i" or method == "alias":
        distance = discrete_distance(sample, law)
    else:
        distance = stats.kstest(sample, law.cdf).statistic
    assert distance < math.sqrt(math.log(2e6) / (2 * 20000))


def test_substreams_are_jumps_of_one_seed():
    with siminput.Stream(99, 0) as base, siminput.Stream(99, 3) as third, siminput.Stream(99, 4) as fourth:
        base.jump(3)
        assert np.array_equal(base.random(100), third.random(100))
        assert not np.array_equal(third.random(100), fourth.random(100))


def test_save_load_and_pickle_resume_bit_for_bit():
    with siminput.Stream(7, 2) as stream:
        stream.gamma(2.5, size=1001)
        state = stream.save()
        ahead = stream.normal(size=1000)
        stream.load(state)
        assert np.array_equal(stream.normal(size=1000), ahead)
        stream.load(state)
        copy = pickle.loads(pickle.dumps(stream))
        try:
            assert np.array_equal(copy.normal(size=1000), ahead)
            assert copy.seed == 7 and copy.substream == 2
        finally:
            copy.close()


def test_lifetime():
    with siminput.Stream() as stream:
        stream.random()
    assert stream.closed
    stream.close()  # closing twice is harmless
    with pytest.raises(ValueError, match="closed"):
        stream.random()
    with pytest.raises(ValueError, match="closed"):
        stream.save()
    # Collected streams give their handles back: many in turn are fine.
    for seed in range(2000):
        siminput.Stream(seed).random()


@pytest.mark.parametrize(
    "make, message",
    [
        (lambda: siminput.Stream(1, -1), "substream must not be negative"),
        (lambda: siminput.Stream(2**31), "seed must fit in 32 bits"),
        (lambda: siminput.Stream(1.5), "seed must be a whole number"),
        (lambda: siminput.Stream().random(size=-1), "size must not be negative"),
        (lambda: siminput.Stream().random(size=(2**16, 2**16)), "at most"),
        (lambda: siminput.Stream().binomial(2.5, 0.5), "n must be a whole number"),
        (lambda: siminput.Stream().normal("a"), "loc must be a number"),
        (lambda: siminput.Stream().triangular(3, 1, 2), "left <= mode <= right"),
        (lambda: siminput.Stream().poisson(-1.0), "lam must be a finite number"),
        (lambda: siminput.Stream().jump(-1), "jumps must not be negative"),
        (lambda: siminput.Stream().load(np.zeros(3, np.int32)), "int32 cells"),
        (lambda: siminput.Stream().load(np.zeros_like(siminput.Stream().save())), "not a state"),
        (lambda: siminput.Stream().alias([1, 2], [0, 0]), "must not all be zero"),
        (lambda: siminput.Stream().alias([1, 2], [0.5]), "2 values but 1 probabilities"),
    ],
)
def test_refusals(make, message):
    with pytest.raises(ValueError, match=message):
        make()
