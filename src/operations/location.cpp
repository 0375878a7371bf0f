// Single-facility location with Euclidean distances: the weighted cost of a
// location, and Weiszfeld's iteration (Weiszfeld 1937) for the point that
// minimises the weighted sum of distances, started at the weighted centroid.
#include "operations/location.h"

#include <cmath>

#include "core/boundary.h"
#include "siminput.h"

namespace siminput {

namespace {

double distance(double x, double y, double px, double py) {
    return std::sqrt((x - px) * (x - px) + (y - py) * (y - py));
}

struct Point {
    double x;
    double y;
};

// One Weiszfeld step from (a, b): the average of the points weighted by
// W[i]/d_i.  A point at distance 0 (or at a distance that is not a number)
// becomes the new location at once.
Point weiszfeldStep(int32_t n, const double* X, const double* Y, const double* W, double a, double b) {
    double tx = 0.0;
    double ty = 0.0;
    double tw = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        const double d = distance(a, b, X[i], Y[i]);
        if (!(d > 0.0)) return {X[i], Y[i]};
        tw = tw + W[i] / d;
        tx = tx + X[i] * W[i] / d;
        ty = ty + Y[i] * W[i] / d;
    }
    return {tx / tw, ty / tw};
}

}  // namespace

double costoloc(int32_t n, const double* X, const double* Y, const double* W, double* distances, double* costs,
                double x, double y) {
    distances[0] = 0.0;
    costs[0] = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        distances[i] = distance(x, y, X[i], Y[i]);
        distances[0] = distances[0] + distances[i];
        costs[i] = W[i] * distances[i];
        costs[0] = costs[0] + costs[i];
    }
    return costs[0];
}

void Weisfeld(int32_t n, int32_t steps, const double* X, const double* Y, const double* W, double& x, double& y,
              double& dx, double& dy) {
    double sw = 0.0;
    double sx = 0.0;
    double sy = 0.0;
    for (int32_t i = 1; i <= n; ++i) {
        sw = sw + W[i];
        sx = sx + X[i] * W[i];
        sy = sy + Y[i] * W[i];
    }
    Point at = sw > 0.0 ? Point{sx / sw, sy / sw} : Point{0.0, 0.0};

    for (int32_t step = 0; step < steps; ++step) {
        const Point next = weiszfeldStep(n, X, Y, W, at.x, at.y);
        dx = std::fabs(next.x - at.x);
        dy = std::fabs(next.y - at.y);
        at = next;
        x = at.x;
        y = at.y;
    }
}

}  // namespace siminput

SIMINPUT_EXPORT double costoloc(const int32_t* n, const double* X, const double* Y, const double* W, double* distances,
                                double* costs, const double* x, const double* y) {
    return siminput::guarded([&] { return siminput::costoloc(*n, X, Y, W, distances, costs, *x, *y); });
}

SIMINPUT_EXPORT bool Weisfeld(const int32_t* n, const int32_t* steps, double* x, double* y, const double* X,
                              const double* Y, const double* W, double* dx, double* dy) {
    return siminput::guarded([&] {
        siminput::Weisfeld(*n, *steps, X, Y, W, *x, *y, *dx, *dy);
        return true;
    });
}
