// Ranking and the three output formats of `siminput fit`.
#include "report.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "stats.h"

namespace siminput::tool {

namespace {

double keyOf(const FitOutcome& outcome, RankKey key) {
    switch (key) {
        case RankKey::Aic: return outcome.aic;
        case RankKey::Ks: return outcome.ks;
        case RankKey::Ad: return outcome.ad;
        case RankKey::Cvm: return outcome.cvm;
    }
    return outcome.aic;
}

std::string keyLabel(RankKey key) {
    switch (key) {
        case RankKey::Aic: return "AIC";
        case RankKey::Ks: return "Kolmogorov-Smirnov statistic";
        case RankKey::Ad: return "Anderson-Darling statistic";
        case RankKey::Cvm: return "Cramer-von Mises statistic";
    }
    return "AIC";
}

// "name value" of each parameter of a law.
std::string namedValues(const std::vector<std::string>& names, const std::vector<double>& values,
                        const std::string& separator) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += separator;
        text += names[i] + " " + formatNumber(values[i]);
    }
    return text;
}

// The parameters of the law the fit stands for.
std::string parameterList(const FitOutcome& outcome, const std::string& separator) {
    return namedValues(outcome.law().family->parameters, outcome.lawParameters(), separator);
}

// "(location, shape, scale)".
std::string nameTuple(const std::vector<std::string>& names) {
    std::string text = "(" + names.front();
    for (std::size_t i = 1; i < names.size(); ++i) text += ", " + names[i];
    return text + ")";
}

// "the normal distribution (the limit of the gamma ML fit)",
// "the gamma distribution (ML fit)".
std::string lawDescription(const FitOutcome& outcome) {
    const std::string own = outcome.fit->family->name + " " + outcome.fit->method;
    if (outcome.limit.fit != nullptr) {
        return "the " + outcome.law().family->name + " distribution (the limit of the " + own + " fit)";
    }
    return "the " + outcome.fit->family->name + " distribution (" + outcome.fit->method + " fit)";
}

std::string resultText(const FitOutcome& outcome) {
    const std::string code = " (" + std::to_string(outcome.code) + ")";
    const std::string limit = outcome.limit.text();
    if (!limit.empty()) return limit + code;
    return (outcome.success() ? std::string("ok") : outcome.reason()) + code;
}

// Display width of UTF-8 text: one column per code point.
std::size_t displayWidth(const std::string& text) {
    std::size_t width = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) ++width;
    }
    return width;
}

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
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
        start = end == std::string::npos ? text.size() : end + 2;
        if (line.size() > indent && displayWidth(line) + 1 + displayWidth(piece) > width) {
            lines += line + "\n";
            line = std::string(indent + 2, ' ');
        } else if (line.size() > indent) {
            line += " ";
        }
        line += piece;
    }
    return lines + line + "\n";
}

bool bootstrapped(const FitOutcome& outcome) { return outcome.bootstrap.replicates > 0; }

// The p-value the report shows for statistic k (KS, A^2, W^2): the
// bootstrap's when it ran, else the approximate one (none for W^2).
double shownPValue(const FitOutcome& outcome, int k) {
    // A likelihood without a maximum: the statistics at an arbitrary point
    // test nothing.
    if (outcome.limit.unbounded() || outcome.limit.mirrored()) return std::numeric_limits<double>::quiet_NaN();
    if (bootstrapped(outcome)) return outcome.bootstrap.pValues[std::size_t(k)];
    if (k == 0) return outcome.ksPValue;
    if (k == 1) return outcome.adPValue;
    return std::numeric_limits<double>::quiet_NaN();
}

// The smallest p-value shown for a fit (NaN when none).
double smallestPValue(const FitOutcome& outcome) {
    double smallest = std::numeric_limits<double>::quiet_NaN();
    for (int k = 0; k < 3; ++k) {
        double p = shownPValue(outcome, k);
        if (!std::isnan(p) && !(p >= smallest)) smallest = p;
    }
    return smallest;
}

// "value ± se" with three significant digits, the value alone without a
// standard error.
std::string valueWithError(const FitOutcome& outcome, std::size_t i) {
    std::string text = formatNumber(outcome.lawParameters()[i], 3);
    if (i < outcome.bootstrap.se.size() && !std::isnan(outcome.bootstrap.se[i])) {
        text += "±" + formatNumber(outcome.bootstrap.se[i], 2);
    }
    return text;
}

