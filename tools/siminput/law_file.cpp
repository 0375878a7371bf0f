// The registry's families for the tool, and the law file: writing it with
// nlohmann::ordered_json (keys in a fixed order, doubles in their shortest
// round-trip text) and reading it back with a refusal for every way a file
// can be wrong.
#include "law_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "input.h"
#include "siminput.h"

namespace siminput::tool {

namespace {

using Json = nlohmann::ordered_json;

// Written into every file and compared for exact equality on reading, so a file whose version
// differs from kVersion is refused even when its other keys would parse.
constexpr const char* kFormat = "siminput law";
constexpr int kVersion = 1;

// Walks registry indexes 0 to FamilyCount()-1. An index whose FamilyInfo returns a negative value
// is skipped, so the vector can hold fewer entries than the count and its positions need not match
// registry indexes. Each family gets one parameter name per cell, which makes parameters.size()
// the cell count that every length check in this file relies on.
std::vector<RegistryFamily> loadFamilies() {
    std::vector<RegistryFamily> families;
    const int32_t count = FamilyCount();
    for (int32_t index = 0; index < count; ++index) {
        RegistryFamily family;
        int32_t cells = 0, kind = 0;
        if (FamilyInfo(&index, &family.code, &cells, &kind, &family.location) < 0) continue;
        family.counts = kind == SIMINPUT_KIND_COUNTS;
        // The lambda captures family by reference, so FamilyName sees the code that FamilyInfo
        // just wrote; a name the export does not write comes back empty.
        family.name = libraryText([&](char* name, const int32_t* capacity) {
            return FamilyName(&family.code, name, capacity);
        });
        for (int32_t j = 0; j < cells; ++j) {
            family.parameters.push_back(libraryText([&](char* name, const int32_t* capacity) {
                return FamilyParameterName(&family.code, &j, name, capacity);
            }));
        }
        families.push_back(family);
    }
    return families;
}

// ------------------------------------------------------------ reading help

class LawReader {
public:
    explicit LawReader(const std::string& path) : path_(path) {}

    // Every refusal goes through here, so each message starts with the file's path; because it
    // throws, code after a refusal runs only on good input.
    [[noreturn]] void refuse(const std::string& why) const { throw InputError("law file '" + path_ + "': " + why); }

    // object[key]; `where` names the object in the refusal ("" for the document).
    const Json& member(const Json& object, const char* key, const std::string& where) const {
        auto found = object.find(key);
        if (found == object.end()) refuse("no \"" + std::string(key) + "\"" + (where.empty() ? "" : " in " + where));
        return *found;
    }

    // Accepts only JSON integers, never 3.0, and keeps the result within [lowest, INT32_MAX];
    // callers pass 1 as lowest for codes, sizes and replicates, and INT32_MIN for the result code
    // and seed.
    int32_t integer(const Json& value, const std::string& what, int64_t lowest) const {
        if (!value.is_number_integer()) refuse(what + " must be a whole number");
        // Unsigned values above INT64_MAX are clamped rather than cast, so 18446744073709551615
        // becomes INT64_MAX and fails the range check instead of wrapping to -1 and passing a
        // lowest of INT32_MIN.
        const int64_t n = value.is_number_unsigned() ? int64_t(std::min<uint64_t>(value.get<uint64_t>(), INT64_MAX))
                                                     : value.get<int64_t>();
        if (n < lowest || n > std::numeric_limits<int32_t>::max()) {
            refuse(what + " must be a whole number from " + std::to_string(lowest) + " to 2147483647");
        }
        return int32_t(n);
    }

    // Integers count as numbers here, so a parameter written 2 reads as 2.0.
    double finite(const Json& value, const std::string& what) const {
        if (!value.is_number()) refuse(what + " must be a number");
        const double x = value.get<double>();
        if (!std::isfinite(x)) refuse(what + " must be a finite number");
        return x;
    }

