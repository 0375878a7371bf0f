// Fuzz target: the exponential, uniform, normal, gamma, Weibull and
// triangular fits over a sample of up to 64 values.  Every result must be one
// of the documented codes.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::fits_basic_family {

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    SampleCall call(in);
    const int32_t& n = call.n;
    double* x = call.x.data();
    double& p = call.cell[0];
    double& q = call.cell[1];
    double& r = call.cell[2];
    int32_t code = 0;
    switch (in.choose(14)) {
        case 0: code = FitExpML(&n, x, &p, &q); break;
        case 1: code = FitExpCvM(&n, x, &p, &q); break;
        case 2: code = FitExpCML(&n, x, &p, &q); break;
        case 3: code = FitUniCvM(&n, x, &p, &q); break;
        case 4: code = FitNorCvM(&n, x, &p, &q); break;
        case 5: code = FitGamML(&n, x, &p, &q, &r); break;
        case 6: code = FitGamCvM(&n, x, &p, &q, &r); break;
        case 7: code = FitGamCML(&n, x, &p, &q, &r); break;
        case 8: code = FitWeiML(&n, x, &p, &q, &r); break;
        case 9: code = FitWeiCvM(&n, x, &p, &q, &r); break;
        case 10: code = FitWeiCML(&n, x, &p, &q, &r); break;
        case 11: code = FitTriML(&n, x, &p, &q, &r); break;
        case 12: code = FitTriCvM(&n, x, &p, &q, &r); break;
        default: code = FitTriCML(&n, x, &p, &q, &r); break;
    }
    require(isFitResult(code), "a fit returns a documented result code");
}

}  // namespace siminput::fuzz::fits_basic_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::fits_basic_family::run)
