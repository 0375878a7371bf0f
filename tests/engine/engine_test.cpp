// The shared engine: its words against an independent MT19937, the uniform
// formed from two of them, re-seeding, UnifMT, and the exports as a host
// calls them.
#include <cctype>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "engine/stream_helpers.h"
#include "siminput.h"

namespace siminput {
namespace {

using testing::reference;
using testing::seekStream;

// The first six words are pinned as literals, so a fault shared by both generators would still
// show. The loop then compares every word up to ten full regenerations of the kWords-word state
// plus three, which checks each refill of the buffer.
TEST(MersenneTwister, MatchesTheReferenceGeneratorAcrossManyRegenerations) {
    MersenneTwister engine(123);
    std::mt19937 independent(123);
    const uint32_t firstSix[] = {2991312382u, 3062119789u, 1228959102u, 1840268610u, 974319580u, 2967327842u};
    for (uint32_t expected : firstSix) {
        EXPECT_EQ(engine(), expected);
        // This advances the independent generator in step, so both are at the same index when the
        // loop below starts comparing.
        independent();
    }
    for (int i = 6; i < 10 * MersenneTwister::kWords + 3; ++i) ASSERT_EQ(engine(), independent()) << "output " << i;
}

TEST(MersenneTwister, ReseedingRestartsTheOutputs) {
    for (uint32_t seed : {0u, 1u, 123u, 4357u, 0xffffffffu}) {
        MersenneTwister engine(7);
        // A thousand draws leave the engine partway through its buffer. The match below holds only
        // if reseed also restarts the read position, not just the state words.
        for (int i = 0; i < 1000; ++i) engine();
        engine.reseed(seed);
        std::mt19937 independent(seed);
        // Two full buffers are compared, so the first regeneration after reseeding is checked as
        // well.
        for (int i = 0; i < 2 * MersenneTwister::kWords; ++i) ASSERT_EQ(engine(), independent()) << "seed " << seed;
    }
}

TEST(RanMT, PinnedStreamValues) {
    iniciaMT();
    EXPECT_EQ(ranMT(), 0.7129553215802807);
    EXPECT_EQ(ranMT(), 0.4284709250289339);
    EXPECT_EQ(ranMT(), 0.6908848514377258);
    // The first value is 6421730641201529 * 2^-53, from outputs 2991312382 and 3062119789.
    iniciaMT();
    // 0x1p-53 is exact, so this compares the 53-bit construction bit for bit.
    EXPECT_EQ(ranMT(), 6421730641201529.0 * 0x1p-53);
    // Position 1000 lies beyond three regenerations (uniform 1001, from scripts/engine_reference.py).
    seekStream(1000);
    EXPECT_EQ(ranMT(), 0.5452662676297814);
}

TEST(RanMT, FollowsTheIndependentStreamAndStaysInTheUnitInterval) {
    iniciaMT();
    for (size_t i = 0; i < reference().size(); ++i) {
        double u = ranMT();
        ASSERT_EQ(u, reference()[i]) << "uniform " << i;
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        // ldexp by 53 is exact, so this checks for a whole count of 2^-53 steps without rounding.
        ASSERT_EQ(std::ldexp(u, 53), std::floor(std::ldexp(u, 53))) << "not a multiple of 2^-53";
    }
}

TEST(RanMT, IniciaMTInMidStreamRestartsIt) {
    // The seek moves 777 uniforms into the stream. iniciaMT must bring back the first value
    // wherever the stream stands.
    seekStream(777);
    iniciaMT();
    EXPECT_EQ(ranMT(), 0.7129553215802807);
}

TEST(UnifMT, BoundsInEitherOrderAndOneUniformAlways) {
    iniciaMT();
    // 2 + (4 − 2) × 0.71295532…, the first uniform, gives 3.42591064….
    EXPECT_EQ(unifMT(2, 4), 3.4259106431605613);
    iniciaMT();
    // With equal bounds the result is the bound itself, yet one uniform is still consumed, so the
    // next draw is the stream's second.
    EXPECT_EQ(unifMT(5, 5), 5.0);
    EXPECT_EQ(ranMT(), reference()[1]);
    iniciaMT();
    double reversed = unifMT(4, 2);
    // Reversed bounds are not swapped: a + (b − a)u with u in [0, 1) falls in (2, 4].
    EXPECT_EQ(reversed, 4 + (2 - 4) * reference()[0]);
    EXPECT_GT(reversed, 2.0);
    EXPECT_LE(reversed, 4.0);
    // A NaN bound gives NaN but still takes one uniform, so the draw after it is the third.
    EXPECT_TRUE(std::isnan(unifMT(0, std::nan(""))));
    EXPECT_EQ(ranMT(), reference()[2]);
}

// The exports, called through pointers with every argument by reference.
TEST(EngineExports, CalledByReference) {
    // Binding to typed pointers fixes the exported signatures at compile time, so a changed
    // parameter type fails to build.
    bool (*inicia)() = &IniciaMT;
    double (*ran)() = &RanMT;
    double (*unif)(const double*, const double*) = &UnifMT;
    ASSERT_TRUE(inicia());
    EXPECT_EQ(ran(), 0.7129553215802807);
    const double a = 2, b = 4;
    ASSERT_TRUE(inicia());
    EXPECT_EQ(unif(&a, &b), 3.4259106431605613);
    // Arguments passed by pointer must come back unchanged.
    EXPECT_EQ(a, 2.0);
    EXPECT_EQ(b, 4.0);
}

// The export table: every name the shared library makes visible is one the
// table lists, and the names of the engine, the generators, the streams and
// the fills are all there.
std::set<std::string> exportTableNames() {
    std::ifstream map(std::string(SIMINPUT_SOURCE_DIR) + "/src/engine/exports.map");
    std::stringstream text;
    text << map.rdbuf();
    std::string body = text.str();
    // Drop the comments, then read the names between "global:" and "local:".
    for (size_t open = body.find("/*"); open != std::string::npos; open = body.find("/*")) {
        body.erase(open, body.find("*/", open) + 2 - open);
    }
    // 7 is the length of "global:". The names are the semicolon-separated entries up to "local:".
    size_t from = body.find("global:") + 7;
    std::stringstream names(body.substr(from, body.find("local:") - from));
    std::set<std::string> out;
    for (std::string name; std::getline(names, name, ';');) {
        size_t first = name.find_first_not_of(" \t\n");
        // Blanks around each name are trimmed. An entry of only whitespace, such as the text after
        // the last semicolon, is skipped.
        if (first != std::string::npos) out.insert(name.substr(first, name.find_last_not_of(" \t\n") - first + 1));
    }
    return out;
}

// The names the public header declares: every "SIMINPUT_API <type> Name(" at
// the start of a line.
std::set<std::string> headerExportNames() {
    std::ifstream header(std::string(SIMINPUT_SOURCE_DIR) + "/include/siminput.h");
    std::stringstream text;
    text << header.rdbuf();
    const std::string body = text.str();
    std::set<std::string> out;
    // The leading newline limits matches to declarations that start a line. Searching from at + 1
    // moves past the current match.
    for (size_t at = body.find("\nSIMINPUT_API "); at != std::string::npos; at = body.find("\nSIMINPUT_API ", at + 1)) {
        const size_t paren = body.find('(', at);
        size_t start = paren;
        while (start > at && (std::isalnum(static_cast<unsigned char>(body[start - 1])) || body[start - 1] == '_')) --start;
        out.insert(body.substr(start, paren - start));
    }
    return out;
}

TEST(ExportTable, OnlyTheListedNamesAreVisible) {
    std::set<std::string> listed = exportTableNames();
    const std::set<std::string> declared = headerExportNames();
    for (const std::string& name : declared) EXPECT_TRUE(listed.count(name)) << name << " is declared but not listed";
    for (const std::string& name : listed) EXPECT_TRUE(declared.count(name)) << name << " is listed but not declared";
    // Only defined dynamic symbols are listed. Errors are discarded, so a missing tool shows up as
    // empty output.
    std::string command = std::string("nm -D --defined-only '") + SIMINPUT_LIBRARY_PATH + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) GTEST_SKIP() << "nm cannot be run";
    std::set<std::string> visible;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::stringstream fields(line);
        std::string address, type, name;
        // Lines that do not split into address, type and name are ignored.
        if (!(fields >> address >> type >> name)) continue;
        if (type == "A") continue;  // version nodes
        // Versioned symbols read as name@version, and only the part before '@' is compared.
        visible.insert(name.substr(0, name.find('@')));
    }
    // A failed run that read nothing is taken to mean the tool is absent. A failed run that did
    // produce names is still checked.
    if (pclose(pipe) != 0 && visible.empty()) GTEST_SKIP() << "nm is not available";
    for (const std::string& name : visible) EXPECT_TRUE(listed.count(name)) << name << " is visible but not listed";
    // Beyond the header and the version script agreeing with each other, each of these names must
    // appear in the built library's dynamic table.
    for (const char* name : {"IniciaMT", "RanMT", "UnifMT", "ExpoMT", "NormMT", "GammMT", "BetaMT", "ErlaMT",
                             "WeibMT", "LogNMT", "LogLMT", "TriaMT", "PareMT", "PeVIMT", "PeaVMT", "JohBMT",
                             "JohUMT", "HiexMT", "BernMT", "BinoMT", "BineMT", "PoiAMT", "SetPois", "AliaMT",
                             "SeedMT", "StreamNew", "StreamFree", "StreamJump", "StreamSave", "StreamLoad",
                             "RanMTFill", "UnifMTFill", "ExpoMTFill", "NormMTFill", "GammMTFill", "BetaMTFill",
                             "ErlaMTFill", "WeibMTFill", "LogNMTFill", "LogLMTFill", "TriaMTFill", "PareMTFill",
                             "PeVIMTFill", "PeaVMTFill", "JohBMTFill", "JohUMTFill", "HiexMTFill", "BernMTFill",
                             "BinoMTFill", "BineMTFill", "PoiAMTFill", "AliaMTFill"}) {
        EXPECT_TRUE(visible.count(name)) << name << " is not exported";
    }
}

}  // namespace
}  // namespace siminput
