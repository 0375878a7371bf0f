// Fuzz target: the discrete variates and the Poisson and caller-built alias
// tables.  PoiAMT reads either the tables SetPois built or raw bytes, which
// its header promises never lead it outside cells 1 ... n.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::discrete_family {

// Fuzzes the discrete variate exports with bytes read in turn from one FuzzInput. run picks one of
// five cases. The Poisson case builds its tables either through SetPois or straight from the
// input, then draws up to eight variates from them. Each case checks the result range it can
// state, while the others only need to return, and sizes include zero and negative values so that
// refusals are exercised.
inline void poisson(FuzzInput& in) {
    const double lambda = in.real();
    const int32_t n = in.count(-2, 200);
    // There is one cell more than n: n = 200 gives 201 cells, and zero or negative n still gives
    // one.
    const int32_t cells = (n > 0 ? n : 0) + 1;
    ExactArray<double> Q(cells), prob(cells);
    ExactArray<int32_t> alias(cells), small(cells), large(cells);
    double total = 0.0, last = 0.0;
    if (in.flag()) {
        require(SetPois(&lambda, &n, Q.data(), alias.data(), &total, &last, prob.data(), small.data(), large.data()),
                "SetPois is always true");
    } else {
        for (int32_t i = 0; i < cells; ++i) {
            Q[i] = in.real();
            // Aliases mix arbitrary integers with values near the cell range, so both wild and
            // boundary indices reach PoiAMT.
            alias[i] = in.flag() ? in.rawInt() : in.count(-1, n + 1);
        }
        total = in.real();
        last = in.real();
    }
    const int draws = 1 + in.choose(8);
    for (int i = 0; i < draws; ++i) {
        const int32_t x = PoiAMT(&lambda, alias.data(), Q.data(), &n, &total, &last);
        // A refused table must show up as the raised-error code, never as any other negative
        // count.
        require(x >= 0 || x == SIMINPUT_RAISED_ERROR, "PoiAMT gives a count");
    }
}

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    switch (in.choose(5)) {
        case 0: {
            const double p = in.real();
            const int32_t x = BernMT(&p);
            require(x == 0 || x == 1, "BernMT gives 0 or 1");
            break;
        }
        case 1: {
            const double p = in.real();
            const int32_t n = in.count(-3, 2000);
            const int32_t x = BinoMT(&p, &n);
            // For zero or negative n the only allowed result is 0.
            require(x >= 0 && x <= (n > 0 ? n : 0), "BinoMT lies in 0 ... n");
            break;
        }
        case 2: {
            const int32_t k = in.flag() ? in.rawInt() : in.count(-3, 1000);
            const double p = in.real();
            // BineMT's result is not checked; this case only requires the call to return.
            BineMT(&k, &p);
            break;
        }
        case 3: poisson(in); break;
        default: {
            const int32_t n = in.count(-2, 64);
            ExactArray<double> values(n), Q(n);
            ExactArray<int32_t> alias(n);
            for (int32_t i = 0; i < values.size(); ++i) {
                values[i] = in.real();
                Q[i] = in.real();
                alias[i] = in.flag() ? in.rawInt() : in.count(0, n - 1);
            }
            AliaMT(values.data(), alias.data(), Q.data(), &n);
            break;
        }
    }
}

}  // namespace siminput::fuzz::discrete_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::discrete_family::run)
