// Ranking and the three output formats of `siminput fit`.
#include "report.h"

#include <algorithm>
#include <cmath>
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

std::string fitLabel(const FitOutcome& outcome) {
    return outcome.fit->family->name + " " + outcome.fit->method;
}

std::string parameterList(const FitOutcome& outcome, const std::string& separator) {
    std::string text;
    const std::vector<std::string>& names = outcome.fit->family->parameters;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += separator;
        text += names[i] + " " + formatNumber(outcome.parameters[i]);
    }
    return text;
}

std::string resultText(const FitOutcome& outcome) {
    if (outcome.success()) return "ok (" + std::to_string(outcome.code) + ")";
    return outcome.reason() + " (" + std::to_string(outcome.code) + ")";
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
        if (!outcome.success()) continue;
        successes.push_back(&outcome);
        keys.push_back(keyOf(outcome, key));
    }
    for (std::size_t index : ascendingOrder(keys)) ranking.order.push_back(successes[index]);
    ranking.ranked = successes.size();
    for (const FitOutcome& outcome : outcomes) {
        if (!outcome.success()) ranking.order.push_back(&outcome);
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
    std::string text = "Recommendation: the " + best->fit->family->name + " distribution (" +
                       best->fit->method + " fit) with " + parameterList(*best, ", ") + ": lowest " +
                       keyLabel(key) + " (" + formatNumber(keyOf(*best, key)) + ")";
    if (!std::isnan(best->ksPValue)) text += ", KS p = " + formatNumber(best->ksPValue, 3);
    text += ".";
    if (best->ksPValue < 0.05 || best->adPValue < 0.05) {
        text += " Caution: even this fit is rejected at the 5% level; consider an empirical distribution.";
    }
    return text;
}

std::string footnote(const Ranking& ranking) {
    std::string text =
        "p-values are approximate: they come from the null distributions for a fully specified law, and "
        "the parameters were estimated from the same data, which makes them too large.";
    for (const FitOutcome* outcome : ranking.order) {
        if (std::isinf(outcome->ad)) {
            text += " A² is inf where the fitted distribution function is exactly 0 or 1 at a data value (a fitted "
                    "end point on a data value, or a value far out in a tail).";
            break;
        }
    }
    return text;
}

void writeTable(std::ostream& out, const SampleSummary& sample, const Ranking& ranking, RankKey key) {
    out << "Sample: " << sample.count << " values from " << sample.source << "\n";
    out << "  mean " << formatNumber(sample.mean) << ", standard deviation " << formatNumber(sample.sd)
        << ", minimum " << formatNumber(sample.minimum) << ", maximum " << formatNumber(sample.maximum) << "\n";
    out << "Ranked by " << keyLabel(key) << ", best first.\n\n";

    const std::vector<std::string> header{"rank", "fit", "parameters", "result", "log-lik", "AIC",
                                          "KS",   "p",   "A²",         "p",      "W²"};
    const std::vector<bool> right{true, false, false, false, true, true, true, true, true, true, true};
    std::vector<std::vector<std::string>> rows;
    for (std::size_t r = 0; r < ranking.order.size(); ++r) {
        const FitOutcome& o = *ranking.order[r];
        rows.push_back({r < ranking.ranked ? std::to_string(r + 1) : "-", fitLabel(o), parameterList(o, ", "),
                        resultText(o), formatNumber(o.logLikelihood, 7), formatNumber(o.aic, 7),
                        formatNumber(o.ks, 4), formatNumber(o.ksPValue, 3), formatNumber(o.ad, 4),
                        formatNumber(o.adPValue, 3), formatNumber(o.cvm, 4)});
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
        if (r == ranking.ranked && r > 0) out << "  not ranked (failed or unavailable):\n";
        writeRow(rows[r]);
    }
    out << "\n" << recommendation(ranking, key) << "\n";
    out << "\nNote: " << footnote(ranking) << "\n";
}

void writeJson(std::ostream& out, const SampleSummary& sample, const Ranking& ranking, RankKey key) {
    nlohmann::json fits = nlohmann::json::array();
    for (std::size_t r = 0; r < ranking.order.size(); ++r) {
        const FitOutcome& o = *ranking.order[r];
        nlohmann::json parameters = nlohmann::json::object();
        const std::vector<std::string>& names = o.fit->family->parameters;
        for (std::size_t i = 0; i < names.size(); ++i) parameters[names[i]] = number(o.parameters[i]);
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
            {"log_likelihood", number(o.logLikelihood)},
            {"aic", number(o.aic)},
            {"ks", {{"statistic", number(o.ks)}, {"p_value", number(o.ksPValue)}}},
            {"anderson_darling", {{"statistic", number(o.ad)}, {"p_value", number(o.adPValue)}}},
            {"cramer_von_mises", {{"statistic", number(o.cvm)}}},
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
        {"fits", fits},
        {"recommendation", recommendation(ranking, key)},
        {"note", footnote(ranking)},
    };
    out << document.dump(2) << "\n";
}

void writeCsv(std::ostream& out, const Ranking& ranking) {
    out << "rank,family,method,routine,code,ok,reason";
    for (int i = 1; i <= 4; ++i) out << ",param" << i << ",value" << i;
    out << ",log_likelihood,aic,ks,ks_p,ad,ad_p,cvm\n";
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
            << "," << cell(o.ad) << "," << cell(o.adPValue) << "," << cell(o.cvm) << "\n";
    }
}

}  // namespace siminput::tool
