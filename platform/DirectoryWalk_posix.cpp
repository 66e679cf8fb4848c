// WalkTree with opendir and readdir; the kind from the entry's d_type where the
// file system gives it, else from lstat, and a link's target from stat.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/DirectoryWalk.h"

namespace platform {
namespace {

struct Folder {
  dev_t device;
  ino_t inode;
};

std::error_code LastError() {
  return {errno, std::generic_category()};
}

class Walker {
 public:
  Walker(const WalkOptions& options, const std::function<WalkStep(const WalkEntry&)>& visit)
      : options_(options), visit_(visit) {}

  // Enters `path`; false once the visitor stopped.
  bool Enter(const std::string& path) {
    std::vector<std::pair<std::string, unsigned char>> names;
    for (;;) {
      std::error_code error;
      if (ReadNames(path, names, error)) break;
      const WalkStep step = visit_({WalkEntry::kError, path, error});
      if (step == WalkStep::kStop) return false;
      if (step == WalkStep::kGoOn) return true;
      names.clear();
    }
    std::sort(names.begin(), names.end());
    const std::string prefix = path.ends_with('/') ? path : path + '/';
    for (const auto& [name, type] : names) {
      const std::string child = prefix + name;
      WalkEntry::Kind kind = WalkEntry::kFile;
      bool folder = false;
      if (type == DT_DIR) {
        folder = true;
      } else if (type == DT_REG) {
        kind = WalkEntry::kFile;
      } else if (type == DT_FIFO || type == DT_CHR || type == DT_BLK || type == DT_SOCK) {
        kind = WalkEntry::kSpecial;
      } else {
        // A link, or a file system that does not say: lstat, and stat for a link.
        struct stat info;
        if (lstat(child.c_str(), &info) != 0) {
          kind = WalkEntry::kFile;  // gone meanwhile: its open reports it
        } else if (S_ISLNK(info.st_mode)) {
          struct stat target;
          if (stat(child.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
            if (!options_.followLinks) kind = WalkEntry::kLinkedFolder;
            folder = options_.followLinks;
          } else if (stat(child.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
            kind = WalkEntry::kSpecial;
          }
        } else if (S_ISDIR(info.st_mode)) {
          folder = true;
        } else if (!S_ISREG(info.st_mode)) {
          kind = WalkEntry::kSpecial;
        }
      }
      if (folder) {
        if (!Descend(child)) return false;
        continue;
      }
      if (visit_({kind, child, {}}) == WalkStep::kStop) return false;
    }
    return true;
  }

  // Enters a directory unless it is one of the folders being walked.
  bool Descend(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
      const bool loop = std::any_of(open_.begin(), open_.end(), [&](const Folder& f) {
        return f.device == info.st_dev && f.inode == info.st_ino;
      });
      if (loop) return visit_({WalkEntry::kLoop, path, {}}) != WalkStep::kStop;
      open_.push_back({info.st_dev, info.st_ino});
    } else {
      open_.push_back({0, 0});  // Enter reports why
    }
    const bool going = Enter(path);
    open_.pop_back();
    return going;
  }

 private:
  // Every name in the directory but "." and "..", with its d_type.
  static bool ReadNames(const std::string& path,
                        std::vector<std::pair<std::string, unsigned char>>& names,
                        std::error_code& error) {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
      error = LastError();
      return false;
    }
    for (;;) {
      errno = 0;
      const dirent* entry = readdir(dir);
      if (entry == nullptr) {
        if (errno != 0) error = LastError();
        break;
      }
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      names.emplace_back(name, entry->d_type);
    }
    closedir(dir);
    return !error;
  }

  const WalkOptions& options_;
  const std::function<WalkStep(const WalkEntry&)>& visit_;
  std::vector<Folder> open_;  // the folders from the root down to the one walked
};

}  // namespace

bool WalkTree(const std::string& root, const WalkOptions& options,
              const std::function<WalkStep(const WalkEntry&)>& visit) {
  Walker walker(options, visit);
  return walker.Descend(root);
}

}  // namespace platform
