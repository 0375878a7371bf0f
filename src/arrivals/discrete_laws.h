// Counts: the Poisson, geometric, negative binomial and binomial laws, their
// maximum-likelihood fits and the chi-square test of a fitted law.  A law is
// a family code and a parameter vector: Poisson (lambda), geometric (p, the
// failures before the first success), negative binomial (r, p, the failures
// before the r-th success, r real), binomial (N, p, N a whole number held in
// a double).
#ifndef SIMINPUT_ARRIVALS_DISCRETE_LAWS_H
#define SIMINPUT_ARRIVALS_DISCRETE_LAWS_H

#include <cstdint>

namespace siminput {

constexpr int32_t kFamilyPoisson = 11;
constexpr int32_t kFamilyGeometric = 12;
constexpr int32_t kFamilyNegBinomial = 13;
constexpr int32_t kFamilyBinomial = 14;

// The largest value the chi-square test lays out cells up to.
constexpr int32_t kMaxChiSquareValue = 1000000;

// Parameters the family holds (0 for a code that is not a discrete family).
int32_t discreteParameterCount(int32_t family);

// Parameters the fit estimates (the binomial's N is given).
int32_t discreteEstimatedCount(int32_t family);

// Whether the parameters make a law of the family.
bool discreteParamsValid(int32_t family, const double* params);

// ln P(X = x); -inf outside the support.  The parameters must be valid.
double discreteLogPmf(int32_t family, const double* params, int32_t x);

// The same at a whole number k held in a double (beyond the int32_t range
// too); -inf for k < 0.
double discreteLogPmfAt(int32_t family, const double* params, double k);

// Maximum-likelihood fits over n counts (any order).  Each returns the fit
// result code and writes its parameters only on success: 1 for the closed
// forms; -1 for n < 1 or n > 5000, a negative count (or, for the binomial, a
// count above N or N < 1).
int32_t fitPoisson(int32_t n, const int32_t* x, double& lambda);
int32_t fitGeometric(int32_t n, const int32_t* x, double& p);
int32_t fitBinomial(int32_t n, const int32_t* x, int32_t trials, double& p);
// The passes of the root search in ln r (>= 0) on success; -4 when the
// variance (divisor n) does not exceed the mean, so the likelihood rises
// without bound towards the Poisson limit; -4 also when the root search
// reaches its pass limit.
int32_t fitNegBinomial(int32_t n, const int32_t* x, double& r, double& p);

// The profile score of the negative binomial in r (p = r / (r + mean) put
// in): sum over the sample of psi(x + r) - psi(r), minus n ln(1 + mean / r).
double negBinomialProfileScore(int32_t n, const int32_t* sortedX, double mean, double r);

struct ChiSquareResult {
    double statistic;
    int32_t cells;
    int32_t degrees;
    double pValue;
};

// The chi-square statistic of the law against the counts: one cell per value
// from 0 up to the largest count (that cell holds the whole upper tail),
// pooled from each tail towards the mode until every expected count is at
// least 5; degrees of freedom = cells - 1 - the parameters the fit
// estimates; the p-value from the chi-square upper tail (NaN for fewer than
// one degree).  False for n outside 1 ... 5000, a count outside the law's
// support or above kMaxChiSquareValue, a family or parameters not valid.
bool chiSquareGof(int32_t family, const double* params, int32_t n, const int32_t* x, ChiSquareResult& result);

}  // namespace siminput

#endif