nlohmann::json number(double value) {
    if (std::isfinite(value)) return value;
    return nullptr;
}

}  // namespace

bool parseRankKey(const std::string& name, RankKey& key) {
    if (name == "aic") {
        key = RankKey::Aic;
    } else if (name == "ks") {
        key = RankKey::Ks;
    } else if (name == "ad") {
        key = RankKey::Ad;
    } else if (name == "cvm") {
        key = RankKey::Cvm;
    } else {
        return false;
    }
    return true;
}

std::string rankKeyName(RankKey key) {
    switch (key) {
        case RankKey::Aic: return "aic";
        case RankKey::Ks: return "ks";
        case RankKey::Ad: return "ad";
        case RankKey::Cvm: return "cvm";
    }
    return "aic";
}

std::string rankKeyTitle(RankKey key) {
    switch (key) {
        case RankKey::Aic: return "AIC";
        case RankKey::Ks: return "KS";
        case RankKey::Ad: return "A²";
        case RankKey::Cvm: return "W²";
    }
    return "AIC";
}

SampleSummary summarise(const std::string& source, const std::vector<double>& sorted) {
    SampleSummary summary;
    summary.source = source;
    summary.count = sorted.size();
    if (sorted.empty()) return summary;
    double sum = 0.0;
    for (double x : sorted) sum += x;
    summary.mean = sum / double(sorted.size());
    double squares = 0.0;
    for (double x : sorted) squares += (x - summary.mean) * (x - summary.mean);
    summary.sd = sorted.size() > 1 ? std::sqrt(squares / double(sorted.size() - 1)) : 0.0;
    summary.minimum = sorted.front();
    summary.maximum = sorted.back();
    return summary;
}

Ranking rankFits(const std::vector<FitOutcome>& outcomes, RankKey key) {
    std::vector<double> keys;
    std::vector<const FitOutcome*> successes;
    Ranking ranking;
    for (const FitOutcome& outcome : outcomes) {
        if (!outcome.ranked()) continue;
        successes.push_back(&outcome);
        keys.push_back(keyOf(outcome, key));
    }
    for (std::size_t index : ascendingOrder(keys)) ranking.order.push_back(successes[index]);
    ranking.ranked = successes.size();
    for (const FitOutcome& outcome : outcomes) {
        if (!outcome.ranked()) ranking.order.push_back(&outcome);
    }
    return ranking;
}

std::string recommendation(const Ranking& ranking, RankKey key) {
    const FitOutcome* best = nullptr;
    if (ranking.ranked > 0 && !std::isnan(keyOf(*ranking.order.front(), key)) &&
        std::isfinite(keyOf(*ranking.order.front(), key))) {
        best = ranking.order.front();
    }
    if (best == nullptr) return "Recommendation: none: no fit succeeded with a finite " + keyLabel(key) + ".";
    std::string text = "Recommendation: " + lawDescription(*best) + " with " + parameterList(*best, ", ") +
                       ": lowest " + keyLabel(key) + " (" + formatNumber(keyOf(*best, key)) + ")";
    const double smallest = smallestPValue(*best);
    const std::string kind = bootstrapped(*best) ? "bootstrap" : "approximate";
    if (!std::isnan(smallest)) text += ", smallest " + kind + " p = " + formatNumber(smallest, 3);
    text += ".";
    if (smallest < 0.05) {
        text += " Caution: the " + kind + " tests reject this fit at the 5% level";
        const FitOutcome* kept = nullptr;
        for (std::size_t r = 1; r < ranking.ranked && kept == nullptr; ++r) {
            const FitOutcome* candidate = ranking.order[r];
            if (std::isfinite(keyOf(*candidate, key)) && smallestPValue(*candidate) >= 0.05) kept = candidate;
        }
        if (kept != nullptr) {
            text += "; the best-ranked fit they do not reject is " + lawDescription(*kept) + " (" +
                    parameterList(*kept, ", ") + ").";
        } else {
            text += ", and every other fit too; consider an empirical distribution.";
        }
    }
    return text;
}

