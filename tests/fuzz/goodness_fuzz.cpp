// Fuzz target: goodness of fit.  The n of KolSmir and CM sizes the array of
// distribution-function values; Kolm's n is capped so that its exact method
// stays fast on one input.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::goodness_family {

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    switch (in.choose(4)) {
        case 0: {
            const int32_t n = in.count(-2, 200);
            ExactArray<double> F = in.reals(n);
            const double unused = in.real();
            KolSmir(&n, &unused, F.data());
            break;
        }
        case 1: {
            const double d = in.real();
            const int32_t n = in.flag() ? in.count(-2, 128) : in.rawInt();
            // Beyond the cap only the quick ends (d <= 0, d >= 1, n <= 0) run.
            if (n > 128 && d > 0.0 && d < 1.0) break;
            require(isProbabilityOrNaN(Kolm(&d, &n)), "Kolm is a probability");
            break;
        }
        case 2: {
            const int32_t n = in.flag() ? in.count(-2, 5000) : in.rawInt();
            const double z = in.real();
            AndDarAc(&n, &z);
            break;
        }
        default: {
            const int32_t n = in.count(-2, 200);
            ExactArray<double> F = in.reals(n);
            CM(&n, F.data());
            break;
        }
    }
}

}  // namespace siminput::fuzz::goodness_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::goodness_family::run)
