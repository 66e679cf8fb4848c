// Writing a whole file at once, with failures reported as error codes (the
// reasons of the operating system).
#pragma once

#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// Creates or replaces the file at `path` (a path in the file system's encoding)
// with `content`. Returns the error of the first step that fails: open, write or close.
std::error_code WriteWholeFile(const std::string& path, std::string_view content);

}  // namespace platform
