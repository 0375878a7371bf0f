// The registry as a host reads it: the families and fits with their codes,
// sizes, flags and names, every listed fit accepted by FitDist and
// GofReplicates and no other, names that round-trip and buffers too short
// refused with nothing written; and the table of replicate caps printed in
// the public header, parsed out of it and held to GofReplicates for every
// pair, so that the two cannot drift apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/library.h"
#include "siminput.h"

namespace siminput {
namespace {

// Every output cell of a call that must refuse is filled with this value first and checked
// afterwards, so a refusal that still writes part of its results fails the test.
constexpr int32_t kUntouched = -4242;
// Marks FitDist's parameter cells before the call: cells inside the family's count must no longer
// hold it, cells past the count must still hold it.
constexpr double kUntouchedCell = -123456.75;

// A name written by one of the registry's exports into a buffer of 64 chars
// filled with '#'; `length` is the result.
struct Written {
    int32_t length;
    std::string text;  // up to the NUL, or the whole buffer when none was written
    bool untouched;    // every char still '#'
};

// Fills a 64-char buffer with '#', passes the capacity by address as the exports take it, then
// reads back up to the first NUL anywhere in the buffer. Callers must pass a capacity no larger
// than 64. For example, "ML" written with capacity 3 leaves "ML\0" and 61 '#', so text is "ML",
// length is 2 and untouched is false.
template <class Write>
Written writeName(int32_t capacity, Write write) {
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    // The export sees only `capacity` as the room it may use; the 64 chars are there so that
    // writing past that room can be seen.
    const int32_t length = write(buffer, &capacity);
    const std::string all(buffer, sizeof buffer);
    // When nothing was written there is no NUL, and text becomes the whole 64 '#' rather than an
    // empty string.
    const std::size_t nul = all.find('\0');
    return {length, nul == std::string::npos ? all : all.substr(0, nul),
            all.find_first_not_of('#') == std::string::npos};
}

// A refused code yields 64 '#' as its name, which no registry name equals, so comparisons against
// it fail instead of matching an empty name.
std::string familyName(int32_t family) {
    return writeName(64, [&](char* b, const int32_t* c) { return ::FamilyName(&family, b, c); }).text;
}
std::string methodName(int32_t method) {
    return writeName(64, [&](char* b, const int32_t* c) { return ::MethodName(&method, b, c); }).text;
}

struct Fit {
    int32_t family, method, minimum, estimated, flags;
};

// Reads the fits by index in FitInfo's own order. Each return is checked against the family
// written, and the row is appended whether or not that check passes.
std::vector<Fit> registryFits() {
    std::vector<Fit> fits;
    for (int32_t i = 0; i < ::FitCount(); ++i) {
        Fit f{};
        EXPECT_EQ(::FitInfo(&i, &f.family, &f.method, &f.minimum, &f.estimated, &f.flags), f.family) << i;
        fits.push_back(f);
    }
    return fits;
}

struct Family {
    int32_t code, cells, kind, location;
};

// A linear search over the family list. An unknown code gives cells 0 and location -1, so loops
// over its cells run zero times.
Family familyOf(int32_t code) {
    for (int32_t i = 0; i < ::FamilyCount(); ++i) {
        Family f{};
        ::FamilyInfo(&i, &f.code, &f.cells, &f.kind, &f.location);
        if (f.code == code) return f;
    }
    return {-1, 0, 0, -1};
}

// ---------------------------------------------------------------------------
// Families.

// Every family in code order with its cells, kind, location cell and the
// name the header lists; an index outside the list writes nothing.
TEST(Registry, ListsTheFifteenFamiliesInCodeOrder) {
    // One expected row of FamilyInfo plus the name FamilyName must give for that code.
    struct Row {
        int32_t code, cells, kind, location;
        const char* name;
    };
    // Short names keep the table below one row per line.
    const int32_t C = SIMINPUT_KIND_CONTINUOUS, K = SIMINPUT_KIND_COUNTS;
    // Rows are in index order. Location is the index of the location cell, or -1 when the family
    // has none. For example, lognormal's 2 is its "shift" cell and exponential's 0 is its
    // "location" cell, as the next test names them.
    const Row rows[] = {
        {SIMINPUT_FAMILY_EXPONENTIAL, 2, C, 0, "exponential"},
        {SIMINPUT_FAMILY_UNIFORM, 2, C, -1, "uniform"},
        {SIMINPUT_FAMILY_NORMAL, 2, C, -1, "normal"},
        {SIMINPUT_FAMILY_GAMMA, 3, C, 0, "gamma"},
        {SIMINPUT_FAMILY_WEIBULL, 3, C, 0, "Weibull"},
        {SIMINPUT_FAMILY_TRIANGULAR, 3, C, -1, "triangular"},
        {SIMINPUT_FAMILY_BETA, 4, C, -1, "beta"},
        {SIMINPUT_FAMILY_JOHNSON_SB, 4, C, -1, "Johnson SB"},
        {SIMINPUT_FAMILY_LOGNORMAL, 3, C, 2, "lognormal"},
        {SIMINPUT_FAMILY_JOHNSON_SU, 4, C, -1, "Johnson SU"},
        {SIMINPUT_FAMILY_POISSON, 1, K, -1, "Poisson"},
        {SIMINPUT_FAMILY_GEOMETRIC, 1, K, -1, "geometric"},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, 2, K, -1, "negative binomial"},
        {SIMINPUT_FAMILY_BINOMIAL, 2, K, -1, "binomial"},
        {SIMINPUT_FAMILY_SEV, 2, C, -1, "smallest extreme value"},
    };
    // The loop below runs over exactly 15 indices, so a different count stops the test here before
    // rows are compared to the wrong indices.
    ASSERT_EQ(::FamilyCount(), 15);
    for (int32_t i = 0; i < 15; ++i) {
        const Row& r = rows[i];
        Family f{};
        // FamilyInfo both returns the code and writes it, and each of the two is checked.
        EXPECT_EQ(::FamilyInfo(&i, &f.code, &f.cells, &f.kind, &f.location), r.code) << i;
        EXPECT_EQ(f.code, r.code) << i;
        EXPECT_EQ(f.cells, r.cells) << r.name;
        EXPECT_EQ(f.kind, r.kind) << r.name;
        EXPECT_EQ(f.location, r.location) << r.name;
        EXPECT_EQ(familyName(r.code), r.name);
    }
    // Before the list, one past its end, and far beyond it.
    for (int32_t i : {-1, 15, 1000}) {
        // All four outputs start as kUntouched, so a partial write by a refused index shows.
        Family f{kUntouched, kUntouched, kUntouched, kUntouched};
        EXPECT_EQ(::FamilyInfo(&i, &f.code, &f.cells, &f.kind, &f.location), -1) << i;
        for (int32_t cell : {f.code, f.cells, f.kind, f.location}) EXPECT_EQ(cell, kUntouched) << i;
    }
}

// The parameter names are the fits' (a Weibull rate, a normal variance), one
// per cell and none beyond.
TEST(Registry, NamesEveryParameterCell) {
    // A subset of families whose cell names are pinned exactly; the loop after this one covers the
    // rest only for being non-empty.
    const std::map<int32_t, std::vector<std::string>> expected = {
        {SIMINPUT_FAMILY_EXPONENTIAL, {"location", "rate"}},
        {SIMINPUT_FAMILY_NORMAL, {"mean", "variance"}},
        {SIMINPUT_FAMILY_GAMMA, {"location", "shape", "scale"}},
        {SIMINPUT_FAMILY_WEIBULL, {"location", "shape", "rate"}},
        {SIMINPUT_FAMILY_LOGNORMAL, {"mu", "sigma", "shift"}},
        {SIMINPUT_FAMILY_BINOMIAL, {"N", "p"}},
    };
    for (const auto& [family, names] : expected) {
        for (int32_t j = 0; j < static_cast<int32_t>(names.size()); ++j) {
            const Written w = writeName(64, [&](char* b, const int32_t* c) {
                return ::FamilyParameterName(&family, &j, b, c);
            });
            EXPECT_EQ(w.text, names[j]) << familyName(family) << " cell " << j;
            // The returned length excludes the NUL, e.g. 8 for "variance".
            EXPECT_EQ(w.length, static_cast<int32_t>(names[j].size()));
        }
    }
    // Every family and every cell below its count must have a non-empty name.
    for (int32_t i = 0; i < ::FamilyCount(); ++i) {
        Family f{};
        ::FamilyInfo(&i, &f.code, &f.cells, &f.kind, &f.location);
        for (int32_t j = 0; j < f.cells; ++j) {
            EXPECT_GT(writeName(64, [&](char* b, const int32_t* c) {
                          return ::FamilyParameterName(&f.code, &j, b, c);
                      }).length,
                      0)
                << familyName(f.code) << " cell " << j;
        }
        // One below the range, one past it, and 4, past the largest count; for four-cell families
        // the last two coincide.
        for (int32_t j : {-1, f.cells, 4}) {
            const Written w = writeName(64, [&](char* b, const int32_t* c) {
                return ::FamilyParameterName(&f.code, &j, b, c);
            });
            EXPECT_EQ(w.length, -1) << familyName(f.code) << " cell " << j;
            EXPECT_TRUE(w.untouched);
        }
    }
}

// ---------------------------------------------------------------------------
// Fits.

TEST(Registry, HoldsTheKnownFitsWithTheirSizesAndFlags) {
    // Short flag names so each known row fits on one line.
    const int32_t D = SIMINPUT_FIT_DEFAULT, J = SIMINPUT_FIT_JUDGED_BY_LIMIT, G = SIMINPUT_FIT_LOCATION_GIVEN;
    // Each row is family, method, minimum, estimated and flags as FitInfo writes them. The
    // smallest-extreme-value ML row has flags 0, the one fit outside the default set.
    const Fit known[] = {
        {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_ML, 2, 2, D},
        {SIMINPUT_FAMILY_NORMAL, SIMINPUT_METHOD_ML, 2, 2, D},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, 2, 3, D | J},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CVM, 2, 3, D},
        {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CVM_COOKE, 4, 3, D},
        {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_SPACING, 4, 3, D | J},
        {SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_ML, 5, 4, D | J},
        {SIMINPUT_FAMILY_BETA, SIMINPUT_METHOD_SPACING, 2, 4, D | J},
        {SIMINPUT_FAMILY_EXPONENTIAL, SIMINPUT_METHOD_CML, 2, 1, D | G},
        {SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_CML, 2, 2, D | G},
        {SIMINPUT_FAMILY_WEIBULL, SIMINPUT_METHOD_CML, 1, 2, D | G},
        {SIMINPUT_FAMILY_LOGNORMAL, SIMINPUT_METHOD_CML, 2, 2, D | G},
        {SIMINPUT_FAMILY_NEG_BINOMIAL, SIMINPUT_METHOD_ML, 1, 2, D},
        {SIMINPUT_FAMILY_BINOMIAL, SIMINPUT_METHOD_ML, 1, 1, D},
        {SIMINPUT_FAMILY_SEV, SIMINPUT_METHOD_ML, 2, 2, 0},
    };
    const std::vector<Fit> fits = registryFits();
    // 33 rows in all; the known table pins 15 of them and the rules below cover every one.
    ASSERT_EQ(fits.size(), 33u);
    for (const Fit& k : known) {
        // Counting matches catches a pair listed twice as well as one missing.
        int32_t found = 0;
        for (const Fit& f : fits) {
            if (f.family != k.family || f.method != k.method) continue;
            ++found;
            EXPECT_EQ(f.minimum, k.minimum) << familyName(k.family) << " " << methodName(k.method);
            EXPECT_EQ(f.estimated, k.estimated) << familyName(k.family) << " " << methodName(k.method);
            EXPECT_EQ(f.flags, k.flags) << familyName(k.family) << " " << methodName(k.method);
        }
        EXPECT_EQ(found, 1) << familyName(k.family) << " " << methodName(k.method);
    }
    // Over every row: a location is given exactly by the CML fits, which
    // estimate one parameter fewer than the family has, as the binomial with
    // its number of trials; only the limit law is outside the default set.
    for (const Fit& f : fits) {
        // The rules below compare each fit with its family: exponential CML has 2 cells, 1 fixed,
        // so 1 estimated; binomial ML has 2 cells with N fixed, so 1 estimated; gamma ML has 3
        // cells, 0 fixed, so 3 estimated.
        const Family family = familyOf(f.family);
        const bool given = (f.flags & SIMINPUT_FIT_LOCATION_GIVEN) != 0;
        EXPECT_EQ(given, f.method == SIMINPUT_METHOD_CML) << familyName(f.family);
        if (given) {
            // A fit that takes its location as given needs a family with a location cell.
            EXPECT_GE(family.location, 0) << familyName(f.family);
        }
        const int32_t fixed = given || f.family == SIMINPUT_FAMILY_BINOMIAL ? 1 : 0;
        EXPECT_EQ(f.estimated, family.cells - fixed) << familyName(f.family) << " " << methodName(f.method);
        EXPECT_EQ((f.flags & SIMINPUT_FIT_DEFAULT) != 0, f.family != SIMINPUT_FAMILY_SEV) << familyName(f.family);
    }
    // One before the list, one past its end (33), and far beyond it.
    for (int32_t i : {-1, 33, 1 << 30}) {
        Fit f{kUntouched, kUntouched, kUntouched, kUntouched, kUntouched};
        EXPECT_EQ(::FitInfo(&i, &f.family, &f.method, &f.minimum, &f.estimated, &f.flags), -1) << i;
        for (int32_t cell : {f.family, f.method, f.minimum, f.estimated, f.flags}) EXPECT_EQ(cell, kUntouched);
    }
}

