// The siminput command-line tool: its pure helpers (from the tool's own
// library), then the built binary end to end on small fixture files, with
// the library loaded through dlopen as the independent reference for the
// numbers the tool prints.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "siminput.h"
#include "siminput/fits.h"
#include "siminput/input.h"
#include "siminput/shipped_sample.h"
#include "siminput/stats.h"

namespace {

using siminput::tool::InputError;
using nlohmann::json;

// ---------------------------------------------------------------- helpers

TEST(ToolNumbers, ParseFiniteNumberAcceptsDecimalsOnly) {
    struct Case {
        const char* text;
        bool accepted;
        double value;
    };
    const Case cases[] = {
        {"2", true, 2.0},         {"-1.5e3", true, -1500.0}, {"+.5", true, 0.5},  {"0.1", true, 0.1},
        {"1e999", false, 0.0},    {"inf", false, 0.0},       {"-inf", false, 0.0}, {"nan", false, 0.0},
        {"abc", false, 0.0},      {"1.2.3", false, 0.0},     {"", false, 0.0},     {"++1", false, 0.0},
        {"0x10", false, 0.0},     {"3min", false, 0.0},      {"+", false, 0.0},
    };
    for (const Case& c : cases) {
        double value = -7.0;
        EXPECT_EQ(siminput::tool::parseFiniteNumber(c.text, value), c.accepted) << c.text;
        if (c.accepted) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

std::vector<double> valuesOf(const std::string& text) {
    std::istringstream in(text);
    return siminput::tool::readValues(in);
}

std::string refusalOf(const std::string& text) {
    try {
        valuesOf(text);
    } catch (const InputError& e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(ToolInput, SkipsHeaderCommentsAndSeparators) {
    EXPECT_EQ(valuesOf("\xEF\xBB\xBFtime (min)\r\n# measured 2024\r\n1.5, 2;3\r\n\r\n  # indented comment\n4\t5,,6\n"),
              (std::vector<double>{1.5, 2, 3, 4, 5, 6}));
    // A first line with numbers is data, not a header.
    EXPECT_EQ(valuesOf("7 8\n9\n"), (std::vector<double>{7, 8, 9}));
    // Comments before the header do not make the header a later line.
    EXPECT_EQ(valuesOf("# source\nx\n1\n"), (std::vector<double>{1}));
}

TEST(ToolInput, RefusesWithLineAndText) {
    EXPECT_EQ(refusalOf("x\n1\n2\nabc\n"), "line 4: 'abc' is not a finite number");
    // Only the first content line may be a header.
    EXPECT_EQ(refusalOf("x\ny\n1\n"), "line 2: 'y' is not a finite number");
    // A first line of non-finite numbers is refused, not taken for a header.
    EXPECT_EQ(refusalOf("inf 2\n"), "line 1: 'inf' is not a finite number");
    EXPECT_EQ(refusalOf("1\n2, 1e999\n"), "line 2: '1e999' is not a finite number");
    EXPECT_EQ(refusalOf("1\nNaN\n"), "line 2: 'NaN' is not a finite number");
}

TEST(ToolInput, SampleSizeLimits) {
    struct Case {
        std::size_t count;
        const char* message;
    };
    const Case cases[] = {
        {0, "no values to fit: the input holds no numbers"},
        {1, "only 1 value: at least 5 are needed to fit a distribution"},
        {4, "only 4 values: at least 5 are needed to fit a distribution"},
        {5, ""},
        {5000, ""},
        {5001, "5001 values: the library fits at most 5000 values"},
    };
    for (const Case& c : cases) {
        std::string message;
        try {
            siminput::tool::checkFitSize(c.count);
        } catch (const InputError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, c.message) << c.count;
    }
}

TEST(ToolInput, RecordsNeedTheirFieldCount) {
    std::istringstream good("p d w\n1 2 3\n# c\n4,5,6\n");
    EXPECT_EQ(siminput::tool::readRecords(good, 3, "p, d, w"),
              (std::vector<std::vector<double>>{{1, 2, 3}, {4, 5, 6}}));
    std::istringstream shortLine("1 2 3\n4 5\n");
    try {
        siminput::tool::readRecords(shortLine, 3, "p, d, w");
        FAIL() << "a line of two fields was accepted";
    } catch (const InputError& e) {
        EXPECT_STREQ(e.what(), "line 2: expected 3 numbers (p, d, w), found 2 fields");
    }
}

TEST(ToolStats, AscendingOrderPutsNaNLastAndKeepsTies) {
    EXPECT_EQ(siminput::tool::ascendingOrder({3.0, NAN, 1.0, 3.0, -INFINITY, INFINITY, NAN}),
              (std::vector<std::size_t>{4, 2, 0, 3, 5, 1, 6}));
}

TEST(ToolStats, ResultReasonsFollowTheKindOfTheCode) {
    struct Case {
        int32_t kind, detail, code;
        const char* reason;
    };
    const Case cases[] = {
        {SIMINPUT_CODE_SUCCESS, 37, 37, "ok"},
        {SIMINPUT_CODE_REFUSED, 0, -1, "refused: sample size or location"},
        {SIMINPUT_CODE_WORSE_THAN_START, 0, -3, "ended worse than its start"},
        {SIMINPUT_CODE_ITERATION_LIMIT, 0, -4, "iteration limit reached"},
        {SIMINPUT_CODE_OUTSIDE_DOMAIN_OR_NAN, 2, -7, "NaN result at the iteration limit"},
        {SIMINPUT_CODE_LINE_SEARCH_NAN, 3, -13, "NaN result after a line-search failure"},
        {SIMINPUT_CODE_CONJUGATE_GRADIENT_NAN, 2, -7, "NaN result after 2 iterations"},
        {SIMINPUT_CODE_RAISED_ERROR, 0, -10000, "error raised in the library"},
        {SIMINPUT_CODE_UNKNOWN, 0, -9, "failed (code -9)"},
    };
    for (const Case& c : cases) EXPECT_EQ(siminput::tool::codeReason(c.kind, c.detail, c.code), c.reason) << c.code;

    // The same code reads by the routine that returned it: -7 is a NaN at
    // the iteration limit for an L-BFGS-B fit, a NaN after two iterations
    // for a conjugate-gradient one.
    const auto& fits = siminput::tool::allFits();
    auto reasonOf = [&](const std::string& routine, int32_t code) {
        for (const auto& fit : fits) {
            if (fit.routine != routine) continue;
            siminput::tool::FitOutcome outcome;
            outcome.fit = &fit;
            outcome.code = code;
            return outcome.reason();
        }
        return std::string("no such fit");
    };
    EXPECT_EQ(reasonOf("FitGamML", -7), "NaN result at the iteration limit");
    EXPECT_EQ(reasonOf("FitJUML", -7), "NaN result after 2 iterations");
}

// A row heading to a limit shares the bootstrap of the row that is that law
// only where the law, its method and every parameter bit agree.
TEST(ToolStats, SameLawNeedsTheSameFitAndEveryBit) {
    const auto& fits = siminput::tool::allFits();
    auto fitOf = [&](const std::string& routine) {
        for (const auto& fit : fits) {
            if (fit.routine == routine) return &fit;
        }
        return static_cast<const siminput::tool::Fit*>(nullptr);
    };
    siminput::tool::FitOutcome gamma, betaToGamma, gammaCvM;
    gamma.fit = fitOf("FitGamML");
    gamma.parameters = {0.5, 2.0, 1.5};
    betaToGamma.fit = fitOf("FitBetML");
    betaToGamma.parameters = {0.4, 9.0, 2.0, 300.0};
    betaToGamma.limit.judged = true;
    betaToGamma.limit.code = SIMINPUT_FAMILY_GAMMA;
    betaToGamma.limit.fit = gamma.fit;
    betaToGamma.limit.parameters = gamma.parameters;
    gammaCvM.fit = fitOf("FitGamCvM");
    gammaCvM.parameters = gamma.parameters;
    ASSERT_NE(gamma.fit, nullptr);
    ASSERT_NE(betaToGamma.fit, nullptr);
    ASSERT_NE(gammaCvM.fit, nullptr);

    EXPECT_TRUE(siminput::tool::sameLaw(gamma, betaToGamma));
    EXPECT_FALSE(siminput::tool::sameLaw(gamma, gammaCvM));  // same numbers, another method
    betaToGamma.limit.parameters[1] = std::nextafter(2.0, 3.0);
    EXPECT_FALSE(siminput::tool::sameLaw(gamma, betaToGamma));
}

TEST(ToolStats, NiceTicksCoverTheRangeInRoundSteps) {
    struct Case {
        double lo, hi;
        int target;
        std::vector<double> ticks;
    };
    const Case cases[] = {
        {0.225731, 7.33722, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {0.0, 0.399, 6, {0, 0.1, 0.2, 0.30000000000000004, 0.4}},
        {-3.2, 11.0, 5, {-5, 0, 5, 10, 15}},
        {1000.0, 1000.0, 5, {900, 950, 1000, 1050, 1100}},
    };
    for (const Case& c : cases) {
        std::vector<double> ticks = siminput::tool::niceTicks(c.lo, c.hi, c.target);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.lo << " " << c.hi;
        for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << i;
    }
    EXPECT_TRUE(siminput::tool::niceTicks(0.0, INFINITY, 5).empty());
    EXPECT_TRUE(siminput::tool::niceTicks(-1.7e308, 1.7e308, 5).empty());
}

TEST(ToolStats, HistogramCountsEveryValueOnce) {
    const std::vector<double> sorted{0.0, 0.5, 1.0, 1.0, 2.5, 3.0};
    EXPECT_EQ(siminput::tool::histogramCounts(sorted, 0.0, 3.0, 3), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(siminput::tool::histogramBins(sorted), 5);
    EXPECT_EQ(siminput::tool::histogramBins(std::vector<double>(100, 4.0)), 8);
}

TEST(ToolShippedSample, DescriptionIsTheFirstCommentLine) {
    struct Case {
        const char* content;
        const char* description;  // nullptr: the path
    };
    const Case cases[] = {
        {"# Service times (minutes)\n# second comment\n1 2 3\n", "Service times (minutes)"},
        {"1 2\n#   late comment\n3\n", "late comment"},
        {"#\n# not this one\n1\n", nullptr},
        {"1 2 3\n", nullptr},
    };
    char pattern[] = "/tmp/siminput-shipped-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/sample.txt";
    for (const Case& c : cases) {
        std::ofstream(path) << c.content;
        EXPECT_EQ(siminput::tool::describeShippedSample(path), c.description ? c.description : path) << c.content;
    }
    std::remove(path.c_str());
    rmdir(pattern);
}

// ------------------------------------------------------------- the binary

std::string toolPath() {
    std::string library = SIMINPUT_LIBRARY_PATH;
    return library.substr(0, library.find_last_of('/')) + "/siminput";
}

struct ToolResult {
    int status = -1;
    std::string out;
    std::string err;
};

class ToolRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream probe(toolPath());
        ASSERT_TRUE(probe.good()) << "build the tool first: " << toolPath();
        char pattern[] = "/tmp/siminput-tool-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    std::string file(const std::string& name, const std::string& content) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path) << content;
        return path;
    }

    static std::string slurp(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Runs the tool with the arguments (a shell word list) from the temp dir.
    ToolResult run(const std::string& arguments) {
        std::string command = "cd '" + dir_ + "' && '" + toolPath() + "' " + arguments + " > out.txt 2> err.txt";
        ToolResult result;
        int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = slurp(dir_ + "/out.txt");
        result.err = slurp(dir_ + "/err.txt");
        return result;
    }

    json fitJson(const std::string& arguments) {
        ToolResult r = run("fit --json --boot 0 " + arguments);
        EXPECT_EQ(r.status, 0) << r.err;
        return json::parse(r.out);
    }

    std::string dir_;
};

const json& fitNamed(const json& document, const std::string& family, const std::string& method) {
    for (const json& fit : document["fits"]) {
        if (fit["family"] == family && fit["method"] == method) return fit;
    }
    static const json none;
    ADD_FAILURE() << "no fit " << family << " " << method;
    return none;
}

// The cells of a CSV row (a quoted cell may hold commas).
std::vector<std::string> splitCsv(const std::string& row) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    for (char c : row) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            cells.emplace_back();
        } else {
            cells.back() += c;
        }
    }
    return cells;
}

// The family of the law a row is ranked as: its limit's where it heads to
// one.
std::string lawFamily(const json& fit) {
    if (fit["limit"].is_object() && fit["limit"]["family"].is_string()) return fit["limit"]["family"];
    return fit["family"];
}

TEST_F(ToolRun, DefaultRunFitsTheShippedSample) {
    ToolResult r = run("fit --boot 19");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("No FILE given: fitting the shipped sample"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("bootstrap ["), std::string::npos) << "a progress bar on a file";
    EXPECT_NE(r.out.find("Sample: 200 values from"), std::string::npos);
    EXPECT_NE(r.out.find("shipped sample"), std::string::npos);
    EXPECT_NE(r.out.find("rank  fit"), std::string::npos);
    EXPECT_NE(r.out.find("\n   1  "), std::string::npos) << "no first-ranked row";
    EXPECT_NE(r.out.find("\nRecommendation: the "), std::string::npos);
    EXPECT_NE(r.out.find("parametric bootstrap (19 replicates, seed 1)"), std::string::npos);
    EXPECT_EQ(r.out.find("p-values are approximate"), std::string::npos);
    // The table (from its header to the recommendation) fits 100 columns.
    const std::size_t header = r.out.find("rank  fit");
    std::istringstream lines(r.out.substr(header, r.out.find("\nRecommendation") - header));
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t width = 0;
        for (unsigned char c : line) width += (c & 0xC0) != 0x80;
        EXPECT_LE(width, 100u) << line;
    }
    // The same seed gives the same report; --boot 0 gives the approximate
    // p-values and says so.
    EXPECT_EQ(run("fit --boot 19 --seed 1").out, r.out);
    ToolResult approximate = run("fit --boot 0");
    EXPECT_NE(approximate.out.find("p-values are approximate (--boot 0)"), std::string::npos);
}

TEST_F(ToolRun, JsonCarriesTheBootstrapOfEveryRankedFit) {
    ToolResult r = run("fit --json --boot 9 --seed 4");
    ASSERT_EQ(r.status, 0) << r.err;
    json document = json::parse(r.out);
    EXPECT_EQ(document["bootstrap"]["replicates"], 9);
    EXPECT_EQ(document["bootstrap"]["seed"], 4);
    for (const json& fit : document["fits"]) {
        const json& b = fit["bootstrap"];
        if (!fit["rank"].is_number()) {
            EXPECT_EQ(b["replicates"], 0) << fit["routine"];
            continue;
        }
        EXPECT_GT(b["replicates"].get<int>(), 0) << fit["routine"];
        EXPECT_LE(b["replicates"].get<int>(), 9) << fit["routine"];
        // p = (1 + k) / (1 + S) lies in [1/10, 1].
        for (const char* key : {"ks_p_value", "cramer_von_mises_p_value"}) {
            ASSERT_TRUE(b[key].is_number()) << fit["routine"] << " " << key;
            EXPECT_GE(b[key].get<double>(), 0.1 - 1e-12);
            EXPECT_LE(b[key].get<double>(), 1.0);
        }
        // The parameters of the law the row is ranked as (a limit's own).
        for (const auto& [name, u] : b["parameters"].items()) {
            if (!u["lower"].is_number()) continue;
            EXPECT_LE(u["lower"].get<double>(), u["upper"].get<double>()) << fit["routine"] << " " << name;
        }
    }
    // The exponential ML location is the sample minimum: A² is infinite
    // there and on every replicate, so it has no bootstrap p-value.
    EXPECT_TRUE(fitNamed(document, "exponential", "ML")["bootstrap"]["anderson_darling_p_value"].is_null());
}

TEST_F(ToolRun, HeaderCommentsAndCommasAreRead) {
    std::string path = file("times.csv", "minutes\n# from the log\n3.1, 2.4, 5.0\n1.7;4.4\n2.2 6.1\n");
    json document = fitJson("'" + path + "'");
    EXPECT_EQ(document["sample"]["n"], 7);
    EXPECT_EQ(document["sample"]["min"], 1.7);
    EXPECT_EQ(document["sample"]["max"], 6.1);
    EXPECT_EQ(document["sample"]["source"], path);
}

TEST_F(ToolRun, RefusalsNameTheProblemAndExitWithStatus2) {
    std::string many;
    for (int i = 0; i < 5001; ++i) many += std::to_string(i % 97) + ".5\n";
    struct Case {
        std::string name, content, message;
    };
    const std::vector<Case> cases{
        {"bad.txt", "value\n1\n2\n3 oops 4\n5\n", "siminput: line 4: 'oops' is not a finite number\n"},
        {"few.txt", "1 2 3 4\n", "siminput: only 4 values: at least 5 are needed to fit a distribution\n"},
        {"many.txt", many, "siminput: 5001 values: the library fits at most 5000 values\n"},
        {"empty.txt", "", "siminput: no values to fit: the input holds no numbers\n"},
        {"infinite.txt", "1 2 3 4 5 inf\n", "siminput: line 1: 'inf' is not a finite number\n"},
    };
    for (const Case& c : cases) {
        ToolResult r = run("fit '" + file(c.name, c.content) + "'");
        EXPECT_EQ(r.status, 2) << c.name;
        EXPECT_EQ(r.err, c.message) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
    }
    ToolResult missing = run("fit no-such-file.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "siminput: cannot read 'no-such-file.txt'\n");
    EXPECT_EQ(run("fit --rank bic").status, 2);
    EXPECT_EQ(run("fit --json --csv").status, 2);
    EXPECT_EQ(run("frobnicate").status, 2);
}

TEST_F(ToolRun, StandardInputIsReadWithADash) {
    std::string values;
    for (int i = 1; i <= 60; ++i) values += std::to_string(1.0 + (i * 37 % 60) / 10.0) + "\n";
    ToolResult r = run("fit --csv --boot 0 - < '" + file("stdin.txt", values) + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("rank,family,method,routine,code,ok,reason", 0), 0u);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 25);
}

TEST_F(ToolRun, JsonHoldsEveryFitOfEveryFamily) {
    json document = fitJson("");
    const std::set<std::string> families{"exponential", "uniform", "normal",     "gamma",     "Weibull",
                                         "triangular",  "beta",    "Johnson SB", "lognormal", "Johnson SU"};
    std::set<std::string> seen;
    std::multiset<std::string> routines;
    for (const json& fit : document["fits"]) {
        seen.insert(fit["family"].get<std::string>());
        routines.insert(fit["routine"].get<std::string>());
        EXPECT_TRUE(fit["available"].get<bool>()) << fit["routine"];
        EXPECT_FALSE(fit["reason"].get<std::string>().empty());
        EXPECT_TRUE(fit["parameters"].is_object());
        // Ranked: a success with a maximum, or a fit (failed or not)
        // heading to a limiting law, ranked as that law.
        const bool unbounded = fit["limit"].is_object() && fit["limit"]["code"] == SIMINPUT_LIMIT_UNBOUNDED;
        const bool limit = fit["limit"].is_object() && fit["limit"]["family"].is_string();
        if ((fit["ok"].get<bool>() && !unbounded) || limit) {
            EXPECT_TRUE(fit["rank"].is_number());
            EXPECT_TRUE(fit["aic"].is_number()) << fit["routine"];
            EXPECT_TRUE(fit["ks"]["p_value"].is_number()) << fit["routine"];
        } else {
            EXPECT_TRUE(fit["rank"].is_null());
        }
    }
    EXPECT_EQ(seen, families);
    EXPECT_EQ(routines.size(), 24u);
    for (const char* routine : {"FitExpML",  "FitExpCvM", "FitUniCvM", "MeanStDevMM", "FitNorCvM", "FitGamML",
                                "FitGamCvM", "FitGamMSP", "FitWeiML",  "FitWeiCvM",   "FitWeiMSP", "FitTriML",
                                "FitTriCvM", "FitBetML",  "FitBetCvM", "FitBetMSP",   "FitJBML",   "FitJBCvM",
                                "FitLNML",   "FitLNCvM",  "FitLNCvM1", "FitLNMSP",    "FitJUML",   "FitJUCvM"}) {
        EXPECT_EQ(routines.count(routine), 1u) << routine;
    }
    // Parameter names in each family's own parametrisation.
    EXPECT_TRUE(fitNamed(document, "Weibull", "ML")["parameters"].contains("rate"));
    EXPECT_TRUE(fitNamed(document, "normal", "CvM")["parameters"].contains("variance"));
    EXPECT_TRUE(fitNamed(document, "gamma", "ML")["parameters"].contains("scale"));
    EXPECT_EQ(document["rank_by"], "aic");
}

// The exponential ML fit in closed form: location = minimum, rate =
// n / sum(x - minimum); the measures follow from F(x) = 1 - exp(-rate (x - loc)).
TEST_F(ToolRun, ExponentialFitMatchesTheClosedForm) {
    const std::vector<double> sorted{1, 2, 3, 4, 6, 8};
    json fit = fitNamed(fitJson("'" + file("expo.txt", "8 3 1\n6 2 4\n") + "'"), "exponential", "ML");
    const double rate = 6.0 / 18.0;
    EXPECT_EQ(fit["code"], 1);
    EXPECT_EQ(fit["parameters"]["location"], 1.0);
    EXPECT_DOUBLE_EQ(fit["parameters"]["rate"].get<double>(), rate);
    const double logLikelihood = 6.0 * std::log(rate) - 6.0;
    EXPECT_NEAR(fit["log_likelihood"].get<double>(), logLikelihood, 1e-12);
    EXPECT_NEAR(fit["aic"].get<double>(), 4.0 - 2.0 * logLikelihood, 1e-12);
    double d = 0.0, w2 = 1.0 / 72.0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        double F = 1.0 - std::exp(-rate * (sorted[i] - 1.0));
        d = std::max({d, F - i / 6.0, (i + 1) / 6.0 - F});
        w2 += (F - (2.0 * i + 1.0) / 12.0) * (F - (2.0 * i + 1.0) / 12.0);
    }
    EXPECT_NEAR(fit["ks"]["statistic"].get<double>(), d, 1e-12);
    EXPECT_NEAR(fit["cramer_von_mises"]["statistic"].get<double>(), w2, 1e-12);
    // F is 0 at the fitted location, which is a data value: A2 is infinite.
    EXPECT_TRUE(fit["anderson_darling"]["statistic"].is_null());
    EXPECT_EQ(fit["anderson_darling"]["p_value"], 0.0);
}

// The four-parameter beta likelihood: the standard beta likelihood of
// (x - minimum) / range less n ln(range), here in lgamma form.
TEST_F(ToolRun, BetaLikelihoodCountsTheRange) {
    std::ifstream data(std::string(SIMINPUT_SOURCE_DIR) + "/data/service_times.txt");
    std::vector<double> x = siminput::tool::readValues(data);
    ASSERT_EQ(x.size(), 200u);
    json document = fitJson("");
    for (const char* method : {"ML", "CvM"}) {
        const json& fit = fitNamed(document, "beta", method);
        ASSERT_TRUE(fit["ok"].get<bool>()) << method;
        const json& p = fit["parameters"];
        const double minimum = p["minimum"], range = p["range"], a = p["alpha"], b = p["beta"];
        const double n = double(x.size());
        double sum = -n * (std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b) + std::log(range));
        for (double value : x) {
            const double y = (value - minimum) / range;
            sum += (a - 1.0) * std::log(y) + (b - 1.0) * std::log1p(-y);
        }
        // A fit heading to a limit is measured as that law; its own
        // likelihood stays beside the limit.
        if (fit["limit"].is_object() && fit["limit"]["family"].is_string()) {
            EXPECT_NEAR(fit["limit"]["fit_log_likelihood"].get<double>(), sum, 1e-10 * std::fabs(sum)) << method;
            continue;
        }
        EXPECT_NEAR(fit["log_likelihood"].get<double>(), sum, 1e-10 * std::fabs(sum)) << method;
        EXPECT_NEAR(fit["aic"].get<double>(), 8.0 - 2.0 * sum, 1e-10 * std::fabs(sum)) << method;
    }
}

