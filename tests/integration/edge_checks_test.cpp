// The fit command's judgement of a sample before it fits: all values equal
// is refused, few distinct values for the size is flagged as discrete, an
// ordinary (even rounded) sample passes without a note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "siminput/edge_checks.h"
#include "siminput/input.h"

namespace siminput::tool {
namespace {

TEST(EdgeChecksTest, AllValuesEqualAreRefused) {
    std::ostringstream note;
    const std::vector<double> same(40, 5.0);
    try {
        checkSampleEdges(same, note);
        FAIL() << "a constant sample was accepted";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("all 40 values equal 5"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(note.str().empty());
}

TEST(EdgeChecksTest, FewDistinctValuesForTheSizeLookDiscrete) {
    std::vector<double> dice;
    for (int i = 0; i < 5000; ++i) dice.push_back(1 + (i * 7919 % 6));
    std::sort(dice.begin(), dice.end());
    EXPECT_EQ(distinctValues(dice), 6u);
    std::ostringstream note;
    checkSampleEdges(dice, note);
    EXPECT_NE(note.str().find("6 distinct values among 5000"), std::string::npos) << note.str();
    EXPECT_NE(note.str().find("--discrete"), std::string::npos);

    // Service times rounded to a tenth: many distinct values, no note.
    std::vector<double> rounded;
    for (int i = 0; i < 5000; ++i) rounded.push_back(std::round(10.0 * (20.0 * i / 5000.0)) / 10.0);
    std::ostringstream quiet;
    checkSampleEdges(rounded, quiet);
    EXPECT_TRUE(quiet.str().empty()) << quiet.str();

    EXPECT_TRUE(looksDiscrete(100, 9));
    EXPECT_FALSE(looksDiscrete(100, 10));
    EXPECT_FALSE(looksDiscrete(10, 4));
}

}  // namespace
}  // namespace siminput::tool
