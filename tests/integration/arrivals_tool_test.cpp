// The tool's count and arrival commands end to end: the numbers they print
// are the library's (called here directly), the verdicts read as they
// should, the samples reproduce the streams, and bad input is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "siminput.h"

namespace {

using nlohmann::json;

// One tool run: the exit status (-1 when the tool did not exit normally) and everything it printed
// to stdout and stderr.
struct Outcome {
    int status;
    std::string out, err;
};

// Gives each test a fresh temporary directory, which becomes the tool's working directory, so file
// names are passed to it relative to that directory.
class ArrivalsTool : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array; a failed
        // ASSERT in SetUp keeps the test body from running.
        char pattern[] = "/tmp/siminput-arrivals-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Returns the bare name, not the path, because the tool reads it from inside dir_.
    std::string write(const std::string& name, const std::string& content) {
        std::ofstream(dir_ + "/" + name) << content;
        return name;
    }
    std::string read(const std::string& name) {
        std::ifstream in(dir_ + "/" + name);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The tool binary is found beside the library, in the directory part of SIMINPUT_LIBRARY_PATH;
    // each run overwrites out.txt and err.txt, and both are read back right away.
    Outcome run(const std::string& arguments) {
        const std::string library = SIMINPUT_LIBRARY_PATH;
        const std::string tool = library.substr(0, library.find_last_of('/')) + "/siminput";
        const int raw =
            std::system(("cd '" + dir_ + "' && '" + tool + "' " + arguments + " > out.txt 2> err.txt").c_str());
        // WEXITSTATUS only has meaning after WIFEXITED, so a tool killed by a signal is reported
        // as -1.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read("out.txt"), read("err.txt")};
    }

    std::string dir_;
};

// Reads whitespace-separated numbers and stops at the first token that is not one.
std::vector<double> numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> values;
    for (double v; in >> v;) values.push_back(v);
    return values;
}

TEST_F(ArrivalsTool, DiscreteFitRendersTheLibrarysCountReport) {
    const std::vector<int32_t> x = {0, 0, 1, 5, 2, 0, 9, 3, 1, 0, 4, 12, 0, 2, 1, 0, 7, 0, 1, 3};
    std::string text;
    for (int32_t v : x) text += std::to_string(v) + "\n";
    write("counts.txt", text);
    // --boot 49 asks for 49 bootstrap replicates, which is why every row must report a bootstrap
    // p-value.
    const Outcome r = run("fit --discrete counts.txt --json --plot counts.svg --boot 49");
    ASSERT_EQ(r.status, 0) << r.err;
    const json document = json::parse(r.out);
    EXPECT_EQ(document["sample"]["kind"], "counts");
    ASSERT_EQ(document["rows"].size(), 4u);
    // The rows must come sorted by AIC from smallest to largest; the start value lies below any
    // real AIC.
    double previous = -1e300;
    for (const json& row : document["rows"]) {
        EXPECT_GE(row["aic"].get<double>(), previous);
        previous = row["aic"].get<double>();
        EXPECT_TRUE(row["statistics"].contains("chi_square"));
        EXPECT_EQ(row["p_value_kind"], "bootstrap");
    }
    const int32_t n = static_cast<int32_t>(x.size());
    double r0 = 0.0, p0 = 0.0;
    // The library fit is called here so the JSON can be compared with it exactly, to the bit and
    // not within a tolerance.
    ASSERT_GE(FitNegBinomial(&n, x.data(), &r0, &p0), 0);
    json negBinomial;
    for (const json& row : document["rows"]) {
        if (row["family"] == "negative binomial") negBinomial = row;
    }
    ASSERT_TRUE(negBinomial.is_object());
    EXPECT_EQ(negBinomial["parameters"]["r"].get<double>(), r0);
    EXPECT_EQ(negBinomial["parameters"]["p"].get<double>(), p0);
    EXPECT_EQ(negBinomial["estimated"], 2);
    const int32_t family = SIMINPUT_FAMILY_NEG_BINOMIAL;
    const double params[2] = {r0, p0};
    // The reported log-likelihood must equal LLDiscrete at the fitted r and p, in the family's
    // parameter order.
    EXPECT_EQ(negBinomial["loglik"].get<double>(), LLDiscrete(&family, params, &n, x.data()));
    EXPECT_NE(read("counts.svg").find("<svg xmlns"), std::string::npos);
    // Counts that are not whole numbers are refused.
    write("bad.txt", "1\n2\n3.5\n4\n5\n");
    const Outcome bad = run("fit --discrete bad.txt");
    // Input the tool refuses exits with status 2 and says why on stderr.
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("whole numbers"), std::string::npos) << bad.err;
}

