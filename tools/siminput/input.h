// Reading numbers from text: a sample for `siminput fit` (one column of a
// table, or every number of the text), or records of a fixed number of
// fields for `schedule` and `locate`.  Values are separated
// by white space, commas, semicolons or line breaks; blank lines and lines
// starting with '#' are skipped, and so is a first line without any number
// (a column header).  Anything else that is not a finite number is refused
// with the line and the text.
#ifndef SIMINPUT_TOOL_INPUT_H
#define SIMINPUT_TOOL_INPUT_H

#include <cstddef>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace siminput::tool {

// Input the tool refuses; main() prints the message and exits with status 2.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sample sizes that the fits accept.
constexpr std::size_t kMinFitSize = 5;
constexpr std::size_t kMaxFitSize = 5000;

// The value of a token that is a whole finite decimal number ("2", "-1.5e3",
// "+.5"); false for anything else, infinities and NaN included.
bool parseFiniteNumber(std::string_view token, double& value);

// The shortest text of a double that reads back to the same double ("0.1",
// "-2", "0.30000000000000004"), for messages.
std::string numberText(double value);

// A number that the command line gives for `what`; throws InputError.
double parseOption(std::string_view text, const std::string& what);

// Every number of the text, in reading order.
std::vector<double> readValues(std::istream& in);

// Throws InputError unless kMinFitSize <= count <= kMaxFitSize.
void checkFitSize(std::size_t count);

// One record of exactly `fields` numbers per content line; `names` describes
// the fields for the message that refuses a line of another length.
std::vector<std::vector<double>> readRecords(std::istream& in, std::size_t fields, const std::string& names);

// The sample to fit from a file that may hold a table.  A header line
// names the columns; without one they are numbered from 1.  Fields are
// separated as above (commas, semicolons, tabs or runs of spaces).
//   column empty: a file of one column, or of numbers written across lines
//     of any length, gives every number in reading order (as readValues); a
//     file with several columns is refused with their names: one whose
//     header names two or more, or without a header one whose lines all
//     hold the same number (two or more) of fields and that has at least
//     kMinFitSize lines.
//   column given: the column of that header name (exactly, else the one
//     name equal to it ignoring case) or of that number K (1-based); every
//     line must hold as many fields as the table has columns.
std::vector<double> readColumn(std::istream& in, const std::string& column);

// readValues, readRecords and readColumn on the named file, or on standard
// input for "-"; a file that cannot be opened is refused.
std::vector<double> readValuesFrom(const std::string& file);
std::vector<double> readColumnFrom(const std::string& file, const std::string& column);
std::vector<std::vector<double>> readRecordsFrom(const std::string& file, std::size_t fields,
                                                 const std::string& names);

}  // namespace siminput::tool

#endif
