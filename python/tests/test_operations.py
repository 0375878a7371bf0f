"""Sequencing and location: the package's job and point numbering against
statistics recomputed here, and its refusals."""

import itertools

import numpy as np
import pytest
from scipy import optimize

import siminput

JOBS = {
    "one job": ([2.0], [1.0], [3.0]),
    "two jobs": ([3.0, 1.0], [3.0, 1.0], [1.0, 5.0]),
    "five jobs": ([3, 2, 4, 1, 5], [5, 4, 10, 2, 12], [1, 2, 1, 3, 1]),
    "nine random jobs": tuple(np.random.default_rng(5).uniform(1, 10, size=(3, 9)) * [[1], [3], [1]]),
}


@pytest.mark.parametrize("rule", siminput.operations.RULES)
@pytest.mark.parametrize("jobs", JOBS.values(), ids=JOBS.keys())
def test_schedule_statistics_follow_the_sequence(jobs, rule):
    P, D, W = (np.asarray(v, float) for v in jobs)
    s = siminput.schedule(P, D, W, rule=rule)
    assert sorted(s.sequence.tolist()) == list(range(P.size))
    completion = np.cumsum(P[s.sequence])
    lateness = completion - D[s.sequence]
    tardiness = np.maximum(lateness, 0.0)
    np.testing.assert_allclose(s.completion, completion, rtol=1e-15)
    np.testing.assert_allclose(s.lateness, lateness, rtol=1e-15, atol=1e-12)
    np.testing.assert_allclose(s.tardiness, tardiness, rtol=1e-15, atol=1e-12)
    assert s.weighted_tardiness == pytest.approx(np.dot(W[s.sequence], tardiness), rel=1e-14)
    assert s.total_tardiness == pytest.approx(tardiness.sum(), rel=1e-14)
    assert s.max_lateness == pytest.approx(lateness.max(), rel=1e-14)
    assert s.mean_completion == pytest.approx(completion.mean(), rel=1e-14)


def test_schedule_rules_on_a_worked_example():
    P, D, W = JOBS["five jobs"]
    # Critical ratios: (5/3, 2, 2.5, 2, 2.4) at time 0, job 0 first; at time 3
    # job 3 is already late (ratio -1); then job 1 (0), job 2 (1) before 4 (1.2).
    assert siminput.schedule(P, D, W, rule="critical_ratio").sequence.tolist() == [0, 3, 1, 2, 4]
    best = min(
        siminput.schedule(P, D, W, sequence=order).weighted_tardiness for order in itertools.permutations(range(5))
    )
    assert siminput.schedule(P, D, W, rule="interchange").weighted_tardiness == best


def test_schedule_evaluates_a_given_sequence():
    P, D, W = JOBS["five jobs"]
    s = siminput.schedule(P, D, W, sequence=[4, 3, 2, 1, 0])
    assert s.rule == "given"
    assert s.completion.tolist() == [5, 6, 10, 12, 15]
    assert s.tardiness.tolist() == [0, 4, 0, 8, 10]
    assert s.weighted_tardiness == 0 + 3 * 4 + 0 + 2 * 8 + 1 * 10


@pytest.mark.parametrize(
    "arguments, message",
    [
        (([], []), "no jobs"),
        (([1, 2], [1]), "due has 1 values, expected 2"),
        (([1, 0], [1, 2]), "processing times must be positive"),
        (([1, 2], [1, 2], [1, -1]), "weights must not be negative"),
        (([1, np.nan], [1, 2]), "processing holds a value that is not a finite number"),
        (([[1, 2]], [1, 2]), "one-dimensional"),
    ],
)
def test_schedule_refusals(arguments, message):
    with pytest.raises(ValueError, match=message):
        siminput.schedule(*arguments)


def test_schedule_refuses_unknown_rules_and_sequences():
    with pytest.raises(ValueError, match="unknown rule"):
        siminput.schedule([1, 2], [1, 2], rule="edd")
    with pytest.raises(ValueError, match="permutation"):
        siminput.schedule([1, 2], [1, 2], sequence=[1, 1])


@pytest.mark.parametrize(
    "x, y, w",
    [
        ([0, 1, 0], [0, 0, 1], None),
        ([0, 4, 1, 7, 3], [1, 0, 5, 2, 2], [1, 2, 1, 0.5, 3]),
        (*np.random.default_rng(3).normal(size=(2, 40)), np.random.default_rng(4).uniform(0.1, 2, 40)),
    ],
)
def test_locate_reaches_the_least_weighted_distance(x, y, w):
    X, Y = np.asarray(x, float), np.asarray(y, float)
    W = np.ones(X.size) if w is None else np.asarray(w, float)
    loc = siminput.locate(x, y, w)
    distances = np.hypot(X - loc.x, Y - loc.y)
    np.testing.assert_allclose(loc.distances, distances, rtol=1e-14)
    np.testing.assert_allclose(loc.costs, W * distances, rtol=1e-14)
    assert loc.cost == pytest.approx(np.dot(W, distances), rel=1e-13)
    assert loc.converged
    cost = lambda p: np.dot(W, np.hypot(X - p[0], Y - p[1]))
    best = optimize.minimize(cost, [X.mean(), Y.mean()], method="Nelder-Mead", options={"xatol": 1e-10, "fatol": 1e-14})
    assert loc.cost <= best.fun + 1e-9


@pytest.mark.parametrize(
    "arguments, message",
    [
        (([], []), "no points"),
        (([0, 1], [0]), "y has 1 values, expected 2"),
        (([0, 1], [0, 1], [0, 0]), "must not all be zero"),
        (([0, 1], [0, 1], [1, -1]), "must not be negative"),
    ],
)
def test_locate_refusals(arguments, message):
    with pytest.raises(ValueError, match=message):
        siminput.locate(*arguments)
