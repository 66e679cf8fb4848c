// WalkTree on Windows: FindFirstFileExW over UTF-16 paths (long ones too), the
// names kept in UTF-8 and sorted bytewise as elsewhere; a junction or symbolic
// link to a folder is a linked folder; loops are told by volume serial number
// and file index. Names are joined with the root's own separator: a backslash
// when the root has one, else '/'.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/DirectoryWalk.h"
#include "platform/Win32_win32.h"

namespace platform {
namespace {

struct Folder {
  DWORD volume;
  DWORD indexHigh, indexLow;
};

struct Name {
  std::string utf8;
  DWORD attributes;
  bool operator<(const Name& other) const { return utf8 < other.utf8; }
};

class Walker {
 public:
  Walker(const WalkOptions& options, const std::function<WalkStep(const WalkEntry&)>& visit,
         char separator)
      : options_(options), visit_(visit), separator_(separator) {}

  bool Enter(const std::string& path) {
    std::vector<Name> names;
    for (;;) {
      std::error_code error;
      if (ReadNames(path, names, error)) break;
      const WalkStep step = visit_({WalkEntry::kError, path, error});
      if (step == WalkStep::kStop) return false;
      if (step == WalkStep::kGoOn) return true;
      names.clear();
    }
    std::sort(names.begin(), names.end());
    const bool ended = path.ends_with('/') || path.ends_with('\\');
    const std::string prefix = ended ? path : path + separator_;
    for (const auto& name : names) {
      const std::string child = prefix + name.utf8;
      const bool directory = name.attributes & FILE_ATTRIBUTE_DIRECTORY;
      const bool link = name.attributes & FILE_ATTRIBUTE_REPARSE_POINT;
      if (directory && link && !options_.followLinks) {
        if (visit_({WalkEntry::kLinkedFolder, child, {}}) == WalkStep::kStop) return false;
        continue;
      }
      if (directory) {
        if (!Descend(child)) return false;
        continue;
      }
      // A device name cannot be listed in a folder: what is not a folder is a file.
      if (visit_({WalkEntry::kFile, child, {}}) == WalkStep::kStop) return false;
    }
    return true;
  }

  bool Descend(const std::string& path) {
    Folder folder{};
    if (Identify(path, folder)) {
      const bool loop = std::any_of(open_.begin(), open_.end(), [&](const Folder& f) {
        return f.volume == folder.volume && f.indexHigh == folder.indexHigh &&
               f.indexLow == folder.indexLow;
      });
      if (loop) return visit_({WalkEntry::kLoop, path, {}}) != WalkStep::kStop;
    }
    open_.push_back(folder);  // all zero when it could not be told: Enter reports why
    const bool going = Enter(path);
    open_.pop_back();
    return going;
  }

 private:
  static bool Identify(const std::string& path, Folder& folder) {
    const HANDLE handle = ::CreateFileW(win32::SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                        nullptr);  // a folder opens only with this flag
    if (handle == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if (known) folder = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return known;
  }

  // Every name in the folder but "." and "..".
  static bool ReadNames(const std::string& path, std::vector<Name>& names, std::error_code& error) {
    std::wstring pattern = win32::SystemPath(path);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE find =
        ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                           FIND_FIRST_EX_LARGE_FETCH);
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

  const WalkOptions& options_;
  const std::function<WalkStep(const WalkEntry&)>& visit_;
  const char separator_;
  std::vector<Folder> open_;
};

}  // namespace

bool WalkTree(const std::string& root, const WalkOptions& options,
              const std::function<WalkStep(const WalkEntry&)>& visit) {
  Walker walker(options, visit, root.find('\\') != std::string::npos ? '\\' : '/');
  return walker.Descend(root);
}

}  // namespace platform
