#include "app/console_reply.h"

#include <cstring>

#include "window/startup_args.h"
#include "zelvo/version.h"

namespace zelvo::desk {
std::optional<std::string> ConsoleReply(int argc, const char* const* argv) {
  if (argc != 2) return std::nullopt;
  if (std::strcmp(argv[1], "--help") == 0) return HelpText().toStdString();
  if (std::strcmp(argv[1], "--version") == 0) return std::string("Zelvo v" ZELVO_VERSION "\n");
  return std::nullopt;
}

}  // namespace zelvo::desk
