// Sequencing (critical ratio, the weighted-tardiness rule, the pairwise
// interchange search) and single-facility location through the library's
// exports.  Jobs and points are numbered from 1 in everything printed.
#include "operations.h"

#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>

#include "command.h"
#include "input.h"
#include "siminput.h"
#include "stats.h"

namespace siminput::tool {

namespace {

// Job arrays in both bases: cell j (1 ... n) holds job j, cell 0 is unused;
// the 0-based rules read them from cell 1 on.
struct Jobs {
    // Turns records read from a file into the 1-based arrays that the library's sequencing and
    // location routines take, calls those routines, and prints their results into a stream.
    // readJobs checks the jobs and lays them out. writeSchedules runs CoCr, CoSoHo and atrad in
    // turn and converts each answer into job numbers from 1 before writeSequence scores it with
    // EstSec. writeLocation repeats Weisfeld with doubling step counts, then prices the point with
    // costoloc. The run functions collect the report in a buffer while the library's own output is
    // redirected, and print it afterwards.
    int32_t n = 0;
    std::vector<double> P, D, W;
};

// Refuses an empty input, more than 100000 jobs, a processing time that is not positive (the
// negated test also refuses NaN) and a negative weight. Due dates are not checked.
Jobs readJobs(const std::vector<std::vector<double>>& records) {
    if (records.empty()) throw InputError("no jobs: the input holds no records");
    if (records.size() > 100000) throw InputError("too many jobs: at most 100000");
    Jobs jobs;
    jobs.n = int32_t(records.size());
    // Each array has n + 1 cells so that cell j holds job j; cell 0 stays 0.0.
    jobs.P.assign(records.size() + 1, 0.0);
    jobs.D.assign(records.size() + 1, 0.0);
    jobs.W.assign(records.size() + 1, 0.0);
    for (std::size_t j = 1; j <= records.size(); ++j) {
        const std::vector<double>& r = records[j - 1];
        if (!(r[0] > 0.0)) throw InputError("job " + std::to_string(j) + ": the processing time must be positive");
        if (r[2] < 0.0) throw InputError("job " + std::to_string(j) + ": the weight must not be negative");
        jobs.P[j] = r[0];
        jobs.D[j] = r[1];
        jobs.W[j] = r[2];
    }
    return jobs;
}

// Prints one sequence (job numbers 1 ... n in position order) with its
// statistics from EstSec and its total weighted tardiness.
void writeSequence(std::ostream& out, const std::string& label, const Jobs& jobs, const std::vector<int32_t>& seq) {
    const std::size_t n = std::size_t(jobs.n);
    std::vector<double> lateness(n), tardiness(n), completion(n);
    double meanLateness, meanTardiness, maxTardiness, meanCompletion, totalTardiness, totalLateness, maxLateness;
    // EstSec receives seq as job numbers from 1 together with the full 1-based D and P arrays. It
    // fills tardiness and the other arrays by position in the sequence, which is why tardiness[p]
    // below is paired with the weight of job seq[p].
    EstSec(&jobs.n, nullptr, seq.data(), jobs.D.data(), lateness.data(), &meanLateness, tardiness.data(),
           &meanTardiness, &maxTardiness, &meanCompletion, jobs.P.data(), completion.data(), &totalTardiness,
           &totalLateness, &maxLateness);
    double weighted = 0.0;
    // Weighted tardiness is summed here: seq {2, 1} with tardiness {0, 4} gives W[2]·0 + W[1]·4.
    for (std::size_t p = 0; p < n; ++p) weighted += jobs.W[std::size_t(seq[p])] * tardiness[p];
    out << label << ":";
    for (int32_t job : seq) out << " " << job;
    out << "\n";
    out << "  total weighted tardiness " << formatNumber(weighted, 10) << "\n";
    out << "  tardiness: total " << formatNumber(totalTardiness, 10) << ", mean " << formatNumber(meanTardiness, 10)
        << ", max " << formatNumber(maxTardiness, 10) << "\n";
    out << "  lateness: total " << formatNumber(totalLateness, 10) << ", mean " << formatNumber(meanLateness, 10)
        << ", max " << formatNumber(maxLateness, 10) << "\n";
    out << "  mean completion time " << formatNumber(meanCompletion, 10) << "\n";
}

}  // namespace

void writeSchedules(const std::vector<std::vector<double>>& records, std::ostream& out) {
    Jobs jobs = readJobs(records);
    const std::size_t n = std::size_t(jobs.n);
    out << "Jobs: " << n << " (processing time, due date, weight), numbered from 1\n\n";

    std::vector<int32_t> ratio(n);
    // CoCr receives the arrays from cell 1 on, that is as 0-based arrays, and answers with 0-based
    // indices. Adding 1 gives the printed numbers: an answer {2, 0, 1} prints as 3 1 2.
    CoCr(&jobs.n, jobs.D.data() + 1, jobs.P.data() + 1, ratio.data());
    for (int32_t& job : ratio) job += 1;
    writeSequence(out, "critical ratio (CoCr)", jobs, ratio);

    std::vector<int32_t> rule(n);
    // rule starts as the identity order 0 ... n-1; CoSoHo reads 0-based arrays like CoCr, and its
    // result is shifted by 1 in the same way.
    for (std::size_t i = 0; i < n; ++i) rule[i] = int32_t(i);
    CoSoHo(&jobs.n, jobs.P.data() + 1, jobs.D.data() + 1, jobs.W.data() + 1, rule.data());
    for (int32_t& job : rule) job += 1;
    writeSequence(out, "weighted-tardiness rule (CoSoHo)", jobs, rule);

    std::vector<int32_t> search(n + 1, 0);
    // atrad takes the full 1-based arrays and a result of n + 1 cells whose cells 1 ... n hold job
    // numbers, so only cell 0 is dropped before printing.
    atrad(&jobs.n, jobs.D.data(), jobs.P.data(), jobs.W.data(), search.data());
    writeSequence(out, "interchange search (atrad)", jobs, std::vector<int32_t>(search.begin() + 1, search.end()));
}

bool writeLocation(const std::vector<std::vector<double>>& records, std::ostream& out) {
    if (records.empty()) throw InputError("no points: the input holds no records");
    const std::size_t count = records.size();
    std::vector<double> X(count + 1, 0.0), Y(count + 1, 0.0), W(count + 1, 0.0);
    double totalWeight = 0.0;
    for (std::size_t i = 1; i <= count; ++i) {
        X[i] = records[i - 1][0];
        Y[i] = records[i - 1][1];
        W[i] = records[i - 1][2];
        if (W[i] < 0.0) throw InputError("point " + std::to_string(i) + ": the weight must not be negative");
        totalWeight += W[i];
    }
    // The negated test also refuses a NaN total.
    if (!(totalWeight > 0.0)) throw InputError("the weights must not all be zero");

    // Each call starts again from the weighted centroid: double the number
    // of steps until the last step moves the point by less than 1e-9.
    constexpr double kTolerance = 1e-9;
    // The step count runs 1, 2, 4, ... up to 131072, so Weisfeld is called at most 18 times; the
    // location kept is the one from the last call.
    constexpr int32_t kMaxSteps = 1 << 17;
    const int32_t n = int32_t(count);
    double x = 0.0, y = 0.0, dx = 0.0, dy = 0.0;
    int32_t steps = 1;
    bool converged = false;
    for (;;) {
        Weisfeld(&n, &steps, &x, &y, X.data(), Y.data(), W.data(), &dx, &dy);
        // When the step limit comes first, the point is still printed and false is returned.
        converged = dx < kTolerance && dy < kTolerance;
        if (converged || steps >= kMaxSteps) break;
        steps *= 2;
    }
    std::vector<double> distances(count + 1), costs(count + 1);
    // costoloc prices the final (x, y). It returns the total weighted cost, fills each point's
    // distance and cost from cell 1 on, and leaves the total distance in distances[0].
    double total = costoloc(&n, X.data(), Y.data(), W.data(), distances.data(), costs.data(), &x, &y);

    out << "Points: " << count << " (x, y, weight), numbered from 1\n";
    out << "Weiszfeld location after " << steps << " steps: x = " << formatNumber(x, 15)
        << ", y = " << formatNumber(y, 15) << "\n";
    out << "  last changes: " << formatNumber(dx, 3) << " in x, " << formatNumber(dy, 3) << " in y"
        << (converged ? " (below 1e-9)" : " (NOT below 1e-9: the iteration did not settle)") << "\n";
    out << "  total weighted cost " << formatNumber(total, 15) << ", total distance "
        << formatNumber(distances[0], 15) << "\n\n";
    out << "point  distance  cost\n";
    for (std::size_t i = 1; i <= count; ++i) {
        out << i << "  " << formatNumber(distances[i], 10) << "  " << formatNumber(costs[i], 10) << "\n";
    }
    return converged;
}

// The report is written to a buffer while the library's standard output is
// redirected, then to standard output.
int runScheduleCommand(const std::string& file) {
    auto jobs = readRecordsFrom(file, 3, "processing time, due date, weight");
    std::ostringstream out;
    {
        // The braces end the redirect before the buffer is copied, so the report goes to the real
        // standard output and anything the library prints while working does not mix with it.
        LibraryOutputToStderr redirect;
        writeSchedules(jobs, out);
    }
    std::cout << out.str();
    return kExitDone;
}

int runLocateCommand(const std::string& file) {
    auto points = readRecordsFrom(file, 3, "x, y, weight");
    std::ostringstream out;
    bool converged;
    {
        LibraryOutputToStderr redirect;
        converged = writeLocation(points, out);
    }
    std::cout << out.str();
    // The report is printed even when the iteration did not settle; only the exit status tells the
    // two cases apart.
    return converged ? kExitDone : kExitFailure;
}

}  // namespace siminput::tool
