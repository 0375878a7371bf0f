// The sample shipped with the tool, which `siminput fit` fits when it is
// given no FILE.
#ifndef SIMINPUT_TOOL_SHIPPED_SAMPLE_H
#define SIMINPUT_TOOL_SHIPPED_SAMPLE_H

#include <string>

namespace siminput::tool {

// The path of the shipped sample: data/ beside the build directory of the
// executable, share/siminput/ of the tree it is installed in, or data/ under
// the working directory, the first that has it; relative to the working
// directory where it lies below it, else absolute.  Throws InputError when
// none has it.
std::string findShippedSample();

// What the sample is: the first comment line of the file without its '#'
// and the spaces after it; the path when that line is empty or there is none.
std::string describeShippedSample(const std::string& path);

}  // namespace siminput::tool

#endif
