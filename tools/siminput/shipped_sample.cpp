// Finding and describing the shipped sample; see shipped_sample.h.
#include "shipped_sample.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "input.h"

namespace siminput::tool {

namespace {

// The file name searched for in each candidate directory.
const char* const kShippedSample = "service_times.txt";

std::string directoryOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    // A path with no slash lies in the working directory.
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

std::string findShippedSample() {
    std::vector<std::string> candidates;
    char exe[4096];
    ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length > 0) {
        exe[length] = '\0';
        std::string dir = directoryOf(exe);
        candidates.push_back(dir + "/../data/" + kShippedSample);
        candidates.push_back(dir + "/data/" + kShippedSample);
        candidates.push_back(dir + "/../share/siminput/" + kShippedSample);
    }
    candidates.push_back(std::string("data/") + kShippedSample);
    for (const std::string& candidate : candidates) {
        // The first candidate that opens for reading wins, in the order pushed above.
        std::ifstream probe(candidate);
        if (!probe) continue;
        std::error_code error;
        std::filesystem::path found = std::filesystem::weakly_canonical(candidate, error);
        // If the path cannot be made canonical, the candidate is returned as given.
        if (error) return candidate;
        std::filesystem::path relative = std::filesystem::relative(found, error);
        // The relative form is used only when it does not begin with "..", meaning the file lies
        // below the working directory; otherwise the absolute path is returned.
        if (!error && !relative.empty() && *relative.begin() != "..") return relative.string();
        return found.string();
    }
    throw InputError(std::string("the shipped sample data/") + kShippedSample +
                     " was not found; give a FILE (or - for standard input)");
}

std::string describeShippedSample(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // Lines before the first line starting with '#' are skipped.
        if (line.rfind("#", 0) == 0) {
            // Strips every leading '#' and space, so a line of only those characters falls back to
            // the path.
            std::size_t start = line.find_first_not_of("# ");
            return start == std::string::npos ? path : line.substr(start);
        }
    }
    return path;
}

}  // namespace siminput::tool
