"""Text and pandas views of a FitResult."""

import math


def number(value, digits=6):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "-"
    if isinstance(value, float) and math.isinf(value):
        return "inf" if value > 0 else "-inf"
    return f"{value:.{digits}g}"


def _parameters(fit, digits):
    """The parameters of the law the fit stands for, with their SEs."""
    cells = []
    for name, value in fit.law.params.items():
        se = fit.se.get(name)
        text = f"{name} {number(value, digits)}"
        if se is not None and not math.isnan(se):
            text += f" ({number(se, 2)})"
        cells.append(text)
    return ", ".join(cells)


def aligned(header, rows, right):
    """A function that writes one row of cells as a line, each column as
    wide as its widest cell, right-aligned where `right` says."""
    widths = [max(len(row[c]) for row in rows + [header]) for c in range(len(header))]

    def line(cells):
        padded = [cell.rjust(w) if r else cell.ljust(w) for cell, w, r in zip(cells, widths, right)]
        return "  ".join(padded).rstrip()

    return line


def table(result, digits=6):
    header = ["rank", "fit", "parameters (SE)", "result", "log-lik", "AIC", "KS", "p", "A²", "p", "W²", "p"]
    right = [True, False, False, False] + [True] * 8
    rows = []
    for fit in result.fits:
        stats, p = fit.statistics, fit.pvalues
        rows.append([
            str(fit.rank) if fit.rank else "-",
            f"{fit.label} {fit.limit.text}" if fit.ranked_as_limit else fit.label,
            _parameters(fit, digits),
            f"{fit.result_text} ({fit.code})",
            number(fit.loglik, 7),
            number(fit.aic, 7),
            number(stats.get("ks"), 4),
            number(p.get("ks"), 3),
            number(stats.get("ad"), 4),
            number(p.get("ad"), 3),
            number(stats.get("cvm"), 4),
            number(p.get("cvm"), 3),
        ])
    line = aligned(header, rows, right)

    x = result.sample
    lines = [
        f"{x.size} values, mean {number(float(x.mean()))}, minimum {number(float(x[0]))}, maximum {number(float(x[-1]))}",
        f"Ranked by {result.rank}, best first; " + _pvalue_note(result),
        "",
        line(header),
    ]
    for i, (fit, row) in enumerate(zip(result.fits, rows)):
        if not fit.rankable and (i == 0 or result.fits[i - 1].rankable):
            lines.append("  not ranked (failed, the likelihood unbounded, or a mirrored limit):")
        lines.append(line(row))
    limits = [fit for fit in result.fits if fit.ranked_as_limit]
    if limits:
        lines += ["", "\"→ law\": the fit heads to an edge of its family, where it becomes that law; the row is that"
                  " law with its own maximum-likelihood parameters, and the fit stopped at an arbitrary point on the way:"]
        for fit in limits:
            stop = ", ".join(f"{name} {number(value, digits)}" for name, value in fit.params.items())
            lines.append(f"  {fit.label} stopped at {stop} (log-lik {number(fit.own_loglik, 7)})")
    if result.note:
        lines += ["", "Note: " + result.note]
    return "\n".join(lines)


def _pvalue_note(result):
    if result.boot == 0:
        return "p-values approximate (null distributions of a fully specified law: too large)."
    note = f"p-values from {result.boot} parametric bootstrap replicates (seed {result.seed})"
    fewer = [f"{fit.label} {fit.boot}" for fit in result.fits if fit.ok and fit.boot < result.boot]
    if fewer:
        note += "; fewer where a refit is slow: " + ", ".join(fewer)
    return note + "."


def to_pandas(result):
    import pandas as pd

    rows = []
    for fit in result.fits:
        row = {
            "rank": fit.rank,
            "family": fit.family,
            "method": fit.method,
            "code": fit.code,
            "ok": fit.ok,
            "kind": fit.kind,
            "meaning": fit.meaning,
            "loglik": fit.loglik,
            "aic": fit.aic,
            "limit": fit.limit.kind if fit.limit else None,
            "limit_family": fit.limit.family if fit.limit else None,
            "own_loglik": fit.own_loglik,
        }
        for key in ("ks", "ad", "cvm"):
            row[key] = fit.statistics.get(key, math.nan)
            row[f"{key}_p"] = fit.pvalues.get(key, math.nan)
        row["pvalues_approximate"] = fit.pvalues_approximate
        row["boot"] = fit.boot
        row["replicates"] = fit.replicates
        for name, value in fit.params.items():
            row[name] = value
        if fit.ranked_as_limit:
            for name, value in fit.limit.params.items():
                row[f"limit_{name}"] = value
        for name, se in fit.se.items():
            row[f"se_{name}"] = se
        for name, (lower, upper) in fit.intervals.items():
            row[f"lower_{name}"] = lower
            row[f"upper_{name}"] = upper
        rows.append(row)
    frame = pd.DataFrame(rows)
    frame["rank"] = frame["rank"].astype("Int64")
    return frame
