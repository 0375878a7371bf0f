// Text input of the tool: tokenising, the header and comment rules, and the
// refusals with their line numbers.
#include "input.h"

#include <cctype>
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
// lines and a first line without any number are left out, the fields of
// that line (a header) going to *header when it is given.
void forEachContentLine(std::istream& in,
                        const std::function<void(std::size_t, const std::vector<std::string_view>&)>& visit,
                        std::vector<std::string>* header = nullptr) {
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
            bool isHeader = true;
            for (std::string_view field : fields) {
                if (looksNumeric(field)) isHeader = false;
            }
            if (isHeader) {
                if (header != nullptr) header->assign(fields.begin(), fields.end());
                continue;
            }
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

// A header name without the quotes a spreadsheet may put around it.
std::string unquoted(std::string_view name) {
    if (name.size() >= 2 && (name.front() == '"' || name.front() == '\'') && name.back() == name.front()) {
        name = name.substr(1, name.size() - 2);
    }
    return std::string(name);
}

// The names of the columns for a message: "time, size", cut short after a dozen.
std::string columnNames(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 12;
    std::string text;
    for (std::size_t i = 0; i < names.size() && i < kShown; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > kShown) text += ", ...";
    return text;
}

std::string columnsText(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " column" : " columns");
}

bool isLowerCaseEqual(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The 0-based index of `column` (a name of the header, or a number from 1)
// among `count` columns.
std::size_t columnIndex(const std::string& column, const std::vector<std::string>& header, std::size_t count) {
    const bool number = column.find_first_not_of("0123456789") == std::string::npos;
    if (number) {
        const std::size_t k = column.size() > 9 ? 0 : std::size_t(std::stoul(column));
        if (k < 1 || k > count) {
            throw InputError("--column " + column + ": the file has " + columnsText(count) +
                             (count > 0 ? ", numbered from 1" : ""));
        }
        return k - 1;
    }
    if (header.empty()) {
        throw InputError("--column " + column + ": the file has no header line naming its columns; pick one by " +
                         "its number, 1 to " + std::to_string(count));
    }
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (header[i] == column) return i;
    }
    std::size_t found = header.size(), matches = 0;
    for (std::size_t i = 0; i < header.size(); ++i) {
        if (isLowerCaseEqual(header[i], column)) {
            found = i;
            ++matches;
        }
    }
    if (matches != 1) {
        throw InputError("--column " + column + ": no column of that name (the file has " + columnNames(header) +
                         ")");
    }
    return found;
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

std::string numberText(double value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("?");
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


std::vector<double> readColumn(std::istream& in, const std::string& column) {
    struct Line {
        std::size_t number;
        std::vector<std::string> fields;
    };
    std::vector<std::string> header;
    std::vector<Line> lines;
    forEachContentLine(
        in,
        [&](std::size_t lineNumber, const std::vector<std::string_view>& fields) {
            lines.push_back({lineNumber, std::vector<std::string>(fields.begin(), fields.end())});
        },
        &header);
    for (std::string& name : header) name = unquoted(name);

    // The columns: those the header names, else as many as every line holds
    // (0 when the lines differ).
    std::size_t count = header.size();
    if (header.empty() && !lines.empty()) {
        count = lines.front().fields.size();
        for (const Line& line : lines) {
            if (line.fields.size() != count) count = 0;
        }
    }

    std::vector<double> values;
    if (column.empty()) {
        // Without a header of several names, a few lines of several values
        // are one sample written across: a table needs at least as many
        // rows as a column would need values to be fitted.
        const bool table = header.size() >= 2 || (header.empty() && count >= 2 && lines.size() >= kMinFitSize);
        if (table && header.empty()) {
            throw InputError("the file has " + columnsText(count) + " and no header line naming them: pick one " +
                             "with --column K (1 to " + std::to_string(count) + ")");
        }
        if (table) {
            throw InputError("the file has " + columnsText(count) + " (" + columnNames(header) +
                             "): pick one with --column NAME or --column K");
        }
        for (const Line& line : lines) {
            for (const std::string& field : line.fields) values.push_back(fieldValue(line.number, field));
        }
        return values;
    }

    if (lines.empty() && header.empty()) return values;
    if (count == 0) {
        // Lines of different lengths: the first that differs from line one.
        for (const Line& line : lines) {
            if (line.fields.size() != lines.front().fields.size()) {
                throw InputError("line " + std::to_string(line.number) + ": " + std::to_string(line.fields.size()) +
                                 " fields where line " + std::to_string(lines.front().number) + " has " +
                                 std::to_string(lines.front().fields.size()) +
                                 ": --column needs the same columns on every line");
            }
        }
    }
    const std::size_t index = columnIndex(column, header, count);
    for (const Line& line : lines) {
        if (line.fields.size() != count) {
            throw InputError("line " + std::to_string(line.number) + ": " + std::to_string(line.fields.size()) +
                             (line.fields.size() == 1 ? " field" : " fields") + ", but the header names " +
                             columnsText(count) + " (" + columnNames(header) + ")");
        }
        values.push_back(fieldValue(line.number, line.fields[index]));
    }
    return values;
}

std::vector<double> readColumnFrom(const std::string& file, const std::string& column) {
    return readFrom(file, [&](std::istream& in) { return readColumn(in, column); });
}

}  // namespace siminput::tool
