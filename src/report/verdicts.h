// The report's words: the verdict of each fit and the recommendation as a
// sentence, written once here for every front end.
#ifndef SIMINPUT_REPORT_VERDICTS_H
#define SIMINPUT_REPORT_VERDICTS_H

#include <cstdint>
#include <string>

#include "report/report.h"

namespace siminput {

// What a result code of the given FitCodeKind kind and detail says: "ok",
// "iteration limit reached", ...
std::string codeVerdict(int32_t kind, int32_t detail, int32_t code);

// A fit's verdict: where it heads ("→ normal", "→ mirrored gamma",
// "unbounded: location at the minimum") or what its code says.
std::string fitVerdict(const FitRecord& fit);

// The recommendation and its reason in one or two sentences.
std::string recommendationText(const Report& report);

}  // namespace siminput

#endif