    // The family's cells of a JSON array of numbers.
    std::vector<double> vector(const Json& value, const RegistryFamily& family, const std::string& what) const {
        if (!value.is_array() || value.size() != family.parameters.size()) {
            refuse(what + " must be a list of " + std::to_string(family.parameters.size()) + " numbers");
        }
        std::vector<double> cells;
        for (std::size_t j = 0; j < value.size(); ++j) {
            cells.push_back(finite(value[j], what + " " + family.parameters[j]));
        }
        return cells;
    }

private:
    std::string path_;
};

// Comma-separated list for messages; an empty vector gives an empty string.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

// Hands the export a 4096-byte buffer and its capacity by address. A negative return means nothing
// was written and gives an empty string; otherwise the returned length, not a terminating NUL,
// sets how many bytes are kept.
std::string libraryText(const std::function<int32_t(char*, const int32_t*)>& write) {
    char buffer[4096];
    const int32_t capacity = sizeof buffer;
    const int32_t length = write(buffer, &capacity);
    return length < 0 ? std::string() : std::string(buffer, std::size_t(length));
}

// Loaded once, on the first call, as a function-local static, which C++ initialises once even
// under threads; the pointers findFamily returns point into it and stay valid for the rest of the
// run.
const std::vector<RegistryFamily>& registryFamilies() {
    static const std::vector<RegistryFamily> families = loadFamilies();
    return families;
}

// Only space, underscore and hyphen are dropped and other punctuation stays, so "Johnson.SB" gives
// "johnson.sb" and matches no family named "Johnson SB".
std::string nameKey(const std::string& name) {
    std::string key;
    for (char c : name) {
        if (c == ' ' || c == '_' || c == '-') continue;
        key += char(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// Returns the first family in registry order whose name has the same key.
const RegistryFamily* findFamily(const std::string& name) {
    const std::string key = nameKey(name);
    for (const RegistryFamily& family : registryFamilies()) {
        if (nameKey(family.name) == key) return &family;
    }
    return nullptr;
}

const RegistryFamily* findFamily(int32_t code) {
    for (const RegistryFamily& family : registryFamilies()) {
        if (family.code == code) return &family;
    }
    return nullptr;
}

// Spaces become hyphens and nameKey drops hyphens, so nameKey(commandName(f)) equals
// nameKey(f.name) and findFamily finds the family again from its command word.
std::string commandName(const RegistryFamily& family) {
    std::string word;
    for (char c : family.name) word += c == ' ' ? '-' : char(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

std::string methodName(int32_t method) {
    return libraryText([&](char* name, const int32_t* capacity) { return MethodName(&method, name, capacity); });
}

// Asks DrawDist for zero values on stream 0 and takes a return of 0 as acceptance of the
// parameters; unused only gives the output argument an address.
bool lawIsDrawable(int32_t family, const std::vector<double>& parameters) {
    const int32_t stream = 0, none = 0;
    double unused = 0.0;
    return DrawDist(&stream, &family, parameters.data(), &none, &unused) == 0;
}

bool LawRecord::operator==(const LawRecord& other) const {
    // Parameters compare by their bits, so that a round trip is checked to the bit.
    auto sameBits = [](const std::vector<double>& a, const std::vector<double>& b) {
        // Because the comparison is bitwise rather than ==, 0.0 and -0.0 count as different, and
        // two NaNs with the same bits count as equal.
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (std::memcmp(&a[i], &b[i], sizeof(double)) != 0) return false;
        }
        return true;
    };
    // The set counts are compared first, so the loop below never indexes past the end of
    // other.parameterSets.
    if (parameterSets.size() != other.parameterSets.size()) return false;
    for (std::size_t r = 0; r < parameterSets.size(); ++r) {
        if (!sameBits(parameterSets[r], other.parameterSets[r])) return false;
    }
    return family == other.family && sameBits(parameters, other.parameters) && method == other.method &&
           code == other.code && fits == other.fits && locationGiven == other.locationGiven &&
           sampleSize == other.sampleSize && replicates == other.replicates && seed == other.seed;
}

// With ordered_json the keys come out in the order they are assigned below, which is the order the
// header documents; the optional sections are added only when their field is set.
void writeLawFile(const std::string& path, const LawRecord& law) {
    const RegistryFamily* family = findFamily(law.family);
    if (family == nullptr) throw std::invalid_argument("no family has the code " + std::to_string(law.family));
    auto checkedCells = [&](const std::vector<double>& cells, const std::string& what) {
        if (cells.size() != family->parameters.size()) {
            throw std::invalid_argument(what + " of " + family->name + " need " +
                                        std::to_string(family->parameters.size()) + " values");
        }
        for (double x : cells) {
            if (!std::isfinite(x)) throw std::invalid_argument(what + " of " + family->name + " must be finite");
        }
        return Json(cells);
    };
    Json document;
    document["format"] = kFormat;
    document["version"] = kVersion;
    document["family"] = family->name;
    document["family_code"] = family->code;
    // Called only for its checks: the parameters are written as an object keyed by cell name, not
    // as the array that checkedCells returns.
    checkedCells(law.parameters, "the parameters");
    Json parameters = Json::object();
    for (std::size_t j = 0; j < law.parameters.size(); ++j) parameters[family->parameters[j]] = law.parameters[j];
    document["parameters"] = parameters;
    // Method 0 leaves "fit" out. Reading a file without it leaves method, code, fits and
    // locationGiven at their defaults, so a record whose fit fields are all at their defaults
    // round-trips.
    if (law.method != 0) {
        const std::string method = methodName(law.method);
        if (method.empty()) throw std::invalid_argument("no method has the code " + std::to_string(law.method));
        document["fit"] = {{"method", method},
                           {"method_code", law.method},
                           {"code", law.code},
                           {"fits", law.fits},
                           {"location_given", law.locationGiven}};
    }
    if (law.sampleSize > 0) document["sample_size"] = law.sampleSize;
    // More sets than replicates is refused. With replicates at 0 or below, any set at all throws,
    // since sets are written only inside a "bootstrap" entry and that entry is written only when
    // replicates is above 0.
    if (law.parameterSets.size() > std::size_t(std::max(law.replicates, 0))) {
        throw std::invalid_argument(std::to_string(law.parameterSets.size()) + " parameter sets from " +
                                    std::to_string(law.replicates) + " replicates");
    }
    // The parameter sets one to a line: a placeholder in the indented
    // document takes their text.
    const Json placeholder = "\u0001parameter sets\u0001";
    // "[]" stays when there are no sets; with no bootstrap the placeholder is never inserted and
    // the text is left as dumped.
    std::string sets = "[]";
    if (law.replicates > 0) {
        document["bootstrap"] = {{"replicates", law.replicates}, {"seed", law.seed}, {"parameter_sets", placeholder}};
        for (std::size_t r = 0; r < law.parameterSets.size(); ++r) {
            // Rows are indented six spaces and the closing bracket four, matching the depth of
            // "parameter_sets" inside "bootstrap" in dump(2) output; each row is checked for
            // length and finiteness before it is dumped compactly.
            sets = (r == 0 ? "[\n      " : sets + ",\n      ") + checkedCells(law.parameterSets[r], "a parameter set").dump();
        }
        if (!law.parameterSets.empty()) sets += "\n    ]";
    }
    std::string text = document.dump(2);
    const std::size_t at = text.find(placeholder.dump());
    if (at != std::string::npos) text.replace(at, placeholder.dump().size(), sets);
    std::ofstream out(path);
    out << text << "\n";
    // Closing before the test makes a failed final flush show up in the stream state, so it
    // throws.
    out.close();
    if (!out) throw std::runtime_error("cannot write the law file '" + path + "'");
}

// Checks run in a fixed order: JSON, format, version, family, parameters, drawability, then the
// optional sections. A file of another format is therefore reported as such, not for a missing
// key.
LawRecord readLawFile(const std::string& path) {
    const LawReader reader(path);
    std::ifstream in(path);
    if (!in) throw InputError("cannot read the law file '" + path + "'");
    Json document;
    try {
        // parse_error covers malformed text; out_of_range is what the library throws for a number
        // too large for a double, such as 1e400.
        document = Json::parse(in);
    } catch (const Json::parse_error& e) {
        reader.refuse(std::string("not JSON (") + e.what() + ")");
    } catch (const Json::out_of_range& e) {
        reader.refuse(std::string("a number beyond the range of a double (") + e.what() + ")");
    }
    if (!document.is_object()) reader.refuse("not a JSON object");
    const Json& format = reader.member(document, "format", "");
    if (format != kFormat) reader.refuse("its \"format\" is not \"" + std::string(kFormat) + "\"");
    const Json& version = reader.member(document, "version", "");
    if (version != kVersion) {
        reader.refuse("version " + version.dump() + ": this siminput reads version " + std::to_string(kVersion));
    }

    // The family: by name, by code, or by both when they agree.
    const RegistryFamily* family = nullptr;
    const auto name = document.find("family");
    const auto code = document.find("family_code");
    if (name == document.end() && code == document.end()) reader.refuse("it names no \"family\"");
    if (name != document.end()) {
        if (!name->is_string()) reader.refuse("\"family\" must be a name");
        family = findFamily(name->get<std::string>());
        if (family == nullptr) reader.refuse("unknown family '" + name->get<std::string>() + "'");
    }
    if (code != document.end()) {
        // A code below 1 or above INT32_MAX is refused before the lookup.
        const RegistryFamily* byCode = findFamily(reader.integer(*code, "\"family_code\"", 1));
        if (byCode == nullptr) reader.refuse("unknown family code " + code->dump());
        // Both pointers point into registryFamilies(), so pointer equality means the same family.
        if (family != nullptr && family != byCode) {
            reader.refuse("\"family\" is " + family->name + " but \"family_code\" " + code->dump() + " is " +
                          byCode->name);
        }
        family = byCode;
    }

    LawRecord law;
    // family cannot be null here: each branch that would leave it null ends in refuse, which
    // throws.
    law.family = family->code;
    const Json& parameters = reader.member(document, "parameters", "");
    if (!parameters.is_object()) reader.refuse("\"parameters\" must be an object (" + joined(family->parameters) + ")");
    // Unknown keys are refused before missing ones are looked for, so a misspelt key is reported
    // as not a parameter rather than as the missing correct one.
    for (auto item = parameters.begin(); item != parameters.end(); ++item) {
        bool known = false;
        for (const std::string& parameter : family->parameters) known = known || parameter == item.key();
        if (!known) {
            reader.refuse("'" + item.key() + "' is not a parameter of " + family->name + " (" +
                          joined(family->parameters) + ")");
        }
    }
    // Values are taken in the family's cell order, whatever order the file lists them in.
    for (const std::string& parameter : family->parameters) {
        const auto value = parameters.find(parameter);
        if (value == parameters.end()) {
            reader.refuse("the parameter '" + parameter + "' of " + family->name + " is missing");
        }
        law.parameters.push_back(reader.finite(*value, "the parameter '" + parameter + "'"));
    }
    // Finite values can still lie outside what the family takes. This asks the library itself, and
    // the message lists every cell, as in "shape -1, scale 2".
    if (!lawIsDrawable(law.family, law.parameters)) {
        std::string values;
        for (std::size_t j = 0; j < law.parameters.size(); ++j) {
            values += (j ? ", " : "") + family->parameters[j] + " " + numberText(law.parameters[j]);
        }
        reader.refuse("the library cannot draw from " + family->name + " with " + values);
    }

    const auto fit = document.find("fit");
    if (fit != document.end()) {
        if (!fit->is_object()) reader.refuse("\"fit\" must be an object");
        // "method_code" is required and decides the method; "method" is optional and, when
        // present, must equal the name MethodName gives for that code.
        law.method = reader.integer(reader.member(*fit, "method_code", "\"fit\""), "\"method_code\"", 1);
        const std::string method = methodName(law.method);
        if (method.empty()) reader.refuse("unknown method code " + std::to_string(law.method));
        const auto methodText = fit->find("method");
        if (methodText != fit->end() && *methodText != method) {
            reader.refuse("\"method\" " + methodText->dump() + " is not method code " + std::to_string(law.method) +
                          " (" + method + ")");
        }
        const auto resultCode = fit->find("code");
        if (resultCode != fit->end()) {
            // Result codes and seeds may be any int32_t, negatives included.
            law.code = reader.integer(*resultCode, "\"code\"", std::numeric_limits<int32_t>::min());
        }
        const auto fits = fit->find("fits");
        if (fits != fit->end()) {
            if (!fits->is_array()) reader.refuse("\"fits\" must be a list of names");
            for (const Json& label : *fits) {
                if (!label.is_string()) reader.refuse("\"fits\" must be a list of names");
                law.fits.push_back(label.get<std::string>());
            }
        }
        const auto given = fit->find("location_given");
        if (given != fit->end()) {
            if (!given->is_boolean()) reader.refuse("\"location_given\" must be true or false");
            law.locationGiven = given->get<bool>();
        }
    }
    const auto size = document.find("sample_size");
    // A size of 0 is refused here; the writer uses 0 for a size not recorded and then leaves the
    // key out.
    if (size != document.end()) law.sampleSize = reader.integer(*size, "\"sample_size\"", 1);

    const auto bootstrap = document.find("bootstrap");
    if (bootstrap != document.end()) {
        if (!bootstrap->is_object()) reader.refuse("\"bootstrap\" must be an object");
        // Replicates must be at least 1 in a file, matching the writer, which omits "bootstrap"
        // when there are none.
        law.replicates = reader.integer(reader.member(*bootstrap, "replicates", "\"bootstrap\""),
                                        "\"replicates\"", 1);
        law.seed = reader.integer(reader.member(*bootstrap, "seed", "\"bootstrap\""), "\"seed\"",
                                  std::numeric_limits<int32_t>::min());
        const Json& sets = reader.member(*bootstrap, "parameter_sets", "\"bootstrap\"");
        if (!sets.is_array()) reader.refuse("\"parameter_sets\" must be a list");
        // Fewer sets than replicates is accepted and more is refused, the same limit that
        // writeLawFile enforces.
        if (sets.size() > std::size_t(law.replicates)) {
            reader.refuse(std::to_string(sets.size()) + " parameter sets from " + std::to_string(law.replicates) +
                          " replicates");
        }
        for (std::size_t r = 0; r < sets.size(); ++r) {
            // Each set must hold the family's cell count of finite numbers; refusals number the
            // sets from 1.
            law.parameterSets.push_back(reader.vector(sets[r], *family, "parameter set " + std::to_string(r + 1)));
        }
    }
    return law;
}

}  // namespace siminput::tool
