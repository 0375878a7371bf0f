// `siminput schedule` and `siminput locate`: the library's sequencing rules
// and facility location on jobs or points read from a file.
#ifndef SIMINPUT_TOOL_OPERATIONS_H
#define SIMINPUT_TOOL_OPERATIONS_H

#include <ostream>
#include <string>
#include <vector>

namespace siminput::tool {

// Jobs are records (processing time, due date, weight); prints the three
// sequences with their statistics.  Throws InputError for unusable jobs.
void writeSchedules(const std::vector<std::vector<double>>& jobs, std::ostream& out);

// Points are records (x, y, weight); prints the Weiszfeld location once the
// changes of a step fall below 1e-9, with its cost.  Returns false when the
// iteration does not get there within its step limit.
bool writeLocation(const std::vector<std::vector<double>>& points, std::ostream& out);

// The schedule and locate commands on the named file ("-": standard input).
// They return the exit status (locate: kExitFailure when the location does
// not settle) and throw InputError for refused input.
int runScheduleCommand(const std::string& file);
int runLocateCommand(const std::string& file);

}  // namespace siminput::tool

#endif
