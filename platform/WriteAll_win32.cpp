// Writing on Windows: WriteFile on the descriptor's handle, every byte as it
// is (the descriptors are in binary mode); a console takes the text as UTF-16.
#include <io.h>

#include <algorithm>

#include "platform/Win32_win32.h"
#include "platform/WriteAll.h"

namespace platform {

// No signal interrupts a WriteFile: `stopWhenSet` has nothing to stop.
std::error_code WriteAll(int descriptor, const void* data, std::size_t size,
                         const volatile std::sig_atomic_t* /*stopWhenSet*/) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
  if (handle == INVALID_HANDLE_VALUE) return std::make_error_code(std::errc::bad_file_descriptor);
  if ((descriptor == kStandardOutput || descriptor == kStandardError) && win32::IsConsole(handle)) {
    return win32::WriteConsoleUtf8(handle, descriptor, static_cast<const char*>(data), size);
  }
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!::WriteFile(handle, p, chunk, &written, nullptr)) return win32::LastError();
    p += written;
    size -= written;
  }
  return {};
}

}  // namespace platform
