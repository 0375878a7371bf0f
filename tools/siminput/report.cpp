// The table, the JSON document and the CSV rows of `siminput fit`, each a
// rendering of the library's report.
#include "report.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "stats.h"

namespace siminput::tool {

namespace {

// The missing value for the CSV columns that a row's kind leaves blank: cell() in writeCsv prints
// NaN as an empty field.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Display width of UTF-8 text: one column per code point.
std::size_t displayWidth(const std::string& text) {
    std::size_t width = 0;
    for (unsigned char c : text) {
        // A byte of the form 10xxxxxx continues a UTF-8 sequence, so only lead bytes are counted:
        // "A²" is 'A' plus the two bytes of '²', hence 2 columns.
        if ((c & 0xC0) != 0x80) ++width;
    }
    return width;
}

// Pads to `width` display columns on the left when `right` is true, else on the right; text
// already at least that wide comes back unchanged and is never cut.
std::string pad(const std::string& text, std::size_t width, bool right) {
    std::size_t w = displayWidth(text);
    if (w >= width) return text;
    std::string fill(width - w, ' ');
    return right ? fill + text : text + fill;
}

// Text broken at ", " into lines of at most `width` columns, each indented
// by `indent` spaces (a piece longer than a line stands alone).
std::string wrapped(const std::string& text, std::size_t indent, std::size_t width) {
    std::string lines, line(indent, ' ');
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(", ", start);
        // The piece keeps the comma of its ", " separator but not the space, so "a, b" splits into
        // "a," and "b".
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
        // Skips both characters of the separator; after the last piece, start jumps to the end and
        // ends the loop.
        start = end == std::string::npos ? text.size() : end + 2;
        // A line breaks only when it already holds a piece (longer than the bare indent), so a
        // piece wider than `width` still goes on a line of its own instead of producing an empty
        // line.
        if (line.size() > indent && displayWidth(line) + 1 + displayWidth(piece) > width) {
            lines += line + "\n";
            // Continuation lines are indented two columns deeper than the first line.
            line = std::string(indent + 2, ' ');
        } else if (line.size() > indent) {
            line += " ";
        }
        line += piece;
    }
    // The last line is always written, with its newline.
    return lines + line + "\n";
}

// "(location, shape, scale)".
std::string nameTuple(const std::vector<std::string>& names) {
    std::string text = "(";
    for (std::size_t i = 0; i < names.size(); ++i) text += (i > 0 ? ", " : "") + names[i];
    return text + ")";
}

// "value ± se" with three significant digits, the value alone without a
// standard error.
std::string valueWithError(const RowView& row, std::size_t i) {
    // Example: value 1.23456 and se 0.04567 give "1.23±0.046", with three significant digits for
    // the value and two for the error.
    std::string text = formatNumber(row.parameters[i], 3);
    // The error is left out when `se` has no entry for this parameter or the entry is NaN.
    if (i < row.se.size() && !std::isnan(row.se[i])) text += "±" + formatNumber(row.se[i], 2);
    return text;
}

// JSON has no NaN or infinity, so every non-finite number becomes null in the document.
nlohmann::ordered_json number(double value) {
    if (std::isfinite(value)) return value;
    return nullptr;
}

nlohmann::ordered_json named(const std::vector<std::string>& names, const std::vector<double>& values) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    // Pairs names with values only up to the shorter list; ordered_json keeps the family's
    // parameter order in the output.
    for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) object[names[i]] = number(values[i]);
    return object;
}

// Where a row's p-values come from: the bootstrap, the null distributions
// of a fully specified law, or nowhere (a row that is not ranked).
std::string pValueKind(const RowView& row) {
    // An empty result becomes null in the JSON and an empty field in the CSV.
    if (!row.ranked()) return std::string();
    // Any bootstrap replicates make the p-values bootstrap ones; without them they are approximate
    // only if at least one of them is not NaN.
    if (row.replicates > 0) return "bootstrap";
    for (double p : row.pValues) {
        if (!std::isnan(p)) return "approximate";
    }
    return std::string();
}

