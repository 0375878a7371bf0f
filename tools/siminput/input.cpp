// Text input of the tool: tokenising, the header and comment rules, and the
// refusals with their line numbers.
#include "input.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>

namespace siminput::tool {

namespace {

bool isSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v' || c == ',' || c == ';';
}

std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !isSeparator(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A token as it appears in a message: quoted, and cut short when it is long.
std::string quoted(std::string_view token) {
    constexpr std::size_t kShown = 40;
    if (token.size() <= kShown) return "'" + std::string(token) + "'";
    return "'" + std::string(token.substr(0, kShown)) + "...'";
}

// True for a token that reads as a number of any kind, "inf" and "1e999"
// included: such a first line is data to refuse, not a column header.
bool looksNumeric(std::string_view token) {
    std::string text(token);
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

// Calls visit(lineNumber, fields) for every content line: comments, blank
// lines and a first line without any number are left out.
void forEachContentLine(std::istream& in,
                        const std::function<void(std::size_t, const std::vector<std::string_view>&)>& visit) {
    std::string line;
    std::size_t lineNumber = 0;
    bool seenContent = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string_view view(line);
        if (lineNumber == 1 && view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
        std::vector<std::string_view> fields = splitFields(view);
        if (fields.empty() || fields.front().front() == '#') continue;
        if (!seenContent) {
            seenContent = true;
            bool header = true;
            for (std::string_view field : fields) {
                if (looksNumeric(field)) header = false;
            }
            if (header) continue;
        }
        visit(lineNumber, fields);
    }
}

// Runs read(stream) on standard input for "-", else on the named file.
template <class Read>
auto readFrom(const std::string& file, Read read) {
    if (file == "-") return read(std::cin);
    std::ifstream in(file);
    if (!in) throw InputError("cannot read '" + file + "'");
    return read(in);
}

double fieldValue(std::size_t lineNumber, std::string_view field) {
    double value;
    if (!parseFiniteNumber(field, value)) {
        throw InputError("line " + std::to_string(lineNumber) + ": " + quoted(field) + " is not a finite number");
    }
    return value;
}

}  // namespace

bool parseFiniteNumber(std::string_view token, double& value) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty() || token.front() == '+') return false;
    double parsed = 0.0;
    auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), parsed,
                                        std::chars_format::general);
    if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(parsed)) return false;
    value = parsed;
    return true;
}

double parseOption(std::string_view text, const std::string& what) {
    double value;
    if (!parseFiniteNumber(text, value)) {
        throw InputError(what + ": " + quoted(text) + " is not a finite number");
    }
    return value;
}

std::vector<double> readValues(std::istream& in) {
    std::vector<double> values;
    forEachContentLine(in, [&](std::size_t lineNumber, const std::vector<std::string_view>& fields) {
        for (std::string_view field : fields) values.push_back(fieldValue(lineNumber, field));
    });
    return values;
}

void checkFitSize(std::size_t count) {
    if (count == 0) throw InputError("no values to fit: the input holds no numbers");
    if (count < kMinFitSize) {
        throw InputError("only " + std::to_string(count) + (count == 1 ? " value" : " values") +
                         ": at least " + std::to_string(kMinFitSize) + " are needed to fit a distribution");
    }
    if (count > kMaxFitSize) {
        throw InputError(std::to_string(count) + " values: the library fits at most " +
                         std::to_string(kMaxFitSize) + " values");
    }
}

std::vector<std::vector<double>> readRecords(std::istream& in, std::size_t fields, const std::string& names) {
    std::vector<std::vector<double>> records;
    forEachContentLine(in, [&](std::size_t lineNumber, const std::vector<std::string_view>& tokens) {
        if (tokens.size() != fields) {
            throw InputError("line " + std::to_string(lineNumber) + ": expected " + std::to_string(fields) +
                             " numbers (" + names + "), found " + std::to_string(tokens.size()) + " fields");
        }
        std::vector<double> record;
        for (std::string_view token : tokens) record.push_back(fieldValue(lineNumber, token));
        records.push_back(record);
    });
    return records;
}

std::vector<double> readValuesFrom(const std::string& file) {
    return readFrom(file, [](std::istream& in) { return readValues(in); });
}

std::vector<std::vector<double>> readRecordsFrom(const std::string& file, std::size_t fields,
                                                 const std::string& names) {
    return readFrom(file, [&](std::istream& in) { return readRecords(in, fields, names); });
}

}  // namespace siminput::tool
