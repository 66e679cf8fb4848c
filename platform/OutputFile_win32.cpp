#include <algorithm>

#include "platform/OutputFile.h"
#include "platform/Win32_win32.h"

namespace platform {

std::error_code WriteWholeFile(const std::string& path, std::string_view content) {
  const HANDLE handle =
      ::CreateFileW(win32::SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return win32::LastError();
  std::error_code error;
  while (!content.empty()) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1u << 30));
    if (!::WriteFile(handle, content.data(), chunk, &written, nullptr)) {
      error = win32::LastError();
      break;
    }
    content.remove_prefix(written);
  }
  if (!::CloseHandle(handle) && !error) error = win32::LastError();
  return error;
}

}  // namespace platform
