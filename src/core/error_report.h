// The error report of the numeric headers: the special functions refuse an
// impossible argument, and the one-dimensional minimiser stops at its
// iteration limit, through `raise_error`.
#ifndef SIMINPUT_CORE_ERROR_REPORT_H
#define SIMINPUT_CORE_ERROR_REPORT_H

#include <cstdio>

namespace siminput {

// Prints the report on standard output and throws the int 1.  Nothing in the
// library catches it; the export boundary turns it into the export's failure
// value.
[[noreturn]] inline void raise_error(const char* message, const char* path, int line) {
    std::printf("ERROR: %s\n     in file %s at line %d\n", message, path, line);
    std::fflush(stdout);
    throw 1;
}

}  // namespace siminput

// The report names the file and line of the statement that raises it.
#define RAISE_ERROR(message) ::siminput::raise_error((message), __FILE__, __LINE__)

#endif
