// Fuzz target: the shared engine and the continuous variates.  The input
// picks a handful of calls in a row, with every parameter's value.
#include "fuzz/fuzz_input.h"
#include "siminput.h"

namespace siminput::fuzz::engine_family {

// All four doubles are read before the choice byte, so every alternative spends the same input on
// its parameters and variates that take fewer simply leave the rest unused.
inline void call(FuzzInput& in) {
    const double a = in.real();
    const double b = in.real();
    const double c = in.real();
    const double d = in.real();
    // choose(18) is one byte taken modulo 18: values 0 to 16 pick the listed cases and 17 falls to
    // the default, HiexMT.
    switch (in.choose(18)) {
        case 0:
            require(IniciaMT(), "IniciaMT is always true");
            break;
        case 1: {
            const double u = RanMT();
            require(u >= 0.0 && u < 1.0, "RanMT lies in [0, 1)");
            break;
        }
        case 2: UnifMT(&a, &b); break;
        case 3: ExpoMT(&a); break;
        case 4: NormMT(&a, &b); break;
        case 5: GammMT(&a, &b); break;
        case 6: BetaMT(&a, &b); break;
        case 7: {
            // Stage counts from -3 to 2000 reach ErlaMT's non-positive branch, while the upper
            // bound keeps the number of uniforms one call draws small.
            const int32_t k = in.count(-3, 2000);
            ErlaMT(&a, &k);
            break;
        }
        case 8: WeibMT(&a, &b); break;
        case 9: LogNMT(&a, &b); break;
        case 10: LogLMT(&a, &b); break;
        case 11: TriaMT(&a, &b, &c); break;
        case 12: PareMT(&a, &b); break;
        case 13: PeVIMT(&a, &b, &c); break;
        case 14: PeaVMT(&a, &b); break;
        case 15: JohBMT(&a, &b, &c, &d); break;
        case 16: JohUMT(&a, &b, &c, &d); break;
        default: HiexMT(&a, &b, &c); break;
    }
}

inline void run(const uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    // choose(4) gives 0 to 3, hence the added 1: one to four calls share the engine, so a variate
    // may run after seeding or after earlier draws.
    const int calls = 1 + in.choose(4);
    for (int i = 0; i < calls; ++i) call(in);
}

}  // namespace siminput::fuzz::engine_family

SIMINPUT_FUZZ_ENTRY(siminput::fuzz::engine_family::run)
