// WalkTree over the system's listing (DirectoryWalk_system.h): names sorted
// bytewise, depth first, loops told by folder identity, a folder that cannot
// be read reported to the visitor, which may have it read again.
#include <algorithm>
#include <new>
#include <vector>

#include "platform/DirectoryWalk.h"
#include "platform/DirectoryWalk_system.h"

namespace platform {
namespace {

class Walker {
 public:
  Walker(const WalkOptions& options, const std::function<WalkStep(const WalkEntry&)>& visit,
         char separator)
      : options_(options), visit_(visit), separator_(separator) {}

  // Enters `path`; false once the visitor stopped.
  bool Enter(const std::string& path) {
    std::vector<walk::Name> names;
    for (;;) {
      std::error_code error;
      try {
        if (walk::ReadNames(path, names, error)) break;
      } catch (const std::bad_alloc&) {
        // Out of memory for the names: as any failure that the visitor may
        // make room for and retry.
        error = std::make_error_code(std::errc::not_enough_memory);
      }
      const WalkStep step = visit_({WalkEntry::kError, path, error});
      if (step == WalkStep::kStop) return false;
      if (step == WalkStep::kGoOn) return true;
      names.clear();
    }
    std::sort(names.begin(), names.end(),
              [](const walk::Name& a, const walk::Name& b) { return a.utf8 < b.utf8; });
    const std::string prefix = walk::EndsInSeparator(path) ? path : path + separator_;
    for (const auto& name : names) {
      const std::string child = prefix + name.utf8;
      const walk::Kind kind = walk::Classify(child, name.type, options_.followLinks);
      if (kind.folder) {
        if (!Descend(child)) return false;
        continue;
      }
      if (visit_({kind.kind, child, {}}) == WalkStep::kStop) return false;
    }
    return true;
  }

  // Enters a directory unless it is one of the folders being walked.
  bool Descend(const std::string& path) {
    const std::optional<walk::FolderId> id = walk::Identify(path);
    if (id && std::find(open_.begin(), open_.end(), id) != open_.end()) {
      return visit_({WalkEntry::kLoop, path, {}}) != WalkStep::kStop;
    }
    open_.push_back(id);  // nothing when it could not be told: Enter reports why
    const bool going = Enter(path);
    open_.pop_back();
    return going;
  }

 private:
  const WalkOptions& options_;
  const std::function<WalkStep(const WalkEntry&)>& visit_;
  const char separator_;
  std::vector<std::optional<walk::FolderId>> open_;  // from the root down to the one walked
};

}  // namespace

bool WalkTree(const std::string& root, const WalkOptions& options,
              const std::function<WalkStep(const WalkEntry&)>& visit) {
  Walker walker(options, visit, walk::Separator(root));
  return walker.Descend(root);
}

}  // namespace platform
