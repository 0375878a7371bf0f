"""An arrival rate that varies over a cycle (a day, a week), from event
times: the piecewise-constant rate on equal bins of the cycle with exact
Poisson 95 % limits, the test of a constant rate across the bins and the
dispersion of the counts per bin across cycles.  The figures are what
`siminput arrivals` reports, from the same exports."""

import math
from dataclasses import dataclass

import numpy as np

from ._library import int_cell, lib, real_cell
from .stream import _int32, _real

_TEST_CELLS = 6  # SIMINPUT_NHPP_TEST_CELLS
_INT32_MAX = 2**31 - 1


def _p_in_words(p):
    if math.isnan(p):
        return "not available"
    return "p < 0.001" if p < 0.001 else f"p = {p:.3g}"


def constant_rate_verdict(p):
    """The test of one rate over the cycle, in words."""
    if math.isnan(p):
        return "one bin: no test of a constant rate"
    if p < 0.05:
        return "the rate varies over the cycle: " + _p_in_words(p)
    return "no evidence that the rate varies over the cycle: " + _p_in_words(p)


def dispersion_verdict(index, p):
    """The dispersion of the counts per bin across cycles, in words."""
    if math.isnan(p):
        return "one cycle: no test of dispersion across cycles"
    figures = f"(index {index:.3g}, {_p_in_words(p)})"
    if p < 0.05:
        return (f"counts vary between cycles more than a Poisson process allows {figures}"
                ": a Poisson process with this rate does not fit")
    return f"counts per bin vary between cycles as a Poisson process's do {figures}"


@dataclass(repr=False)
class Arrivals:
    """The rate over one cycle estimated from event times.

    rates, lower, upper: per bin, arrivals per unit time with exact (Garwood)
    95 % limits.  edges: the bins' bounds within the cycle (bins + 1 values).
    cycles: the whole cycles observed, K = ceil(largest time / cycle) (at
    least 1).  constant_rate: chi-square test of one rate over the cycle
    (chi_square, degrees, pvalue, verdict).  dispersion: the index of
    dispersion of the counts per bin across the cycles (index, degrees,
    pvalue, verdict); above 1 with a small p-value, the counts vary more
    than a Poisson process allows.
    """

    events: int
    cycles: int
    cycle: float
    rates: np.ndarray
    lower: np.ndarray
    upper: np.ndarray
    constant_rate: dict
    dispersion: dict

    @property
    def bins(self):
        return self.rates.size

    @property
    def edges(self):
        width = self.cycle / self.bins
        return np.array([b * width for b in range(self.bins + 1)])

    def __repr__(self):
        return self.table()

    def table(self):
        """The rate per bin and the two tests in words."""
        edges = self.edges
        lines = [f"{self.events} events over {self.cycles} cycles of {self.cycle:g}", "",
                 f"{'from':>12}{'to':>12}{'rate':>14}{'lower 95%':>14}{'upper 95%':>14}"]
        for b in range(self.bins):
            lines.append(f"{edges[b]:>12.6g}{edges[b + 1]:>12.6g}{self.rates[b]:>14.6g}"
                         f"{self.lower[b]:>14.6g}{self.upper[b]:>14.6g}")
        c, d = self.constant_rate, self.dispersion
        lines += ["", f"Constant rate: {c['verdict']} (chi-square {c['chi_square']:.4g} on {c['degrees']:g} degrees)",
                  f"Dispersion: {d['verdict']}"]
        return "\n".join(lines)

    def plot(self, axes=None):
        """The rate over the cycle with its 95 % band (needs matplotlib);
        returns the axes."""
        import matplotlib.pyplot as plt

        if axes is None:
            axes = plt.figure(figsize=(8, 4)).subplots()
        edges = self.edges
        axes.stairs(self.upper, edges, baseline=self.lower, fill=True, color="#d6e4f0", label="95 % limits")
        axes.stairs(self.rates, edges, color="#1f4e79", linewidth=2, label="rate")
        axes.set(title="Arrival rate over the cycle, with 95 % limits", xlabel="time within the cycle",
                 ylabel="arrivals per unit time", xlim=(0, self.cycle))
        axes.legend(fontsize="small")
        return axes


def _times(times):
    try:
        x = np.asarray(times, dtype=np.float64)
    except (TypeError, ValueError):
        raise ValueError("event times must be numbers") from None
    if x.ndim != 1:
        raise ValueError(f"event times must be one-dimensional, got shape {x.shape}")
    if x.size == 0:
        raise ValueError("no event times")
    if x.size > _INT32_MAX:
        raise ValueError(f"{x.size} event times: at most {_INT32_MAX}")
    bad = np.flatnonzero(~np.isfinite(x) | (x < 0))
    if bad.size:
        raise ValueError(f"times[{bad[0]}] is {x[bad[0]]}: event times must be finite and not negative")
    return np.ascontiguousarray(x)


def arrivals(times, cycle, bins):
    """The rate over a cycle of length `cycle`, on `bins` equal bins, from
    event times measured from the start of the first cycle (any order; no
    size limit); the observation covers K = ceil(largest time / cycle) whole
    cycles.  Returns an Arrivals; bad input raises ValueError."""
    x = _times(times)
    cycle = _real(cycle, "cycle")
    if not (cycle > 0 and math.isfinite(cycle)):
        raise ValueError(f"cycle must be positive and finite: {cycle}")
    bins = _int32(bins, "bins")
    if bins < 1:
        raise ValueError(f"bins must be at least 1: {bins}")
    rates, lower, upper, tests = np.empty(bins), np.empty(bins), np.empty(bins), np.empty(_TEST_CELLS)
    cells = (int_cell(x.size), x, real_cell(cycle), int_cell(bins))
    cycles = lib().NhppRate(*cells, rates, lower, upper)
    if cycles < 1 or lib().NhppTest(*cells, tests) < 1:
        raise ValueError(f"the library refused the times: more than {_INT32_MAX} cycles of {cycle:g}")
    chi, degrees, p, index, dispersion_degrees, dispersion_p = tests.tolist()
    return Arrivals(
        int(x.size), int(cycles), cycle, rates, lower, upper,
        {"chi_square": chi, "degrees": degrees, "pvalue": p, "verdict": constant_rate_verdict(p)},
        {"index": index, "degrees": dispersion_degrees, "pvalue": dispersion_p,
         "verdict": dispersion_verdict(index, dispersion_p)},
    )
