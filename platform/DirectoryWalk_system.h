// What the walk of a tree (DirectoryWalk.cpp) asks of the system, answered by
// DirectoryWalk_posix.cpp and DirectoryWalk_win32.cpp: a folder's names, what
// each of them is, and a folder's identity, by which loops are told.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/DirectoryWalk.h"

namespace platform::walk {

struct Name {
  std::string utf8;
  std::uint32_t type;  // what the listing tells of its kind, in the system's words
};
// Every name in the folder `path` but "." and "..".
bool ReadNames(const std::string& path, std::vector<Name>& names, std::error_code& error);

struct Kind {
  WalkEntry::Kind kind;  // what it is visited as, unless
  bool folder;           // it is a folder to enter
};
// What the name at `path`, listed with `type`, is.
Kind Classify(const std::string& path, std::uint32_t type, bool followLinks);

struct FolderId {
  std::uint64_t high = 0, low = 0;
  bool operator==(const FolderId&) const = default;
};
// The folder at `path` (followed when it is a link); nothing when it cannot be told.
std::optional<FolderId> Identify(const std::string& path);

// The separator that joins names under `root`, and whether `path` ends in one.
char Separator(const std::string& root);
bool EndsInSeparator(const std::string& path);

}  // namespace platform::walk