TEST_F(ArrivalsTool, UnderdispersedCountsPutTheNegativeBinomialUnderThePoisson) {
    // Variance below the mean: the negative binomial's likelihood rises
    // toward the Poisson law, and the report lists it under the Poisson row.
    write("counts.txt", "2\n3\n2\n3\n2\n3\n2\n2\n3\n4\n2\n3\n1\n3\n2\n");
    const Outcome r = run("fit --discrete counts.txt --json --boot 0");
    ASSERT_EQ(r.status, 0) << r.err;
    const json document = json::parse(r.out);
    int poissonRows = 0;
    for (const json& row : document["rows"]) {
        if (row["family"] != "Poisson") continue;
        ++poissonRows;
        // A family that falls back to another is listed under that family's row: this row holds
        // the Poisson fit first and the negative binomial second.
        ASSERT_EQ(row["fits"].size(), 2u);
        EXPECT_EQ(row["fits"][1]["family"], "negative binomial");
        EXPECT_EQ(row["fits"][1]["verdict"], "→ Poisson");
    }
    EXPECT_EQ(poissonRows, 1);
}

TEST_F(ArrivalsTool, ArrivalsReportsTheRatesAndTheVerdicts) {
    // Two cycles of 10: busy in the first half, quiet in the second.
    std::string text;
    std::vector<double> times;
    for (int k = 0; k < 2; ++k) {
        // Each cycle has 30 arrivals spaced 0.16 apart over [0, 4.64], plus one at 7.5; with a
        // cycle of 10 and 2 bins of width 5, that gives 30 arrivals in the first bin and 1 in the
        // second.
        for (int i = 0; i < 30; ++i) times.push_back(k * 10.0 + i * 0.16);
        times.push_back(k * 10.0 + 7.5);
    }
    for (double t : times) text += std::to_string(t) + "\n";
    write("times.txt", text);
    const Outcome r = run("arrivals times.txt --cycle 10 --bins 2 --json --plot rate.svg");
    ASSERT_EQ(r.status, 0) << r.err;
    const json document = json::parse(r.out);
    const int32_t n = static_cast<int32_t>(times.size()), bins = 2;
    const double cycle = 10.0;
    std::vector<double> rates(2), lower(2), upper(2);
    // NhppRate returns the number of cycles, 2 here, and fills the rate and its bounds for each
    // bin.
    EXPECT_EQ(document["cycles"], NhppRate(&n, times.data(), &cycle, &bins, rates.data(), lower.data(), upper.data()));
    for (int b = 0; b < 2; ++b) {
        EXPECT_EQ(document["rates"][b]["rate"].get<double>(), rates[b]);
        EXPECT_EQ(document["rates"][b]["upper"].get<double>(), upper[b]);
    }
    EXPECT_NE(document["constantRate"]["verdict"].get<std::string>().find("the rate varies over the cycle: p < 0.001"),
              std::string::npos);
    EXPECT_NE(read("rate.svg").find("<polyline"), std::string::npos);
    // Without --json the same verdict appears in the text table.
    const Outcome table = run("arrivals times.txt --cycle 10 --bins 2");
    EXPECT_NE(table.out.find("Constant rate: the rate varies over the cycle"), std::string::npos) << table.out;
    write("negative.txt", "1\n-2\n3\n");
    EXPECT_EQ(run("arrivals negative.txt --cycle 10 --bins 2").status, 2);
}

TEST_F(ArrivalsTool, SamplesReproduceTheStreams) {
    // Three rates over a cycle of 6 give bins of width 2; the middle bin has rate 0 and so holds
    // no arrivals.
    write("rates.txt", "1.5 0 4\n");
    const Outcome nhpp = run("sample nhpp --rates rates.txt --cycle 6 --horizon 30 --seed 9");
    ASSERT_EQ(nhpp.status, 0) << nhpp.err;
    const int32_t seed = 9, zero = 0, bins = 3;
    const double rates[3] = {1.5, 0.0, 4.0}, cycle = 6.0, start = 0.0, horizon = 30.0;
    int32_t stream = StreamNew(&seed, &zero), capacity = 1000;
    std::vector<double> expected(1000);
    // NhppMTFill returns how many arrival times it wrote, at most the capacity of 1000, and the
    // vector is cut to that count.
    expected.resize(NhppMTFill(&stream, &bins, rates, &cycle, &start, &horizon, &capacity, expected.data()));
    StreamFree(&stream);
    EXPECT_EQ(numbers(nhpp.out), expected);

    write("values.txt", "4 1 9 2.5\n");
    const Outcome empirical = run("sample empirical values.txt -n 6");
    ASSERT_EQ(empirical.status, 0) << empirical.err;
    // With no --seed the tool uses seed 123 on substream 0 and draws from the file's values sorted
    // ascending, so the reference passes them already sorted.
    const int32_t defaultSeed = 123, count = 6, n = 4;
    const double sorted[4] = {1.0, 2.5, 4.0, 9.0};
    stream = StreamNew(&defaultSeed, &zero);
    std::vector<double> drawn(6);
    EmpiricalMTFill(&stream, &count, drawn.data(), &n, sorted);
    StreamFree(&stream);
    EXPECT_EQ(numbers(empirical.out), drawn);
    // A missing --horizon, or an empirical law with no file, is refused with status 2.
    EXPECT_EQ(run("sample nhpp --rates rates.txt --cycle 6").status, 2);
    EXPECT_EQ(run("sample empirical").status, 2);
}

}  // namespace
