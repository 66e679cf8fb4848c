#include "platform/OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/WriteAll.h"

namespace platform {

std::error_code WriteWholeFile(const std::string& path, std::string_view content) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {errno, std::generic_category()};
  std::error_code error = WriteAll(fd, content.data(), content.size());
  // A full disk may show only here, on file systems that write late.
  if (::close(fd) != 0 && !error && errno != EINTR) error.assign(errno, std::generic_category());
  return error;
}

}  // namespace platform
