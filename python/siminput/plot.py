"""The fit report's figure with matplotlib: a histogram of the sample with
the densities of the best-ranked laws, their P-P plot and their Q-Q plot."""

import numpy as np


def _bins(x):
    """Freedman-Diaconis bins, Sturges' rule when the quartiles coincide,
    kept within 5 ... 50."""
    n = x.size
    spread = x[-1] - x[0]
    iqr = x[(3 * n) // 4] - x[n // 4]
    bins = int(np.ceil(np.log2(n) + 1.0))
    if iqr > 0 and spread > 0:
        bins = int(np.ceil(spread / (2.0 * iqr / np.cbrt(n))))
    return min(max(bins, 5), 50)


def plot(result, top=3, figure=None):
    """The `top` best-ranked rows, each a distinct law: counts are shown
    by their frequencies and the laws' probabilities at each count."""
    import matplotlib.pyplot as plt

    x = result.data
    n = x.size
    shown = result.ranked[:top]
    if figure is None:
        figure = plt.figure(figsize=(15, 5))
    hist, pp, qq = figure.subplots(1, 3)
    if result.kind == "counts":
        values, frequencies = np.unique(x, return_counts=True)
        hist.bar(values, frequencies / n, color="#dddddd", edgecolor="#999999", label="sample")
        grid = np.arange(x[0], x[-1] + 1.0)
    else:
        hist.hist(x, bins=_bins(x), density=True, color="#dddddd", edgecolor="#999999", label="sample")
        grid = np.linspace(x[0] - 0.05 * (x[-1] - x[0]), x[-1] + 0.05 * (x[-1] - x[0]), 300)
    positions = (np.arange(n) + 0.5) / n
    for row in shown:
        law = row.law
        style = "o-" if result.kind == "counts" else "-"
        hist.plot(grid, law.pdf(grid), style, markersize=3, label=row.label)
        pp.plot(positions, law.cdf(x), ".", markersize=3, label=row.label)
        qq.plot(law.ppf(positions), x, ".", markersize=3, label=row.label)
    pp.plot([0, 1], [0, 1], color="#444444", linewidth=0.8)
    low, high = x[0], x[-1]
    qq.plot([low, high], [low, high], color="#444444", linewidth=0.8)
    hist.set(title="Histogram and fitted laws", xlabel="value", ylabel="density" if result.kind != "counts" else "probability")
    pp.set(title="P-P", xlabel="empirical probability", ylabel="fitted probability", xlim=(0, 1), ylim=(0, 1))
    qq.set(title="Q-Q", xlabel="fitted quantile", ylabel="sample value")
    for axes in (hist, pp, qq):
        axes.legend(fontsize="small")
    figure.tight_layout()
    return figure
