/* A small example host: loads libsiminput.so with dlopen (the path given as
 * the first argument, build/libsiminput.so by default), resolves a few
 * generators by name and prints draws from them.  Every argument goes by
 * reference, as the library's exports expect. */
#include <dlfcn.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

typedef double (*OneDouble)(const double*);
typedef double (*TwoDoubles)(const double*, const double*);
typedef double (*ThreeDoubles)(const double*, const double*, const double*);
typedef int32_t (*Binomial)(const double*, const int32_t*);
typedef bool (*Reseed)(void);

static void* resolve(void* lib, const char* name) {
    void* symbol = dlsym(lib, name);
    if (symbol == NULL) fprintf(stderr, "%s is not exported: %s\n", name, dlerror());
    return symbol;
}

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "build/libsiminput.so";
    void* lib = dlopen(path, RTLD_NOW);
    if (lib == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        return 1;
    }
    Reseed iniciaMT = (Reseed)resolve(lib, "IniciaMT");
    OneDouble expoMT = (OneDouble)resolve(lib, "ExpoMT");
    TwoDoubles normMT = (TwoDoubles)resolve(lib, "NormMT");
    TwoDoubles gammMT = (TwoDoubles)resolve(lib, "GammMT");
    TwoDoubles betaMT = (TwoDoubles)resolve(lib, "BetaMT");
    ThreeDoubles triaMT = (ThreeDoubles)resolve(lib, "TriaMT");
    Binomial binoMT = (Binomial)resolve(lib, "BinoMT");
    if (!iniciaMT || !expoMT || !normMT || !gammMT || !betaMT || !triaMT || !binoMT) return 1;

    double mean = 2, mu = 10, sigma = 2, shape = 2.5, scale = 1, a = 2, b = 3;
    double lo = 0, hi = 10, mode = 0.3, p = 0.25;
    int32_t trials = 20;
    iniciaMT();
    printf("%-20s %-20s %-20s %-20s %-20s %s\n", "ExpoMT(2)", "NormMT(10, 2)", "GammMT(2.5, 1)", "BetaMT(2, 3)",
           "TriaMT(0, 10, 0.3)", "BinoMT(0.25, 20)");
    for (int i = 0; i < 10; ++i) {
        double e = expoMT(&mean);
        double z = normMT(&mu, &sigma);
        double g = gammMT(&shape, &scale);
        double x = betaMT(&a, &b);
        double t = triaMT(&lo, &hi, &mode);
        int32_t k = binoMT(&p, &trials);
        printf("%-20.15g %-20.15g %-20.15g %-20.15g %-20.15g %d\n", e, z, g, x, t, (int)k);
    }
    dlclose(lib);
    return 0;
}
