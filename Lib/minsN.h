// One-dimensional minimisation: a downhill walk that brackets a minimum
// (golden-ratio growth with parabolic jumps), then Brent's method (Brent 1973,
// "Algorithms for Minimization without Derivatives", ch. 5).  Both steps are
// generic over the function object: any call operator from one double to a
// double, which may change the object's own state (the conjugate-gradient
// line functions fill a work vector).  The pass limit raises an error report.
#ifndef SIMINPUT_LIB_MINSN_H
#define SIMINPUT_LIB_MINSN_H

#include <cmath>
#include <cstdint>

#include "OwnedArray.h"
#include "core/error_report.h"

namespace siminput {

// a, b, c = b, c, d: the shift that moves three points along by one.
inline void shiftAlong(double& a, double& b, double& c, double d) { a = b, b = c, c = d; }

// Three abscissas around a minimum: bx between ax and cx (in either order)
// with fb <= fa and fb <= fc once `bracket` has returned.
struct MinimumBracket {
    static constexpr double kGrowth = 1.618034;   // step growth of the walk, the golden ratio
    static constexpr double kGrowthLimit = 100.0;  // a jump goes at most this many last steps beyond cx
    static constexpr double kTiny = 1e-20;         // floor of the parabola's denominator

    double ax = 0.0;  // outer abscissa on the side the walk came from
    double bx = 0.0;  // middle abscissa, the lowest value seen
    double cx = 0.0;  // outer abscissa on the far side
    double fa = 0.0, fb = 0.0, fc = 0.0;  // f(ax), f(bx), f(cx)

    // Walks downhill from a and b until the middle value is not above the
    // outer ones.  Never fails: a function that keeps decreasing makes the
    // steps grow until the values stop decreasing or the abscissas overflow.
    template <class Function>
    void bracket(double a, double b, Function&& f) {
        ax = a;
        bx = b;
        fa = f(ax);
        fb = f(bx);
        if (fb > fa) {
            // Walk from ax to bx downhill.
            Swap(ax, bx);
            Swap(fa, fb);
        }
        cx = bx + kGrowth * (bx - ax);
        fc = f(cx);
        while (fb > fc) {
            // The vertex of the parabola through the three points.
            const double r = (bx - ax) * (fb - fc);
            const double q = (bx - cx) * (fb - fa);
            double u = bx - ((bx - cx) * q - (bx - ax) * r) / (2.0 * Sign(Max(std::fabs(q - r), kTiny), q - r));
            const double ulim = bx + kGrowthLimit * (cx - bx);
            double fu;
            if ((bx - u) * (u - cx) > 0.0) {
                // The vertex lies between bx and cx.
                fu = f(u);
                if (fu < fc) {
                    ax = bx;
                    bx = u;
                    fa = fb;
                    fb = fu;
                    return;
                }
                if (fu > fb) {
                    cx = u;
                    fc = fu;
                    return;
                }
                // The parabola did not help: a golden step instead.
                u = cx + kGrowth * (cx - bx);
                fu = f(u);
            } else if ((cx - u) * (u - ulim) > 0.0) {
                // The vertex lies between cx and the jump limit.
                fu = f(u);
                if (fu < fc) {
                    shiftAlong(bx, cx, u, u + kGrowth * (u - cx));
                    shiftAlong(fb, fc, fu, f(u));
                }
            } else if ((u - ulim) * (ulim - cx) >= 0.0) {
                // At or beyond the limit: stop at the limit.
                u = ulim;
                fu = f(u);
            } else {
                // The vertex lies behind: a golden step.
                u = cx + kGrowth * (cx - bx);
                fu = f(u);
            }
            shiftAlong(ax, bx, cx, u);
            shiftAlong(fa, fb, fc, fu);
        }
    }
};

// Brent's minimiser over a bracket found by `bracket` with the same function.
struct BrentMinimiser : MinimumBracket {
    // Golden-section fraction of the larger part of the bracket.
    static constexpr double kGoldenFraction = 0.381966;
    // Absolute floor of the step tolerance: the double epsilon times 0.001.
    static constexpr double kAbsoluteFloor = 2.220446049250313e-19;
    static constexpr int32_t kPassLimit = 1000;

    explicit BrentMinimiser(double tolerance) : tol(tolerance) {}

    double xmin = 0.0;  // abscissa of the minimum found by the last `minimize`
    double fmin = 0.0;  // the function value there
    double tol;         // relative tolerance on the abscissa

    // Narrows [ax, cx] to the relative tolerance and returns the abscissa of
    // the minimum; also stored in xmin with its value in fmin.  Costs one
    // evaluation to start and one per pass; at the pass limit the error
    // report "Too many iterations in brent" is raised.
    template <class Function>
    double minimize(Function&& f) {
        double a = Min(ax, cx);
        double b = Max(ax, cx);
        // x the best point so far, w the second best, v the previous w.
        double x = bx, w = bx, v = bx;
        double fx = f(x);
        double fw = fx, fv = fx;
        double d = 0.0, e = 0.0;  // the last step and the one before
        for (int32_t pass = 0; pass < kPassLimit; ++pass) {
            const double xm = 0.5 * (a + b);
            const double tol1 = tol * std::fabs(x) + kAbsoluteFloor;
            const double tol2 = 2.0 * tol1;
            if (std::fabs(x - xm) <= tol2 - 0.5 * (b - a)) {
                fmin = fx;
                xmin = x;
                return x;
            }
            if (std::fabs(e) > tol1) {
                // Parabolic step through x, w and v.
                const double r = (x - w) * (fx - fv);
                double q = (x - v) * (fx - fw);
                double p = (x - v) * q - (x - w) * r;
                q = 2.0 * (q - r);
                if (q > 0.0) p = -p;
                q = std::fabs(q);
                const double etemp = e;
                e = d;
                if (std::fabs(p) >= std::fabs(0.5 * q * etemp) || p <= q * (a - x) || p >= q * (b - x)) {
                    e = x >= xm ? a - x : b - x;
                    d = kGoldenFraction * e;
                } else {
                    d = p / q;
                    const double u = x + d;
                    if (u - a < tol2 || b - u < tol2) d = Sign(tol1, xm - x);
                }
            } else {
                e = x >= xm ? a - x : b - x;
                d = kGoldenFraction * e;
            }
            const double u = std::fabs(d) >= tol1 ? x + d : x + Sign(tol1, d);
            const double fu = f(u);
            if (fu <= fx) {
                if (u >= x) a = x;
                else b = x;
                shiftAlong(v, w, x, u);
                shiftAlong(fv, fw, fx, fu);
            } else {
                if (u < x) a = u;
                else b = u;
                if (fu <= fw || w == x) {
                    v = w;
                    w = u;
                    fv = fw;
                    fw = fu;
                } else if (fu <= fv || v == x || v == w) {
                    v = u;
                    fv = fu;
                }
            }
        }
        // Out of passes; hosts see the report at this line, 176 of this header.
        RAISE_ERROR("Too many iterations in brent");
    }
};

}  // namespace siminput

#endif
