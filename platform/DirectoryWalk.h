// The walk of a directory tree for digestsum -r: every name in a directory in
// sorted order, depth first, so that a tree gives the same list on every run.
#pragma once

#include <functional>
#include <string>
#include <system_error>

namespace platform {

struct WalkEntry {
  enum Kind {
    kFile,          // a regular file, or a link to one (or a link that leads nowhere)
    kSpecial,       // a FIFO, device or socket: not read
    kLinkedFolder,  // a symbolic link to a directory, not followed without followLinks
    kLoop,          // a directory that is one of its own ancestors: not entered again
    kError,         // a directory that could not be opened or read (`error` tells why)
  };
  Kind kind;
  std::string path;  // as walked: the root, '/', and the names down to it
  std::error_code error;
};

struct WalkOptions {
  bool followLinks = false;  // enter symbolic links to directories (-L)
};

// What the visitor wants next.
enum class WalkStep {
  kGoOn,
  kRetry,  // for a kError entry: open the directory again (the caller made room)
  kStop,
};

// Visits everything under the directory `root` (itself followed when it is a
// link), in sorted order of names, bytewise; directories are entered, not
// visited. Returns false when the visitor stopped the walk.
bool WalkTree(const std::string& root, const WalkOptions& options,
              const std::function<WalkStep(const WalkEntry&)>& visit);

}  // namespace platform