// FitName, FitDist's pair look-up and GofReplicates accept exactly the listed
// pairs over every family and method code and a margin around them.
TEST(Registry, ListsExactlyThePairsTheFamilyInterfaceAccepts) {
    std::set<std::pair<int32_t, int32_t>> listed;
    // insert's second member is false for a pair already present.
    for (const Fit& f : registryFits()) EXPECT_TRUE(listed.insert({f.family, f.method}).second) << "listed twice";
    // Family and method codes run a margin past the registry's codes on both sides, so pairs with
    // codes that do not exist must be refused too.
    for (int32_t family = -1; family <= 17; ++family) {
        for (int32_t method = -1; method <= 7; ++method) {
            const bool held = listed.count({family, method}) == 1;
            const Written w = writeName(64, [&](char* b, const int32_t* c) { return ::FitName(&family, &method, b, c); });
            EXPECT_EQ(w.length >= 0, held) << family << ", " << method;
            // GofReplicates returns the capped count for a known pair, so any non-negative result
            // counts as accepted.
            const int32_t n = 100, requested = 50;
            EXPECT_EQ(::GofReplicates(&family, &method, &n, &requested) >= 0, held) << family << ", " << method;
        }
    }
}

// Every listed fit, run by FitDist on a sample of its kind (40 heavy-tailed
// values about 20, or over-dispersed counts; the location of a location-given
// fit at 0 in its cell, the binomial's trials from the data), reaches a
// finished fit, writes every cell of its family and no other, and leaves the
// location where it was.
class RegistryExport : public testlib::LoadedLibrary {};

