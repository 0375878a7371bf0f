"""Text and pandas views of a FitResult: the library's report as read,
rendered row by row."""

import math


def number(value, digits=6):
    if value is None or (isinstance(value, float) and math.isnan(value)):
        return "-"
    if isinstance(value, float) and math.isinf(value):
        return "inf" if value > 0 else "-inf"
    return f"{value:.{digits}g}"


def aligned(header, rows, right):
    """A function that writes one row of cells as a line, each column as
    wide as its widest cell, right-aligned where `right` says."""
    widths = [max(len(row[c]) for row in rows + [header]) for c in range(len(header))]

    def line(cells):
        padded = [cell.rjust(w) if r else cell.ljust(w) for cell, w, r in zip(cells, widths, right)]
        return "  ".join(padded).rstrip()

    return line


def _parameters(row, digits):
    """The law's parameters, each with its bootstrap SE:
    "(location, shape, scale) = 0.07 ±0.15, 2.47 ±0.68, 0.84 ±0.17"."""
    cells = []
    for name, value in row.params.items():
        se = row.se.get(name)
        text = number(value, digits)
        if se is not None and not math.isnan(se):
            text += f" ±{number(se, 2)}"
        cells.append(text)
    return f"({', '.join(row.params)}) = " + ", ".join(cells)


def _details(row, digits):
    """The lines under a row: the other fits that reached its law, and
    where each fit that heads there from another family stopped."""
    lines = []
    others = [fit.label for fit in row.fits if fit is not row.own_fit]
    if others:
        lines.append("also reached by " + ", ".join(others))
    for fit in row.fits:
        if fit.heads_elsewhere or fit.mirrored_fit is not None:
            stop = ", ".join(f"{name} {number(value, 3)}" for name, value in fit.stopped_at.items())
            lines.append(f"the {fit.family} {fit.method} fit stopped at {stop} (code {fit.code})")
    return lines


def table(result, digits=6):
    s = result.sample
    counts = s.kind == "counts"
    key = "BIC" if result.rank == "bic" else "AIC"
    header = ["rank", "law", "result", "log-lik", key]
    header += ["chi²", "df", "p"] if counts else ["KS", "p", "A²", "p", "W²", "p"]
    right = [True, False, False] + [True] * (len(header) - 3)
    cells = []
    for row in result.rows:
        line = [str(row.rank) if row.ranked else "-", row.label, f"{row.meaning} ({row.code})",
                number(row.loglik, 7), number(row.bic if key == "BIC" else row.aic, 7)]
        if counts:
            line += [number(row.statistics["chi_square"], 4), number(row.statistics["degrees"], 3),
                     number(row.pvalues["chi_square"], 3)]
        else:
            for statistic in ("ks", "ad", "cvm"):
                line += [number(row.statistics[statistic], 4), number(row.pvalues[statistic], 3)]
        cells.append(line)
    line = aligned(header, cells, right)

    facts = (f"{s.n} {'counts' if counts else 'values'}, mean {number(s.mean)}, sd {number(s.sd)},"
             f" minimum {number(s.minimum)}, maximum {number(s.maximum)}, {s.distinct} distinct")
    if s.resolution is not None:
        facts += f", recorded to {number(s.resolution)}"
    lines = [facts]
    if s.location is not None:
        lines.append(f"the location-given fits (CML) take the location {number(s.location)}")
    pvalues = (f"p-values by parametric bootstrap ({result.replicates} replicates asked for, seed {result.seed})"
               if result.replicates > 0 else "approximate p-values (a fully specified law's: too large)")
    lines += [f"Ranked by {result.rank}, best first; {pvalues}.", "", line(header)]
    heading = False
    for row, cell in zip(result.rows, cells):
        if not row.ranked and not heading:
            lines.append("  not ranked (failed, a likelihood without a maximum, or a mirrored limit):")
            heading = True
        lines.append(line(cell))
        lines += ["      " + detail for detail in [_parameters(row, digits)] + _details(row, digits)]
    lines += ["", result.recommendation.text]
    if result.note:
        lines += ["", "Note: " + result.note]
    return "\n".join(lines)


def to_pandas(result):
    import pandas as pd

    chosen = result.recommendation.row
    lines = []
    for row in result.rows:
        line = {
            "rank": row.rank,
            "family": row.family,
            "method": row.method,
            "label": row.label,
            "fits": "; ".join(fit.label for fit in row.fits),
            "code": row.code,
            "meaning": row.meaning,
            "estimated": row.estimated,
            "loglik": row.loglik,
            "aic": row.aic,
            "bic": row.bic,
        }
        for name, value in row.statistics.items():
            line[name] = value
        for name, value in row.pvalues.items():
            line[f"{name}_p"] = value
        line["pvalue_kind"] = row.pvalue_kind
        line["replicates_requested"] = row.replicates_requested
        line["replicates"] = row.replicates
        line.update(row.params)
        for name, se in row.se.items():
            line[f"se_{name}"] = se
        for name, (lower, upper) in row.intervals.items():
            line[f"lower_{name}"] = lower
            line[f"upper_{name}"] = upper
        line["recommended"] = row is chosen
        lines.append(line)
    frame = pd.DataFrame(lines)
    frame["rank"] = frame["rank"].astype("Int64")
    return frame