TEST_F(ToolRun, CsvHasOneRowPerFitWithEqualColumns) {
    ToolResult r = run("fit --csv --boot 3");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<std::size_t> columns;
    while (std::getline(lines, line)) {
        std::size_t count = 1;
        bool quoted = false;
        for (char c : line) {
            if (c == '"') quoted = !quoted;
            if (c == ',' && !quoted) ++count;
        }
        columns.push_back(count);
    }
    ASSERT_EQ(columns.size(), 25u);
    for (std::size_t c : columns) EXPECT_EQ(c, 46u);
    EXPECT_EQ(r.out.find("\n1,"), r.out.find('\n')) << "the first data row is rank 1";
}

TEST_F(ToolRun, RankingFollowsTheChosenStatistic) {
    for (const char* key : {"aic", "ks", "ad", "cvm"}) {
        json document = fitJson(std::string("--rank ") + key);
        EXPECT_EQ(document["rank_by"], key);
        const char* field = std::string(key) == "aic" ? "aic" : nullptr;
        double previous = -INFINITY;
        int expectedRank = 1;
        for (const json& fit : document["fits"]) {
            if (!fit["ok"].get<bool>()) break;
            EXPECT_EQ(fit["rank"], expectedRank++);
            json value = field ? fit["aic"]
                         : std::string(key) == "ks" ? fit["ks"]["statistic"]
                         : std::string(key) == "ad" ? fit["anderson_darling"]["statistic"]
                                                    : fit["cramer_von_mises"]["statistic"];
            if (value.is_null()) continue;
            EXPECT_GE(value.get<double>(), previous) << key << " " << fit["routine"];
            previous = value.get<double>();
        }
        EXPECT_GT(expectedRank, 5) << "fewer than five fits succeeded";
    }
}

