/* A small example host: includes siminput.h, links the library (-lsiminput,
 * or through pkg-config or CMake's find_package) and prints draws from a few
 * generators of the freshly seeded engine.  Every argument goes by
 * reference, as the library's exports expect. */
#include <stdint.h>
#include <stdio.h>

#include "siminput.h"

int main(void) {
    double mean = 2, mu = 10, sigma = 2, shape = 2.5, scale = 1, a = 2, b = 3;
    double lo = 0, hi = 10, mode = 0.3, p = 0.25;
    int32_t trials = 20;
    IniciaMT();
    printf("%-20s %-20s %-20s %-20s %-20s %s\n", "ExpoMT(2)", "NormMT(10, 2)", "GammMT(2.5, 1)", "BetaMT(2, 3)",
           "TriaMT(0, 10, 0.3)", "BinoMT(0.25, 20)");
    for (int i = 0; i < 10; ++i) {
        double e = ExpoMT(&mean);
        double z = NormMT(&mu, &sigma);
        double g = GammMT(&shape, &scale);
        double x = BetaMT(&a, &b);
        double t = TriaMT(&lo, &hi, &mode);
        int32_t k = BinoMT(&p, &trials);
        printf("%-20.15g %-20.15g %-20.15g %-20.15g %-20.15g %d\n", e, z, g, x, t, (int)k);
    }
    return 0;
}
