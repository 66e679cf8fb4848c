// The walk's listing on Windows: FindFirstFileExW over UTF-16 paths (long ones
// too), the names kept in UTF-8; a junction or symbolic link to a folder is a
// linked folder; a folder is told by volume serial number and file index.
// Names are joined with the root's own separator: a backslash when the root
// has one, else '/'.
#include "platform/DirectoryWalk_system.h"
#include "platform/Win32_win32.h"

namespace platform::walk {

bool ReadNames(const std::string& path, std::vector<Name>& names, std::error_code& error) {
  std::wstring pattern = win32::VerbatimPath(path);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return true;  // nothing at all, not even "."
    error = win32::Error(code);
    return false;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back({win32::Narrow(name), found.dwFileAttributes});
  } while (::FindNextFileW(find, &found));
  const DWORD code = ::GetLastError();
  ::FindClose(find);
  if (code != ERROR_NO_MORE_FILES) {
    error = win32::Error(code);
    return false;
  }
  return true;
}

Kind Classify(const std::string&, std::uint32_t attributes, bool followLinks) {
  const bool directory = attributes & FILE_ATTRIBUTE_DIRECTORY;
  const bool link = attributes & FILE_ATTRIBUTE_REPARSE_POINT;
  if (directory && link && !followLinks) return {WalkEntry::kLinkedFolder, false};
  // A device name cannot be listed in a folder: what is not a folder is a file.
  return {WalkEntry::kFile, directory};
}

std::optional<FolderId> Identify(const std::string& path) {
  const HANDLE handle = ::CreateFileW(win32::VerbatimPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                      nullptr);  // a folder opens only with this flag
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  return FolderId{info.dwVolumeSerialNumber,
                  (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

char Separator(const std::string& root) {
  return root.find('\\') != std::string::npos ? '\\' : '/';
}

bool EndsInSeparator(const std::string& path) {
  return path.ends_with('/') || path.ends_with('\\');
}

}  // namespace platform::walk
