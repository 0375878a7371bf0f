// The tool's rendering of the library's fit report: the aligned table, the
// JSON document and the CSV rows.  The report's content (rows, ranking,
// bootstraps, verdicts, the recommendation) is the library's.
#ifndef SIMINPUT_TOOL_REPORT_H
#define SIMINPUT_TOOL_REPORT_H

#include <cstdint>
#include <ostream>
#include <string>

#include "fits.h"

namespace siminput::tool {

// "aic", "bic", "ks", "ad", "cvm" and their SIMINPUT_RANK_* codes; false for
// another name.
bool parseRankKey(const std::string& name, int32_t& key);
std::string rankKeyName(int32_t key);
// The key as a heading names it: "AIC", "BIC", "KS", "A²", "W²".
std::string rankKeyTitle(int32_t key);

// "aic", "best", ...: the recommendation's reason as the JSON names it.
std::string reasonName(int32_t reason);

// The footnote under the table: what the p-values are and what the marks
// of the rows mean.
std::string footnote(const ReportView& report);

// The table: by default within 100 columns (the parameters with their
// standard errors on a line under each row); `wide` puts every column in
// one row.
void writeTable(std::ostream& out, const ReportView& report, bool wide);
void writeJson(std::ostream& out, const ReportView& report);
void writeCsv(std::ostream& out, const ReportView& report);

}  // namespace siminput::tool

#endif
