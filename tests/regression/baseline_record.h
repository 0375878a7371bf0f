// The shape of the recorded baseline table (baseline_table.h): the samples,
// and per call its export, a label naming its sample or arguments, its result
// code and the values it returned or wrote, each value exact.
#ifndef SIMINPUT_TESTS_REGRESSION_BASELINE_RECORD_H
#define SIMINPUT_TESTS_REGRESSION_BASELINE_RECORD_H

#include <cstdint>
#include <limits>

namespace siminput {
namespace baseline {

// The code of a call whose result is a double (the value is in the values).
constexpr int32_t kNoCode = std::numeric_limits<int32_t>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Cells first ... first + count - 1 of kSampleValues.
struct RecordedSample {
    const char* name;
    int32_t first;
    int32_t count;
};

// Cells first ... first + count - 1 of kOutcomeValues; `cvm` is the
// Cramer-von Mises statistic of the fitted parameters for the CvM fits whose
// parameters may change, NaN for every other call.
struct RecordedOutcome {
    const char* exportName;
    const char* label;
    int32_t code;
    int32_t first;
    int32_t count;
    double cvm;
};

}  // namespace baseline
}  // namespace siminput

#endif