TEST_F(RegistryExport, EveryListedFitRunsThroughFitDist) {
    // positive has u = (i + 0.5)/40; the tan term spans about ±5.3, so values run from roughly
    // 14.7 to 25.3, all positive. counts is floor(4 * E^1.2) at exponential quantiles E, running
    // from 0 at the first u to 23 at the last.
    std::vector<double> positive(40), counts(40);
    for (int32_t i = 0; i < 40; ++i) {
        const double u = (i + 0.5) / 40;
        positive[i] = 20.0 + 2.0 * std::tan(2.5 * (u - 0.5));
        counts[i] = std::floor(4.0 * std::pow(-std::log1p(-u), 1.2));
    }
    const int32_t n = 40;
    for (const Fit& f : registryFits()) {
        const Family family = familyOf(f.family);
        const std::vector<double>& x = family.kind == SIMINPUT_KIND_COUNTS ? counts : positive;
        // Cells past the family's count must come back as kUntouchedCell, proving FitDist writes
        // only its family's cells.
        double p[4] = {kUntouchedCell, kUntouchedCell, kUntouchedCell, kUntouchedCell};
        const bool given = (f.flags & SIMINPUT_FIT_LOCATION_GIVEN) != 0;
        // A location-given fit reads its location from its cell, here 0, below every value of
        // either sample.
        if (given) p[family.location] = 0.0;
        // The binomial's N cell starts at 0 and is then checked like an estimated cell: it must
        // end finite.
        if (f.family == SIMINPUT_FAMILY_BINOMIAL) p[0] = 0.0;
        const int32_t code = ::FitDist(&f.family, &f.method, &n, x.data(), p);
        int32_t detail = 0;
        // The raw code's meaning depends on the fit, so FitCodeKind maps it to a kind, and only
        // success passes.
        EXPECT_EQ(::FitCodeKind(&f.family, &f.method, &code, &detail), SIMINPUT_CODE_SUCCESS)
            << familyName(f.family) << " " << methodName(f.method) << ": " << code;
        for (int32_t j = 0; j < family.cells; ++j) {
            // A given location must come back exactly 0, not merely finite.
            if (given && j == family.location) {
                EXPECT_EQ(p[j], 0.0) << familyName(f.family) << ": the location moved";
            } else {
                EXPECT_TRUE(std::isfinite(p[j]) && p[j] != kUntouchedCell)
                    << familyName(f.family) << " " << methodName(f.method) << " cell " << j;
            }
        }
        // Cells past the family's count must be untouched.
        for (int32_t j = family.cells; j < 4; ++j) EXPECT_EQ(p[j], kUntouchedCell);
    }
}

