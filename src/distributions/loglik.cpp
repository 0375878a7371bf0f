// Log-likelihoods of a sample under fully specified distributions, each in
// closed form from running sums over one pass of the sample (see
// family_functions.h), and the exports over them.
#include <cmath>

#include "core/boundary.h"
#include "distributions/family_functions.h"
#include "fungammabeta.h"

namespace siminput {

namespace {

// 2 pi, kept inside the logarithm of each normal constant below: ln(2 pi v) in llNor, ln(2 pi)/2
// in logVJoB, logVJoU and logVLN.
constexpr double kTwoPi = 6.283185307179586;

// The count of a caller's sample.  A negative count is an empty sample: the
// closed forms' n ln(...) terms would otherwise give a likelihood (of either
// sign) to a sample that does not exist.
int32_t sampleCount(const int32_t* n) { return *n > 0 ? *n : 0; }

}  // namespace

// The shapes are tested before any value is read, so bad shapes give INVALID_LL even for an empty
// sample. With n = 0 the loop reads nothing.
double llBet(const int32_t& n, const double* x, const double& a, const double& b) {
    if (a <= 0.0 || b <= 0.0) return INVALID_LL;
    // ln B(a, b) is taken once and scaled by n at the end rather than subtracted for each value.
    const double lnB = betaln(a, b);
    double L = 0.0;   // sum of ln x
    double Lc = 0.0;  // sum of ln(1 - x)
    for (int32_t i = 0; i < n; ++i) {
        // Both ends are excluded because ln 0 or ln(1 - 1) would be infinite. The first such value
        // returns at once and later values are not read.
        if (x[i] <= 0.0 || x[i] >= 1.0) return INVALID_LL;
        L = L + std::log(x[i]);
        Lc = Lc + std::log(1.0 - x[i]);
    }
    const double nd = n;
    return (a - 1.0) * L + (b - 1.0) * Lc - nd * lnB;
}

double llExp(const int32_t& n, const double* x, const double& loc, const double& rate) {
    if (rate <= 0.0) return INVALID_LL;
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // A value equal to loc passes and adds 0 to S. For example loc = 1, rate = 2, x = {1, 2}
        // gives S = 1 and 2 ln 2 - 2 = -0.614.
        if (loc > x[i]) return INVALID_LL;
        S = S + (x[i] - loc);
    }
    const double nd = n;
    return nd * std::log(rate) - rate * S;
}

double llGam(const int32_t& n, const double* x, const double& loc, const double& shape, const double& scale) {
    if (shape <= 0.0 || scale <= 0.0) return INVALID_LL;
    const double nd = n;
    // -n (shape ln scale + ln Gamma(shape)) is formed before the loop. The sample sums are
    // combined inside their own parentheses at the end, and that grouping fixes the result's bits.
    const double constant = -nd * (shape * std::log(scale) + gammln(shape));
    double L = 0.0;
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // Unlike llExp, a value equal to loc is rejected, since ln(x - loc) would be -inf.
        if (loc >= x[i]) return INVALID_LL;
        L = L + std::log(x[i] - loc);
        S = S + (x[i] - loc);
    }
    return constant + ((shape - 1.0) * L - S / scale);
}

double llNor(const int32_t& n, const double* x, const double& mu, const double& v) {
    if (v <= 0.0) return INVALID_LL;
    const double nd = n;
    // With v = 1/(2 pi) this constant is 0, so n = 1 and x[0] = mu give exactly 0.
    const double constant = nd * std::log(kTwoPi * v);
    double Q = 0.0;
    for (int32_t i = 0; i < n; ++i) Q = Q + (x[i] - mu) * (x[i] - mu);
    return -(constant + Q / v) / 2.0;
}

double llTri(const int32_t& n, const double* x, const double& a, const double& b, const double& c) {
    // c equal to a or b is rejected because ln(c - a) or ln(b - c) would be -inf.
    if (a >= b || a >= c || c >= b) return INVALID_LL;  // the mode strictly inside
    const double A = std::log(c - a);
    const double B = std::log(b - c);
    const double nd = n;
    double R = nd * (std::log(2.0) - std::log(b - a));
    for (int32_t i = 0; i < n; ++i) {
        if (a >= x[i]) return INVALID_LL;
        // A value at the mode goes on the rising piece here. Its term is ln(c - a) - A = 0, the
        // same 0 the falling piece would give. For example a = 0, b = 2, c = 1, x = {0.5} gives 0
        // + ln 0.5 - 0 = -0.693, which is ln of density 0.5.
        if (x[i] <= c) {
            R = R + std::log(x[i] - a) - A;
        } else if (x[i] < b) {
            R = R + std::log(b - x[i]) - B;
        } else {
            return INVALID_LL;
        }
    }
    return R;
}

