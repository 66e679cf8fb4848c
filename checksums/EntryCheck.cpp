// The check of one list entry; see EntryCheck.h.
#include "checksums/EntryCheck.h"

#include <vector>

namespace checksums {

namespace {

// The pass over the file `path`, or over `source` when there is one.
EntryResult Check(const CheckLine& entry, const std::string* path, platform::ByteSource* source,
                  const road::RoadOptions& road, std::stop_token stop) {
  // Every algorithm the entry may be, in one pass; right when one of them matches.
  const auto candidates = Candidates(entry);
  std::vector<hashes::OwnedHash> owned;
  std::vector<hashes::HashRef> refs;
  for (const auto* algorithm : candidates) {
    owned.push_back(algorithm->create());
    refs.push_back(owned.back().ref);
  }
  road::RoadOptions options = road;
  options.costs = road::RelativeCosts(candidates);
  std::vector<hashes::Digest> digests;
  const std::error_code error =
      source ? road::DigestOnRoad(*source, refs, digests, options, std::move(stop))
             : road::DigestFileOnRoad(*path, refs, digests, options, std::move(stop));
  if (error) return EntryResultFor(error);
  EntryResult result;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (hashes::DigestToHex(digests[i]) == entry.digestHex) {
      result.state = EntryState::kOk;
      result.matched = candidates[i];
      result.matchIndex = i;
      break;
    }
  }
  return result;
}

}  // namespace

EntryResult EntryResultFor(std::error_code error) {
  EntryResult result;
  result.error = error;
  if (error == road::RoadError::kStopped) {
    result.state = EntryState::kStopped;
  } else if (error == std::errc::no_such_file_or_directory) {
    result.state = EntryState::kMissing;
  } else {
    result.state = EntryState::kUnreadable;
  }
  return result;
}

EntryResult CheckEntry(const CheckLine& entry, const std::string& path,
                       const road::RoadOptions& road, std::stop_token stop) {
  return Check(entry, &path, nullptr, road, std::move(stop));
}

EntryResult CheckEntry(const CheckLine& entry, platform::ByteSource& source,
                       const road::RoadOptions& road, std::stop_token stop) {
  return Check(entry, nullptr, &source, road, std::move(stop));
}

}  // namespace checksums