// ---------------------------------------------------------------------------
// Names.

// Family and method names lead back to their codes; a fit's name is the
// export it runs (the normal's closed form is MeanStDevMM's mean and
// variance with divisor n).
TEST_F(RegistryExport, NamesRoundTrip) {
    // insert fails on a repeated name, so every family name is distinct and can lead back to one
    // code.
    std::map<std::string, int32_t> families;
    for (int32_t i = 0; i < ::FamilyCount(); ++i) {
        Family f{};
        ::FamilyInfo(&i, &f.code, &f.cells, &f.kind, &f.location);
        EXPECT_TRUE(families.insert({familyName(f.code), f.code}).second) << familyName(f.code);
    }
    for (const auto& [name, code] : families) EXPECT_EQ(familyName(code), name);
    const std::map<int32_t, std::string> methods = {{SIMINPUT_METHOD_ML, "ML"},
                                                    {SIMINPUT_METHOD_CVM, "CvM"},
                                                    {SIMINPUT_METHOD_CVM_COOKE, "CvM1"},
                                                    {SIMINPUT_METHOD_SPACING, "MSP"},
                                                    {SIMINPUT_METHOD_CML, "CML"}};
    for (const auto& [code, name] : methods) EXPECT_EQ(methodName(code), name);
    // Every listed fit uses one of the five methods named above.
    for (const Fit& f : registryFits()) {
        EXPECT_EQ(methods.count(f.method), 1u) << f.method;
        const std::string name =
            writeName(64, [&](char* b, const int32_t* c) { return ::FitName(&f.family, &f.method, b, c); }).text;
        // The signature passed is only for the lookup; the symbol is never called, only required
        // to exist in the loaded library.
        EXPECT_NE(testlib::exported<void()>(name.c_str()), nullptr) << name;
        if (f.family == SIMINPUT_FAMILY_NORMAL && f.method == SIMINPUT_METHOD_ML) {
            EXPECT_EQ(name, "MeanStDevMM");
        } else {
            // rfind with position 0 finds "Fit" only as a prefix.
            EXPECT_EQ(name.rfind("Fit", 0), 0u) << name;
        }
    }
    const std::pair<int32_t, const char*> fitNames[] = {{SIMINPUT_FAMILY_GAMMA, "FitGamCML"},
                                                        {SIMINPUT_FAMILY_LOGNORMAL, "FitLNCML"}};
    for (const auto& [family, expected] : fitNames) {
        const int32_t method = SIMINPUT_METHOD_CML;
        EXPECT_EQ(writeName(64, [&](char* b, const int32_t* c) { return ::FitName(&family, &method, b, c); }).text,
                  expected);
    }
}

