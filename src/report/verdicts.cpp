// The report's words: what a fit's result says ("ok", "→ normal",
// "unbounded: location at the minimum", ...) and the recommendation as a
// sentence, so that every front end shows the same texts.
#include "report/verdicts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "siminput.h"

namespace siminput {

namespace {

// NaN prints as "-" and infinities as "inf" or "-inf", so these never depend on the platform's
// printf spelling. Other values use %g with `digits` significant digits: 0.0712345678 gives
// "0.0712346", and 1234567 gives "1.23457e+06".
std::string number(double value, int digits = 6) {
    if (std::isnan(value)) return "-";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    return buffer;
}

// Any rank other than the four named keys falls to "AIC", including AIC's own constant.
std::string keyName(int32_t rank) {
    switch (rank) {
        case SIMINPUT_RANK_KS: return "Kolmogorov-Smirnov statistic";
        case SIMINPUT_RANK_AD: return "Anderson-Darling statistic";
        case SIMINPUT_RANK_CVM: return "Cramer-von Mises statistic";
        case SIMINPUT_RANK_BIC: return "BIC";
        default: return "AIC";
    }
}

// "the gamma distribution (ML fit) with location 0.07, shape 2.47, scale 0.84".
std::string lawWithParameters(const ReportRow& row) {
    const FamilyLaw& law = *familyLaw(row.family);
    std::string text = std::string("the ") + law.name + " distribution (" + registryMethodName(row.lawFit->method) +
                       " fit) with ";
    for (int32_t j = 0; j < law.parameterCount; ++j) {
        if (j > 0) text += ", ";
        text += std::string(law.parameterNames[j]) + " " + number(row.params[j]);
    }
    return text;
}

// Starts at NaN. `!(p >= smallest)` is true whenever smallest is NaN, so the first non-NaN p is
// taken, and after that only smaller ones replace it. For example, {NaN, 0.3, 0.12} gives 0.12,
// while all-NaN gives "-".
std::string smallestPValue(const ReportRow& row) {
    double smallest = NAN;
    for (double p : row.pvalues) {
        if (!std::isnan(p) && !(p >= smallest)) smallest = p;
    }
    return number(smallest, 3);
}

}  // namespace

// `detail` matters for only two kinds. For the outside-domain kind, 2 means NaN at the iteration
// limit. For the conjugate-gradient kind it is the iteration count: 17 gives "NaN result after 17
// iterations". Unknown kinds fall through and show the raw code.
std::string codeVerdict(int32_t kind, int32_t detail, int32_t code) {
    switch (kind) {
        case SIMINPUT_CODE_SUCCESS: return "ok";
        case SIMINPUT_CODE_REFUSED: return "refused: sample size or location";
        case SIMINPUT_CODE_UNUSABLE_START: return "unusable starting values";
        case SIMINPUT_CODE_WORSE_THAN_START: return "ended worse than its start";
        case SIMINPUT_CODE_ITERATION_LIMIT: return "iteration limit reached";
        case SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN:
            return detail == 2 ? "NaN result at the iteration limit" : "ended outside the domain or NaN";
        case SIMINPUT_CODE_LINE_SEARCH_NAN: return "NaN result after a line-search failure";
        case SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN: return "NaN result after " + std::to_string(detail) + " iterations";
        case SIMINPUT_CODE_RAISED_ERROR: return "error raised in the library";
        default: break;
    }
    return "failed (code " + std::to_string(code) + ")";
}

// The limit judgement wins over the fit's code. The unbounded and mirrored limits are matched
// first. Any other positive limit is read as a family, whose name follows the arrow; 0 and -1 fall
// through to the code's words.
std::string fitVerdict(const FitRecord& fit) {
    switch (fit.limit) {
        case SIMINPUT_LIMIT_UNBOUNDED:
            return fit.upperEnd ? "unbounded: upper end at the maximum" : "unbounded: location at the minimum";
        case SIMINPUT_LIMIT_MIRRORED_GAMMA: return "→ mirrored gamma";
        case SIMINPUT_LIMIT_MIRRORED_LOGNORMAL: return "→ mirrored lognormal";
        default: break;
    }
    if (fit.limit > 0) return std::string("→ ") + familyLaw(fit.limit)->name;
    return codeVerdict(fit.kind, fit.detail, fit.code);
}

std::string recommendationText(const Report& report) {
    const Recommendation& choice = report.recommendation;
    const int32_t rank = report.options.rank;
    const std::string key = keyName(rank);
    // Only the NONE reason leaves `choice.row` unread; every other branch below indexes `rows` by
    // it.
    if (choice.reason == SIMINPUT_RECOMMEND_NONE) {
        // If bootstrap was requested and some ranked, successful row still has a finite key, the
        // missing recommendation is put down to too few replicates. Otherwise it is put down to no
        // finite key at all.
        const bool untestable = report.options.replicates > 0 &&
                                std::any_of(report.rows.begin(), report.rows.end(), [&](const ReportRow& row) {
                                    return row.rank > 0 && row.kind == SIMINPUT_CODE_SUCCESS &&
                                           std::isfinite(rankKey(row, rank));
                                });
        if (untestable) {
            return "Recommendation: none: no law's bootstrap could reject it (fewer than 20 successful "
                   "replicates, so no p-value can fall below 0.05); ask for more replicates.";
        }
        return "Recommendation: none: no fit ended at a maximum with a finite " + key + ".";
    }
    const ReportRow& row = report.rows[static_cast<std::size_t>(choice.row)];
    const std::string law = lawWithParameters(row);
    const std::string value = number(rankKey(row, rank));
    switch (choice.reason) {
        case SIMINPUT_RECOMMEND_UNTESTED:
            return "Recommendation: " + law + ": lowest " + key + " (" + value +
                   "); untested: without a bootstrap the p-values are those of a fully specified law, too large "
                   "where the parameters were estimated from the same values.";
        case SIMINPUT_RECOMMEND_BEST:
            return "Recommendation: " + law + ": lowest " + key + " (" + value +
                   "), and no bootstrap test rejects it at 5% (smallest p = " + smallestPValue(row) + ").";
        // NEXT also reads `choice.rejected`, the better-ranked row that was rejected, and prints
        // `distance` as the key gap between the two rows.
        case SIMINPUT_RECOMMEND_NEXT: {
            const ReportRow& best = report.rows[static_cast<std::size_t>(choice.rejected)];
            return "Recommendation: " + law + ": the best-ranked law no bootstrap test rejects at 5% (" + key + " " +
                   value + ", smallest p = " + smallestPValue(row) + "). The best-ranked law, " +
                   lawWithParameters(best) + ", is rejected (smallest p = " + smallestPValue(best) + "); it is " +
                   number(choice.distance, 3) + " " + key + " units better.";
        }
        // This covers every reason not named above, and it still reads `choice.row` as the
        // best-ranked law.
        default:
            return "Recommendation: none: the bootstrap tests reject every law at 5%. The best-ranked is " + law +
                   " (" + key + " " + value + ", smallest p = " + smallestPValue(row) +
                   "); consider the empirical distribution of the sample instead.";
    }
}

}  // namespace siminput