// Well-formedness of the tool's XML: every element closed in order, every
// attribute quoted.
bool wellFormed(const std::string& xml, std::string& problem) {
    std::vector<std::string> open;
    std::size_t i = 0;
    while ((i = xml.find('<', i)) != std::string::npos) {
        std::size_t end = xml.find('>', i);
        if (end == std::string::npos) return problem = "unclosed tag", false;
        std::string tag = xml.substr(i + 1, end - i - 1);
        i = end + 1;
        if (tag.empty() || tag[0] == '?' || tag[0] == '!') continue;
        if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1)) return problem = "mismatched </" + tag + ">", false;
            open.pop_back();
            continue;
        }
        if (std::count(tag.begin(), tag.end(), '"') % 2 != 0) return problem = "odd quotes in <" + tag + ">", false;
        if (tag.back() == '/') continue;
        open.push_back(tag.substr(0, tag.find(' ')));
    }
    if (!open.empty()) return problem = "unclosed <" + open.back() + ">", false;
    return true;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++count;
    return count;
}

TEST_F(ToolRun, PlotIsWellFormedSvgWithHistogramCurvesAndLegend) {
    ToolResult r = run("fit --boot 0 --plot fit.svg");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string svg = slurp(dir_ + "/fit.svg");
    std::string problem;
    EXPECT_TRUE(wellFormed(svg, problem)) << problem;
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    std::size_t histogram = svg.find("<g class=\"histogram\"");
    ASSERT_NE(histogram, std::string::npos);
    EXPECT_GE(occurrences(svg.substr(histogram, svg.find("</g>", histogram) - histogram), "<rect"), 5u);
    EXPECT_GE(occurrences(svg, "class=\"density\""), 3u);
    EXPECT_GE(occurrences(svg, "class=\"pp\""), 3u);
    EXPECT_GE(occurrences(svg, "class=\"qq\""), 3u);
    EXPECT_NE(svg.find("class=\"diagonal\""), std::string::npos);
    EXPECT_NE(svg.find("class=\"legend\""), std::string::npos);
    EXPECT_NE(svg.find(">1. "), std::string::npos);
    EXPECT_NE(svg.find(">3. "), std::string::npos);
    EXPECT_EQ(svg.find("nan"), std::string::npos);

    EXPECT_EQ(run("fit --boot 0 --plot /no/such/dir/fit.svg").status, 1);
    // A range beyond the largest double is reported, not drawn with NaN.
    ToolResult wide = run("fit --boot 0 --plot wide.svg '" + file("wide.txt", "1.7e308 -1.7e308 0 1 2\n") + "'");
    EXPECT_EQ(wide.status, 1);
    EXPECT_NE(wide.err.find("cannot plot: the range of the sample exceeds the largest double"), std::string::npos)
        << wide.err;
}

