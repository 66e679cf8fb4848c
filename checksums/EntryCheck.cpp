// The check of one list entry; see EntryCheck.h.
#include "checksums/EntryCheck.h"

#include <vector>

namespace digestsum {

EntryResult CheckEntry(const CheckLine& entry, const std::string& path,
                       const hashes::RoadOptions& road, std::stop_token stop) {
  // Every algorithm the entry may be, in one pass; right when one of them matches.
  const auto candidates = Candidates(entry);
  std::vector<hashes::OwnedHash> owned;
  std::vector<hashes::HashRef> refs;
  for (const auto* algorithm : candidates) {
    owned.push_back(algorithm->create());
    refs.push_back(owned.back().ref);
  }
  hashes::RoadOptions options = road;
  options.costs = hashes::RelativeCosts(candidates);
  std::vector<hashes::Digest> digests;
  EntryResult result;
  result.error = hashes::DigestFileOnRoad(path, refs, digests, options, stop);
  if (result.error == hashes::RoadError::kStopped) {
    result.state = EntryState::kStopped;
  } else if (result.error == std::errc::no_such_file_or_directory) {
    result.state = EntryState::kMissing;
  } else if (result.error) {
    result.state = EntryState::kUnreadable;
  } else {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      if (hashes::DigestToHex(digests[i]) == entry.digestHex) {
        result.state = EntryState::kOk;
        result.matched = candidates[i];
        result.matchIndex = i;
        break;
      }
    }
  }
  return result;
}

}  // namespace digestsum
