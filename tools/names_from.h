// The names sfvmake reads from a file or a pipe (--files-from).
#pragma once

#include <string>
#include <vector>

namespace zelvo {

// The names in `source` ("-": standard input), each ended by `end` ('\n' or
// NUL); the last may lack its end. Empty names are dropped. Throws FileError.
std::vector<std::string> ReadNames(const std::string& source, char end);

}  // namespace zelvo