std::string footnote(const Ranking& ranking) {
    std::string text;
    bool reduced = false;
    int32_t replicates = 0;
    for (std::size_t r = 0; r < ranking.ranked; ++r) {
        const Bootstrap& b = ranking.order[r]->bootstrap;
        replicates = std::max(replicates, b.requested);
    }
    if (replicates > 0) {
        text = "p-values and standard errors from a parametric bootstrap of " + std::to_string(replicates) +
               " replicates per fit: samples drawn from the fitted law, the parameters re-estimated by the same "
               "method on each, the statistics recomputed with them.";
        for (std::size_t r = 0; r < ranking.ranked; ++r) {
            const FitOutcome& o = *ranking.order[r];
            if (o.bootstrap.requested < replicates) {
                text += std::string(reduced ? "," : " Fewer replicates where a refit is slow:") + " " +
                        o.label() + " " + std::to_string(o.bootstrap.requested);
                reduced = true;
            }
        }
        if (reduced) text += ".";
    } else {
        text = "p-values are approximate (--boot 0): they come from the null distributions for a fully specified "
               "law, and the parameters were estimated from the same data, which makes them too large.";
    }
    bool limit = false, unbounded = false, mirrored = false;
    for (const FitOutcome* outcome : ranking.order) {
        limit = limit || outcome->limit.fit != nullptr;
        unbounded = unbounded || outcome->limit.unbounded();
        mirrored = mirrored || outcome->limit.mirrored();
    }
    if (limit) {
        text += " \"→ law\": the fit heads to an edge of its family, where it becomes that law (its likelihood "
                "rises toward it, or cannot be told from it); the row is that law, with its own maximum-likelihood "
                "parameters, and the fit's stopping point is an arbitrary point on the way.";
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
    for (const FitOutcome* outcome : ranking.order) {
        if (std::isinf(outcome->ad)) {
            text += " A² is inf where the fitted distribution function is exactly 0 or 1 at a data value (a fitted "
                    "end point on a data value, or a value far out in a tail).";
            break;
        }
    }
    return text;
}

void writeTable(std::ostream& out, const SampleSummary& sample, const Ranking& ranking, RankKey key, bool wide) {
    out << "Sample: " << sample.count << " values from " << sample.source << "\n";
    out << "  mean " << formatNumber(sample.mean) << ", standard deviation " << formatNumber(sample.sd)
        << ", minimum " << formatNumber(sample.minimum) << ", maximum " << formatNumber(sample.maximum) << "\n";
    out << "Ranked by " << keyLabel(key) << ", best first";
    if (sample.bootstrap > 0) {
        out << "; p-values by parametric bootstrap (" << sample.bootstrap << " replicates, seed " << sample.seed
            << ")";
    } else {
        out << "; approximate p-values";
    }
    out << ".\n\n";

    std::vector<std::string> header{"rank", "fit", "AIC", "KS", "p", "A²", "p", "W²", "p"};
    std::vector<bool> right{true, false, true, true, true, true, true, true, true};
    if (wide) {
        header.insert(header.begin() + 2, {"parameters ± SE [95% interval]", "result", "log-lik"});
        right.insert(right.begin() + 2, {false, false, true});
    }
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> details, stops;
    for (std::size_t r = 0; r < ranking.order.size(); ++r) {
        const FitOutcome& o = *ranking.order[r];
        std::vector<std::string> row{r < ranking.ranked ? std::to_string(r + 1) : "-", o.label(),
                                     formatNumber(o.aic, 7),   formatNumber(o.ks, 3),
                                     formatNumber(shownPValue(o, 0), 2), formatNumber(o.ad, 3),
                                     formatNumber(shownPValue(o, 1), 2), formatNumber(o.cvm, 3),
                                     formatNumber(shownPValue(o, 2), 2)};
        std::string parameters;
        const std::vector<std::string>& names = o.law().family->parameters;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0) parameters += ", ";
            parameters += (wide ? names[i] + " " : std::string()) + valueWithError(o, i);
            if (wide && i < o.bootstrap.lower.size() && !std::isnan(o.bootstrap.lower[i])) {
                parameters += " [" + formatNumber(o.bootstrap.lower[i], 3) + ", " +
                              formatNumber(o.bootstrap.upper[i], 3) + "]";
            }
        }
        if (wide) {
            row.insert(row.begin() + 2, {parameters, resultText(o), formatNumber(o.logLikelihood, 7)});
        } else {
            std::string detail = nameTuple(names) + " = " + parameters;
            if (!o.ranked()) detail += "; " + resultText(o);
            details.push_back(detail);
        }
        if (o.limit.fit != nullptr) {
            // Where the fit itself stopped, on its way to the limit.
            std::string stopped = "the " + o.fit->family->name + " " + o.fit->method + " fit stopped at " +
                                  nameTuple(o.fit->family->parameters) + " =";
            for (std::size_t i = 0; i < o.parameters.size(); ++i) {
                stopped += (i > 0 ? ", " : " ") + formatNumber(o.parameters[i], 3);
            }
            if (!o.success()) stopped += " (" + o.reason() + ", " + std::to_string(o.code) + ")";
            if (wide) {
                row[2] += "; " + stopped;
            } else {
                stops.push_back(stopped);
            }
        } else {
            stops.emplace_back();
        }
        rows.push_back(row);
    }
    std::vector<std::size_t> widths(header.size());
    for (std::size_t c = 0; c < header.size(); ++c) {
        widths[c] = displayWidth(header[c]);
        for (const auto& row : rows) widths[c] = std::max(widths[c], displayWidth(row[c]));
    }
    auto writeRow = [&](const std::vector<std::string>& cells) {
        std::string line;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0) line += "  ";
            line += pad(cells[c], widths[c], right[c]);
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    };
    writeRow(header);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r == ranking.ranked && r > 0) {
            out << "  not ranked (failed, a likelihood without a maximum, or a mirrored limit):\n";
        }
        writeRow(rows[r]);
        if (!wide) out << wrapped(details[r], 6, 100);
        if (!wide && !stops[r].empty()) out << wrapped(stops[r], 6, 100);
    }
    out << "\n" << recommendation(ranking, key) << "\n";
    out << "\nNote: " << footnote(ranking) << "\n";
}