double LogVTri(const int32_t& n, const double* x, const double& a, const double& b, const double& c) {
    // Unlike llTri, an empty sample is INVALID_LL here. The parameters are not tested; a density
    // of 0 from DensityTri rejects the sample instead.
    if (n <= 0) return INVALID_LL;
    double s = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = DensityTri(x[i], a, b, c);
        if (d <= 0.0) return INVALID_LL;
        s = s + std::log(d);
    }
    return s;
}

// The caller must supply a < c < b and values in (a, b), because nothing here is tested.
TriangularLikelihoodSums triangularLikelihoodSums(int32_t n, const double* x, double a, double b, double c) {
    const double logRising = std::log(c - a);
    const double logFalling = std::log(b - c);
    const double slopeRising = 1.0 / (c - a);
    const double slopeFalling = 1.0 / (b - c);
    TriangularLikelihoodSums sums;
    for (int32_t i = 0; i < n; ++i) {
        // A value at the mode goes on the falling piece. Its falling and upper terms are 0, but
        // modeFalling still gains 1/(b - c).
        if (c > x[i]) {
            sums.rising += std::log(x[i] - a) - logRising;
            sums.modeRising += slopeRising;
            sums.lower += 1.0 / (x[i] - a) - slopeRising;
        } else {
            sums.falling += std::log(b - x[i]) - logFalling;
            sums.modeFalling += slopeFalling;
            sums.upper += 1.0 / (b - x[i]) - slopeFalling;
        }
    }
    return sums;
}

double llUni(const int32_t& n, const double* x, const double& a, const double& b) {
    // b = a is rejected, so ln(b - a) is finite. Equal ends would have no width.
    if (a >= b) return INVALID_LL;
    double R = 0.0;
    const double L = std::log(b - a);
    for (int32_t i = 0; i < n; ++i) {
        if (x[i] < a || x[i] > b) return INVALID_LL;
        // -ln(b - a) is subtracted once per accepted value rather than multiplied by n. For
        // example a = 0, b = 2, n = 3 gives -3 ln 2 = -2.079.
        R = R - L;
    }
    return R;
}

double llWei(const int32_t& n, const double* x, const double& loc, const double& shape, const double& rate) {
    if (shape <= 0.0 || rate <= 0.0) return INVALID_LL;
    const double nd = n;
    // The constant is n (ln shape + shape ln rate). The hazard sum S then carries (rate y)^shape
    // for each value.
    const double constant = nd * (std::log(shape) + shape * std::log(rate));
    double L = 0.0;
    double S = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        if (loc >= x[i]) return INVALID_LL;
        const double y = x[i] - loc;
        L = L + std::log(y);
        S = S + weibullHazard(y, shape, rate);
    }
    return constant + ((shape - 1.0) * L - S);
}

double logVJoB(const int32_t& n, const double* x, const double& m, const double& s, const double& xi,
               const double& lambda) {
    // An empty sample tests only s and lambda; m and xi are not checked.
    if (n <= 0) return s <= 0.0 || lambda <= 0.0 ? INVALID_LL : 0.0;
    // The test relies on ascending order: x[0] > xi and x[n-1] < xi + lambda then bound every
    // value. A lambda <= 0 is also caught here, since xi + lambda <= xi < x[0] <= x[n-1].
    if (s <= 0.0 || xi >= x[0] || x[n - 1] >= xi + lambda) return INVALID_LL;
    const double nd = n;
    // The constant is the normal constant plus ln lambda for each value. The rest of the Jacobian,
    // lambda / (u w), comes from the per-value ln(u w) below.
    double R = -nd * (std::log(kTwoPi) / 2.0 - std::log(lambda) + std::log(s));
    double Q = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double u = x[i] - xi;
        const double w = xi + lambda - x[i];
        R = R - std::log(u * w);
        const double g = std::log(u / w);
        Q = Q + (g - m) * (g - m);
    }
    return R - Q / (2.0 * s * s);
}