// ------------------------------------------------------------ other commands

// The library as a host sees it, for the numbers `sample` must reproduce.
class Library {
public:
    Library() : handle_(dlopen(SIMINPUT_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        if (handle_) dlclose(handle_);
    }
    template <class F>
    F* get(const char* name) {
        return reinterpret_cast<F*>(dlsym(handle_, name));
    }
    bool loaded() const { return handle_ != nullptr; }

private:
    void* handle_;
};

std::string digits17(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g\n", value);
    return buffer;
}

TEST_F(ToolRun, SampleReproducesTheLibraryStreams) {
    Library lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    auto inicia = lib.get<bool()>("IniciaMT");
    auto gamma = lib.get<double(const double*, const double*)>("GammMT");
    auto normal = lib.get<double(const double*, const double*)>("NormMT");
    auto weibull = lib.get<double(const double*, const double*)>("WeibMT");
    auto binomial = lib.get<int32_t(const double*, const int32_t*)>("BinoMT");
    ASSERT_TRUE(inicia && gamma && normal && weibull && binomial);

    struct Case {
        std::string arguments;
        std::function<std::string()> draw;
    };
    const double shape = 2.5, scale = 0.8, mean = -1.0, sd = 2.0, wShape = 1.5, rate = 0.25, p = 0.3;
    const int32_t trials = 12;
    const std::vector<Case> cases{
        {"gamma --shape 2.5 --scale 0.8 -n 6", [&] { return digits17(gamma(&shape, &scale)); }},
        {"normal -n 5 --mean -1 --sd 2", [&] { return digits17(normal(&mean, &sd)); }},
        {"weibull --rate 0.25 --shape 1.5", [&] { return digits17(weibull(&wShape, &rate)); }},
        {"binomial --p 0.3 --trials 12 -n 7", [&] { return std::to_string(binomial(&p, &trials)) + "\n"; }},
    };
    for (const Case& c : cases) {
        ToolResult r = run("sample " + c.arguments);
        ASSERT_EQ(r.status, 0) << c.arguments << ": " << r.err;
        std::size_t count = std::count(r.out.begin(), r.out.end(), '\n');
        inicia();
        std::string expected;
        for (std::size_t i = 0; i < count; ++i) expected += c.draw();
        EXPECT_EQ(r.out, expected) << c.arguments;
    }
    // The default count is 10; the first uniform of the seeded stream is known.
    std::string tenDraws = run("sample gamma --shape 1 --scale 1").out;
    EXPECT_EQ(std::count(tenDraws.begin(), tenDraws.end(), '\n'), 10);
    EXPECT_EQ(run("sample uniform --lower 2 --upper 4 -n 1").out, "3.4259106431605613\n");
}

TEST_F(ToolRun, SampleRefusesBadRequests) {
    struct Case {
        std::string arguments, message;
    };
    const std::vector<Case> cases{
        {"sample", "siminput: sample needs a FAMILY (siminput sample --list shows them)\n"},
        {"sample zeta --s 2", "siminput: unknown family 'zeta' (siminput sample --list shows the families)\n"},
        {"sample gamma --shape 2", "siminput: gamma needs --scale (scale)\n"},
        {"sample gamma --shape -2 --scale 1", "siminput: --shape must be positive\n"},
        {"sample gamma --shape 2 --scale 1 --rate 3",
         "siminput: '--rate' is not a parameter of gamma (it takes --shape --scale [--location])\n"},
        {"sample gamma --shape 2 --shape 3 --scale 1", "siminput: --shape is given twice\n"},
        {"sample bernoulli --p 1.5", "siminput: --p must lie between 0 and 1\n"},
        {"sample erlang --mean 1 --stages 2.5", "siminput: --stages must be a whole number of at least 1\n"},
        {"sample exponential --mean 1 -n -3", "siminput: -n must be a whole number between 0 and 100000000\n"},
        {"sample exponential --mean abc", "siminput: --mean: 'abc' is not a finite number\n"},
        {"sample triangular --min 3 --max 1 --mode-fraction 0.5", "siminput: --min must be below --max\n"},
    };
    for (const Case& c : cases) {
        ToolResult r = run(c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        EXPECT_EQ(r.err, c.message) << c.arguments;
    }
    ToolResult list = run("sample --list");
    EXPECT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("gamma --shape --scale"), std::string::npos);
    EXPECT_NE(list.out.find("weibull --shape --rate"), std::string::npos);
    EXPECT_EQ(list.out.find("not in this build"), std::string::npos);
}

TEST_F(ToolRun, EverySubcommandHasHelp) {
    for (const char* command : {"fit", "sample", "schedule", "locate"}) {
        ToolResult r = run(std::string(command) + " --help");
        EXPECT_EQ(r.status, 0) << command;
        EXPECT_NE(r.out.find("Usage"), std::string::npos) << command;
    }
}

// The interchange-search instance: first sequence (2, 1, 3, 4) with weighted
// tardiness 21, improved to (3, 2, 1, 4) with 18.  By hand, the critical
// ratio rule gives (1, 3, 2, 4): completions 5, 6, 8, 12, tardiness (here
// equal to the lateness) 0, 4, 5, 3, weighted 0 + 4 + 15 + 9 = 28.
TEST_F(ToolRun, ScheduleOnTheTardinessInstance) {
    ToolResult r = run("schedule '" + file("jobs.txt", "# p d w\n5 5 3\n2 3 3\n1 2 1\n4 9 3\n") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("interchange search (atrad): 3 2 1 4\n  total weighted tardiness 18\n"), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("critical ratio (CoCr): 1 3 2 4\n  total weighted tardiness 28\n"
                         "  tardiness: total 12, mean 3, max 5\n  lateness: total 12, mean 3, max 5\n"
                         "  mean completion time 7.75\n"),
              std::string::npos)
        << r.out;
}

// The dispatch-rule instance: the rule picks job 4, then 2, then 1.
TEST_F(ToolRun, ScheduleOnTheDispatchInstance) {
    ToolResult r = run("schedule '" + file("rule.txt", "3,5,1\n2,4,2\n4,12,1\n1,3,3\n") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("weighted-tardiness rule (CoSoHo): 4 2 1 3\n"), std::string::npos) << r.out;
    ToolResult bad = run("schedule '" + file("zero.txt", "0 5 1\n") + "'");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "siminput: job 1: the processing time must be positive\n");
    EXPECT_EQ(run("schedule '" + file("two.txt", "1 2\n") + "'").status, 2);
}

