// The random-variate generators.  Each draws its uniforms through `ranMT`
// from the shared engine, in a fixed number and order, so that the streams
// are reproducible bit for bit.
#ifndef SIMINPUT_ENGINE_VARIATES_H
#define SIMINPUT_ENGINE_VARIATES_H

#include <cstdint>

namespace siminput {

// Continuous variates.
double expoMT(double mean);
double normMT(double mu, double sigma);
double gammMT(double alpha, double beta);
double betaMT(double alpha1, double alpha2);
double erlaMT(double mean, int32_t stages);
double weibMT(double alpha, double rate);
double logNMT(double mu, double sigma);
double logLMT(double alpha, double beta);
double triaMT(double a, double b, double modeFraction);
double pareMT(double s, double c);
double peVIMT(double alpha1, double alpha2, double beta);
double peaVMT(double alpha, double beta);
double johBMT(double mu, double sigma, double xi, double lambda);
double johUMT(double mu, double sigma, double xi, double lambda);
double hiexMT(double p, double mean1, double mean2);

// Discrete variates.
int32_t bernMT(double p);
int32_t binoMT(double p, int32_t n);
int32_t bineMT(int32_t k, double p);

// A Poisson variate with mean lambda by a method whose expected time stays
// bounded as lambda grows (multiplication of uniforms below 10, Hoermann's
// transformed rejection PTRS from 10 on); INT32_MAX for counts beyond the
// 32-bit range, 0 for lambda <= 0.
int32_t poissonVariate(double lambda);

// The Walker alias tables of a Poisson distribution with mean lambda, in cells
// 1 ... n of the caller's arrays (small and large are work stacks), and a
// draw from them.
void setPois(double lambda, int32_t n, double* Q, int32_t* alias, double& total, double& last, double* prob,
             int32_t* small, int32_t* large);
int32_t poiAMT(double lambda, const int32_t* alias, const double* Q, int32_t n, double total, double last);

// One draw from a caller's alias table, cells 0 ... n - 1.
double aliaMT(const double* values, const int32_t* alias, const double* Q, int32_t n);

}  // namespace siminput

#endif
