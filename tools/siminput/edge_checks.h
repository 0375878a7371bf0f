// What the fit command judges about a sample before it fits: data that no
// continuous law can describe (every value the same) is refused, and data
// with few distinct values for its size is fitted but flagged as looking
// discrete.
#ifndef SIMINPUT_TOOL_EDGE_CHECKS_H
#define SIMINPUT_TOOL_EDGE_CHECKS_H

#include <cstddef>
#include <ostream>
#include <vector>

namespace siminput::tool {

// The number of distinct values of a sorted sample.
std::size_t distinctValues(const std::vector<double>& sorted);

// Whether a sample of `count` values with `distinct` distinct ones looks
// discrete: fewer distinct values than the square root of its size (5000
// die rolls: 6; 100 values on a grid of 9 points).
bool looksDiscrete(std::size_t count, std::size_t distinct);

// Throws InputError when every value of the sorted sample is the same;
// otherwise writes a note to `note` when it looks discrete.
void checkSampleEdges(const std::vector<double>& sorted, std::ostream& note);

}  // namespace siminput::tool

#endif