double logVJoU(const int32_t& n, const double* x, const double& m, const double& s, const double& xi,
               const double& lambda) {
    // Only a zero lambda is rejected. A negative lambda is accepted and mirrored below.
    if (lambda == 0.0 || s <= 0.0) return INVALID_LL;
    // A negative scale mirrors the distribution: use |lambda| and -m.
    const double scale = lambda < 0.0 ? -lambda : lambda;
    const double shift = lambda < 0.0 ? -m : m;
    const double nd = n;
    double R = -nd * (std::log(kTwoPi) / 2.0 + std::log(scale) + std::log(s));
    double Q = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        const double y = (x[i] - xi) / scale;
        // ln sqrt(1 + y^2) is the log of the derivative of asinh, divided by scale once per value
        // in the constant above.
        R = R - std::log(std::sqrt(1.0 + y * y));
        const double g = std::asinh(y) - shift;
        Q = Q + g * g;
    }
    return R - Q / (2.0 * s * s);
}

double logVLN(const int32_t& n, const double* x, const double& m, const double& s, const double& xi) {
    if (n <= 0) return s <= 0.0 ? INVALID_LL : 0.0;
    // Only x[0] is tested, so a later value at or below xi is not caught unless x is sorted.
    if (s <= 0.0 || xi >= x[0]) return INVALID_LL;
    const double nd = n;
    double R = -nd * (std::log(kTwoPi) / 2.0 + std::log(s));
    double Q = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // e = ln(x - xi) serves twice: as the Jacobian term subtracted from R and inside the
        // quadratic sum.
        const double e = std::log(x[i] - xi);
        R = R - e;
        Q = Q + (e - m) * (e - m);
    }
    return R - Q / (2.0 * s * s);
}

}  // namespace siminput

// Each export reads its arguments through pointers. sampleCount turns a negative *n into 0, and
// that 0 reaches the family routine as an empty sample.
SIMINPUT_EXPORT double LLBet(const int32_t* n, const double* x, const double* a, const double* b) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::llBet(N2, x, *a, *b);
    });
}

SIMINPUT_EXPORT double LLExp(const int32_t* n, const double* x, const double* loc, const double* rate) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::llExp(N2, x, *loc, *rate);
    });
}

// k and theta are passed to llGam as shape and scale.
SIMINPUT_EXPORT double LLGam(const int32_t* n, const double* x, const double* loc, const double* k,
                             const double* theta) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::llGam(N2, x, *loc, *k, *theta);
    });
}

SIMINPUT_EXPORT double LLNor(const int32_t* n, const double* x, const double* mu, const double* v) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::llNor(N2, x, *mu, *v);
    });
}

// For a negative *n, valid parameters give llTri's empty-sample result of 0, not the INVALID_LL
// that LogVTri would give.
SIMINPUT_EXPORT double LLTri(const int32_t* n, const double* x, const double* a, const double* b, const double* c) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::llTri(N2, x, *a, *b, *c);
    });
}

SIMINPUT_EXPORT double LLUni(const int32_t* n, const double* x, const double* a, const double* b) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::llUni(N2, x, *a, *b);
    });
}

// k and lambda are passed to llWei as shape and rate; lambda is not a scale here.
SIMINPUT_EXPORT double LLWei(const int32_t* n, const double* x, const double* loc, const double* k,
                             const double* lambda) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::llWei(N2, x, *loc, *k, *lambda);
    });
}

// With a count of 0 no value of x is read, so x may be null for an empty sample.
SIMINPUT_EXPORT double LogVJoB(const int32_t* n, const double* x, const double* m, const double* s,
                               const double* xi, const double* lambda) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::logVJoB(N2, x, *m, *s, *xi, *lambda);
    });
}

SIMINPUT_EXPORT double LogVJoU(const int32_t* n, const double* x, const double* m, const double* s,
                               const double* xi, const double* lambda) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::logVJoU(N2, x, *m, *s, *xi, *lambda);
    });
}

SIMINPUT_EXPORT double LogVLN(const int32_t* n, const double* x, const double* m, const double* s,
                              const double* xi) {
    return siminput::guarded([&] {
        const int32_t N2 = siminput::sampleCount(n);
        return siminput::logVLN(N2, x, *m, *s, *xi);
    });
}
