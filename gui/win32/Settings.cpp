// The user's settings on Windows: %APPDATA%\<program>\<program>.ini, in the
// format of the Linux files, read and written by gui/SettingsFile; see
// gui/Settings.h.
#include <windows.h>
// After windows.h, which they need.
#include <shlobj.h>

#include "gui/Backend.h"
#include "gui/Settings.h"
#include "gui/SettingsFile.h"
#include "gui/win32/Peers.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace {

using win32::Narrow;
using win32::Widen;

std::wstring Folder() {
  wchar_t appData[MAX_PATH * 4] = {};
  const DWORD length = ::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH * 4);
  std::wstring folder;
  if (length > 0 && length < MAX_PATH * 4) {
    folder = appData;
  } else if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                          appData))) {
    folder = appData;
  }
  return folder + L"\\" + win32::ProgramName();
}

std::wstring FilePath() {
  return Folder() + L"\\" + win32::ProgramName() + L".ini";
}

void Wipe(std::string& text) {
  platform::SecureWipe(text.data(), text.size());
}

}  // namespace

SettingStatus backend::ReadSettingsFile(std::string& content) {
  const std::wstring path = FilePath();
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
               ? SettingStatus::kNoFile
               : SettingStatus::kUnreadable;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return SettingStatus::kUnreadable;
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return SettingStatus::kUnreadable;
  LARGE_INTEGER size{};
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart < (1 << 24);
  if (ok) {
    content.assign(static_cast<std::size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    ok = content.empty() ||
         (::ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr) &&
          read == content.size());
  }
  ::CloseHandle(file);
  return ok ? SettingStatus::kFound : SettingStatus::kUnreadable;
}

std::string SettingsFileName() {
  return Narrow(FilePath());
}

bool WriteSetting(std::string_view key, std::string_view value) {
  std::string content;
  const SettingStatus read = backend::ReadSettingsFile(content);
  // A file that is there but cannot be read is not replaced by one key.
  if (read == SettingStatus::kUnreadable) return false;
  std::string updated = WithSetting(content, key, value, "\r\n");
  Wipe(content);
  ::CreateDirectoryW(Folder().c_str(), nullptr);
  // Written beside the file and moved over it: a reader sees the old file or
  // the new one, never a part.
  const std::wstring path = FilePath();
  const std::wstring temporary = path + L".new";
  HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  bool ok = file != INVALID_HANDLE_VALUE;
  if (ok) {
    DWORD written = 0;
    ok = ::WriteFile(file, updated.data(), static_cast<DWORD>(updated.size()), &written, nullptr) &&
         written == updated.size();
    ::CloseHandle(file);
    ok = ok && ::MoveFileExW(temporary.c_str(), path.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) ::DeleteFileW(temporary.c_str());
  }
  Wipe(updated);
  return ok;
}

}  // namespace gui
