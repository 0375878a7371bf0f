// Fuzz target: sequencing and location.  Index arguments the caller owns
// (sortdll's range, the job numbers EstSec reads and CoSoHo's permutation)
// stay within the arrays, as their documentation asks; everything else is
// the input's.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::operations_family {

// Sorts up to 64 values with an identity permutation beside them: first over bounds taken raw from
// the input, then over a range inside the array.
inline void sort(FuzzInput& in) {
    const int32_t cells = in.count(0, 64);
    ExactArray<double> values = in.reals(cells);
    ExactArray<int32_t> perm(cells);
    for (int32_t i = 0; i < cells; ++i) perm[i] = i;
    int32_t lo = in.rawInt();
    int32_t hi = in.rawInt();
    // With lo >= hi the bounds can be any 32-bit pair, far outside the cells too, so this call
    // shows whether sortdll leaves an empty range's memory alone.
    if (lo >= hi) {
        // An empty range: nothing may be read or written, whatever the bounds.
        sortdll(values.data(), &lo, &hi, perm.data());
        return;
    }
    // With no cells, count(0, -1) would compute a span of zero and take a remainder by it, so the
    // in-range call is skipped.
    if (cells == 0) return;
    lo = in.count(0, cells - 1);
    // hi is drawn from lo upward, so lo <= hi < cells always holds.
    hi = in.count(lo, cells - 1);
    sortdll(values.data(), &lo, &hi, perm.data());
    // NaN has no place in an order; only a range without one is checked.
    bool ordered = true;
    // A single NaN in the range turns the order check off.
    for (int32_t i = lo; i <= hi; ++i) ordered = ordered && !std::isnan(values[i]);
    for (int32_t i = lo + 1; ordered && i <= hi; ++i) {
        // !(b < a) lets equal neighbours pass.
        require(!(values[i] < values[i - 1]), "sortdll leaves no descent");
    }
}

// reals(n, 1) gives n + 1 cells with the sample in cells 1 ... n, as costoloc and Weisfeld index
// them; cell 0 is a real, filled cell.
inline void location(FuzzInput& in) {
    const int32_t n = in.count(-2, 64);
    ExactArray<double> X = in.reals(n, 1), Y = in.reals(n, 1), W = in.reals(n, 1);
    if (in.flag()) {
        // Distances and costs get n + 1 cells; cell 0 receives the totals.
        const int32_t cells = (n > 0 ? n : 0) + 1;
        ExactArray<double> distances(cells), costs(cells);
        const double x = in.real();
        const double y = in.real();
        costoloc(&n, X.data(), Y.data(), W.data(), distances.data(), costs.data(), &x, &y);
    } else {
        const int32_t steps = in.count(-2, 300);
        double x = in.real(), y = in.real(), dx = in.real(), dy = in.real();
        // Weisfeld must return true whatever the data and step count.
        require(Weisfeld(&n, &steps, &x, &y, X.data(), Y.data(), W.data(), &dx, &dy), "Weisfeld is always true");
    }
}

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    switch (in.choose(6)) {
        case 0: sort(in); break;
        case 1: {
            const int32_t n = in.count(-2, 64);
            ExactArray<double> D = in.reals(n), P = in.reals(n);
            ExactArray<int32_t> seq(n);
            CoCr(&n, D.data(), P.data(), seq.data());
            break;
        }
        case 2: {
            const int32_t n = in.count(-2, 64);
            ExactArray<double> P = in.reals(n), D = in.reals(n), W = in.reals(n);
            ExactArray<int32_t> seq(n);
            for (int32_t i = 0; i < seq.size(); ++i) seq[i] = i;
            // An input-driven Fisher–Yates shuffle, so seq enters CoSoHo as a permutation of 0 ...
            // n-1 as its documentation asks.
            for (int32_t i = seq.size() - 1; i > 0; --i) std::swap(seq[i], seq[in.count(0, i)]);
            CoSoHo(&n, P.data(), D.data(), W.data(), seq.data());
            break;
        }
        case 3: {
            // atrad is capped at 24 jobs because its exchange search grows with the cube of n; its
            // arrays are one-based, hence the extra cell.
            const int32_t n = in.count(-2, 24);
            ExactArray<double> D = in.reals(n, 1), P = in.reals(n, 1), W = in.reals(n, 1);
            ExactArray<int32_t> sequence((n > 0 ? n : 0) + 1);
            atrad(&n, D.data(), P.data(), W.data(), sequence.data());
            break;
        }
        case 4: {
            const int32_t n = in.count(0, 64);
            const int32_t jobs = in.count(1, 64);
            // Job numbers in 0 ... jobs-1 keep EstSec's reads of D and P inside their jobs cells.
            ExactArray<int32_t> sequence = in.ints(n, 0, jobs - 1);
            ExactArray<double> D = in.reals(jobs), P = in.reals(jobs);
            // At least one cell each, because with n = 0 EstSec reads cell 0 of lateness and
            // tardiness.
            const int32_t cells = n > 0 ? n : 1;
            ExactArray<double> lateness(cells), tardiness(cells), completion(cells);
            for (int32_t i = 0; i < cells; ++i) lateness[i] = tardiness[i] = completion[i] = in.real();
            double meanLateness, meanTardiness, maxTardiness, meanCompletion, totalTardiness, totalLateness, maxLateness;
            // The second argument gets nullptr; the sweep test gives it no cells either.
            EstSec(&n, nullptr, sequence.data(), D.data(), lateness.data(), &meanLateness, tardiness.data(),
                   &meanTardiness, &maxTardiness, &meanCompletion, P.data(), completion.data(), &totalTardiness,
                   &totalLateness, &maxLateness);
            break;
        }
        default: location(in); break;
    }
}

}  // namespace siminput::fuzz::operations_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::operations_family::run)
