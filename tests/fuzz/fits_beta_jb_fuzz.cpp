// Fuzz target: the beta and Johnson SB fits over a sample of up to 64 values.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::fits_beta_jb_family {

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    SampleCall call(in);
    const int32_t& n = call.n;
    double* x = call.x.data();
    double& p = call.cell[0];
    double& q = call.cell[1];
    double& r = call.cell[2];
    double& s = call.cell[3];
    // code starts at 0 because FitParBeta's case does not assign it. 0 passes isFitResult, so that
    // case is held only to its memory use.
    int32_t code = 0;
    switch (in.choose(6)) {
        case 0: {
            const double tol = in.real();
            // A tries count from -2 to 200: non-positive counts and a bounded search both occur.
            const int32_t tries = in.count(-2, 200);
            FitParBeta(&n, x, &p, &q, &r, &s, &tol, &tries);
            break;
        }
        case 1: code = FitBetCML(&n, x, &p, &q, &r, &s); break;
        case 2: code = FitBetML(&n, x, &p, &q, &r, &s); break;
        case 3: code = FitBetCvM(&n, x, &p, &q, &r, &s); break;
        case 4: code = FitJBML(&n, x, &p, &q, &r, &s); break;
        default: code = FitJBCvM(&n, x, &p, &q, &r, &s); break;
    }
    // A code of -2005 or above, or the raised-error code, passes.
    require(isFitResult(code), "a fit returns a documented result code");
}

}  // namespace siminput::fuzz::fits_beta_jb_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::fits_beta_jb_family::run)