std::string fitList(const RowView& row) {
    std::string text;
    // The labels are joined with "; "; writeCsv puts the whole list in one quoted field.
    for (std::size_t k = 0; k < row.fits.size(); ++k) text += (k > 0 ? "; " : "") + row.fits[k].label();
    return text;
}

}  // namespace

bool parseRankKey(const std::string& name, int32_t& key) {
    // The position in the array is the key, so this table, the one in rankKeyName and the one in
    // rankKeyTitle must keep the same order; `key` is left untouched when the name is unknown.
    static const char* const kNames[] = {"aic", "ks", "ad", "cvm", "bic"};
    for (int32_t k = 0; k < 5; ++k) {
        if (name == kNames[k]) {
            key = k;
            return true;
        }
    }
    return false;
}

std::string rankKeyName(int32_t key) {
    static const char* const kNames[] = {"aic", "ks", "ad", "cvm", "bic"};
    // A key outside 0..4 falls back to "aic".
    return key >= 0 && key < 5 ? kNames[key] : "aic";
}

std::string rankKeyTitle(int32_t key) {
    static const char* const kTitles[] = {"AIC", "KS", "A²", "W²", "BIC"};
    return key >= 0 && key < 5 ? kTitles[key] : "AIC";
}

// Any code other than the four listed maps to "none".
std::string reasonName(int32_t reason) {
    switch (reason) {
        case SIMINPUT_RECOMMEND_BEST: return "best";
        case SIMINPUT_RECOMMEND_NEXT: return "next";
        case SIMINPUT_RECOMMEND_ALL_REJECTED: return "all_rejected";
        case SIMINPUT_RECOMMEND_UNTESTED: return "untested";
        default: return "none";
    }
}

std::string footnote(const ReportView& report) {
    std::string text;
    int32_t replicates = 0;
    // The headline count is the largest count requested by any row; rows that asked for fewer are
    // named one by one below.
    for (const RowView& row : report.rows) replicates = std::max(replicates, row.requested);
    if (report.replicates > 0) {
        text = "p-values and standard errors from a parametric bootstrap of " + std::to_string(replicates) +
               " replicates per law: samples drawn from the fitted law, the parameters re-estimated by the same "
               "method on each, the statistics recomputed with them.";
        bool reduced = false;
        for (const RowView& row : report.rows) {
            // Only ranked rows that asked for fewer replicates than the headline count are listed,
            // as label then count, separated by commas, with a full stop after the last.
            if (!row.ranked() || row.requested >= replicates) continue;
            text += std::string(reduced ? "," : " Fewer replicates where a refit is slow:") + " " + row.label() +
                    " " + std::to_string(row.requested);
            reduced = true;
        }
        if (reduced) text += ".";
    } else {
        text = "p-values are approximate (--boot 0): they come from the null distributions for a fully specified "
               "law, and the parameters were estimated from the same data, which makes them too large.";
    }
    if (report.sample.resolution > 0.0) {
        text += " The values are recorded to a resolution of " + formatNumber(report.sample.resolution) +
                " (" + std::to_string(report.sample.distinct) + " distinct values among " +
                std::to_string(report.sample.n) +
                "): the bootstrap rounds every replicate to it, so that the p-values test each law as recorded.";
    }
    // The flags are gathered over every fit of every row, so each explanation appears at most
    // once, whatever the number of rows that need it.
    bool merged = false, limit = false, unbounded = false, mirrored = false;
    for (const RowView& row : report.rows) {
        merged = merged || row.fits.size() > 1;
        for (const FitView& fit : row.fits) {
            limit = limit || fit.headsElsewhere();
            unbounded = unbounded || fit.unbounded();
            mirrored = mirrored || fit.mirroredLaw();
        }
    }
    if (merged) text += " Each row is one law: fits that end at the same law are listed together under it.";
    if (limit) {
        text += " \"→ law\": the fit heads to an edge of its family, where it becomes that law (its likelihood "
                "rises toward it, or cannot be told from it); it is listed under that law, with its own "
                "maximum-likelihood parameters, and the fit's stopping point is an arbitrary point on the way.";
    }
    if (unbounded) {
        text += " \"Unbounded\": the location (an end point) sits on the smallest (largest) value with a shape "
                "below 1 there, where the density and the likelihood are infinite; such a fit has no maximum and is "
                "not ranked.";
    }
    if (mirrored) {
        text += " \"→ mirrored gamma (lognormal)\": the fit heads to the mirror image of a gamma (lognormal), a "
                "left-skewed law with a fixed upper end that no family here takes; its stopping point is arbitrary "
                "and it is not ranked.";
    }
    for (const RowView& row : report.rows) {
        // Count rows are skipped because their statistics[1] holds the degrees of freedom, not A²;
        // the break keeps the sentence to a single appearance.
        if (!row.counts() && std::isinf(row.statistics[1])) {
            text += " A² is inf where the fitted distribution function is exactly 0 or 1 at a data value (a fitted "
                    "end point on a data value, or a value far out in a tail).";
            break;
        }
    }
    return text;
}