// A buffer one char short of the name and its NUL, an empty or negative
// capacity, an unknown code: -1 and nothing written.  Exactly enough room:
// the name, its NUL, and nothing past them.
TEST(Registry, RefusesShortBuffersWritingNothing) {
    using WriteAt = std::function<int32_t(char*, const int32_t*)>;
    // 9 must be the lognormal code, since FitName for it is expected to give "FitLNCML".
    const int32_t sb = SIMINPUT_FAMILY_JOHNSON_SB, sev = SIMINPUT_FAMILY_SEV, one = 1, lognormal = 9;
    const int32_t cml = SIMINPUT_METHOD_CML, cvm = SIMINPUT_METHOD_CVM, ml = SIMINPUT_METHOD_ML;
    const std::pair<WriteAt, std::string> names[] = {
        {[&](char* b, const int32_t* c) { return ::FamilyName(&sb, b, c); }, "Johnson SB"},
        {[&](char* b, const int32_t* c) { return ::FamilyName(&sev, b, c); }, "smallest extreme value"},
        {[&](char* b, const int32_t* c) { return ::FamilyParameterName(&sb, &one, b, c); }, "sigma"},
        {[&](char* b, const int32_t* c) { return ::FitName(&lognormal, &cml, b, c); }, "FitLNCML"},
        {[&](char* b, const int32_t* c) { return ::MethodName(&ml, b, c); }, "ML"},
    };
    for (const auto& [write, name] : names) {
        const int32_t length = static_cast<int32_t>(name.size());
        // length leaves room for the name but not its NUL; for "ML" capacity 2 is refused and only
        // 3 succeeds.
        for (int32_t capacity : {length, 1, 0, -1, -100000}) {
            const Written w = writeName(capacity, write);
            EXPECT_EQ(w.length, -1) << name << " in " << capacity;
            EXPECT_TRUE(w.untouched) << name << " in " << capacity;
        }
        // length + 1 is exactly the name and its NUL.
        const Written exact = writeName(length + 1, write);
        EXPECT_EQ(exact.length, length);
        EXPECT_EQ(exact.text, name);
        // writeName stops reading at the NUL and cannot show a write past it, so the buffer is
        // checked by hand. The longest name, 22 chars, keeps buffer[length + 1] inside the 64.
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        const int32_t room = length + 1;
        write(buffer, &room);
        EXPECT_EQ(buffer[length], '\0');
        EXPECT_EQ(buffer[length + 1], '#') << name << ": written past its NUL";
    }
    // Family codes 0 and 16, a parameter of family 16, pairs with no fit, and method codes 0 and 6
    // must all be refused at full capacity.
    const std::pair<WriteAt, const char*> unknown[] = {
        {[&](char* b, const int32_t* c) { int32_t f = 0; return ::FamilyName(&f, b, c); }, "family 0"},
        {[&](char* b, const int32_t* c) { int32_t f = 16; return ::FamilyName(&f, b, c); }, "family 16"},
        {[&](char* b, const int32_t* c) { int32_t f = 16, j = 0; return ::FamilyParameterName(&f, &j, b, c); },
         "parameter of family 16"},
        {[&](char* b, const int32_t* c) { return ::FitName(&sev, &cvm, b, c); }, "smallest extreme value CvM"},
        {[&](char* b, const int32_t* c) { int32_t u = SIMINPUT_FAMILY_UNIFORM; return ::FitName(&u, &cml, b, c); },
         "uniform CML"},
        {[&](char* b, const int32_t* c) { int32_t m = 0; return ::MethodName(&m, b, c); }, "method 0"},
        {[&](char* b, const int32_t* c) { int32_t m = 6; return ::MethodName(&m, b, c); }, "method 6"},
    };
    for (const auto& [write, label] : unknown) {
        const Written w = writeName(64, write);
        EXPECT_EQ(w.length, -1) << label;
        EXPECT_TRUE(w.untouched) << label;
    }
}

