/* A host written in C: loads the library named by argv[1] with dlopen,
 * resolves the exports by name and calls them by reference, as a host in any
 * language does.  Exits non-zero on the first failed check. */
#include <dlfcn.h>
#include <math.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>

/* Count of failed checks, raised by both check and resolve; main reads it to decide the exit
   status. */
static int failures = 0;

/* Prints the name of a failed check and counts it, but does not stop the run, so later checks
   still execute and the count becomes the exit status at the end. */
static void check(int ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* Looks up one export by name; a missing one is reported and counted, and NULL is still returned,
   so no pointer may be called until failures has been checked. */
static void* resolve(void* lib, const char* name) {
    void* symbol = dlsym(lib, name);
    if (symbol == NULL) {
        fprintf(stderr, "FAILED: %s is not exported\n", name);
        ++failures;
    }
    return symbol;
}

/* Pointer types for the exports as a host calls them: every argument goes in by address, and only
   the result comes back by value. */
typedef bool (*NoArgBool)(void);
typedef double (*NoArgDouble)(void);
typedef double (*TwoDoubles)(const double*, const double*);
typedef int32_t (*Binomial)(const double*, const int32_t*);
/* Two inputs, then seven output addresses: three tables, two totals and two scratch arrays, in the
   order SetPois takes them. */
typedef bool (*PoissonTables)(const double*, const int32_t*, double*, int32_t*, double*, double*, double*,
                              int32_t*, int32_t*);
typedef int32_t (*PoissonDraw)(const double*, const int32_t*, const double*, const int32_t*, const double*,
                               const double*);

/* Exit status 2 means a usage error, 1 means the library failed to load or some check failed, and
   0 means every check passed. */
int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s path/to/libsiminput.so\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW binds every symbol at load, so a broken library fails here and not in the middle of
       a call; RTLD_LOCAL keeps its symbols out of the global namespace. */
    void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (lib == NULL) {
        fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }
    NoArgDouble ranMT = (NoArgDouble)resolve(lib, "RanMT");
    NoArgBool iniciaMT = (NoArgBool)resolve(lib, "IniciaMT");
    TwoDoubles unifMT = (TwoDoubles)resolve(lib, "UnifMT");
    TwoDoubles normMT = (TwoDoubles)resolve(lib, "NormMT");
    TwoDoubles gammMT = (TwoDoubles)resolve(lib, "GammMT");
    Binomial binoMT = (Binomial)resolve(lib, "BinoMT");
    PoissonTables setPois = (PoissonTables)resolve(lib, "SetPois");
    PoissonDraw poiAMT = (PoissonDraw)resolve(lib, "PoiAMT");
    /* Any unresolved export is NULL, so the run ends before the first call. */
    if (failures > 0) return 1;

    /* The engine is seeded at load: the very first draw. */
    check(ranMT() == 0.7129553215802807, "first RanMT after load");
    /* A different second value shows that each call advances the engine. */
    check(ranMT() == 0.4284709250289339, "second RanMT after load");
    /* Reseeding must return the engine to its load state, so the next draw repeats the very first
       value. */
    check(iniciaMT() == true, "IniciaMT returns true");
    check(ranMT() == 0.7129553215802807, "first RanMT after IniciaMT");

    double a = 2, b = 4, zero = 0, one = 1, ten = 10, two = 2, shape = 0, scale = 7;
    /* Each draw below starts from the reseeded state, so its expected value does not depend on the
       checks before it. */
    iniciaMT();
    check(unifMT(&a, &b) == 3.4259106431605613, "UnifMT(2, 4)");
    /* The arguments arrive by const address and must come back unchanged. */
    check(a == 2 && b == 4, "UnifMT leaves its arguments");
    iniciaMT();
    check(normMT(&zero, &one) == 0.8894532271184798, "NormMT(0, 1)");
    iniciaMT();
    check(normMT(&ten, &two) == 11.77890645423696, "NormMT(10, 2)");
    iniciaMT();
    /* A shape of 0 must return the scale without taking a draw; the RanMT that follows proves it
       by still giving the first value after seeding. */
    check(gammMT(&shape, &scale) == 7, "GammMT(0, 7) returns the scale");
    check(ranMT() == 0.7129553215802807, "GammMT(0, 7) draws nothing");
    double p = 0.5;
    int32_t none = -3;
    check(binoMT(&p, &none) == 0, "BinoMT(p, -3)");

    /* Poisson tables in cells 1 ... 5; cell 0 stays untouched. */
    double lambda = 2, Q[6], total = 0, last = 0, prob[6];
    /* Each table has n + 1 = 6 cells because the exports use cells 1 to 5; cell 0 of three of them
       is set to -1 so a write there can be detected. */
    int32_t n = 5, alias[6], small[6], large[6];
    Q[0] = -1;
    prob[0] = -1;
    alias[0] = -1;
    check(setPois(&lambda, &n, Q, alias, &total, &last, prob, small, large), "SetPois returns true");
    check(total == 0.9473469826562889 && last == 0.0902235221577418, "SetPois totals");
    check(Q[0] == -1 && prob[0] == -1 && alias[0] == -1, "SetPois leaves cell 0");
    long sum = 0;
    /* The alias tables that SetPois just built drive 100000 draws. */
    for (int i = 0; i < 100000; ++i) sum += poiAMT(&lambda, alias, Q, &n, &total, &last);
    /* A Poisson law with mean 2 has variance 2, so the mean of 100000 draws has a standard error
       of sqrt(2 / 100000), about 0.0045; five of those give a band of about ±0.022 around 2. */
    check(fabs(sum / 100000.0 - 2) < 5 * sqrt(2 / 100000.0), "PoiAMT mean");

    dlclose(lib);
    if (failures > 0) return 1;
    puts("host checks passed");
    return 0;
}
