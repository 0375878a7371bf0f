// The exports of libsiminput.so that the tool calls, declared weak: a family
// that a build of the library lacks resolves to a null address, and the tool
// reports it as unavailable instead of failing to start.  The declarations
// repeat those of siminput.h, so any difference between the two is a compile
// error here.  IniciaMT alone stays a strong reference: it makes the linker
// record the library as needed (references that are all weak would not).
#ifndef SIMINPUT_TOOL_LIBRARY_H
#define SIMINPUT_TOOL_LIBRARY_H

#include <cstdint>

#include "siminput.h"

// The GCC and Clang weak attribute gives an undefined function the address null instead of
// stopping the link or the load. Each call site must therefore test the function's address before
// calling, since a call through a null address is undefined behaviour. The macro is undefined at
// the end of the file so that it does not reach the files that include this one.
#define SIMINPUT_TOOL_WEAK __attribute__((weak))

extern "C" {
// Shared random engine and variates.
SIMINPUT_TOOL_WEAK double RanMT(void);
// Scalar inputs go in by const pointer, here and in every export below, so a caller passes the
// address of a local, as law_file.cpp does with the codes and counts it hands to the registry and
// DrawDist.
SIMINPUT_TOOL_WEAK double UnifMT(const double* a, const double* b);
SIMINPUT_TOOL_WEAK double ExpoMT(const double* mean);
SIMINPUT_TOOL_WEAK double NormMT(const double* mean, const double* sd);
SIMINPUT_TOOL_WEAK double GammMT(const double* shape, const double* scale);
SIMINPUT_TOOL_WEAK double BetaMT(const double* shape1, const double* shape2);
// stages goes by int32_t pointer, not double, so a caller holding the count as a double converts
// it into an int32_t local first.
SIMINPUT_TOOL_WEAK double ErlaMT(const double* mean, const int32_t* stages);
SIMINPUT_TOOL_WEAK double WeibMT(const double* shape, const double* rate);
SIMINPUT_TOOL_WEAK double LogNMT(const double* mu, const double* sigma);
SIMINPUT_TOOL_WEAK double LogLMT(const double* shape, const double* scale);
SIMINPUT_TOOL_WEAK double TriaMT(const double* a, const double* b, const double* c);
SIMINPUT_TOOL_WEAK double PareMT(const double* s, const double* c);
SIMINPUT_TOOL_WEAK double PeVIMT(const double* shape1, const double* shape2, const double* scale);
SIMINPUT_TOOL_WEAK double PeaVMT(const double* shape, const double* scale);
SIMINPUT_TOOL_WEAK double JohBMT(const double* mu, const double* sigma, const double* xi, const double* lambda);
SIMINPUT_TOOL_WEAK double JohUMT(const double* mu, const double* sigma, const double* xi, const double* lambda);
SIMINPUT_TOOL_WEAK double HiexMT(const double* p, const double* m1, const double* m2);
// The variates from here to BineMT return int32_t instead of double, and their counts n and k also
// go by int32_t pointer.
SIMINPUT_TOOL_WEAK int32_t BernMT(const double* p);
SIMINPUT_TOOL_WEAK int32_t BinoMT(const double* p, const int32_t* n);
SIMINPUT_TOOL_WEAK int32_t BineMT(const int32_t* k, const double* p);
// SetPois writes through its non-const pointers and reports through its bool. PoiAMT reads alias,
// Q, n, total and last, which share names with arguments SetPois fills, so a caller builds them
// with SetPois and passes the same buffers on.
SIMINPUT_TOOL_WEAK bool SetPois(const double* lambda, const int32_t* n, double* Q, int32_t* alias, double* total,
                                double* last, double* prob, int32_t* small, int32_t* large);
// Every pointer here is const, so a draw does not change the table it reads through them.
SIMINPUT_TOOL_WEAK int32_t PoiAMT(const double* lambda, const int32_t* alias, const double* Q, const int32_t* n,
                                  const double* total, const double* last);

// Distribution functions and densities.
SIMINPUT_TOOL_WEAK double BetaAc(const double* x, const double* a, const double* b);
// Each function here takes x first and then its parameters by const pointer, and returns a double;
// GammaAc, for instance, takes the shape k before the scale theta.
SIMINPUT_TOOL_WEAK double GammaAc(const double* x, const double* k, const double* theta);
SIMINPUT_TOOL_WEAK double JohUAc(const double* x, const double* m, const double* s);
SIMINPUT_TOOL_WEAK double TriAc(const double* x, const double* a, const double* b, const double* c);
SIMINPUT_TOOL_WEAK double WeibullAc(const double* x, const double* k, const double* lambda);

// Goodness of fit.
SIMINPUT_TOOL_WEAK double KolSmir(const int32_t* n, const double* unused, const double* F);
// Kolm takes the statistic d before the size n, the reverse of KolSmir, AndDarAc and CM, which put
// n first.
SIMINPUT_TOOL_WEAK double Kolm(const double* d, const int32_t* n);
SIMINPUT_TOOL_WEAK double AndDarAc(const int32_t* n, const double* z);
SIMINPUT_TOOL_WEAK double CM(const int32_t* n, const double* F);

// Log-likelihoods.
SIMINPUT_TOOL_WEAK double LLExp(const int32_t* n, const double* x, const double* loc, const double* rate);
SIMINPUT_TOOL_WEAK double LLGam(const int32_t* n, const double* x, const double* loc, const double* k,
                                const double* theta);
// Like the other log-likelihoods, this takes the size n and the sample array x first and its
// parameters after; x is const, so the sample is only read.
SIMINPUT_TOOL_WEAK double LLNor(const int32_t* n, const double* x, const double* mu, const double* v);
SIMINPUT_TOOL_WEAK double LLTri(const int32_t* n, const double* x, const double* a, const double* b,
                                const double* c);
SIMINPUT_TOOL_WEAK double LLUni(const int32_t* n, const double* x, const double* a, const double* b);
SIMINPUT_TOOL_WEAK double LLWei(const int32_t* n, const double* x, const double* loc, const double* k,
                                const double* lambda);
SIMINPUT_TOOL_WEAK double LogVJoB(const int32_t* n, const double* x, const double* m, const double* s,
                                  const double* xi, const double* lambda);
SIMINPUT_TOOL_WEAK double LogVJoU(const int32_t* n, const double* x, const double* m, const double* s,
                                  const double* xi, const double* lambda);
SIMINPUT_TOOL_WEAK double LogVLN(const int32_t* n, const double* x, const double* m, const double* s,
                                 const double* xi);

// Estimators and fits.
SIMINPUT_TOOL_WEAK int32_t MeanStDevMM(const int32_t* n, const double* x, double* mean, double* sd, double* max,
                                       double* min);
// The fits return an int32_t and write their estimates through their non-const pointers. The
// sample is const, so a fit leaves the caller's array unchanged.
SIMINPUT_TOOL_WEAK int32_t FitExpML(const int32_t* n, const double* x, double* location, double* rate);
SIMINPUT_TOOL_WEAK int32_t FitExpCvM(const int32_t* n, const double* x, double* location, double* rate);
SIMINPUT_TOOL_WEAK int32_t FitUniCvM(const int32_t* n, const double* x, double* lower, double* upper);
SIMINPUT_TOOL_WEAK int32_t FitNorCvM(const int32_t* n, const double* x, double* mean, double* variance);
SIMINPUT_TOOL_WEAK int32_t FitGamML(const int32_t* n, const double* x, double* location, double* shape,
                                    double* scale);
SIMINPUT_TOOL_WEAK int32_t FitGamCvM(const int32_t* n, const double* x, double* location, double* shape,
                                     double* scale);
SIMINPUT_TOOL_WEAK int32_t FitWeiML(const int32_t* n, const double* x, double* location, double* shape,
                                    double* rate);
SIMINPUT_TOOL_WEAK int32_t FitWeiCvM(const int32_t* n, const double* x, double* location, double* shape,
                                     double* rate);
SIMINPUT_TOOL_WEAK int32_t FitTriML(const int32_t* n, const double* x, double* minimum, double* maximum,
                                    double* mode);
SIMINPUT_TOOL_WEAK int32_t FitTriCvM(const int32_t* n, const double* x, double* minimum, double* maximum,
                                     double* mode);
// The beta fits write four cells, minimum and range among them, as FitJBML, FitJBCvM, FitJUML and
// FitJUCvM also do; the other fits write two or three.
SIMINPUT_TOOL_WEAK int32_t FitBetML(const int32_t* n, const double* x, double* minimum, double* range,
                                    double* alpha, double* beta);
SIMINPUT_TOOL_WEAK int32_t FitBetCvM(const int32_t* n, const double* x, double* minimum, double* range,
                                     double* alpha, double* beta);
SIMINPUT_TOOL_WEAK int32_t FitJBML(const int32_t* n, const double* x, double* mu, double* sigma, double* shift,
                                   double* range);
SIMINPUT_TOOL_WEAK int32_t FitJBCvM(const int32_t* n, const double* x, double* mu, double* sigma, double* shift,
                                    double* range);
SIMINPUT_TOOL_WEAK int32_t FitLNML(const int32_t* n, const double* x, double* mu, double* sigma, double* shift);
SIMINPUT_TOOL_WEAK int32_t FitLNCvM(const int32_t* n, const double* x, double* mu, double* sigma, double* shift);
// FitLNCvM1 has exactly the signature of FitLNCvM and FitLNML, so one function-pointer type can
// hold any of the three.
SIMINPUT_TOOL_WEAK int32_t FitLNCvM1(const int32_t* n, const double* x, double* mu, double* sigma, double* shift);
SIMINPUT_TOOL_WEAK int32_t FitJUML(const int32_t* n, const double* x, double* mu, double* sigma, double* shift,
                                   double* scale);
SIMINPUT_TOOL_WEAK int32_t FitJUCvM(const int32_t* n, const double* x, double* mu, double* sigma, double* shift,
                                    double* scale);

// Sequencing and location.
SIMINPUT_TOOL_WEAK void sortdll(double* values, const int32_t* lo, const int32_t* hi, int32_t* perm);
// The sequencing routines write only seq, an int32_t array. CoCr takes D before P, while CoSoHo
// and atrad take P before D, so arguments must follow each declaration rather than a shared
// pattern.
SIMINPUT_TOOL_WEAK void CoCr(const int32_t* n, const double* D, const double* P, int32_t* seq);
SIMINPUT_TOOL_WEAK void CoSoHo(const int32_t* n, const double* P, const double* D, const double* W, int32_t* seq);
SIMINPUT_TOOL_WEAK void atrad(const int32_t* n, const double* D, const double* P, const double* W, int32_t* seq);
// seq is const here, so EstSec can evaluate a sequence written by CoCr, CoSoHo or atrad. Its
// non-const pointers are outputs, and P comes after most of them rather than next to D.
SIMINPUT_TOOL_WEAK void EstSec(const int32_t* n, const void* unused, const int32_t* seq, const double* D,
                               double* lateness, double* meanLateness, double* tardiness, double* meanTardiness,
                               double* maxTardiness, double* meanCompletion, const double* P, double* completion,
                               double* totalTardiness, double* totalLateness, double* maxLateness);
// costoloc reads X, Y and W with a const x and y, fills the distances and costs arrays, and
// returns a double.
SIMINPUT_TOOL_WEAK double costoloc(const int32_t* n, const double* X, const double* Y, const double* W,
                                   double* distances, double* costs, const double* x, const double* y);
// Unlike in costoloc, x and y are non-const here, so Weisfeld writes them back, along with dx and
// dy; steps and n go by pointer like every other scalar.
SIMINPUT_TOOL_WEAK bool Weisfeld(const int32_t* n, const int32_t* steps, double* x, double* y, const double* X,
                                 const double* Y, const double* W, double* dx, double* dy);
}

#undef SIMINPUT_TOOL_WEAK

#endif
