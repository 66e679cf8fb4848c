// The check of one entry of a checksum list, as digestsum -c and Digestpad's
// list window make it: the listed file through the road with every algorithm
// the entry may be, then its digest compared.
#pragma once

#include <stop_token>
#include <string>
#include <system_error>

#include "checksums/SumFile.h"
#include "road/DigestRoad.h"

namespace checksums {

enum class EntryState {
  kOk,          // one of the entry's algorithms gives its digest
  kFailed,      // the file was read, and none does
  kMissing,     // there is no such file
  kUnreadable,  // the file could not be opened or read (or changed meanwhile)
  kStopped,     // the stop token asked for it
};

struct EntryResult {
  EntryState state = EntryState::kFailed;
  std::error_code error;  // kMissing, kUnreadable and kStopped: the cause
  // kOk: the algorithm that matched, and its place among Candidates(entry): 0
  // is the entry's own.
  const hashes::DigestAlgorithm* matched = nullptr;
  std::size_t matchIndex = 0;
};

// Checks `entry` against the file at `path` (its name, or that name resolved
// by the caller; "-" reads standard input). `road` tells the workers and the
// progress of the one pass.
EntryResult CheckEntry(const CheckLine& entry, const std::string& path,
                       const road::RoadOptions& road = {}, std::stop_token stop = {});
// The same over a source that the caller opened (and the road closes).
EntryResult CheckEntry(const CheckLine& entry, platform::ByteSource& source,
                       const road::RoadOptions& road = {}, std::stop_token stop = {});
// What an entry comes to when its file could not be opened or read, for `error`.
EntryResult EntryResultFor(std::error_code error);

}  // namespace checksums
