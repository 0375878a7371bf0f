// Fuzz target: the moment, end-point and shape estimators over a sample of up
// to 64 values; the tries and iteration limits are capped so that one input
// stays fast.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::estimators_family {

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    SampleCall call(in);
    // These references alias SampleCall's fields: the count and sample come first from the input,
    // then six cells. p and q are read-only inputs; out1 to out4 receive results in place.
    const int32_t& n = call.n;
    double* x = call.x.data();
    const double& p = call.cell[0];
    const double& q = call.cell[1];
    double& out1 = call.cell[2];
    double& out2 = call.cell[3];
    double& out3 = call.cell[4];
    double& out4 = call.cell[5];
    switch (in.choose(9)) {
        case 0: FitParExpo(&n, x, &p, &out1); break;
        case 1: {
            const double tol = in.real();
            // Tries from -2 to 200 reach the refusal of a non-positive count and keep the root
            // search short.
            const int32_t tries = in.count(-2, 200);
            FitParGamma(&n, x, &p, &out1, &out2, &tol, &tries);
            break;
        }
        case 2: FitParLogN(&n, x, &p, &out1, &out2); break;
        case 3: FitParJohB(&n, x, &p, &q, &out1, &out2); break;
        case 4: {
            // MeanStDevMM has only two documented results, 0 and -1; anything else aborts the run
            // so the input is kept.
            const int32_t result = MeanStDevMM(&n, x, &out1, &out2, &out3, &out4);
            require(result == 0 || result == -1, "MeanStDevMM gives 0 or -1");
            break;
        }
        case 5: EstTriangular(&n, x, &p, &q, &out1); break;
        case 6: {
            const double tol = in.real();
            // maxit is capped at 500 for the same reason.
            const int32_t maxit = in.count(-2, 500);
            EstWeibull(&n, x, &p, &out1, &out2, &tol, &maxit);
            break;
        }
        // The Cooke end points take only the count and the sample; the six cells are unused here.
        case 7: MaxCooke(&n, x); break;
        default: ShiftCooke(&n, x); break;
    }
}

}  // namespace siminput::fuzz::estimators_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::estimators_family::run)