void writeTable(std::ostream& out, const ReportView& report, bool wide) {
    const SampleView& s = report.sample;
    const bool counts = s.kind == SIMINPUT_KIND_COUNTS;
    out << "Sample: " << s.n << " values from " << s.source << "\n";
    out << "  mean " << formatNumber(s.mean) << ", standard deviation " << formatNumber(s.sd) << ", minimum "
        << formatNumber(s.minimum) << ", maximum " << formatNumber(s.maximum) << ", " << s.distinct
        << " distinct values";
    if (s.resolution > 0.0) out << ", recorded to " << formatNumber(s.resolution);
    out << "\n";
    // The location line appears only when the sample has a location, that is, when it is not NaN.
    if (!std::isnan(s.location)) {
        out << "  the location-given fits (CML) take the location " << formatNumber(s.location) << "\n";
    }
    out << "Ranked by " << rankKeyTitle(report.rankKey) << ", best first";
    if (report.replicates > 0) {
        out << "; p-values by parametric bootstrap (" << report.replicates << " replicates, seed " << report.seed
            << ")";
    } else {
        out << "; approximate p-values";
    }
    out << ".\n\n";

    // The score column shows BIC only when ranking by BIC; every other key, including KS, A² and
    // W², shows AIC.
    std::vector<std::string> header{"rank", "law", report.rankKey == SIMINPUT_RANK_BIC ? "BIC" : "AIC"};
    if (counts) {
        header.insert(header.end(), {"chi²", "df", "p"});
    } else {
        header.insert(header.end(), {"KS", "p", "A²", "p", "W²", "p"});
    }
    std::vector<bool> right(header.size(), true);
    // Every column is right-aligned except the law.
    right[1] = false;
    if (wide) {
        // Wide mode inserts three columns right after the law; `right` gets the matching three
        // entries at the same place so its indices stay in step with the header.
        header.insert(header.begin() + 2, {"parameters ± SE [95% interval]", "result", "log-lik"});
        right.insert(right.begin() + 2, {false, false, true});
    }
    const bool byBic = report.rankKey == SIMINPUT_RANK_BIC;
    std::vector<std::vector<std::string>> cells;
    std::vector<std::string> details, alsos;
    for (const RowView& row : report.rows) {
        // Rows that are not ranked show "-" as their rank.
        std::vector<std::string> line{row.ranked() ? std::to_string(row.rank) : "-", row.label(),
                                      formatNumber(byBic ? row.bic : row.aic, 7)};
        if (counts) {
            // For counts, statistics[0] is chi², statistics[1] the degrees of freedom and
            // pValues[0] the chi² p-value.
            line.insert(line.end(), {formatNumber(row.statistics[0], 4), formatNumber(row.statistics[1], 3),
                                     formatNumber(row.pValues[0], 2)});
        } else {
            // Continuous samples get KS, A² and W², each followed by its p-value.
            for (int k = 0; k < 3; ++k) {
                line.push_back(formatNumber(row.statistics[std::size_t(k)], 3));
                line.push_back(formatNumber(row.pValues[std::size_t(k)], 2));
            }
        }
        const std::vector<std::string> names = parameterNames(row.family);
        std::string parameters;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) parameters += ", ";
            // Only wide mode puts each parameter's name before its value; the narrow detail line
            // names them once in the tuple in front.
            parameters += (wide ? names[i] + " " : std::string()) + valueWithError(row, i);
            // The 95% interval is shown only in wide mode, and only when a finite lower bound
            // exists; lower and upper are read together.
            if (wide && i < row.lower.size() && !std::isnan(row.lower[i])) {
                parameters += " [" + formatNumber(row.lower[i], 3) + ", " + formatNumber(row.upper[i], 3) + "]";
            }
        }
        const std::string result = row.meaning + " (" + std::to_string(row.code) + ")";
        if (wide) {
            line.insert(line.begin() + 2, {parameters, result, formatNumber(row.logLikelihood, 7)});
        } else {
            std::string detail = nameTuple(names) + " = " + parameters;
            // In narrow mode the result text is added only for rows that are not ranked.
            if (!row.ranked()) detail += "; " + result;
            details.push_back(detail);
        }
        // The other fits that reached the law, and where the fits that
        // head to it from another family stopped.
        std::string also;
        for (const FitView& fit : row.fits) {
            // Compares addresses to skip the row's own fit, so only the other fits are listed.
            if (&fit != &row.ownFit()) also += (also.empty() ? "" : ", ") + fit.label();
        }
        if (!also.empty()) also = "also reached by " + also;
        for (const FitView& fit : row.fits) {
            if (!fit.headsElsewhere()) continue;
            std::string stopped = "the " + familyName(fit.family) + " " + methodName(fit.method) + " fit stopped at " +
                                  nameTuple(parameterNames(fit.family)) + " =";
            for (std::size_t i = 0; i < fit.stoppedAt.size(); ++i) {
                stopped += (i > 0 ? ", " : " ") + formatNumber(fit.stoppedAt[i], 3);
            }
            // The code is shown only when it is negative.
            if (fit.code < 0) stopped += " (code " + std::to_string(fit.code) + ")";
            also += (also.empty() ? "" : "; ") + stopped;
        }
        // In wide mode the extra text joins the parameters cell (index 2, just after the law) and
        // its own entry stays empty, so it prints no separate line.
        if (wide && !also.empty()) line[2] += "; " + also;
        // One entry per row keeps `alsos` indexed like `cells` and `report.rows`.
        alsos.push_back(wide ? std::string() : also);
        cells.push_back(line);
    }
    std::vector<std::size_t> widths(header.size());
    for (std::size_t c = 0; c < header.size(); ++c) {
        widths[c] = displayWidth(header[c]);
        // Each column is as wide as its widest cell or header, measured in display columns.
        for (const auto& line : cells) widths[c] = std::max(widths[c], displayWidth(line[c]));
    }
    auto writeRow = [&](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c) {
            if (c > 0) text += "  ";
            text += pad(line[c], widths[c], right[c]);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out << text << "\n";
    };
    writeRow(header);
    bool unrankedHeading = false;
    for (std::size_t r = 0; r < cells.size(); ++r) {
        // The heading is printed at most once, just before the first row that is not ranked.
        if (!report.rows[r].ranked() && !unrankedHeading) {
            out << "  not ranked (failed, a likelihood without a maximum, or a mirrored limit):\n";
            unrankedHeading = true;
        }
        writeRow(cells[r]);
        // `details` only has entries in narrow mode, which is the only mode that reads it.
        if (!wide) out << wrapped(details[r], 6, 100);
        if (!alsos[r].empty()) out << wrapped(alsos[r], 6, 100);
    }
    out << "\n" << report.recommendation << "\n";
    out << "\nNote: " << footnote(report) << "\n";
}

