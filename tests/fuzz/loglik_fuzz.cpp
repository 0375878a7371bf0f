// Fuzz target: the log-likelihoods over a sample of up to 64 values, sorted
// or not (LogVJoB and LogVLN test only the end elements of a sorted one).
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::loglik_family {

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    SampleCall call(in);
    const int32_t& n = call.n;
    double* x = call.x.data();
    const double& a = call.cell[0];
    const double& b = call.cell[1];
    const double& c = call.cell[2];
    const double& d = call.cell[3];
    switch (in.choose(10)) {
        case 0: LLBet(&n, x, &a, &b); break;
        case 1: LLExp(&n, x, &a, &b); break;
        case 2: LLGam(&n, x, &a, &b, &c); break;
        case 3: LLNor(&n, x, &a, &b); break;
        case 4: LLTri(&n, x, &a, &b, &c); break;
        case 5: LLUni(&n, x, &a, &b); break;
        case 6: LLWei(&n, x, &a, &b, &c); break;
        case 7: LogVJoB(&n, x, &a, &b, &c, &d); break;
        case 8: LogVJoU(&n, x, &a, &b, &c, &d); break;
        default: LogVLN(&n, x, &a, &b, &c); break;
    }
}

}  // namespace siminput::fuzz::loglik_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::loglik_family::run)
