#include "platform/Win32_win32.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::win32 {

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
  return out;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring SystemPath(std::string_view utf8) {
  std::wstring path = Widen(utf8);
  // Short paths go as they are: the classic rules (devices such as NUL, a
  // relative path) apply to them as every Windows program sees them.
  constexpr std::size_t kClassicLimit = MAX_PATH - 12;
  if (path.size() < kClassicLimit || path.rfind(L"\\\\?\\", 0) == 0) return path;
  const DWORD n = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD written = ::GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return path;
  full.resize(written);
  if (full.rfind(L"\\\\.\\", 0) == 0) return full;                           // a device
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
  return L"\\\\?\\" + full;
}

std::wstring VerbatimPath(std::string_view utf8) {
  std::wstring path = Widen(utf8);
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return path;
  if (path.find(L'\\') == std::wstring::npos) return SystemPath(utf8);
  // The root (a drive, a share, the current drive's root or folder) goes
  // through the classic rules, which know the current folders; the parts
  // after it are added one by one.
  std::size_t rootEnd = 0;
  if (path.rfind(L"\\\\", 0) == 0) {  // a share: \\server\share
    const std::size_t share = path.find(L'\\', 2);
    rootEnd = share == std::wstring::npos ? path.size() : path.find(L'\\', share + 1);
    if (rootEnd == std::wstring::npos) rootEnd = path.size();
  } else if (path.size() >= 2 && path[1] == L':') {
    rootEnd = path.size() >= 3 && path[2] == L'\\' ? 3 : 2;
  } else if (path[0] == L'\\') {
    rootEnd = 1;
  }
  std::wstring root = path.substr(0, rootEnd);
  if (root.empty() || root.back() == L':') root += L'.';
  const DWORD n = ::GetFullPathNameW(root.c_str(), 0, nullptr, nullptr);
  if (n == 0) return SystemPath(utf8);
  std::wstring full(n, L'\0');
  const DWORD written = ::GetFullPathNameW(root.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return SystemPath(utf8);
  full.resize(written);
  if (full.back() == L'\\') full.pop_back();
  // ".." goes no higher than the drive or the share.
  const std::size_t top =
      full.rfind(L"\\\\", 0) == 0 ? full.size() : std::min(full.size(), std::size_t{2});
  std::size_t at = rootEnd;
  while (at <= path.size()) {
    std::size_t end = path.find(L'\\', at);
    if (end == std::wstring::npos) end = path.size();
    const std::wstring_view part(path.data() + at, end - at);
    if (part == L"..") {
      const std::size_t back = full.rfind(L'\\');
      if (back != std::wstring::npos && back >= top) full.resize(back);
    } else if (!part.empty() && part != L".") {
      full += L'\\';
      full += part;
    }
    at = end + 1;
  }
  if (full.size() == 2 && full[1] == L':') full += L'\\';
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

namespace {

// Windows' errors with a POSIX counterpart: compared with std::errc, and
// worded the same way as there, so that messages read alike on both systems.
int PosixCounterpart(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_DIRECTORY:
      return EISDIR;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
      return EIO;
    default:
      return 0;
  }
}

// POSIX's wording of the errors above (the C library's strerror words some
// of them otherwise).
const char* PosixText(int error) {
  switch (error) {
    case ENOENT:
      return "No such file or directory";
    case EACCES:
      return "Permission denied";
    case EISDIR:
      return "Is a directory";
    case ENOSPC:
      return "No space left on device";
    case EPIPE:
      return "Broken pipe";
    case ENOMEM:
      return "Cannot allocate memory";
    case ENAMETOOLONG:
      return "File name too long";
    case EBADF:
      return "Bad file descriptor";
    case EIO:
      return "Input/output error";
    default:
      return nullptr;
  }
}

class Category final : public std::error_category {
 public:
  const char* name() const noexcept override { return "windows"; }
  std::string message(int value) const override {
    const auto code = static_cast<DWORD>(value);
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
      return "The file is in use by another process";
    }
    if (const char* text = PosixText(PosixCounterpart(code))) return text;
    wchar_t* buffer = nullptr;
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
        reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text;
    if (n > 0 && buffer) text = Narrow({buffer, n});
    if (buffer) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' ||
                             text.back() == ' ')) {
      text.pop_back();
    }
    return text.empty() ? "Windows error " + std::to_string(code) : text;
  }
  std::error_condition default_error_condition(int value) const noexcept override {
    if (const int posix = PosixCounterpart(static_cast<DWORD>(value)))
      return {posix, std::generic_category()};
    return {value, *this};
  }
};

}  // namespace

std::error_code Error(DWORD code) {
  static const Category category;
  return {static_cast<int>(code), category};
}

}  // namespace platform::win32