// ---------------------------------------------------------------------------
// The header's table of replicate caps.

struct CapRow {
    std::string family, method;
    // Column k applies to n in its range: 0 for n up to 500, 1 for n up to 2000, 2 above.
    int32_t caps[3];  // n <= 500, n <= 2000, n > 2000
};

// The rows of the table in GofReplicates's comment: between its heading
// ("n <= 500   n <= 2000   n > 2000") and the line after the last row, each
// "family name  method  cap cap cap".
std::vector<CapRow> headerCapTable() {
    // The header is read from the source tree at run time. If it cannot be opened, getline fails
    // at once, rows stay empty and the caller's size check fails.
    std::ifstream in(std::string(SIMINPUT_SOURCE_DIR) + "/include/siminput.h");
    std::string line;
    bool inComment = false, inTable = false;
    std::vector<CapRow> rows;
    while (std::getline(in, line)) {
        // Once the comment's opening line is seen, inComment stays set.
        if (line.find("/* GofReplicates(family, method, n, requested)") != std::string::npos) inComment = true;
        if (!inComment) continue;
        // The heading switches the table on and is skipped itself, since its numbers are not caps.
        if (line.find("n <= 500") != std::string::npos) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        // Parsing starts after the comment's leading '*'. With no '*', find gives npos and npos +
        // 1 wraps to 0, so the whole line is read.
        std::istringstream fields(line.substr(line.find('*') + 1));
        std::vector<std::string> tokens;
        for (std::string t; fields >> t;) tokens.push_back(t);
        // A row needs at least one family word, a method and three caps; a shorter line, such as a
        // blank comment line, ends the table.
        if (tokens.size() < 5) break;
        CapRow row;
        bool numbers = true;
        // The last three tokens must be all digits. Once one is not, stoi is skipped for it and
        // the rest and the table ends. For example, tokens {"Johnson","SU","ML","3","2","1"} give
        // caps {3,2,1}.
        for (int k = 0; k < 3; ++k) {
            const std::string& t = tokens[tokens.size() - 3 + k];
            numbers = numbers && t.find_first_not_of("0123456789") == std::string::npos;
            row.caps[k] = numbers ? std::stoi(t) : 0;
        }
        if (!numbers) break;
        row.method = tokens[tokens.size() - 4];
        // The family words are rejoined with single spaces, so "smallest extreme value" matches
        // familyName however widely the header spaces it.
        for (std::size_t k = 0; k + 4 < tokens.size(); ++k) row.family += (k ? " " : "") + tokens[k];
        rows.push_back(row);
    }
    return rows;
}

