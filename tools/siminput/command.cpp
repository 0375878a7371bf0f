// The redirection of the library's standard output; see command.h.
#include "command.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace siminput::tool {

LibraryOutputToStderr::LibraryOutputToStderr() {
    std::fflush(stdout);
    std::cout.flush();
    saved_ = dup(STDOUT_FILENO);
    if (saved_ >= 0) dup2(STDERR_FILENO, STDOUT_FILENO);
}

LibraryOutputToStderr::~LibraryOutputToStderr() {
    std::fflush(stdout);
    if (saved_ >= 0) {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }
}

}  // namespace siminput::tool