TEST_F(ToolRun, LocateOnTheTrianglePoints) {
    ToolResult r = run("locate '" + file("points.txt", "x y w\n0 0 1\n4 0 1\n0 3 1\n") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("(below 1e-9)"), std::string::npos) << r.out;
    // The location is Weisfeld's after the number of steps printed.
    std::size_t at = r.out.find("after ");
    ASSERT_NE(at, std::string::npos);
    int32_t steps = std::stoi(r.out.substr(at + 6));
    Library lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    auto weisfeld = lib.get<bool(const int32_t*, const int32_t*, double*, double*, const double*, const double*,
                                 const double*, double*, double*)>("Weisfeld");
    ASSERT_NE(weisfeld, nullptr);
    const double X[] = {0, 0, 4, 0}, Y[] = {0, 0, 0, 3}, W[] = {0, 1, 1, 1};
    const int32_t n = 3;
    double x = 0, y = 0, dx = 0, dy = 0;
    weisfeld(&n, &steps, &x, &y, X, Y, W, &dx, &dy);
    EXPECT_LT(std::max(dx, dy), 1e-9);
    char expected[80];
    std::snprintf(expected, sizeof expected, "x = %.15g, y = %.15g\n", x, y);
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    // Near the 50-step location of the instance, which has settled to 1e-9.
    EXPECT_NEAR(x, 0.69578853536, 5e-9);
    EXPECT_NEAR(y, 0.75117610815, 5e-9);
    // The cost printed is the distance sum at that location.
    double cost = std::hypot(x, y) + std::hypot(4 - x, y) + std::hypot(x, 3 - y);
    at = r.out.find("total weighted cost ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_NEAR(std::stod(r.out.substr(at + 20)), cost, 1e-12);

    ToolResult stuck = run("locate '" + file("line.txt", "0 0 1\n2 0 1\n-2 0 1\n") + "'");
    EXPECT_EQ(stuck.status, 0);
    EXPECT_NE(stuck.out.find("after 1 steps: x = 0, y = 0"), std::string::npos) << stuck.out;
    ToolResult negative = run("locate '" + file("neg.txt", "0 0 -1\n") + "'");
    EXPECT_EQ(negative.status, 2);
    EXPECT_EQ(negative.err, "siminput: point 1: the weight must not be negative\n");
}

// Thirty standard normal quantiles and one value at 1000: the CvM fits of the
// lognormal and the Weibull, held by the thirty, put 1000 so far in their
// upper tails that the density there underflows to 0.  The log-likelihood
// is summed from the log density, so every fit keeps a finite likelihood and
// AIC (a log of the density made them -inf and +inf, ranked in no order),
// and those two equal their closed forms summed here.
TEST_F(ToolRun, LikelihoodStaysFiniteWhereTheDensityUnderflows) {
    const std::vector<double> x = {-2.128, -1.645, -1.383, -1.192, -1.036, -0.903, -0.784, -0.674, -0.573, -0.477, -0.385,
                                   -0.297, -0.21,  -0.126, -0.042, 0.042,  0.126,  0.21,   0.297,  0.385,  0.477,  0.573,
                                   0.674,  0.784,  0.903,  1.036,  1.192,  1.383,  1.645,  2.128,  1000.0};
    std::ostringstream text;
    for (double value : x) text << value << "\n";
    json document = fitJson("'" + file("heavy.txt", text.str()) + "'");
    for (const json& fit : document["fits"]) {
        EXPECT_TRUE(fit["log_likelihood"].is_number()) << fit["routine"];
        EXPECT_TRUE(fit["aic"].is_number()) << fit["routine"];
    }
    struct Closed {
        const char* family;
        std::function<double(const json& p, double x)> lnDensity;
    };
    const std::vector<Closed> closed = {
        {"lognormal",
         [](const json& p, double v) {
             const double sigma = p["sigma"], y = v - p["shift"].get<double>();
             const double z = (std::log(y) - p["mu"].get<double>()) / sigma;
             return -0.5 * z * z - std::log(sigma) - 0.5 * std::log(2.0 * M_PI) - std::log(y);
         }},
        {"Weibull",
         [](const json& p, double v) {
             const double k = p["shape"], rate = p["rate"], t = rate * (v - p["location"].get<double>());
             return std::log(k) + std::log(rate) + (k - 1.0) * std::log(t) - std::pow(t, k);
         }},
    };
    for (const Closed& c : closed) {
        const json& fit = fitNamed(document, c.family, "CvM");
        ASSERT_TRUE(fit["ok"].get<bool>()) << c.family;
        const json& p = fit["parameters"];
        EXPECT_EQ(std::exp(c.lnDensity(p, x.back())), 0.0) << c.family << ": the density at 1000 underflows";
        double sum = 0.0;
        for (double v : x) sum += c.lnDensity(p, v);
        EXPECT_NEAR(fit["log_likelihood"].get<double>(), sum, 1e-12 * std::fabs(sum)) << c.family;
    }
}

// A large sample from a known family ranks that family at or near the top.
TEST_F(ToolRun, LargeSamplesRankTheirOwnFamilyNearTheTop) {
    struct Case {
        std::string generator, family;
    };
    const std::vector<Case> cases{
        {"gamma --shape 3 --scale 2 -n 500", "gamma"},
        {"weibull --shape 0.8 --rate 0.5 -n 500", "Weibull"},
        {"normal --mean 10 --sd 3 -n 500", "normal"},
    };
    for (const Case& c : cases) {
        ToolResult drawn = run("sample " + c.generator);
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        json document = fitJson("'" + file("large.txt", drawn.out) + "'");
        std::vector<std::string> top;
        for (const json& fit : document["fits"]) {
            if (top.size() < 3 && fit["rank"].is_number()) top.push_back(lawFamily(fit));
        }
        EXPECT_NE(std::find(top.begin(), top.end(), c.family), top.end())
            << c.generator << ": top three are " << top[0] << ", " << top[1] << ", " << top[2];
    }
}

// Real public samples at the edges of the location families (data/, each
// with its source): the likelihood and spacing fits heading to a limiting
// law are flagged with it and ranked as that law, with its own likelihood
// fit's measures; those on an unbounded likelihood are not ranked; every
// other judged fit is interior; the table says so in words.
TEST_F(ToolRun, RealSamplesAtTheEdgesAreFlaggedExactly) {
    struct Case {
        std::string file;
        // "family method" -> FitLimit's code, for every judged fit that is
        // not interior.
        std::map<std::string, int> edges;
        std::vector<std::string> phrases;  // in the table
    };
    const int normal = SIMINPUT_FAMILY_NORMAL, gamma = SIMINPUT_FAMILY_GAMMA,
              lognormal = SIMINPUT_FAMILY_LOGNORMAL, sev = SIMINPUT_FAMILY_SEV, unbounded = SIMINPUT_LIMIT_UNBOUNDED,
              mirroredGamma = SIMINPUT_LIMIT_MIRRORED_GAMMA;
    const std::vector<Case> cases{
        // Left skew: the shifted laws head to the normal, the Weibull to
        // the smallest extreme value, the beta (its lower end going out) to
        // the mirrored gamma, which is not ranked.
        {"statecrime_white_percent.txt",
         {{"gamma ML", normal},
          {"gamma MSP", normal},
          {"lognormal ML", normal},
          {"lognormal MSP", normal},
          {"Weibull ML", sev},
          {"Weibull MSP", sev},
          {"beta ML", mirroredGamma},
          {"beta MSP", mirroredGamma}},
         {"gamma ML → normal", "Weibull ML → smallest extreme value", "the gamma ML fit stopped at",
          "→ mirrored gamma"}},
        // A long right tail: beta toward the gamma, Johnson SB and SU
        // toward the lognormal.
        {"statecrime_violent_rate.txt",
         {{"beta ML", gamma}, {"beta MSP", gamma}, {"Johnson SB ML", lognormal}, {"Johnson SU ML", lognormal}},
         {"beta ML → gamma", "Johnson SB ML → lognormal"}},
        // Nine zeros at the minimum: gamma, Weibull and beta unbounded there
        // (the spacing fits too, a tie counting its density, the beta's
        // failing on its way); the
        // lognormal, with no such edge, heads to the normal.
        {"theoph_concentration.txt",
         {{"gamma ML", unbounded},
          {"gamma MSP", unbounded},
          {"Weibull ML", unbounded},
          {"Weibull MSP", unbounded},
          {"beta ML", unbounded},
          {"beta MSP", unbounded},
          {"lognormal ML", normal},
          {"lognormal MSP", normal},
          {"Johnson SU ML", normal}},
         {"unbounded: location at the minimum", "not ranked (failed, a likelihood without a maximum"}},
        // The shipped sample: the beta toward the gamma; the Johnson SU
        // likelihood fit fails (-5) on its way to the lognormal and is
        // ranked as the lognormal.
        {"service_times.txt",
         {{"beta ML", gamma}, {"beta MSP", gamma}, {"Johnson SU ML", lognormal}},
         {"Johnson SU ML → lognormal", "(ended outside the domain or NaN, -5)"}},
        // Five distinct values: flagged as discrete before fitting.
        {"nist_smls02_responses.txt",
         {{"gamma MSP", normal}, {"Johnson SU ML", normal}, {"Weibull MSP", unbounded}},
         {"gamma MSP → normal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(SIMINPUT_SOURCE_DIR) + "/data/" + c.file;
        json document = fitJson("'" + path + "'");
        // The measures of each fit's own likelihood fit, for the limits.
        std::map<std::string, const json*> own;
        for (const json& fit : document["fits"]) {
            if (fit["method"] == "ML") own[fit["family"].get<std::string>()] = &fit;
        }
        std::map<std::string, int> edges;
        for (const json& fit : document["fits"]) {
            const std::string label = fit["family"].get<std::string>() + " " + fit["method"].get<std::string>();
            const json& limit = fit["limit"];
            // Judged: the likelihood and spacing fits of the location
            // families, every success and every failure that wrote a point.
            const bool location = (fit["method"] == "ML" || fit["method"] == "MSP") &&
                                  std::set<std::string>{"gamma", "Weibull", "beta", "Johnson SB", "lognormal",
                                                        "Johnson SU"}
                                      .count(fit["family"].get<std::string>());
            if (!location) {
                EXPECT_TRUE(limit.is_null()) << label;
                continue;
            }
            if (fit["ok"].get<bool>()) {
                ASSERT_TRUE(limit.is_object()) << label;
            }
            if (!limit.is_object()) continue;
            const int code = limit["code"].get<int>();
            if (code != 0) edges[label] = code;
            if (code == unbounded) {
                EXPECT_TRUE(fit["rank"].is_null()) << label;
                EXPECT_EQ(limit["text"], "unbounded: location at the minimum") << label;
                continue;
            }
            if (code == mirroredGamma || code == SIMINPUT_LIMIT_MIRRORED_LOGNORMAL) {
                EXPECT_TRUE(fit["rank"].is_null()) << label;
                EXPECT_EQ(limit["text"], "→ " + limit["family"].get<std::string>()) << label;
                EXPECT_EQ(limit["parameters"].size(), 3u) << label;
                continue;
            }
            if (code == 0) {
                EXPECT_TRUE(limit["family"].is_null()) << label;
                EXPECT_EQ(fit["rank"].is_number(), fit["ok"].get<bool>()) << label;
                continue;
            }
            ASSERT_TRUE(fit["rank"].is_number()) << label;
            // Ranked as the limit: its parameters and its own measures.
            const json& parameters = limit["parameters"];
            ASSERT_EQ(limit["text"], "→ " + limit["family"].get<std::string>()) << label;
            EXPECT_NEAR(fit["aic"].get<double>(), 2.0 * double(parameters.size()) - 2.0 * fit["log_likelihood"].get<double>(),
                        1e-9 * std::fabs(fit["aic"].get<double>()))
                << label;
            EXPECT_GE(fit["log_likelihood"].get<double>(), limit["fit_log_likelihood"].get<double>() - 1.353) << label;
            if (code == sev) {
                ASSERT_EQ(parameters.size(), 2u);
                double location = 0.0, scale = 0.0;
                const std::vector<double> values = siminput::tool::readValuesFrom(path);
                const int32_t n = int32_t(values.size());
                ASSERT_GE(FitSevML(&n, values.data(), &location, &scale), 0);
                EXPECT_NEAR(parameters["location"].get<double>(), location, 1e-9 * std::fabs(location)) << label;
                EXPECT_NEAR(parameters["scale"].get<double>(), scale, 1e-9 * scale) << label;
                continue;
            }
            // The limit law is a family of the table: the row carries that
            // family's own likelihood fit's measures.
            const std::string family = limit["family"];
            ASSERT_TRUE(own.count(family)) << label;
            const json& reference = *own.at(family);
            if (reference["limit"].is_object() && reference["limit"]["code"] != 0) continue;
            EXPECT_NEAR(fit["log_likelihood"].get<double>(), reference["log_likelihood"].get<double>(),
                        1e-6 * std::fabs(reference["log_likelihood"].get<double>()))
                << label << " against " << family << " ML";
            EXPECT_NEAR(fit["ks"]["statistic"].get<double>(), reference["ks"]["statistic"].get<double>(), 1e-6)
                << label;
        }
        EXPECT_EQ(edges, c.edges);

        // CSV carries the same judgements, with the limit's family.
        ToolResult csv = run("fit --csv --boot 0 '" + path + "'");
        ASSERT_EQ(csv.status, 0) << csv.err;
        std::istringstream rows(csv.out);
        std::string row;
        std::getline(rows, row);
        std::vector<std::string> header = splitCsv(row);
        const std::size_t codeColumn = std::find(header.begin(), header.end(), "limit_code") - header.begin();
        ASSERT_LT(codeColumn + 1, header.size());
        std::map<std::string, int> csvEdges;
        while (std::getline(rows, row)) {
            const std::vector<std::string> cells = splitCsv(row);
            ASSERT_EQ(cells.size(), header.size()) << row;
            if (cells[codeColumn].empty() || cells[codeColumn] == "0") continue;
            const int code = std::stoi(cells[codeColumn]);
            csvEdges[cells[1] + " " + cells[2]] = code;
            EXPECT_EQ(cells[codeColumn + 1].empty(), code == unbounded) << row;
        }
        EXPECT_EQ(csvEdges, c.edges);

        ToolResult table = run("fit --boot 0 '" + path + "'");
        ASSERT_EQ(table.status, 0) << table.err;
        for (const std::string& phrase : c.phrases) EXPECT_NE(table.out.find(phrase), std::string::npos) << phrase;
        // No unranked fit is recommended.
        const std::string recommendation = table.out.substr(table.out.find("\nRecommendation"));
        EXPECT_EQ(recommendation.find("unbounded"), std::string::npos);
    }
}

}  // namespace


namespace {

// A fit heading to the smallest-extreme-value law is bootstrapped as that
// law by the library (family 15 refitted by FitSevML): the tool's p-values
// and intervals are GofBootstrap's for the limit's parameters, on the grid
// (1 + k)/(1 + S) and around the estimate, the same for the same seed.
TEST_F(ToolRun, SmallestExtremeValueLimitIsBootstrapped) {
    const std::string path = std::string(SIMINPUT_SOURCE_DIR) + "/data/statecrime_white_percent.txt";
    const std::string arguments = "fit --json --boot 19 --seed 3 '" + path + "'";
    ToolResult r = run(arguments);
    ASSERT_EQ(r.status, 0) << r.err;
    const json fit = fitNamed(json::parse(r.out), "Weibull", "ML");
    ASSERT_EQ(fit["limit"]["code"], SIMINPUT_FAMILY_SEV);
    const json& b = fit["bootstrap"];
    ASSERT_GT(b["replicates"].get<int>(), 15);
    const double S = b["replicates"].get<double>();
    for (const char* key : {"ks_p_value", "anderson_darling_p_value", "cramer_von_mises_p_value"}) {
        const double k = b[key].get<double>() * (1.0 + S) - 1.0;
        EXPECT_NEAR(k, std::round(k), 1e-9) << key;
        EXPECT_GE(k, -1e-9) << key;
        EXPECT_LE(k, S + 1e-9) << key;
    }
    for (const char* name : {"location", "scale"}) {
        const json& u = b["parameters"][name];
        const double estimate = fit["limit"]["parameters"][name].get<double>();
        EXPECT_GT(u["se"].get<double>(), 0.0) << name;
        EXPECT_LT(u["lower"].get<double>(), estimate) << name;
        EXPECT_GT(u["upper"].get<double>(), estimate) << name;
    }
    EXPECT_EQ(run(arguments).out, r.out);

    std::vector<double> values = siminput::tool::readValuesFrom(path);
    std::sort(values.begin(), values.end());
    const int32_t family = SIMINPUT_FAMILY_SEV, method = SIMINPUT_METHOD_ML, n = int32_t(values.size());
    const int32_t replicates = 19, seed = 3, threads = 1;
    const double law[4] = {fit["limit"]["parameters"]["location"].get<double>(),
                           fit["limit"]["parameters"]["scale"].get<double>(), 0.0, 0.0};
    double pvalues[3], se[4], lower[4], upper[4];
    ASSERT_EQ(GofBootstrap(&family, &method, &n, values.data(), law, &replicates, &seed, &threads, pvalues, se,
                           lower, upper),
              b["replicates"].get<int>());
    EXPECT_EQ(b["ks_p_value"].get<double>(), pvalues[0]);
    EXPECT_EQ(b["anderson_darling_p_value"].get<double>(), pvalues[1]);
    EXPECT_EQ(b["cramer_von_mises_p_value"].get<double>(), pvalues[2]);
    EXPECT_EQ(b["parameters"]["location"]["lower"].get<double>(), lower[0]);
    EXPECT_EQ(b["parameters"]["scale"]["upper"].get<double>(), upper[1]);
}

}  // namespace

namespace {

// fit --discrete with the bootstrap: each law's chi-square p-value is the
// library bootstrap's for that law, its parameters (the binomial's N
// included), the counts and the seed; overdispersed counts leave the Poisson
// law no replicate as extreme; --boot 0 runs none and says so.
TEST_F(ToolRun, DiscreteFitsCarryTheBootstrapPValueOfTheirChiSquare) {
    const std::string path = std::string(SIMINPUT_SOURCE_DIR) + "/data/defects_per_batch_generated.txt";
    ToolResult r = run("fit --discrete --json --boot 49 --seed 2 '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const json document = json::parse(r.out);
    EXPECT_EQ(document["bootstrap"]["replicates"], 49);
    const std::vector<double> values = siminput::tool::readValuesFrom(path);
    const int32_t n = int32_t(values.size()), method = SIMINPUT_METHOD_ML, replicates = 49, seed = 2,
                  threads = 1;
    std::map<std::string, double> pValues;
    for (const json& fit : document["fits"]) {
        const std::string name = fit["family"];
        if (fit["code"].get<int>() < 0) continue;
        const json& b = fit["bootstrap"];
        ASSERT_TRUE(b["pValue"].is_number()) << name;
        const double S = b["replicates"].get<double>();
        ASSERT_GT(S, 40.0) << name;
        std::vector<double> params = fit["parameters"].get<std::vector<double>>();
        const int32_t family = name == "Poisson"             ? SIMINPUT_FAMILY_POISSON
                               : name == "geometric"         ? SIMINPUT_FAMILY_GEOMETRIC
                               : name == "negative binomial" ? SIMINPUT_FAMILY_NEG_BINOMIAL
                                                             : SIMINPUT_FAMILY_BINOMIAL;
        params.resize(SIMINPUT_MAX_PARAMS);
        double p[3], se[SIMINPUT_MAX_PARAMS], lower[SIMINPUT_MAX_PARAMS], upper[SIMINPUT_MAX_PARAMS];
        ASSERT_EQ(GofBootstrap(&family, &method, &n, values.data(), params.data(), &replicates, &seed, &threads, p,
                               se, lower, upper),
                  int32_t(S))
            << name;
        EXPECT_EQ(b["pValue"].get<double>(), p[0]) << name;
        pValues[name] = p[0];
    }
    ASSERT_EQ(pValues.size(), 4u);
    EXPECT_DOUBLE_EQ(pValues["Poisson"], 1.0 / 50.0) << "the chi-square of 96 on 8 degrees";
    EXPECT_GT(pValues["negative binomial"], 0.01) << "the law the counts were drawn from";

    ToolResult table = run("fit --discrete --boot 19 '" + path + "'");
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("boot p"), std::string::npos);
    EXPECT_NE(table.out.find("(19 replicates, seed 1)"), std::string::npos);
    std::istringstream lines(table.out.substr(0, table.out.find("\nRanked by")));
    for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 100u) << line;

    ToolResult none = run("fit --discrete --json --boot 0 '" + path + "'");
    ASSERT_EQ(none.status, 0) << none.err;
    const json noBoot = json::parse(none.out);
    for (const json& fit : noBoot["fits"]) {
        if (fit["code"].get<int>() < 0) continue;
        EXPECT_TRUE(fit.at("bootstrap").at("pValue").is_null()) << fit.at("family");
    }
}

}  // namespace