TEST(Registry, GofReplicatesIsTheHeadersTable) {
    const std::vector<CapRow> table = headerCapTable();
    // Guards against a parse that found the heading but few or no rows.
    ASSERT_GE(table.size(), 10u) << "the table was not found in the header";
    std::map<std::pair<int32_t, int32_t>, const CapRow*> capped;
    for (const CapRow& row : table) {
        int32_t family = -1, method = -1;
        // Name-to-code lookup by scanning every family; a name that matches none leaves -1.
        for (int32_t i = 0; i < ::FamilyCount(); ++i) {
            int32_t code = 0, cells = 0, kind = 0, location = 0;
            ::FamilyInfo(&i, &code, &cells, &kind, &location);
            if (familyName(code) == row.family) family = code;
        }
        for (int32_t m = SIMINPUT_METHOD_ML; m <= SIMINPUT_METHOD_CML; ++m) {
            if (methodName(m) == row.method) method = m;
        }
        // Codes of -1 mean the header names a family or method the registry does not.
        ASSERT_TRUE(family > 0 && method > 0) << "no such pair: " << row.family << " " << row.method;
        // A pair listed twice in the table fails here.
        EXPECT_TRUE(capped.insert({{family, method}, &row}).second) << row.family << " " << row.method << " twice";
    }
    for (const Fit& f : registryFits()) {
        const auto found = capped.find({f.family, f.method});
        const std::string label = familyName(f.family) + " " + methodName(f.method);
        // Sizes straddle both column edges: 500 and 501 differ in column, as do 2000 and 2001.
        const std::pair<int32_t, int> sizes[] = {{1, 0}, {500, 0}, {501, 1}, {2000, 1}, {2001, 2}, {5000, 2}};
        for (const auto& [n, column] : sizes) {
            for (int32_t requested : {0, 10, 1000000}) {
                int32_t expected = requested;
                // A pair absent from the table returns the request unchanged. A capped pair
                // returns the smaller value: 0 stays 0, and 1000000 at n = 501 becomes caps[1].
                if (found != capped.end()) expected = std::min(requested, found->second->caps[column]);
                EXPECT_EQ(::GofReplicates(&f.family, &f.method, &n, &requested), expected)
                    << label << " at n = " << n << ", " << requested << " requested";
            }
        }
        // Erasing each fit's pair leaves in capped only table rows that no registry fit matched.
        capped.erase({f.family, f.method});
    }
    // Each leftover row names a pair the table caps but the registry does not list.
    for (const auto& [pair, row] : capped) ADD_FAILURE() << row->family << " " << row->method << " is not a fit";
}

}  // namespace
}  // namespace siminput
