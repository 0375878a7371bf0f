// Single-facility location in the plane with Euclidean distances: the
// weighted cost of a location and the Weiszfeld iteration for the location
// of least weighted cost.
#ifndef SIMINPUT_OPERATIONS_LOCATION_H
#define SIMINPUT_OPERATIONS_LOCATION_H

#include <cstdint>

namespace siminput {

// Distances and weighted costs from (x, y) to the points X[i], Y[i] with
// weights W[i], i = 1 ... n: distances[i] and costs[i] receive them, cell 0 of
// each the total over 1 ... n.  Returns the total cost.
double costoloc(int32_t n, const double* X, const double* Y, const double* W, double* distances, double* costs,
                double x, double y);

// Exactly `steps` Weiszfeld steps from the weighted centroid of the points
// 1 ... n ((0, 0) when the weights do not sum to a positive value).  After
// each step the location is written to x, y and the absolute changes of that
// step to dx, dy; with steps < 1 nothing is written.
void Weisfeld(int32_t n, int32_t steps, const double* X, const double* Y, const double* W, double& x, double& y,
              double& dx, double& dy);

}  // namespace siminput

#endif