void writeJson(std::ostream& out, const SampleSummary& sample, const Ranking& ranking, RankKey key) {
    nlohmann::json fits = nlohmann::json::array();
    for (std::size_t r = 0; r < ranking.order.size(); ++r) {
        const FitOutcome& o = *ranking.order[r];
        nlohmann::json parameters = nlohmann::json::object();
        for (std::size_t i = 0; i < o.fit->family->parameters.size(); ++i) {
            parameters[o.fit->family->parameters[i]] = number(o.parameters[i]);
        }
        // The fit's place in its family; the measures and the bootstrap
        // below are those of the limiting law where there is one.
        nlohmann::json limit = nullptr;
        if (o.limit.judged) {
            nlohmann::json limitParameters = nlohmann::json::object();
            nlohmann::json family = nullptr;
            const Fit* named = o.limit.namedFit();
            if (named != nullptr) {
                family = o.limit.lawName();
                const std::vector<std::string>& limitNames = named->family->parameters;
                for (std::size_t i = 0; i < limitNames.size(); ++i) {
                    limitParameters[limitNames[i]] = number(o.limit.parameters[i]);
                }
            }
            limit = {{"code", o.limit.code},
                     {"family", family},
                     {"text", o.limit.text()},
                     {"parameters", limitParameters},
                     {"fit_log_likelihood", number(o.ownLogLikelihood)}};
        }
        const std::vector<std::string>& names = o.law().family->parameters;
        const Bootstrap& b = o.bootstrap;
        nlohmann::json uncertainty = nlohmann::json::object();
        for (std::size_t i = 0; i < names.size() && i < b.se.size(); ++i) {
            uncertainty[names[i]] = {{"se", number(b.se[i])}, {"lower", number(b.lower[i])},
                                     {"upper", number(b.upper[i])}};
        }
        nlohmann::json entry{
            {"rank", r < ranking.ranked ? nlohmann::json(r + 1) : nlohmann::json(nullptr)},
            {"family", o.fit->family->name},
            {"method", o.fit->method},
            {"routine", o.fit->routine},
            // Every fit is in the library the tool links; readers of the
            // document may still test the field.
            {"available", true},
            {"code", o.code},
            {"ok", o.success()},
            {"reason", o.reason()},
            {"parameters", parameters},
            {"limit", limit},
            {"log_likelihood", number(o.logLikelihood)},
            {"aic", number(o.aic)},
            {"ks", {{"statistic", number(o.ks)}, {"p_value", number(o.ksPValue)}}},
            {"anderson_darling", {{"statistic", number(o.ad)}, {"p_value", number(o.adPValue)}}},
            {"cramer_von_mises", {{"statistic", number(o.cvm)}}},
            {"bootstrap",
             {{"replicates_requested", b.requested},
              {"replicates", b.replicates},
              {"ks_p_value", number(b.replicates > 0 ? b.pValues[0] : NAN)},
              {"anderson_darling_p_value", number(b.replicates > 0 ? b.pValues[1] : NAN)},
              {"cramer_von_mises_p_value", number(b.replicates > 0 ? b.pValues[2] : NAN)},
              {"parameters", uncertainty}}},
        };
        fits.push_back(entry);
    }
    nlohmann::json document{
        {"sample",
         {{"source", sample.source},
          {"n", sample.count},
          {"mean", number(sample.mean)},
          {"sd", number(sample.sd)},
          {"min", number(sample.minimum)},
          {"max", number(sample.maximum)}}},
        {"rank_by", rankKeyName(key)},
        {"bootstrap", {{"replicates", sample.bootstrap}, {"seed", sample.seed}}},
        {"fits", fits},
        {"recommendation", recommendation(ranking, key)},
        {"note", footnote(ranking)},
    };
    out << document.dump(2) << "\n";
}

