// The fit command's judgement of a sample before it fits; see edge_checks.h.
#include "edge_checks.h"

#include <sstream>

#include "input.h"

namespace siminput::tool {

// Counts the places where a value differs from the one before it. This is correct only for sorted
// input. For example, [1, 1, 2, 3, 3] gives 3, and an empty sample gives 0.
std::size_t distinctValues(const std::vector<double>& sorted) {
    std::size_t distinct = sorted.empty() ? 0 : 1;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        if (sorted[i] != sorted[i - 1]) ++distinct;
    }
    return distinct;
}

// Compares distinct² with count, so no square root is needed. 100 values with 10 distinct give 100
// < 100, which is false, so they are not flagged.
bool looksDiscrete(std::size_t count, std::size_t distinct) { return distinct * distinct < count; }

void checkSampleEdges(const std::vector<double>& sorted, std::ostream& note) {
    const std::size_t distinct = distinctValues(sorted);
    // An empty sample has 0 distinct values and passes both checks. Size limits are enforced
    // elsewhere.
    if (distinct == 1) {
        std::ostringstream text;
        text << "all " << sorted.size() << " values equal " << sorted.front()
             << ": no continuous distribution describes a single value (nothing fitted)";
        throw InputError(text.str());
    }
    if (looksDiscrete(sorted.size(), distinct)) {
        note << "note: only " << distinct << " distinct values among " << sorted.size()
             << ": the data look discrete, and a continuous fit places its mass between values that never occur;"
                " fit them as discrete data (fit --discrete)\n";
    }
}

}  // namespace siminput::tool
