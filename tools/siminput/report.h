// The report of `siminput fit`: ranking of the fits, the aligned table, the
// JSON document and the CSV rows, the recommendation and the footnote.
#ifndef SIMINPUT_TOOL_REPORT_H
#define SIMINPUT_TOOL_REPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "fits.h"

namespace siminput::tool {

enum class RankKey { Aic, Ks, Ad, Cvm };

// "aic", "ks", "ad", "cvm"; false for another name.
bool parseRankKey(const std::string& name, RankKey& key);
std::string rankKeyName(RankKey key);
// The key as a heading names it: "AIC", "KS", "A²", "W²".
std::string rankKeyTitle(RankKey key);

struct SampleSummary {
    std::string source;  // what was read, for the heading
    std::size_t count = 0;
    double mean = 0.0;
    double sd = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    int bootstrap = 0;  // replicates asked for; 0: approximate p-values
    int seed = 1;
};

SampleSummary summarise(const std::string& source, const std::vector<double>& sorted);

// The successful fits in rank order (best first), then the others in their
// listing order.  `ranked` is the number of successful fits at the front.
struct Ranking {
    std::vector<const FitOutcome*> order;
    std::size_t ranked = 0;
};

Ranking rankFits(const std::vector<FitOutcome>& outcomes, RankKey key);

// The one-line recommendation for the best-ranked fit; with the bootstrap,
// a best fit that one of its tests rejects at 5 % is flagged and the
// best-ranked fit no test rejects is named.
std::string recommendation(const Ranking& ranking, RankKey key);

// The footnote under every report.
std::string footnote(const Ranking& ranking);

// The table: by default within 100 columns (the parameters with their
// standard errors on a line under each fit); `wide` puts every column in
// one row.
void writeTable(std::ostream& out, const SampleSummary& sample, const Ranking& ranking, RankKey key, bool wide);
void writeJson(std::ostream& out, const SampleSummary& sample, const Ranking& ranking, RankKey key);
void writeCsv(std::ostream& out, const Ranking& ranking);

}  // namespace siminput::tool

#endif
