"""The fit report's figure with matplotlib: a histogram of the sample with
the best fits' densities, their P-P plot and their Q-Q plot."""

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
    import matplotlib.pyplot as plt

    x = result.sample
    n = x.size
    shown = [fit for fit in result.fits[:top] if fit.rankable]
    if figure is None:
        figure = plt.figure(figsize=(15, 5))
    hist, pp, qq = figure.subplots(1, 3)
    hist.hist(x, bins=_bins(x), density=True, color="#dddddd", edgecolor="#999999", label="sample")
    grid = np.linspace(x[0] - 0.05 * (x[-1] - x[0]), x[-1] + 0.05 * (x[-1] - x[0]), 300)
    positions = (np.arange(n) + 0.5) / n
    for fit in shown:
        law = fit.law  # a fit heading to a limiting law is drawn as that law
        hist.plot(grid, law.pdf(grid), label=fit.label)
        pp.plot(positions, law.cdf(x), ".", markersize=3, label=fit.label)
        qq.plot(law.ppf(positions), x, ".", markersize=3, label=fit.label)
    pp.plot([0, 1], [0, 1], color="#444444", linewidth=0.8)
    low, high = x[0], x[-1]
    qq.plot([low, high], [low, high], color="#444444", linewidth=0.8)
    hist.set(title="Histogram and fitted densities", xlabel="value", ylabel="density")
    pp.set(title="P-P", xlabel="empirical probability", ylabel="fitted probability", xlim=(0, 1), ylim=(0, 1))
    qq.set(title="Q-Q", xlabel="fitted quantile", ylabel="sample value")
    for axes in (hist, pp, qq):
        axes.legend(fontsize="small")
    figure.tight_layout()
    return figure
