#include "platform/WriteAll.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace platform {

std::error_code WriteAll(int descriptor, const void* data, std::size_t size,
                         const volatile std::sig_atomic_t* stopWhenSet) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(descriptor, p, size);
    if (n < 0) {
      if (errno == EINTR && !(stopWhenSet && *stopWhenSet)) continue;
      return {errno, std::generic_category()};
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace platform
