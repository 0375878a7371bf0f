"""Single-machine sequencing and single-facility location.

Jobs and points are numbered from 0, in the order given.
"""

import ctypes
from dataclasses import dataclass

import numpy as np

from ._library import int_cell, lib

RULES = ("critical_ratio", "priority", "interchange")


def _vector(values, what, count=None):
    try:
        array = np.array(values, dtype=np.float64)
    except (TypeError, ValueError):
        raise ValueError(f"{what} must be numbers") from None
    if array.ndim != 1:
        raise ValueError(f"{what} must be one-dimensional, not of shape {array.shape}")
    if count is not None and array.size != count:
        raise ValueError(f"{what} has {array.size} values, expected {count}")
    if not np.all(np.isfinite(array)):
        raise ValueError(f"{what} holds a value that is not a finite number (index {np.flatnonzero(~np.isfinite(array))[0]})")
    return array


def _records(first, second, weights, names, item):
    """Two columns and the weights (default 1) of the records, checked."""
    A = _vector(first, names[0])
    n = A.size
    if n == 0:
        raise ValueError(f"no {item}s: {names[0]} is empty")
    B = _vector(second, names[1], n)
    W = np.ones(n) if weights is None else _vector(weights, "weights", n)
    if np.any(W < 0):
        raise ValueError(f"weights must not be negative ({item} {np.flatnonzero(W < 0)[0]})")
    return A, B, W


def _one_based(array):
    """The array as cells 1 ... n (cell 0 unused)."""
    return np.concatenate(([0.0], array))


@dataclass
class Schedule:
    """A job sequence and its statistics, per position (position 0 first)."""

    rule: str
    sequence: np.ndarray  # job numbers, position 0 first
    completion: np.ndarray
    lateness: np.ndarray
    tardiness: np.ndarray
    weighted_tardiness: float
    total_tardiness: float
    mean_tardiness: float
    max_tardiness: float
    total_lateness: float
    mean_lateness: float
    max_lateness: float
    mean_completion: float


def schedule(processing, due, weights=None, rule="interchange", sequence=None):
    """Sequences jobs on one machine to keep their (weighted) tardiness small.

    processing, due, weights: per job (weights default to 1).  rule:
    "critical_ratio" (least slack per unit of processing first), "priority"
    (the weighted-tardiness priority rule) or "interchange" (the backward
    least-cost rule improved by pairwise interchanges).  Given `sequence` (a
    permutation of the job numbers), that order is evaluated instead.
    """
    P, D, W = _records(processing, due, weights, ("processing", "due"), "job")
    n = P.size
    if np.any(P <= 0):
        raise ValueError(f"processing times must be positive (job {np.flatnonzero(P <= 0)[0]})")
    count = int_cell(n)
    if sequence is not None:
        order = np.array(sequence, dtype=np.int64)
        if order.shape != (n,) or sorted(order.tolist()) != list(range(n)):
            raise ValueError(f"sequence must be a permutation of the job numbers 0 ... {n - 1}")
        rule = "given"
        order = order.astype(np.int32)
    elif rule == "critical_ratio":
        order = np.zeros(n, np.int32)
        lib().CoCr(count, D, P, order)
    elif rule == "priority":
        order = np.arange(n, dtype=np.int32)
        lib().CoSoHo(count, P, D, W, order)
    elif rule == "interchange":
        cells = np.zeros(n + 1, np.int32)
        lib().atrad(count, _one_based(D), _one_based(P), _one_based(W), cells)
        order = cells[1:] - 1
    else:
        raise ValueError(f"unknown rule {rule!r}; the rules are {', '.join(RULES)}")
    return _evaluate(rule, order, P, D, W)


def _evaluate(rule, order, P, D, W):
    n = P.size
    lateness, tardiness, completion = np.zeros(n), np.zeros(n), np.zeros(n)
    totals = {name: ctypes.c_double() for name in ("ml", "mt", "xt", "mc", "tt", "tl", "xl")}
    ref = {name: ctypes.byref(cell) for name, cell in totals.items()}
    lib().EstSec(
        int_cell(n), None, order, D, lateness, ref["ml"], tardiness, ref["mt"], ref["xt"], ref["mc"], P,
        completion, ref["tt"], ref["tl"], ref["xl"],
    )
    return Schedule(
        rule=rule,
        sequence=order.astype(np.int64),
        completion=completion,
        lateness=lateness,
        tardiness=tardiness,
        weighted_tardiness=float(np.dot(W[order], tardiness)),
        total_tardiness=totals["tt"].value,
        mean_tardiness=totals["mt"].value,
        max_tardiness=totals["xt"].value,
        total_lateness=totals["tl"].value,
        mean_lateness=totals["ml"].value,
        max_lateness=totals["xl"].value,
        mean_completion=totals["mc"].value,
    )


@dataclass
class Location:
    """The point of least weighted Euclidean distance to the demand points."""

    x: float
    y: float
    cost: float  # sum of weight * distance
    distances: np.ndarray  # per point
    costs: np.ndarray  # weight * distance per point
    steps: int
    converged: bool  # the last step moved the point by less than the tolerance
    last_change: tuple  # (|dx|, |dy|) of the last step


def locate(x, y, weights=None, tol=1e-9, max_steps=2**17):
    """The Weiszfeld location for points (x[i], y[i]) with weights (default 1).

    Each try runs from the weighted centroid; the number of steps doubles
    until the last step moves the point by less than `tol` in both
    coordinates, or reaches max_steps.
    """
    X, Y, W = _records(x, y, weights, ("x", "y"), "point")
    n = X.size
    if not W.sum() > 0:
        raise ValueError("the weights must not all be zero")
    X1, Y1, W1 = _one_based(X), _one_based(Y), _one_based(W)
    count = int_cell(n)
    px, py, dx, dy = (ctypes.c_double() for _ in range(4))
    steps = 1
    while True:
        lib().Weisfeld(count, int_cell(steps), ctypes.byref(px), ctypes.byref(py), X1, Y1, W1,
                       ctypes.byref(dx), ctypes.byref(dy))
        converged = dx.value < tol and dy.value < tol
        if converged or steps >= max_steps:
            break
        steps = min(2 * steps, max_steps)
    distances, costs = np.zeros(n + 1), np.zeros(n + 1)
    total = lib().costoloc(count, X1, Y1, W1, distances, costs, ctypes.byref(px), ctypes.byref(py))
    return Location(px.value, py.value, total, distances[1:], costs[1:], steps, converged, (dx.value, dy.value))