void writeJson(std::ostream& out, const ReportView& report) {
    using Json = nlohmann::ordered_json;
    const SampleView& s = report.sample;
    const bool counts = s.kind == SIMINPUT_KIND_COUNTS;
    Json rows = Json::array();
    for (const RowView& row : report.rows) {
        const std::vector<std::string> names = parameterNames(row.family);
        Json statistics, pValues;
        if (counts) {
            // The keys of "statistics" and "p_values" depend on the sample's kind: chi_square and
            // degrees for counts, ks, ad and cvm otherwise.
            statistics = {{"chi_square", number(row.statistics[0])}, {"degrees", number(row.statistics[1])}};
            pValues = {{"chi_square", number(row.pValues[0])}};
        } else {
            statistics = {{"ks", number(row.statistics[0])},
                          {"ad", number(row.statistics[1])},
                          {"cvm", number(row.statistics[2])}};
            pValues = {{"ks", number(row.pValues[0])}, {"ad", number(row.pValues[1])}, {"cvm", number(row.pValues[2])}};
        }
        Json intervals = Json::object();
        for (std::size_t i = 0; i < names.size(); ++i) {
            // lower and upper are indexed by every parameter name, so both must have at least as
            // many entries as the family has parameters.
            intervals[names[i]] = Json::array({number(row.lower[i]), number(row.upper[i])});
        }
        Json fits = Json::array();
        for (const FitView& fit : row.fits) {
            Json entry{{"family", familyName(fit.family)},
                       {"method", methodName(fit.method)},
                       {"code", fit.code},
                       {"verdict", fit.verdict},
                       {"stopped_at", named(parameterNames(fit.family), fit.stoppedAt)},
                       {"loglik", number(fit.logLikelihood)}};
            if (fit.mirroredLaw()) {
                const int32_t family =
                    fit.limit == SIMINPUT_LIMIT_MIRRORED_GAMMA ? SIMINPUT_FAMILY_GAMMA : SIMINPUT_FAMILY_LOGNORMAL;
                entry["mirrored_fit"] = named(parameterNames(family), fit.mirrored);
            }
            fits.push_back(entry);
        }
        const std::string kind = pValueKind(row);
        // Rows that are not ranked get a null rank.
        rows.push_back(Json{{"rank", row.ranked() ? Json(row.rank) : Json(nullptr)},
                            {"family", familyName(row.family)},
                            {"family_code", row.family},
                            {"method", methodName(row.method)},
                            {"method_code", row.method},
                            {"parameters", named(names, row.parameters)},
                            {"estimated", row.estimated},
                            {"code", row.code},
                            {"meaning", row.meaning},
                            {"loglik", number(row.logLikelihood)},
                            {"aic", number(row.aic)},
                            {"bic", number(row.bic)},
                            {"statistics", statistics},
                            {"p_values", pValues},
                            {"p_value_kind", kind.empty() ? Json(nullptr) : Json(kind)},
                            {"replicates_requested", row.requested},
                            {"replicates", row.replicates},
                            {"standard_errors", named(names, row.se)},
                            {"intervals", intervals},
                            {"fits", fits}});
    }
    // With no recommended row, the row, family, method and parameters of the recommendation are
    // all null; the reason and text are still written.
    const RowView* chosen = report.recommendedRow();
    Json recommendation{
        {"reason", reasonName(report.reason)},
        {"row", chosen != nullptr ? Json(report.recommended) : Json(nullptr)},
        {"rejected_row", report.rejected >= 0 ? Json(report.rejected) : Json(nullptr)},
        {"distance", number(report.distance)},
        {"family", chosen != nullptr ? Json(familyName(chosen->family)) : Json(nullptr)},
        {"method", chosen != nullptr ? Json(methodName(chosen->method)) : Json(nullptr)},
        {"parameters", chosen != nullptr ? named(parameterNames(chosen->family), chosen->parameters) : Json(nullptr)},
        {"text", report.recommendation}};
    Json document{{"sample",
                   {{"source", s.source},
                    {"n", s.n},
                    {"distinct", s.distinct},
                    {"kind", counts ? "counts" : "continuous"},
                    {"mean", number(s.mean)},
                    {"sd", number(s.sd)},
                    {"minimum", number(s.minimum)},
                    {"maximum", number(s.maximum)},
                    {"resolution", s.resolution > 0.0 ? number(s.resolution) : Json(nullptr)},
                    {"location", number(s.location)}}},
                  {"rank_key", rankKeyName(report.rankKey)},
                  {"replicates", report.replicates},
                  {"seed", report.seed},
                  {"rows", rows},
                  {"recommendation", recommendation}};
    // Indented by two spaces and ended with a newline.
    out << document.dump(2) << "\n";
}

