// The parallel road from a byte source to its digests: one thread reads the
// source into a small ring of blocks, and up to one worker per hash absorbs
// every block in order. Progress, stop, and the check that a regular file did
// not change while it was read.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <vector>

#include "hashes/DigestSet.h"
#include "platform/ByteSource.h"

namespace road {

// Why a road gave no digests, beside the system's reasons (open, read, close).
enum class RoadError {
  kStopped = 1,  // the caller's stop token asked for it
  kFileChanged,  // a regular file's size or modification time changed, or it ended early
  kWorkerFailed  // a worker threw something that is not a system error
};
const std::error_category& RoadCategory();
std::error_code make_error_code(RoadError error);

}  // namespace road

template <>
struct std::is_error_code_enum<road::RoadError> : std::true_type {};

namespace road {

// Bytes per read and blocks in the ring, measured with bench/RoadBench.cpp (ten
// digests on 15 cores): blocks of 64 KiB to 1 MiB in a ring of 8 all reach the
// bound that SHA-256 alone sets; blocks of 16 KiB, or a ring of 4 blocks under
// 1 MiB, lose half of it. 1 MiB blocks leave the most slack to a worker that the
// system puts aside for a moment. The hashes get them in pieces of kFileBlockSize.
inline constexpr std::size_t kRoadBlockSize = 1024 * 1024;
inline constexpr std::size_t kRoadRingBlocks = 8;

struct RoadProgress {
  std::uint64_t done = 0;              // bytes read so far
  std::optional<std::uint64_t> total;  // the size of a regular file; empty for a stream
};

struct RoadOptions {
  std::size_t blockSize = kRoadBlockSize;
  std::size_t ringBlocks = kRoadRingBlocks;
  // At most this many workers; 0: one per hash, at most the CPUs this process may use.
  unsigned maxWorkers = 0;
  // Relative cost of each hash (RelativeCosts), to share hashes fairly among
  // fewer workers than hashes; empty: all alike.
  std::vector<double> costs;
  // Called on the reading thread, at most once per interval and once at the end.
  std::function<void(const RoadProgress&)> progress;
  std::chrono::milliseconds progressInterval{100};
};

// Init on every hash; the whole source through every hash, in order; the source
// closed; then Final on each hash into digests[i]. On a stop, a read, close or
// stamp error, a changed file or a worker's exception: every worker is joined,
// every hash burnt, `digests` left empty, and the cause returned. The ring's
// blocks are wiped in every case.
std::error_code DigestOnRoad(platform::ByteSource& source, std::span<const hashes::HashRef> hashes,
                             std::vector<hashes::Digest>& digests, const RoadOptions& options = {},
                             std::stop_token stop = {});

// DigestOnRoad over the file at `path`, or standard input for "-"; an open
// failure is returned the same way.
std::error_code DigestFileOnRoad(const std::string& path, std::span<const hashes::HashRef> hashes,
                                 std::vector<hashes::Digest>& digests,
                                 const RoadOptions& options = {}, std::stop_token stop = {});

// A road of its own thread: starts at construction; Wait gives its result.
// Destroying it while it runs stops it and waits for its threads.
class DigestRoad {
 public:
  DigestRoad(std::unique_ptr<platform::ByteSource> source, std::vector<hashes::HashRef> hashes,
             RoadOptions options = {});
  DigestRoad(const DigestRoad&) = delete;
  DigestRoad& operator=(const DigestRoad&) = delete;
  ~DigestRoad();

  void RequestStop() { thread_.request_stop(); }
  // Waits for the end; the digests, or the cause of their absence.
  std::error_code Wait(std::vector<hashes::Digest>& digests);

 private:
  std::unique_ptr<platform::ByteSource> source_;
  std::vector<hashes::HashRef> hashes_;
  RoadOptions options_;
  std::vector<hashes::Digest> digests_;
  std::error_code result_;
  std::jthread thread_;  // last, so that it stops and joins before the rest goes
};

// The relative cost of an algorithm per byte (the chosen compression's
// nsPerByte where it has one, else the row's; 1 where neither has), and of a
// list of them.
double RelativeCost(const hashes::DigestAlgorithm& algorithm);
std::vector<double> RelativeCosts(std::span<const hashes::DigestAlgorithm* const> algorithms);

// The hashes' indices of each worker: the costliest first, each to the worker
// with the least work so far. At most `workers` groups, none empty.
std::vector<std::vector<std::size_t>> PlanWorkers(std::span<const double> costs, std::size_t count,
                                                  unsigned workers);

}  // namespace road
