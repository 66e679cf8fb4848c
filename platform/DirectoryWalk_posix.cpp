// The walk's listing with opendir and readdir; the kind from the entry's d_type
// where the file system gives it, else from lstat, and a link's target from stat.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/DirectoryWalk_system.h"

namespace platform::walk {

namespace {
std::error_code LastError() {
  return {errno, std::generic_category()};
}
}  // namespace

bool ReadNames(const std::string& path, std::vector<Name>& names, std::error_code& error) {
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(path.c_str()), &closedir);
  if (dir == nullptr) {
    error = LastError();
    return false;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) error = LastError();
      break;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.push_back({name, entry->d_type});
  }
  return !error;
}

Kind Classify(const std::string& path, std::uint32_t type, bool followLinks) {
  if (type == DT_DIR) return {WalkEntry::kFile, true};
  if (type == DT_REG) return {WalkEntry::kFile, false};
  if (type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK) {
    return {WalkEntry::kSpecial, false};
  }
  // A link, or a file system that does not say: lstat, and stat for a link.
  struct stat info;
  if (lstat(path.c_str(), &info) != 0)
    return {WalkEntry::kFile, false};  // gone: its open reports it
  if (S_ISLNK(info.st_mode)) {
    struct stat target;
    if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
      return {followLinks ? WalkEntry::kFile : WalkEntry::kLinkedFolder, followLinks};
    }
    if (stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
      return {WalkEntry::kSpecial, false};
    }
    return {WalkEntry::kFile, false};
  }
  if (S_ISDIR(info.st_mode)) return {WalkEntry::kFile, true};
  if (!S_ISREG(info.st_mode)) return {WalkEntry::kSpecial, false};
  return {WalkEntry::kFile, false};
}

std::optional<FolderId> Identify(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return FolderId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

char Separator(const std::string&) {
  return '/';
}

bool EndsInSeparator(const std::string& path) {
  return path.ends_with('/');
}

}  // namespace platform::walk
