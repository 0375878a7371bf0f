// Fuzz target: the lognormal and Johnson SU fits over a sample of up to 64
// values.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::fits_ln_ju_family {

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    SampleCall call(in);
    const int32_t& n = call.n;
    double* x = call.x.data();
    double& p = call.cell[0];
    double& q = call.cell[1];
    double& r = call.cell[2];
    double& s = call.cell[3];
    int32_t code = 0;
    // choose(5) maps the byte to 0 to 4; 4 reaches FitJUML through the default.
    switch (in.choose(5)) {
        case 0: code = FitLNCvM1(&n, x, &p, &q, &r); break;
        case 1: code = FitLNCvM(&n, x, &p, &q, &r); break;
        case 2: code = FitLNML(&n, x, &p, &q, &r); break;
        case 3: code = FitJUCvM(&n, x, &p, &q, &r, &s); break;
        default: code = FitJUML(&n, x, &p, &q, &r, &s); break;
    }
    // Every branch assigns code, so each fit is held to a code of -2005 or above, or the
    // raised-error code.
    require(isFitResult(code), "a fit returns a documented result code");
}

}  // namespace siminput::fuzz::fits_ln_ju_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::fits_ln_ju_family::run)