void writeCsv(std::ostream& out, const ReportView& report) {
    // The header is fixed: four parameter slots, each holding a name and a value, whatever the
    // family has.
    out << "rank,family,method,code,meaning,estimated";
    for (int i = 1; i <= 4; ++i) out << ",param" << i << ",value" << i;
    out << ",loglik,aic,bic,ks,ad,cvm,chi_square,degrees,p_ks,p_ad,p_cvm,p_chi_square,p_value_kind,"
           "replicates_requested,replicates";
    for (int i = 1; i <= 4; ++i) out << ",se" << i << ",lower" << i << ",upper" << i;
    out << ",fits,recommended\n";
    // Seventeen significant digits are enough to read a double back exactly; NaN gives an empty
    // field, and infinities give "inf" or "-inf".
    auto cell = [](double value) { return std::isnan(value) ? std::string() : formatNumber(value, 17); };
    // Quoting keeps the commas inside the meaning and the fit list within a single field.
    auto quoted = [](const std::string& text) { return "\"" + text + "\""; };
    const bool counts = report.sample.kind == SIMINPUT_KIND_COUNTS;
    for (std::size_t r = 0; r < report.rows.size(); ++r) {
        const RowView& row = report.rows[r];
        out << (row.ranked() ? std::to_string(row.rank) : "") << "," << familyName(row.family) << ","
            << methodName(row.method) << "," << row.code << "," << quoted(row.meaning) << "," << row.estimated;
        const std::vector<std::string> names = parameterNames(row.family);
        for (std::size_t i = 0; i < 4; ++i) {
            // A slot beyond the family's parameters gets two empty fields, so the number of
            // columns is the same for every row.
            out << "," << (i < names.size() ? names[i] + "," + cell(row.parameters[i]) : ",");
        }
        out << "," << cell(row.logLikelihood) << "," << cell(row.aic) << "," << cell(row.bic);
        const double none = kNaN;
        const auto& st = row.statistics;
        const auto& p = row.pValues;
        // A counts row fills chi_square, degrees and p_chi_square and leaves ks, ad, cvm and their
        // p-values empty; a continuous row does the opposite.
        out << "," << cell(counts ? none : st[0]) << "," << cell(counts ? none : st[1]) << ","
            << cell(counts ? none : st[2]) << "," << cell(counts ? st[0] : none) << "," << cell(counts ? st[1] : none)
            << "," << cell(counts ? none : p[0]) << "," << cell(counts ? none : p[1]) << ","
            << cell(counts ? none : p[2]) << "," << cell(counts ? p[0] : none) << "," << pValueKind(row) << ","
            << row.requested << "," << row.replicates;
        for (std::size_t i = 0; i < 4; ++i) {
            if (i < names.size()) {
                // se, lower and upper are indexed by every parameter name, so each must have at
                // least that many entries.
                out << "," << cell(row.se[i]) << "," << cell(row.lower[i]) << "," << cell(row.upper[i]);
            } else {
                out << ",,,";
            }
        }
        // The flag is "true" only for the row whose index equals report.recommended.
        out << "," << quoted(fitList(row)) << "," << (int32_t(r) == report.recommended ? "true" : "false") << "\n";
    }
}

}  // namespace siminput::tool
