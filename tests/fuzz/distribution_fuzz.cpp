// Fuzz target: the distribution and density functions.  Every distribution
// function must give NaN or a probability; the density is never negative.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::distribution_family {

// Fuzzes the continuous distribution and density exports: four reals are read once and shared as
// the argument and parameters of whichever of seven functions the input selects. Results may be
// NaN, but every distribution function other than TriAc must give a probability, and the gamma
// density must not be negative.
inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    const double x = in.real();
    const double a = in.real();
    const double b = in.real();
    const double c = in.real();
    switch (in.choose(7)) {
        case 0: require(isProbabilityOrNaN(BetaAc(&x, &a, &b)), "BetaAc is a probability"); break;
        case 1: require(isProbabilityOrNaN(ChiAc(&x, &a)), "ChiAc is a probability"); break;
        case 2: require(isProbabilityOrNaN(GammaAc(&x, &a, &b)), "GammaAc is a probability"); break;
        case 3: require(isProbabilityOrNaN(JohUAc(&x, &a, &b)), "JohUAc is a probability"); break;
        // TriAc is called with all three parameters, but its result is not checked.
        case 4: TriAc(&x, &a, &b, &c); break;
        case 5: require(isProbabilityOrNaN(WeibullAc(&x, &a, &b)), "WeibullAc is a probability"); break;
        default: {
            const double f = DensityGam(&x, &a, &b);
            require(std::isnan(f) || f >= 0.0, "DensityGam is not negative");
            break;
        }
    }
}

}  // namespace siminput::fuzz::distribution_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::distribution_family::run)
