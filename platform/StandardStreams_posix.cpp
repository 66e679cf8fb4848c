#include <unistd.h>

#include "platform/StandardStreams.h"

namespace platform {

void PrepareStandardStreams() {}

bool IsTerminal(StandardStream stream) {
  return ::isatty(static_cast<int>(stream)) == 1;
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

std::filesystem::path PathFromUtf8(const std::string& name) {
  return name;  // names are bytes here, taken as they are
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return path.string();
}

}  // namespace platform