void writeCsv(std::ostream& out, const Ranking& ranking) {
    out << "rank,family,method,routine,code,ok,reason";
    for (int i = 1; i <= 4; ++i) out << ",param" << i << ",value" << i;
    out << ",log_likelihood,aic,ks,ks_p,ad,ad_p,cvm,boot_replicates,ks_boot_p,ad_boot_p,cvm_boot_p";
    for (int i = 1; i <= 4; ++i) out << ",se" << i << ",lower" << i << ",upper" << i;
    out << ",limit_code,limit_family";
    for (int i = 1; i <= 3; ++i) out << ",limit_param" << i << ",limit_value" << i;
    out << "\n";
    auto cell = [](double value) { return std::isnan(value) ? std::string() : formatNumber(value, 17); };
    for (std::size_t r = 0; r < ranking.order.size(); ++r) {
        const FitOutcome& o = *ranking.order[r];
        out << (r < ranking.ranked ? std::to_string(r + 1) : "") << "," << o.fit->family->name << ","
            << o.fit->method << "," << o.fit->routine << "," << o.code
            << "," << (o.success() ? "true" : "false") << ",\"" << o.reason() << "\"";
        const std::vector<std::string>& names = o.fit->family->parameters;
        for (std::size_t i = 0; i < 4; ++i) {
            if (i < names.size()) {
                out << "," << names[i] << "," << cell(o.parameters[i]);
            } else {
                out << ",,";
            }
        }
        out << "," << cell(o.logLikelihood) << "," << cell(o.aic) << "," << cell(o.ks) << "," << cell(o.ksPValue)
            << "," << cell(o.ad) << "," << cell(o.adPValue) << "," << cell(o.cvm);
        const Bootstrap& b = o.bootstrap;
        out << "," << b.replicates;
        for (int k = 0; k < 3; ++k) out << "," << (b.replicates > 0 ? cell(b.pValues[std::size_t(k)]) : "");
        for (std::size_t i = 0; i < 4; ++i) {
            if (i < b.se.size()) {
                out << "," << cell(b.se[i]) << "," << cell(b.lower[i]) << "," << cell(b.upper[i]);
            } else {
                out << ",,,";
            }
        }
        const Limit& limit = o.limit;
        const Fit* named = limit.namedFit();
        out << "," << (limit.judged ? std::to_string(limit.code) : "") << "," << limit.lawName();
        for (std::size_t i = 0; i < 3; ++i) {
            if (named != nullptr && i < limit.parameters.size()) {
                out << "," << named->family->parameters[i] << "," << cell(limit.parameters[i]);
            } else {
                out << ",,";
            }
        }
        out << "\n";
    }
}

}  // namespace siminput::tool
