// What the subcommands share: their exit statuses, and the redirection of
// the library's standard output while it works.
#ifndef SIMINPUT_TOOL_COMMAND_H
#define SIMINPUT_TOOL_COMMAND_H

namespace siminput::tool {

// Exit statuses: done; a failure while working (a plot that cannot be
// written, an iteration that does not settle, an error in the library);
// refused input or command line (an InputError).
constexpr int kExitDone = 0;
constexpr int kExitFailure = 1;
constexpr int kExitRefused = 2;

// While the library works, its standard output (where its numeric routines
// report errors) goes to standard error, so that a report or a JSON document
// on standard output stays intact.
class LibraryOutputToStderr {
public:
    LibraryOutputToStderr();
    ~LibraryOutputToStderr();
    LibraryOutputToStderr(const LibraryOutputToStderr&) = delete;
    LibraryOutputToStderr& operator=(const LibraryOutputToStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace siminput::tool

#endif
