// The siminput command-line tool: its pure helpers (from the tool's own
// library), then the built binary end to end on small fixture files and the
// real samples of data/: the fit report as the tool renders it (the table,
// the JSON document, the CSV rows, the saved law), with the library's
// exports, called here directly or loaded through dlopen, as the
// independent reference for the numbers the tool prints.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "report/verdicts.h"
#include "siminput.h"
#include "siminput/input.h"
#include "siminput/shipped_sample.h"
#include "siminput/stats.h"

namespace {

using siminput::tool::InputError;
// Parsed with its keys in their written order: the parameters of a row in
// the order of the family interface.
using json = nlohmann::ordered_json;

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
    for (const Case& c : cases) EXPECT_EQ(siminput::codeVerdict(c.kind, c.detail, c.code), c.reason) << c.code;

    // The same code reads by the fit that returned it: -7 is a NaN at the
    // iteration limit for an L-BFGS-B fit, a NaN after two iterations for a
    // conjugate-gradient one.
    auto reasonOf = [](int32_t family, int32_t method, int32_t code) {
        int32_t detail = 0;
        const int32_t kind = FitCodeKind(&family, &method, &code, &detail);
        return siminput::codeVerdict(kind, detail, code);
    };
    EXPECT_EQ(reasonOf(SIMINPUT_FAMILY_GAMMA, SIMINPUT_METHOD_ML, -7), "NaN result at the iteration limit");
    EXPECT_EQ(reasonOf(SIMINPUT_FAMILY_JOHNSON_SU, SIMINPUT_METHOD_ML, -7), "NaN result after 2 iterations");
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

std::string dataFile(const std::string& name) { return std::string(SIMINPUT_SOURCE_DIR) + "/data/" + name; }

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

// "gamma ML": a row's law as the fit its bootstrap refits by, or a fit of
// a row's list.
std::string label(const json& entry) {
    return entry.at("family").get<std::string>() + " " + entry.at("method").get<std::string>();
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// "beta ML → gamma": a fit of a row's list with the law it heads to, as the
// CSV and a law file list it.
std::string fitLabel(const json& fit) {
    const std::string verdict = fit.at("verdict");
    return label(fit) + (startsWith(verdict, "→ ") ? " " + verdict : "");
}

// The row whose law is the family's, bootstrapped by the method.
const json& rowNamed(const json& document, const std::string& family, const std::string& method) {
    for (const json& row : document.at("rows")) {
        if (row["family"] == family && row["method"] == method) return row;
    }
    static const json none;
    ADD_FAILURE() << "no row " << family << " " << method;
    return none;
}

// Where a fit is listed: the row of the law it reached, and its entry there.
struct Listing {
    const json* row = nullptr;
    const json* fit = nullptr;
};

Listing listing(const json& document, const std::string& family, const std::string& method) {
    for (const json& row : document.at("rows")) {
        for (const json& fit : row.at("fits")) {
            if (fit["family"] == family && fit["method"] == method) return {&row, &fit};
        }
    }
    ADD_FAILURE() << "no fit " << family << " " << method << " is listed";
    return {};
}

// The cells of an object of named numbers, in their order (NaN for null).
std::vector<double> cellsOf(const json& named) {
    std::vector<double> cells;
    for (const auto& item : named.items()) {
        cells.push_back(item.value().is_number() ? item.value().get<double>() : std::nan(""));
    }
    return cells;
}

std::vector<std::string> namesOf(const json& named) {
    std::vector<std::string> names;
    for (const auto& item : named.items()) names.push_back(item.key());
    return names;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The lines of a text.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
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

// A number as the CSV writes it, to the bit; a JSON null (a NaN or an
// infinity) is an empty cell or an infinity there.
void expectCsvNumber(const std::string& cell, const json& value, const std::string& what) {
    if (value.is_null()) {
        EXPECT_TRUE(cell.empty() || std::isinf(std::strtod(cell.c_str(), nullptr))) << what << ": " << cell;
        return;
    }
    char* end = nullptr;
    const double parsed = std::strtod(cell.c_str(), &end);
    EXPECT_TRUE(!cell.empty() && *end == '\0') << what << ": '" << cell << "'";
    EXPECT_TRUE(sameBits(parsed, value.get<double>())) << what << ": " << cell << " against " << value;
}

TEST_F(ToolRun, DefaultRunFitsTheShippedSample) {
    ToolResult r = run("fit --boot 20");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("No FILE given: fitting the shipped sample"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("bootstrap ["), std::string::npos) << "a progress bar on a file";
    EXPECT_EQ(r.err.find("fitting and bootstrapping"), std::string::npos) << "progress on a file";
    EXPECT_NE(r.out.find("Sample: 200 values from"), std::string::npos);
    EXPECT_NE(r.out.find("shipped sample"), std::string::npos);
    EXPECT_NE(r.out.find("\nrank  law "), std::string::npos);
    EXPECT_NE(r.out.find("\n   1  "), std::string::npos) << "no first-ranked row";
    EXPECT_NE(r.out.find("\nRecommendation: the "), std::string::npos);
    EXPECT_NE(r.out.find("parametric bootstrap (20 replicates, seed 1)"), std::string::npos);
    EXPECT_EQ(r.out.find("p-values are approximate"), std::string::npos);
    // The table (from its header to the recommendation) fits 100 columns.
    const std::size_t header = r.out.find("rank  law");
    for (const std::string& line : linesOf(r.out.substr(header, r.out.find("\nRecommendation") - header))) {
        std::size_t width = 0;
        for (unsigned char c : line) width += (c & 0xC0) != 0x80;
        EXPECT_LE(width, 100u) << line;
    }
    // The same seed gives the same report; --boot 0 gives the approximate
    // p-values and says so.
    EXPECT_EQ(run("fit --boot 20 --seed 1").out, r.out);
    ToolResult approximate = run("fit --boot 0");
    EXPECT_NE(approximate.out.find("p-values are approximate (--boot 0)"), std::string::npos);
}

// Every ranked row carries its bootstrap: p = (1 + k) / (1 + S) on the grid
// of its S successful replicates, a p-value wherever the statistic is
// finite, intervals in order; unranked rows have none.
TEST_F(ToolRun, JsonCarriesTheBootstrapOfEveryRankedRow) {
    ToolResult r = run("fit --json --boot 9 --seed 4");
    ASSERT_EQ(r.status, 0) << r.err;
    const json document = json::parse(r.out);
    EXPECT_EQ(document["replicates"], 9);
    EXPECT_EQ(document["seed"], 4);
    for (const json& row : document["rows"]) {
        const std::string name = label(row);
        if (!row["rank"].is_number()) {
            EXPECT_EQ(row["replicates"], 0) << name;
            EXPECT_TRUE(row["p_value_kind"].is_null()) << name;
            continue;
        }
        EXPECT_EQ(row["p_value_kind"], "bootstrap") << name;
        const int requested = row["replicates_requested"], S = row["replicates"];
        EXPECT_GT(S, 0) << name;
        EXPECT_LE(S, requested) << name;
        EXPECT_LE(requested, 9) << name;
        for (const char* key : {"ks", "ad", "cvm"}) {
            const json& p = row["p_values"][key];
            ASSERT_EQ(p.is_number(), row["statistics"][key].is_number()) << name << " " << key;
            if (!p.is_number()) continue;
            const double k = p.get<double>() * (1.0 + S) - 1.0;
            EXPECT_NEAR(k, std::round(k), 1e-9) << name << " " << key;
            EXPECT_GE(k, -1e-9) << name << " " << key;
            EXPECT_LE(k, S + 1e-9) << name << " " << key;
        }
        EXPECT_EQ(namesOf(row["standard_errors"]), namesOf(row["parameters"])) << name;
        EXPECT_EQ(namesOf(row["intervals"]), namesOf(row["parameters"])) << name;
        for (const auto& item : row["intervals"].items()) {
            const json& interval = item.value();
            if (!interval[0].is_number()) continue;
            EXPECT_LE(interval[0].get<double>(), interval[1].get<double>()) << name << " " << item.key();
        }
    }
    // The exponential ML location is the sample minimum: A² is infinite
    // there and on every replicate, so it has no bootstrap p-value.
    const json& exponential = rowNamed(document, "exponential", "ML");
    EXPECT_TRUE(exponential["statistics"]["ad"].is_null());
    EXPECT_TRUE(exponential["p_values"]["ad"].is_null());
    EXPECT_TRUE(exponential["p_values"]["ks"].is_number());
}

TEST_F(ToolRun, HeaderCommentsAndCommasAreRead) {
    std::string path = file("times.csv", "minutes\n# from the log\n3.1, 2.4, 5.0\n1.7;4.4\n2.2 6.1\n");
    json document = fitJson("'" + path + "'");
    EXPECT_EQ(document["sample"]["n"], 7);
    EXPECT_EQ(document["sample"]["minimum"], 1.7);
    EXPECT_EQ(document["sample"]["maximum"], 6.1);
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
    for (const char* arguments : {"fit --rank median", "fit --rank AIC", "fit --json --csv", "frobnicate"}) {
        ToolResult refused = run(arguments);
        EXPECT_EQ(refused.status, 2) << arguments;
        EXPECT_EQ(refused.out, "") << arguments;
    }
}

// "-" reads standard input: the same report as from the file itself.
TEST_F(ToolRun, StandardInputIsReadWithADash) {
    std::string values;
    for (int i = 1; i <= 60; ++i) values += std::to_string(1.0 + (i * 37 % 60) / 10.0) + "\n";
    const std::string path = file("stdin.txt", values);
    ToolResult r = run("fit --csv --boot 0 - < '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("rank,family,method,code,meaning,estimated,param1,value1,", 0), 0u);
    EXPECT_GT(std::count(r.out.begin(), r.out.end(), '\n'), 20);
    EXPECT_EQ(r.out, run("fit --csv --boot 0 '" + path + "'").out);
    EXPECT_EQ(fitJson("- < '" + path + "'")["sample"]["source"], "standard input");
}

// The default set on a positive sample: every fit of every family, and the
// location-given fits of the four location families, each listed once, in
// the row of the law it reached.  A ranked row lists only fits that ended
// there ("ok") or head there ("→ law"); an unranked row is one fit that
// stands for no law.
TEST_F(ToolRun, JsonListsEveryFitOfTheDefaultSetOnce) {
    const json document = fitJson("");
    using Pair = std::pair<std::string, std::string>;
    const std::set<Pair> expected{
        {"exponential", "ML"}, {"exponential", "CvM"}, {"exponential", "CML"}, {"uniform", "CvM"},
        {"normal", "ML"},      {"normal", "CvM"},      {"gamma", "ML"},        {"gamma", "CvM"},
        {"gamma", "MSP"},      {"gamma", "CML"},       {"Weibull", "ML"},      {"Weibull", "CvM"},
        {"Weibull", "MSP"},    {"Weibull", "CML"},     {"triangular", "ML"},   {"triangular", "CvM"},
        {"beta", "ML"},        {"beta", "CvM"},        {"beta", "MSP"},        {"Johnson SB", "ML"},
        {"Johnson SB", "CvM"}, {"lognormal", "ML"},    {"lognormal", "CvM"},   {"lognormal", "CvM1"},
        {"lognormal", "MSP"},  {"lognormal", "CML"},   {"Johnson SU", "ML"},   {"Johnson SU", "CvM"},
    };
    std::multiset<Pair> listed;
    std::set<std::string> laws;
    for (const json& row : document["rows"]) {
        const std::string name = label(row);
        EXPECT_TRUE(row["parameters"].is_object()) << name;
        EXPECT_FALSE(row["meaning"].get<std::string>().empty()) << name;
        ASSERT_FALSE(row["fits"].empty()) << name;
        for (const json& fit : row["fits"]) {
            listed.insert({fit["family"].get<std::string>(), fit["method"].get<std::string>()});
            EXPECT_TRUE(fit["stopped_at"].is_object()) << label(fit);
            const std::string verdict = fit["verdict"];
            if (row["rank"].is_number()) {
                EXPECT_TRUE(verdict == "ok" || (startsWith(verdict, "→ ") && !startsWith(verdict, "→ mirrored")))
                    << name << ": " << label(fit) << " " << verdict;
            } else {
                EXPECT_NE(verdict, "ok") << name;
            }
        }
        if (!row["rank"].is_number()) {
            EXPECT_EQ(row["fits"].size(), 1u) << name;
            continue;
        }
        EXPECT_TRUE(row["aic"].is_number()) << name;
        EXPECT_TRUE(row["p_values"]["ks"].is_number()) << name;
        EXPECT_EQ(row["p_value_kind"], "approximate") << name;
        // The rows are distinct laws.
        EXPECT_TRUE(laws.insert(row["family"].get<std::string>() + row["parameters"].dump()).second) << name;
    }
    EXPECT_EQ(std::set<Pair>(listed.begin(), listed.end()), expected);
    EXPECT_EQ(listed.size(), expected.size()) << "a fit listed twice";
    // Parameter names in each family's own parametrisation.
    EXPECT_TRUE(rowNamed(document, "Weibull", "ML")["parameters"].contains("rate"));
    EXPECT_TRUE(rowNamed(document, "normal", "CvM")["parameters"].contains("variance"));
    EXPECT_TRUE(rowNamed(document, "gamma", "ML")["parameters"].contains("scale"));
    EXPECT_EQ(document["rank_key"], "aic");
    EXPECT_EQ(document["sample"]["kind"], "continuous");
}

// The exponential fits in closed form: ML puts the location on the minimum
// and the rate at n / sum(x - minimum); the location-given fit at 0 has the
// rate n / sum(x) and counts one estimated parameter in its AIC.  The
// measures follow from F(x) = 1 - exp(-rate (x - location)).
TEST_F(ToolRun, ExponentialFitMatchesTheClosedForm) {
    const std::vector<double> sorted{1, 2, 3, 4, 6, 8};
    const json document = fitJson("'" + file("expo.txt", "8 3 1\n6 2 4\n") + "'");
    const json& fit = rowNamed(document, "exponential", "ML");
    const double rate = 6.0 / 18.0;
    EXPECT_EQ(fit["code"], 1);
    EXPECT_EQ(fit["estimated"], 2);
    EXPECT_EQ(fit["parameters"]["location"], 1.0);
    EXPECT_DOUBLE_EQ(fit["parameters"]["rate"].get<double>(), rate);
    const double logLikelihood = 6.0 * std::log(rate) - 6.0;
    EXPECT_NEAR(fit["loglik"].get<double>(), logLikelihood, 1e-12);
    EXPECT_NEAR(fit["aic"].get<double>(), 4.0 - 2.0 * logLikelihood, 1e-12);
    EXPECT_NEAR(fit["bic"].get<double>(), 2.0 * std::log(6.0) - 2.0 * logLikelihood, 1e-12);
    double d = 0.0, w2 = 1.0 / 72.0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        double F = 1.0 - std::exp(-rate * (sorted[i] - 1.0));
        d = std::max({d, F - i / 6.0, (i + 1) / 6.0 - F});
        w2 += (F - (2.0 * i + 1.0) / 12.0) * (F - (2.0 * i + 1.0) / 12.0);
    }
    EXPECT_NEAR(fit["statistics"]["ks"].get<double>(), d, 1e-12);
    EXPECT_NEAR(fit["statistics"]["cvm"].get<double>(), w2, 1e-12);
    // F is 0 at the fitted location, which is a data value: A2 is infinite.
    EXPECT_TRUE(fit["statistics"]["ad"].is_null());
    EXPECT_EQ(fit["p_values"]["ad"], 0.0);

    const json& given = rowNamed(document, "exponential", "CML");
    const double givenRate = 6.0 / 24.0, givenLogLikelihood = 6.0 * std::log(givenRate) - givenRate * 24.0;
    EXPECT_EQ(given["parameters"]["location"], 0.0);
    EXPECT_DOUBLE_EQ(given["parameters"]["rate"].get<double>(), givenRate);
    EXPECT_EQ(given["estimated"], 1);
    EXPECT_NEAR(given["loglik"].get<double>(), givenLogLikelihood, 1e-12);
    EXPECT_NEAR(given["aic"].get<double>(), 2.0 - 2.0 * givenLogLikelihood, 1e-12);
}

// The four-parameter beta likelihood: the standard beta likelihood of
// (x - minimum) / range less n ln(range), here in lgamma form.  The ML fit
// heads to the gamma and is listed under it with the likelihood where it
// stopped; the CvM fit is a row of its own.
TEST_F(ToolRun, BetaLikelihoodCountsTheRange) {
    std::ifstream data(dataFile("service_times.txt"));
    std::vector<double> x = siminput::tool::readValues(data);
    ASSERT_EQ(x.size(), 200u);
    auto betaLogLikelihood = [&](const json& p) {
        const double minimum = p["minimum"], range = p["range"], a = p["alpha"], b = p["beta"];
        double sum = -double(x.size()) * (std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b) + std::log(range));
        for (double value : x) {
            const double y = (value - minimum) / range;
            sum += (a - 1.0) * std::log(y) + (b - 1.0) * std::log1p(-y);
        }
        return sum;
    };
    const json document = fitJson("");
    const Listing ml = listing(document, "beta", "ML");
    ASSERT_NE(ml.fit, nullptr);
    EXPECT_EQ((*ml.fit)["verdict"], "→ gamma");
    EXPECT_EQ((*ml.row)["family"], "gamma");
    double sum = betaLogLikelihood((*ml.fit)["stopped_at"]);
    EXPECT_NEAR((*ml.fit)["loglik"].get<double>(), sum, 1e-10 * std::fabs(sum));

    const json& cvm = rowNamed(document, "beta", "CvM");
    ASSERT_TRUE(cvm["rank"].is_number());
    sum = betaLogLikelihood(cvm["parameters"]);
    EXPECT_NEAR(cvm["loglik"].get<double>(), sum, 1e-10 * std::fabs(sum));
    EXPECT_NEAR(cvm["aic"].get<double>(), 8.0 - 2.0 * sum, 1e-10 * std::fabs(sum));
    EXPECT_EQ(cvm["estimated"], 4);
}

// The CSV holds the JSON's rows line for line, every number to the bit,
// under one fixed header.
TEST_F(ToolRun, CsvHoldsTheRowsOfTheJson) {
    ToolResult csv = run("fit --csv --boot 3");
    ASSERT_EQ(csv.status, 0) << csv.err;
    ToolResult r = run("fit --json --boot 3");
    ASSERT_EQ(r.status, 0) << r.err;
    const json document = json::parse(r.out);
    const std::vector<std::string> lines = linesOf(csv.out);
    ASSERT_EQ(lines.size(), document["rows"].size() + 1);
    EXPECT_EQ(lines[0],
              "rank,family,method,code,meaning,estimated,param1,value1,param2,value2,param3,value3,param4,value4,"
              "loglik,aic,bic,ks,ad,cvm,chi_square,degrees,p_ks,p_ad,p_cvm,p_chi_square,p_value_kind,"
              "replicates_requested,replicates,se1,lower1,upper1,se2,lower2,upper2,se3,lower3,upper3,se4,lower4,"
              "upper4,fits,recommended");
    const std::vector<std::string> header = splitCsv(lines[0]);
    auto column = [&](const std::string& name) {
        return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const json recommended = document["recommendation"]["row"];
    for (std::size_t i = 0; i < document["rows"].size(); ++i) {
        const json& row = document["rows"][i];
        const std::vector<std::string> cells = splitCsv(lines[i + 1]);
        const std::string name = label(row);
        ASSERT_EQ(cells.size(), header.size()) << lines[i + 1];
        EXPECT_EQ(cells[0], row["rank"].is_number() ? std::to_string(row["rank"].get<int>()) : "") << name;
        EXPECT_EQ(cells[1], row["family"]);
        EXPECT_EQ(cells[2], row["method"]);
        EXPECT_EQ(cells[3], std::to_string(row["code"].get<int>())) << name;
        EXPECT_EQ(cells[4], row["meaning"]) << name;
        EXPECT_EQ(cells[5], std::to_string(row["estimated"].get<int>())) << name;
        const std::vector<std::string> names = namesOf(row["parameters"]);
        for (std::size_t j = 0; j < 4; ++j) {
            const std::size_t at = column("param" + std::to_string(j + 1));
            if (j >= names.size()) {
                EXPECT_EQ(cells[at] + cells[at + 1], "") << name << " parameter " << j;
                continue;
            }
            EXPECT_EQ(cells[at], names[j]) << name;
            expectCsvNumber(cells[at + 1], row["parameters"][names[j]], name + " " + names[j]);
            const std::string k = std::to_string(j + 1);
            expectCsvNumber(cells[column("se" + k)], row["standard_errors"][names[j]], name + " se" + k);
            expectCsvNumber(cells[column("lower" + k)], row["intervals"][names[j]][0], name + " lower" + k);
            expectCsvNumber(cells[column("upper" + k)], row["intervals"][names[j]][1], name + " upper" + k);
        }
        for (const char* key : {"loglik", "aic", "bic"}) expectCsvNumber(cells[column(key)], row[key], name + " " + key);
        for (const char* key : {"ks", "ad", "cvm"}) {
            expectCsvNumber(cells[column(key)], row["statistics"][key], name + " " + key);
            expectCsvNumber(cells[column(std::string("p_") + key)], row["p_values"][key], name + " p " + key);
        }
        EXPECT_EQ(cells[column("chi_square")] + cells[column("p_chi_square")], "") << name;
        EXPECT_EQ(cells[column("p_value_kind")],
                  row["p_value_kind"].is_null() ? std::string() : row["p_value_kind"].get<std::string>())
            << name;
        EXPECT_EQ(cells[column("replicates_requested")], std::to_string(row["replicates_requested"].get<int>()));
        EXPECT_EQ(cells[column("replicates")], std::to_string(row["replicates"].get<int>())) << name;
        std::string fits;
        for (const json& fit : row["fits"]) fits += (fits.empty() ? "" : "; ") + fitLabel(fit);
        EXPECT_EQ(cells[column("fits")], fits) << name;
        EXPECT_EQ(cells[column("recommended")], recommended == i ? "true" : "false") << name;
    }
    EXPECT_EQ(lines[1].rfind("1,", 0), 0u) << "the first data row is rank 1";
}

// Ranked rows come first, numbered 1, 2, ... in the order of the key
// (a statistic without a value, such as an infinite A², last); then the
// unranked rows.
TEST_F(ToolRun, RankingFollowsTheChosenStatistic) {
    const std::string path = "'" + dataFile("statecrime_white_percent.txt") + "'";
    for (const std::string key : {"aic", "bic", "ks", "ad", "cvm"}) {
        const json document = fitJson("--rank " + key + " " + path);
        EXPECT_EQ(document["rank_key"], key);
        double previous = -INFINITY;
        int expectedRank = 1;
        bool unranked = false, valueless = false;
        for (const json& row : document["rows"]) {
            if (!row["rank"].is_number()) {
                unranked = true;
                continue;
            }
            EXPECT_FALSE(unranked) << key << ": " << label(row) << " ranked after an unranked row";
            EXPECT_EQ(row["rank"], expectedRank++);
            const json& value = key == "aic" || key == "bic" ? row[key] : row["statistics"][key];
            if (value.is_null()) {
                valueless = true;
                continue;
            }
            EXPECT_FALSE(valueless) << key << ": " << label(row) << " after a row without a value";
            EXPECT_GE(value.get<double>(), previous) << key << " " << label(row);
            previous = value.get<double>();
        }
        EXPECT_GT(expectedRank, 5) << "fewer than five laws ranked";
        EXPECT_TRUE(unranked) << "the sample has mirrored limits, which are not ranked";
    }
    // The table heads its key column by the key when it is BIC.
    ToolResult table = run("fit --boot 0 --rank bic " + path);
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("Ranked by BIC"), std::string::npos);
    const std::size_t header = table.out.find("\nrank  law ");
    ASSERT_NE(header, std::string::npos);
    const std::string headerLine = table.out.substr(header + 1, table.out.find('\n', header + 1) - header - 1);
    EXPECT_NE(headerLine.find("BIC"), std::string::npos) << headerLine;
    EXPECT_EQ(headerLine.find("AIC"), std::string::npos) << headerLine;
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
// is summed from the log density, so every row and every fit keeps a
// finite likelihood and AIC (a log of the density made them -inf and +inf,
// ranked in no order), and those two equal their closed forms summed here.
TEST_F(ToolRun, LikelihoodStaysFiniteWhereTheDensityUnderflows) {
    const std::vector<double> x = {-2.128, -1.645, -1.383, -1.192, -1.036, -0.903, -0.784, -0.674, -0.573, -0.477, -0.385,
                                   -0.297, -0.21,  -0.126, -0.042, 0.042,  0.126,  0.21,   0.297,  0.385,  0.477,  0.573,
                                   0.674,  0.784,  0.903,  1.036,  1.192,  1.383,  1.645,  2.128,  1000.0};
    std::ostringstream text;
    for (double value : x) text << value << "\n";
    const json document = fitJson("'" + file("heavy.txt", text.str()) + "'");
    for (const json& row : document["rows"]) {
        EXPECT_TRUE(row["loglik"].is_number()) << label(row);
        EXPECT_TRUE(row["aic"].is_number()) << label(row);
        for (const json& fit : row["fits"]) EXPECT_TRUE(fit["loglik"].is_number()) << label(fit);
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
        const json& row = rowNamed(document, c.family, "CvM");
        ASSERT_TRUE(row["rank"].is_number()) << c.family;
        const json& p = row["parameters"];
        EXPECT_EQ(std::exp(c.lnDensity(p, x.back())), 0.0) << c.family << ": the density at 1000 underflows";
        double sum = 0.0;
        for (double v : x) sum += c.lnDensity(p, v);
        EXPECT_NEAR(row["loglik"].get<double>(), sum, 1e-12 * std::fabs(sum)) << c.family;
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
        const json document = fitJson("'" + file("large.txt", drawn.out) + "'");
        std::vector<std::string> top;
        for (const json& row : document["rows"]) {
            if (top.size() < 3 && row["rank"].is_number()) top.push_back(row["family"]);
        }
        ASSERT_EQ(top.size(), 3u);
        EXPECT_NE(std::find(top.begin(), top.end(), c.family), top.end())
            << c.generator << ": top three are " << top[0] << ", " << top[1] << ", " << top[2];
    }
}

// Real public samples at the edges of the location families (data/, each
// with its source): exactly the likelihood and spacing fits expected are
// judged to head to a limiting law or to an unbounded likelihood, by the
// verdict of the fit in the row it reached.  A fit heading to a law is
// listed under that law's one row, ranked with the law's maximum-likelihood
// measures (in the row of that family's own interior ML fit, when there is
// one); an unbounded likelihood and a mirrored law are unranked rows of
// one fit; the CSV and the table say the same.
TEST_F(ToolRun, RealSamplesAtTheEdgesAreFlaggedExactly) {
    struct Case {
        std::string file;
        // "family method" -> the verdict, for every fit that heads to a law
        // or has an unbounded likelihood.
        std::map<std::string, std::string> edges;
        std::vector<std::string> phrases;  // in the table
        bool renderings = true;            // also check the CSV and the table
    };
    const std::string toNormal = "→ normal", toGamma = "→ gamma", toLognormal = "→ lognormal",
                      toSev = "→ smallest extreme value", toMirroredGamma = "→ mirrored gamma",
                      unbounded = "unbounded: location at the minimum";
    const std::vector<Case> cases{
        // Left skew: the shifted laws head to the normal, the Weibull to
        // the smallest extreme value, the beta (its lower end going out) to
        // the mirrored gamma, which is not ranked.
        {"statecrime_white_percent.txt",
         {{"gamma ML", toNormal},
          {"gamma MSP", toNormal},
          {"lognormal ML", toNormal},
          {"lognormal MSP", toNormal},
          {"Weibull ML", toSev},
          {"Weibull MSP", toSev},
          {"beta ML", toMirroredGamma},
          {"beta MSP", toMirroredGamma}},
         {"gamma ML → normal", "Weibull ML → smallest extreme value", "the gamma ML fit stopped at",
          "beta ML → mirrored gamma", "not ranked (failed, a likelihood without a maximum"}},
        // A long right tail: beta toward the gamma, Johnson SB and SU
        // toward the lognormal.
        {"statecrime_violent_rate.txt",
         {{"beta ML", toGamma}, {"beta MSP", toGamma}, {"Johnson SB ML", toLognormal}, {"Johnson SU ML", toLognormal}},
         {"beta ML → gamma", "Johnson SB ML → lognormal", "Johnson SU ML → lognormal"}},
        // Nine zeros at the minimum: gamma, Weibull and beta unbounded there
        // (the spacing fits too, a tie counting its density, the beta's
        // failing on its way); the lognormal, with no such edge, heads to
        // the normal.  (Its beta spacing fit runs for seconds: the CSV and
        // the table of an unbounded row are checked on the NIST sample.)
        {"theoph_concentration.txt",
         {{"gamma ML", unbounded},
          {"gamma MSP", unbounded},
          {"Weibull ML", unbounded},
          {"Weibull MSP", unbounded},
          {"beta ML", unbounded},
          {"beta MSP", unbounded},
          {"lognormal ML", toNormal},
          {"lognormal MSP", toNormal},
          {"Johnson SU ML", toNormal}},
         {},
         false},
        // The shipped sample: the beta toward the gamma; the Johnson SU
        // likelihood fit fails (-5) on its way to the lognormal and is
        // listed under the lognormal.
        {"service_times.txt",
         {{"beta ML", toGamma}, {"beta MSP", toGamma}, {"Johnson SU ML", toLognormal}},
         {"Johnson SU ML → lognormal", "the Johnson SU ML fit stopped at", "(code -5)"}},
        // Five distinct values: flagged as discrete before fitting.
        {"nist_smls02_responses.txt",
         {{"gamma MSP", toNormal}, {"Johnson SU ML", toNormal}, {"Weibull MSP", unbounded}},
         {"gamma MSP → normal", "unbounded: location at the minimum (7)",
          "not ranked (failed, a likelihood without a maximum"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = dataFile(c.file);
        const json document = fitJson("'" + path + "'");
        std::map<std::string, std::string> edges;
        std::set<std::string> laws;
        for (const json& row : document["rows"]) {
            const bool ranked = row["rank"].is_number();
            if (ranked) {
                EXPECT_TRUE(laws.insert(row["family"].get<std::string>() + row["parameters"].dump()).second)
                    << label(row) << ": a law in two rows";
            } else {
                // A fit that stands for no law: alone in its row, which
                // means what the fit says; without a limit, a failure.
                ASSERT_EQ(row["fits"].size(), 1u) << label(row);
                const json& fit = row["fits"][0];
                EXPECT_EQ(row["meaning"], fit["verdict"]) << label(row);
                EXPECT_NE(fit["verdict"], "ok") << label(row);
                EXPECT_TRUE(row["p_value_kind"].is_null()) << label(row);
                const std::string verdict = fit["verdict"];
                if (!startsWith(verdict, "→ ") && !startsWith(verdict, "unbounded")) {
                    EXPECT_LT(fit["code"].get<int>(), 0) << label(row);
                }
            }
            for (const json& fit : row["fits"]) {
                const std::string name = label(fit), verdict = fit["verdict"];
                if (!startsWith(verdict, "→ ") && !startsWith(verdict, "unbounded")) continue;
                edges[name] = verdict;
                if (startsWith(verdict, "unbounded") || startsWith(verdict, "→ mirrored ")) {
                    // No law: a row of its own, not ranked.
                    EXPECT_FALSE(ranked) << name;
                    EXPECT_EQ(row["fits"].size(), 1u) << name;
                    EXPECT_EQ(label(row), name);
                    EXPECT_EQ(fit.contains("mirrored_fit"), startsWith(verdict, "→ mirrored ")) << name;
                    if (fit.contains("mirrored_fit")) {
                        EXPECT_EQ(fit["mirrored_fit"].size(), 3u) << name;
                    }
                    continue;
                }
                // Heading to a law: ranked as that law, with its
                // maximum-likelihood parameters and measures.
                const std::string law = verdict.substr(std::string("→ ").size());
                ASSERT_TRUE(ranked) << name;
                EXPECT_EQ(row["family"], law) << name;
                EXPECT_EQ(row["method"], "ML") << name;
                const double loglik = row["loglik"];
                EXPECT_NEAR(row["aic"].get<double>(), 2.0 * row["estimated"].get<double>() - 2.0 * loglik,
                            1e-9 * std::fabs(loglik))
                    << name;
                EXPECT_EQ(row["estimated"], row["parameters"].size()) << name;
                EXPECT_GE(loglik, fit["loglik"].get<double>() - 1.353) << name << ": the law is below the fit";
                if (law == "smallest extreme value") {
                    // FitSevML of the sample as the fits take it, ascending.
                    double location = 0.0, scale = 0.0;
                    std::vector<double> values = siminput::tool::readValuesFrom(path);
                    std::sort(values.begin(), values.end());
                    const int32_t n = int32_t(values.size());
                    ASSERT_GE(FitSevML(&n, values.data(), &location, &scale), 0);
                    EXPECT_EQ(row["parameters"]["location"].get<double>(), location) << name;
                    EXPECT_EQ(row["parameters"]["scale"].get<double>(), scale) << name;
                    continue;
                }
                // The law's own interior ML fit reached the same row.
                const Listing own = listing(document, law, "ML");
                ASSERT_NE(own.fit, nullptr) << law;
                if ((*own.fit)["verdict"] == "ok") {
                    EXPECT_EQ(own.row, &row) << name << " and " << law << " ML";
                }
            }
        }
        EXPECT_EQ(edges, c.edges);
        // The recommendation is a ranked law.
        const json& recommended = document["recommendation"]["row"];
        ASSERT_TRUE(recommended.is_number());
        EXPECT_TRUE(document["rows"][recommended.get<std::size_t>()]["rank"].is_number());
        if (!c.renderings) continue;

        // The CSV carries the same judgements: the fits a row lists with
        // the law they head to, and the meaning of an unbounded row.
        ToolResult csv = run("fit --csv --boot 0 '" + path + "'");
        ASSERT_EQ(csv.status, 0) << csv.err;
        const std::vector<std::string> lines = linesOf(csv.out);
        ASSERT_EQ(lines.size(), document["rows"].size() + 1);
        const std::vector<std::string> header = splitCsv(lines[0]);
        const std::size_t fitsColumn = std::find(header.begin(), header.end(), "fits") - header.begin();
        ASSERT_LT(fitsColumn, header.size());
        std::map<std::string, std::string> csvEdges;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> cells = splitCsv(lines[i]);
            ASSERT_EQ(cells.size(), header.size()) << lines[i];
            if (startsWith(cells[4], "unbounded")) csvEdges[cells[1] + " " + cells[2]] = cells[4];
            std::istringstream fits(cells[fitsColumn]);
            for (std::string fit; std::getline(fits, fit, ';');) {
                if (fit.front() == ' ') fit.erase(0, 1);
                const std::size_t arrow = fit.find(" → ");
                if (arrow != std::string::npos) csvEdges[fit.substr(0, arrow)] = fit.substr(arrow + 1);
            }
        }
        EXPECT_EQ(csvEdges, c.edges);

        ToolResult table = run("fit --boot 0 '" + path + "'");
        ASSERT_EQ(table.status, 0) << table.err;
        for (const std::string& phrase : c.phrases) EXPECT_NE(table.out.find(phrase), std::string::npos) << phrase;
    }
}

// A fit heading to the smallest-extreme-value law is bootstrapped as that
// law by the library (family 15 refitted by FitSevML): the row's p-values
// and intervals are GofBootstrap's for the law's parameters, on the grid
// (1 + k)/(1 + S) and around the estimate, the same for the same seed.
TEST_F(ToolRun, SmallestExtremeValueLimitIsBootstrapped) {
    const std::string path = dataFile("statecrime_white_percent.txt");
    const std::string arguments = "fit --json --boot 19 --seed 3 '" + path + "'";
    ToolResult r = run(arguments);
    ASSERT_EQ(r.status, 0) << r.err;
    const json document = json::parse(r.out);
    const json& row = rowNamed(document, "smallest extreme value", "ML");
    ASSERT_TRUE(row["rank"].is_number());
    ASSERT_EQ(row["fits"].size(), 2u);
    for (const json& fit : row["fits"]) {
        EXPECT_EQ(fit["family"], "Weibull");
        EXPECT_EQ(fit["verdict"], "→ smallest extreme value");
    }
    EXPECT_EQ(row["p_value_kind"], "bootstrap");
    EXPECT_EQ(row["replicates_requested"], 19);
    ASSERT_GT(row["replicates"].get<int>(), 15);
    const double S = row["replicates"].get<double>();
    for (const char* key : {"ks", "ad", "cvm"}) {
        const double k = row["p_values"][key].get<double>() * (1.0 + S) - 1.0;
        EXPECT_NEAR(k, std::round(k), 1e-9) << key;
        EXPECT_GE(k, -1e-9) << key;
        EXPECT_LE(k, S + 1e-9) << key;
    }
    for (const char* name : {"location", "scale"}) {
        const double estimate = row["parameters"][name].get<double>();
        EXPECT_GT(row["standard_errors"][name].get<double>(), 0.0) << name;
        EXPECT_LT(row["intervals"][name][0].get<double>(), estimate) << name;
        EXPECT_GT(row["intervals"][name][1].get<double>(), estimate) << name;
    }
    EXPECT_EQ(run(arguments).out, r.out);

    std::vector<double> values = siminput::tool::readValuesFrom(path);
    std::sort(values.begin(), values.end());
    const int32_t family = SIMINPUT_FAMILY_SEV, method = SIMINPUT_METHOD_ML, n = int32_t(values.size());
    const int32_t replicates = 19, seed = 3, threads = 1;
    const double law[4] = {row["parameters"]["location"].get<double>(), row["parameters"]["scale"].get<double>(),
                           0.0, 0.0};
    double pvalues[3], se[4], lower[4], upper[4];
    ASSERT_EQ(GofBootstrap(&family, &method, &n, values.data(), law, &replicates, &seed, &threads, pvalues, se,
                           lower, upper),
              row["replicates"].get<int>());
    EXPECT_EQ(row["p_values"]["ks"].get<double>(), pvalues[0]);
    EXPECT_EQ(row["p_values"]["ad"].get<double>(), pvalues[1]);
    EXPECT_EQ(row["p_values"]["cvm"].get<double>(), pvalues[2]);
    EXPECT_EQ(row["standard_errors"]["location"].get<double>(), se[0]);
    EXPECT_EQ(row["standard_errors"]["scale"].get<double>(), se[1]);
    EXPECT_EQ(row["intervals"]["location"][0].get<double>(), lower[0]);
    EXPECT_EQ(row["intervals"]["scale"][1].get<double>(), upper[1]);
}

// fit --discrete with the bootstrap: each law's chi-square p-value is the
// library bootstrap's for that law, its parameters (the binomial's N
// included), the counts and the seed; overdispersed counts leave the Poisson
// law no replicate as extreme; --boot 0 gives the approximate p-values.
TEST_F(ToolRun, DiscreteFitsCarryTheBootstrapPValueOfTheirChiSquare) {
    const std::string path = dataFile("defects_per_batch_generated.txt");
    ToolResult r = run("fit --discrete --json --boot 49 --seed 2 '" + path + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const json document = json::parse(r.out);
    EXPECT_EQ(document["replicates"], 49);
    EXPECT_EQ(document["sample"]["kind"], "counts");
    const std::vector<double> values = siminput::tool::readValuesFrom(path);
    const int32_t n = int32_t(values.size()), method = SIMINPUT_METHOD_ML, replicates = 49, seed = 2,
                  threads = 1;
    std::map<std::string, double> pValues;
    for (const json& row : document["rows"]) {
        const std::string name = row["family"];
        ASSERT_TRUE(row["rank"].is_number()) << name;
        EXPECT_EQ(namesOf(row["statistics"]), (std::vector<std::string>{"chi_square", "degrees"})) << name;
        ASSERT_TRUE(row["p_values"]["chi_square"].is_number()) << name;
        const double S = row["replicates"].get<double>();
        ASSERT_GT(S, 40.0) << name;
        std::vector<double> params = cellsOf(row["parameters"]);
        const int32_t family = row["family_code"];
        params.resize(SIMINPUT_MAX_PARAMS);
        double p[3], se[SIMINPUT_MAX_PARAMS], lower[SIMINPUT_MAX_PARAMS], upper[SIMINPUT_MAX_PARAMS];
        ASSERT_EQ(GofBootstrap(&family, &method, &n, values.data(), params.data(), &replicates, &seed, &threads, p,
                               se, lower, upper),
                  int32_t(S))
            << name;
        EXPECT_EQ(row["p_values"]["chi_square"].get<double>(), p[0]) << name;
        pValues[name] = p[0];
    }
    ASSERT_EQ(pValues.size(), 4u);
    EXPECT_DOUBLE_EQ(pValues["Poisson"], 1.0 / 50.0) << "the chi-square of 96 on 8 degrees";
    EXPECT_GT(pValues["negative binomial"], 0.01) << "the law the counts were drawn from";

    ToolResult table = run("fit --discrete --boot 19 '" + path + "'");
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_NE(table.out.find("chi²"), std::string::npos);
    EXPECT_NE(table.out.find("(19 replicates, seed 1)"), std::string::npos);
    for (const std::string& line : linesOf(table.out.substr(0, table.out.find("\nRecommendation")))) {
        EXPECT_LE(line.size(), 100u) << line;
    }

    const json approximate = fitJson("--discrete '" + path + "'");
    for (const json& row : approximate["rows"]) {
        EXPECT_EQ(row["replicates"], 0) << row["family"];
        EXPECT_EQ(row["p_value_kind"], "approximate") << row["family"];
        EXPECT_TRUE(row["p_values"]["chi_square"].is_number()) << row["family"];
    }
    EXPECT_EQ(approximate["recommendation"]["reason"], "untested");
}

// --location: auto fits the location and, on a positive sample, also fixes
// it at 0 (the CML fits of the four location families); free only fits it;
// a number fixes it there, and the fits of the location families are then
// only the CML ones.  A sample with a value at 0 has no CML fits in auto.
TEST_F(ToolRun, LocationModesChooseTheFits) {
    const std::string path = "'" + dataFile("service_times.txt") + "'";
    const std::set<std::string> locationFamilies{"exponential", "gamma", "Weibull", "lognormal"};
    auto locationOf = [](const json& row) {
        return row["family"] == "lognormal" ? row["parameters"]["shift"] : row["parameters"]["location"];
    };
    // The rows of the CML fits, by family; fails on a second.
    auto cmlRows = [&](const json& document) {
        std::map<std::string, json> rows;
        for (const json& row : document["rows"]) {
            for (const json& fit : row["fits"]) {
                if (fit["method"] != "CML") continue;
                EXPECT_EQ(fit["family"], row["family"]);
                EXPECT_EQ(row["method"], "CML");
                EXPECT_TRUE(rows.emplace(row["family"].get<std::string>(), row).second) << label(row);
            }
        }
        return rows;
    };
    auto without = [](json row) {
        row.erase("rank");
        return row;
    };

    const json automatic = fitJson(path);
    EXPECT_EQ(automatic["sample"]["location"], 0.0);
    const std::map<std::string, json> automaticCml = cmlRows(automatic);
    ASSERT_EQ(automaticCml.size(), 4u);
    for (const auto& [family, row] : automaticCml) {
        EXPECT_TRUE(locationFamilies.count(family)) << family;
        EXPECT_EQ(locationOf(row), 0.0) << family;
        EXPECT_EQ(row["estimated"].get<std::size_t>(), row["parameters"].size() - 1) << family;
    }

    // free: the same laws less the CML rows.
    const json free = fitJson("--location free " + path);
    EXPECT_TRUE(free["sample"]["location"].is_null());
    EXPECT_TRUE(cmlRows(free).empty());
    std::vector<json> expected, found;
    for (const json& row : automatic["rows"]) {
        if (row["method"] != "CML") expected.push_back(without(row));
    }
    for (const json& row : free["rows"]) found.push_back(without(row));
    EXPECT_EQ(found, expected);

    // A given location: every fit of a location family is its CML fit there.
    for (const std::string location : {"0", "0.1"}) {
        const json given = fitJson("--location " + location + " " + path);
        EXPECT_EQ(given["sample"]["location"], std::stod(location));
        const std::map<std::string, json> rows = cmlRows(given);
        ASSERT_EQ(rows.size(), 4u) << location;
        for (const auto& [family, row] : rows) {
            EXPECT_EQ(locationOf(row), std::stod(location)) << family;
            if (location == "0") {
                EXPECT_EQ(without(row), without(automaticCml.at(family))) << family;
            }
        }
        for (const json& row : given["rows"]) {
            for (const json& fit : row["fits"]) {
                if (locationFamilies.count(fit["family"])) {
                    EXPECT_EQ(fit["method"], "CML") << label(fit);
                }
            }
        }
    }
    ToolResult table = run("fit --boot 0 --location 0.1 " + path);
    EXPECT_NE(table.out.find("the location-given fits (CML) take the location 0.1\n"), std::string::npos);

    // A value at 0: no location-given fits unless asked for one below it.
    const json zero = fitJson("'" + file("zero.txt", "0 0.5 1.25 2 3.5 4 6.5 9\n") + "'");
    EXPECT_TRUE(zero["sample"]["location"].is_null());
    EXPECT_TRUE(cmlRows(zero).empty());

    ToolResult above = run("fit --location 0.3 " + path);
    EXPECT_EQ(above.status, 2);
    EXPECT_EQ(above.err, "siminput: --location 0.3 is not below the smallest value 0.22573126685743602\n");
    EXPECT_EQ(above.out, "");
    ToolResult word = run("fit --location middle " + path);
    EXPECT_EQ(word.status, 2);
    EXPECT_EQ(word.out, "");
}

// The recommendation object names a ranked row by its index, with that
// row's family, method and parameters, for each reason: the best-ranked law
// when no test rejects it, the next one no test rejects (with the rejected
// row and the distance between their keys), the best-ranked law when every
// law is rejected, and the best-ranked law untested without a bootstrap.
// The CSV marks the same row and the table prints the same sentence.
TEST_F(ToolRun, RecommendationNamesARankedRow) {
    // Two equal clusters of normal quantiles eight apart: no law holds.
    std::string clusters;
    for (int i = 1; i <= 30; ++i) {
        const int32_t family = SIMINPUT_FAMILY_NORMAL;
        const double standard[2] = {0.0, 1.0}, u = (i - 0.5) / 30.0;
        const double z = QuantileDist(&family, standard, &u);
        clusters += digits17(z) + digits17(8.0 + z);
    }
    const std::string bimodal = "'" + file("clusters.txt", clusters) + "'";
    const std::string shipped = "'" + dataFile("service_times.txt") + "'";
    struct Case {
        std::string arguments, reason;
        bool renderings;  // also check the CSV and the table
    };
    const std::vector<Case> cases{
        {"--boot 20 " + shipped, "best", true},
        {"--boot 0 " + shipped, "untested", true},
        {"--boot 20 " + bimodal, "all_rejected", true},
        {"--boot 20 '" + dataFile("theoph_concentration.txt") + "'", "next", false},
    };
    auto rejected = [](const json& row) {
        for (const auto& item : row["p_values"].items()) {
            if (item.value().is_number() && item.value().get<double>() < 0.05) return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        ToolResult r = run("fit --json " + c.arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        const json document = json::parse(r.out);
        const json& recommendation = document["recommendation"];
        EXPECT_EQ(recommendation["reason"], c.reason);
        ASSERT_TRUE(recommendation["row"].is_number());
        const std::size_t index = recommendation["row"];
        ASSERT_LT(index, document["rows"].size());
        const json& row = document["rows"][index];
        ASSERT_TRUE(row["rank"].is_number());
        EXPECT_EQ(recommendation["family"], row["family"]);
        EXPECT_EQ(recommendation["method"], row["method"]);
        EXPECT_EQ(recommendation["parameters"], row["parameters"]);
        EXPECT_EQ(namesOf(recommendation["parameters"]), namesOf(row["parameters"]));
        const std::string text = recommendation["text"];
        EXPECT_TRUE(startsWith(text, "Recommendation: ")) << text;
        EXPECT_NE(text.find("the " + row["family"].get<std::string>() + " distribution (" +
                            row["method"].get<std::string>() + " fit)"),
                  std::string::npos)
            << text;
        const json& best = document["rows"][0];
        ASSERT_EQ(best["rank"], 1);
        if (c.reason == "next") {
            ASSERT_TRUE(recommendation["rejected_row"].is_number());
            EXPECT_EQ(recommendation["rejected_row"], 0);
            EXPECT_TRUE(rejected(best));
            EXPECT_FALSE(rejected(row));
            EXPECT_GT(row["rank"].get<int>(), 1);
            for (std::size_t i = 0; i < index; ++i) EXPECT_TRUE(rejected(document["rows"][i])) << i;
            EXPECT_NEAR(recommendation["distance"].get<double>(), row["aic"].get<double>() - best["aic"].get<double>(),
                        1e-9);
        } else {
            EXPECT_EQ(index, 0u);
            EXPECT_TRUE(recommendation["distance"].is_null());
            EXPECT_EQ(recommendation["rejected_row"].is_number(), c.reason == "all_rejected");
            if (c.reason == "all_rejected") {
                EXPECT_EQ(recommendation["rejected_row"], 0);
                for (const json& other : document["rows"]) {
                    if (other["rank"].is_number()) {
                        EXPECT_TRUE(rejected(other)) << label(other);
                    }
                }
            }
            if (c.reason == "best") {
                EXPECT_FALSE(rejected(row));
            }
            if (c.reason == "untested") {
                EXPECT_EQ(row["replicates"], 0);
            }
        }
        if (!c.renderings) continue;
        const std::vector<std::string> lines = linesOf(run("fit --csv " + c.arguments).out);
        ASSERT_EQ(lines.size(), document["rows"].size() + 1);
        for (std::size_t i = 1; i < lines.size(); ++i) {
            EXPECT_EQ(splitCsv(lines[i]).back(), i - 1 == index ? "true" : "false") << lines[i];
        }
        EXPECT_NE(run("fit " + c.arguments).out.find("\n" + recommendation["text"].get<std::string>() + "\n"),
                  std::string::npos);
    }
}

// fit --save writes the recommended law (or the ranked row --save-row
// names), and `sample --law` draws from it exactly StreamNew(seed,
// substream) + DrawDist of that family and those parameters, to the bit: a
// law fitted freely, a location-given law, and a limiting law with its
// bootstrap's parameter sets.
TEST_F(ToolRun, SavedLawIsWhatSampleDraws) {
    struct Case {
        std::string arguments;
        int saveRow;  // 0: the recommended row
    };
    const std::vector<Case> cases{
        {"--boot 0 '" + dataFile("service_times.txt") + "'", 0},
        {"--boot 0 --location 0 '" + dataFile("service_times.txt") + "'", 0},
        {"--boot 9 --save-row 1 '" + dataFile("statecrime_white_percent.txt") + "'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::remove((dir_ + "/law.json").c_str());
        ToolResult r = run("fit --json --save law.json " + c.arguments);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("Law written to law.json"), std::string::npos) << r.err;
        const json document = json::parse(r.out);
        const json& rows = document["rows"];
        std::size_t index = rows.size();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (c.saveRow > 0 ? rows[i]["rank"] == c.saveRow : document["recommendation"]["row"] == i) index = i;
        }
        ASSERT_LT(index, rows.size());
        const json* saved = &rows[index];
        const json law = json::parse(slurp(dir_ + "/law.json"));
        EXPECT_EQ(law["family"], (*saved)["family"]);
        EXPECT_EQ(law["family_code"], (*saved)["family_code"]);
        EXPECT_EQ(namesOf(law["parameters"]), namesOf((*saved)["parameters"]));
        const std::vector<double> parameters = cellsOf((*saved)["parameters"]);
        const std::vector<double> lawParameters = cellsOf(law["parameters"]);
        ASSERT_EQ(lawParameters.size(), parameters.size());
        for (std::size_t j = 0; j < parameters.size(); ++j) {
            EXPECT_TRUE(sameBits(lawParameters[j], parameters[j])) << j;
        }
        EXPECT_EQ(law["fit"]["method"], (*saved)["method"]);
        EXPECT_EQ(law["fit"]["location_given"], (*saved)["method"] == "CML");
        std::vector<std::string> fits;
        for (const json& fit : (*saved)["fits"]) fits.push_back(fitLabel(fit));
        EXPECT_EQ(law["fit"]["fits"].get<std::vector<std::string>>(), fits);
        if ((*saved)["replicates"] > 0) {
            EXPECT_EQ(law["bootstrap"]["replicates"], (*saved)["replicates"]);
            EXPECT_EQ(law["bootstrap"]["parameter_sets"].size(), (*saved)["replicates"].get<std::size_t>());
        } else {
            EXPECT_FALSE(law.contains("bootstrap"));
        }

        ToolResult drawn = run("sample --law law.json -n 20 --seed 5 --substream 2");
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        int32_t seed = 5, substream = 2, count = 20, family = (*saved)["family_code"];
        const int32_t stream = StreamNew(&seed, &substream);
        ASSERT_GT(stream, 0);
        std::vector<double> cells = parameters, expected(20);
        cells.resize(SIMINPUT_MAX_PARAMS);
        EXPECT_EQ(DrawDist(&stream, &family, cells.data(), &count, expected.data()), count);
        StreamFree(&stream);
        const std::vector<std::string> lines = linesOf(drawn.out);
        ASSERT_EQ(lines.size(), expected.size()) << drawn.out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_TRUE(sameBits(std::strtod(lines[i].c_str(), nullptr), expected[i]))
                << i << ": " << lines[i] << " against " << digits17(expected[i]);
        }
    }
    // A row beyond the ranked ones is refused, and nothing is saved.
    std::remove((dir_ + "/law.json").c_str());
    ToolResult beyond = run("fit --boot 0 --save law.json --save-row 99 '" + dataFile("service_times.txt") + "'");
    EXPECT_EQ(beyond.status, 2);
    EXPECT_NE(beyond.err.find("--save-row 99: the report ranks only"), std::string::npos) << beyond.err;
    EXPECT_FALSE(std::ifstream(dir_ + "/law.json").good());
}

// A table of several columns is refused, naming them, until --column picks
// one; the column picked is fitted as the same values alone would be.
TEST_F(ToolRun, ATableNeedsAColumn) {
    std::string table = "time size\n", headless, second;
    for (int i = 1; i <= 12; ++i) {
        const std::string time = std::to_string(0.5 * i * i), size = std::to_string(10 + (i * 7) % 12) + ".25";
        table += time + " " + size + "\n";
        headless += time + "," + size + "\n";
        second += size + "\n";
    }
    const std::string path = file("table.txt", table);
    struct Refusal {
        std::string path, message;
    };
    const std::vector<Refusal> refusals{
        {path, "siminput: the file has 2 columns (time, size): pick one with --column NAME or --column K\n"},
        {file("headless.txt", headless),
         "siminput: the file has 2 columns and no header line naming them: pick one with --column K (1 to 2)\n"},
    };
    for (const Refusal& refusal : refusals) {
        ToolResult r = run("fit --boot 0 '" + refusal.path + "'");
        EXPECT_EQ(r.status, 2) << refusal.path;
        EXPECT_EQ(r.err, refusal.message);
        EXPECT_EQ(r.out, "");
    }
    const json alone = fitJson("'" + file("second.txt", second) + "'");
    for (const std::string column : {"2", "size", "SIZE"}) {
        json picked = fitJson("--column " + column + " '" + path + "'");
        EXPECT_EQ(picked["sample"]["n"], 12) << column;
        EXPECT_EQ(picked["rows"], alone["rows"]) << column;
    }
    EXPECT_EQ(fitJson("--column 2 '" + refusals[1].path + "'")["rows"], alone["rows"]);
    ToolResult third = run("fit --boot 0 --column 3 '" + path + "'");
    EXPECT_EQ(third.status, 2);
    EXPECT_EQ(third.err, "siminput: --column 3: the file has 2 columns, numbered from 1\n");
}

}  // namespace
