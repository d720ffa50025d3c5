// "sfvdesk --help" and "sfvdesk --version": answered on standard output before
// any window or display is opened, so they work on a console without one.
// Only these exact single arguments count; anything else starts the program.
#pragma once

#include <optional>
#include <string>

namespace zelvo::desk {

// The text to print for the command line (argv[0] included), or none when the
// program starts as usual.
std::optional<std::string> ConsoleReply(int argc, const char* const* argv);

}  // namespace zelvo::desk
