// Bracketing root finder for a continuous function of one variable: Brent's
// method (Brent 1973, "Algorithms for Minimization without Derivatives",
// ch. 4), inverse quadratic interpolation or the secant step when they promise
// progress and bisection otherwise, plus the outward bracket search that the
// shape equations run before it.
//
// Both routines are generic over the function type: any callable taking one
// double (by value or by const reference) and returning a double.  Callers
// hand in closures that capture the data of their equation, so a search keeps
// nothing outside the call and searches on different threads never meet.
#ifndef SIMINPUT_LIB_ROOTFINDER_H
#define SIMINPUT_LIB_ROOTFINDER_H

#include <cmath>
#include <cstdint>

#include "NumericLimits.h"
#include "OwnedArray.h"

namespace siminput {

constexpr int32_t kRootFinderPassLimit = 1000;

// Iteration counts that FindRoot reports instead of a pass count.
constexpr int32_t kRootNotBracketed = -1;
constexpr int32_t kRootPassLimitReached = -2;

// Growth factor of the outward bracket search.
constexpr double kBracketGrowth = 1.618034;

namespace detail {

// Strictly positive at both ends or strictly negative at both ends; a zero at
// either end (or a NaN) does not count as the same sign.
inline bool sameStrictSign(double u, double v) { return (u > 0.0 && v > 0.0) || (u < 0.0 && v < 0.0); }

}  // namespace detail

// A zero of f between x1 and x2 (either order) to the absolute tolerance tol.
// On success `iterations` is the number of passes (0 when an end already
// satisfies the test) and the root is returned; otherwise `iterations` is
// kRootNotBracketed or kRootPassLimitReached and the result is 0.0.  Costs two
// evaluations plus one per pass; never prints or throws on its own.
template <class Function>
double FindRoot(Function&& f, double x1, double x2, double tol, int32_t& iterations) {
    double a = x1;
    double b = x2;
    double c = x2;
    double fa = f(a);
    double fb = f(b);
    if (detail::sameStrictSign(fa, fb)) {
        iterations = kRootNotBracketed;
        return 0.0;
    }
    double fc = fb;
    double d = 0.0;
    double e = 0.0;
    for (int32_t pass = 0; pass < kRootFinderPassLimit; ++pass) {
        if (detail::sameStrictSign(fb, fc)) {
            // Rebuild the bracket from the previous iterate.
            c = a;
            fc = fa;
            e = d = b - a;
        }
        if (std::fabs(fc) < std::fabs(fb)) {
            // Make b the better end.
            a = b;
            b = c;
            c = a;
            fa = fb;
            fb = fc;
            fc = fa;
        }
        const double tol1 = 2.0 * kMachineEpsilon * std::fabs(b) + 0.5 * tol;
        const double xm = 0.5 * (c - b);
        if (std::fabs(xm) <= tol1 || fb == 0.0) {
            iterations = pass;
            return b;
        }
        if (std::fabs(e) >= tol1 && std::fabs(fa) > std::fabs(fb)) {
            const double s = fb / fa;
            double p;
            double q;
            if (a == c) {
                // Only two distinct points: the secant step.
                p = 2.0 * xm * s;
                q = 1.0 - s;
            } else {
                // Inverse quadratic interpolation through a, b and c.
                q = fa / fc;
                const double r = fb / fc;
                p = s * (2.0 * xm * q * (q - r) - (b - a) * (r - 1.0));
                q = (q - 1.0) * (r - 1.0) * (s - 1.0);
            }
            if (p > 0.0) q = -q;
            p = std::fabs(p);
            const double min1 = 3.0 * xm * q - std::fabs(tol1 * q);
            const double min2 = std::fabs(e * q);
            if (2.0 * p < Min(min1, min2)) {
                e = d;
                d = p / q;
            } else {
                d = xm;
                e = d;
            }
        } else {
            d = xm;
            e = d;
        }
        a = b;
        fa = fb;
        if (std::fabs(d) > tol1) {
            b += d;
        } else {
            b += Sign(tol1, xm);
        }
        fb = f(b);
    }
    iterations = kRootPassLimitReached;
    return 0.0;
}

// Outward search on the positive half-line for a sign change of f, starting
// from [x1, x2] (a start at or below zero becomes 0.5, an empty one is widened
// by the growth factor).  Each try tests the current pair and, when no sign
// change is seen, moves the end with the larger |f| outward; the end moved by
// the last try is never tested.  The pair found is left in x1, x2.
template <class Function>
bool BracketRoot(Function&& f, double& x1, double& x2, int32_t tries) {
    if (x1 > x2) Swap(x1, x2);
    if (x1 <= 0.0) x1 = 0.5;
    if (x1 >= x2) x2 = kBracketGrowth * x1;
    double f1 = f(x1);
    double f2 = f(x2);
    for (int32_t i = 1; i <= tries; ++i) {
        if (f1 * f2 <= 0.0) return true;
        // An end that no longer moves (the upper one grown to infinity, the
        // lower one down to the least denormal) leaves the pair as it was, so
        // every later try repeats this failed test: stop rather than spend up
        // to INT32_MAX tries on the same two points.
        if (std::fabs(f1) > std::fabs(f2)) {
            const double grown = kBracketGrowth * x2;
            if (grown == x2) return false;
            x2 = grown;
            f2 = f(x2);
        } else {
            const double shrunk = x1 / kBracketGrowth;
            if (shrunk == x1) return false;
            x1 = shrunk;
            f1 = f(x1);
        }
    }
    return false;
}

}  // namespace siminput

#endif
