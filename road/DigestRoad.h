// The parallel road from a byte source to its digests. A file that fits one
// block is read whole and hashed on the caller's thread; a bigger file or a
// stream goes through a ring of blocks that the caller fills while tasks on the
// process's worker pool absorb them, every hash in order. The blocks belong to
// a job slot and serve each file it hashes. Progress, stop, and the check that
// a regular file did not change while it was read.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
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
#include "hashes/Fused.h"
#include "platform/ByteSource.h"
#include "road/WorkerPool.h"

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
// A regular file of at most one block is hashed where it is read (the inline
// road), which bench/road.sh measured against the ring for every size.
inline constexpr std::size_t kRoadBlockSize = 1024 * 1024;
inline constexpr std::size_t kRoadRingBlocks = 8;
// The blocks that all slots together may hold beyond the first of each: the
// memory of the rings in flight, whatever the number of slots.
inline constexpr std::size_t kRingBudgetBytes = 8 * kRoadBlockSize;

struct RoadProgress {
  std::uint64_t done = 0;              // bytes read so far
  std::optional<std::uint64_t> total;  // the size of a regular file; empty for a stream
};

// The buffers of one job slot, reused by every file that the slot hashes, one
// at a time: allocated when first needed (the first block is the inline road's
// buffer), and what a file wrote into them wiped at its end. Blocks beyond the
// first come out of kRingBudgetBytes; when it is spent, or memory runs out, the
// ring goes on with the blocks it has.
class RoadSlot {
 public:
  RoadSlot() = default;
  RoadSlot(const RoadSlot&) = delete;
  RoadSlot& operator=(const RoadSlot&) = delete;
  ~RoadSlot();

  // Blocks held now, and their size.
  std::size_t Blocks() const { return blocks_.size(); }
  std::size_t BlockSize() const { return blockSize_; }

  // For the road: blocks of `blockSize` from now on (those of another size go);
  // block `i` (i < Blocks()); a new block, null when none may be had; the
  // bytes written into block `i` so far (their wipe at the end).
  void Prepare(std::size_t blockSize);
  std::uint8_t* Block(std::size_t i) { return blocks_[i].bytes.get(); }
  std::uint8_t* Grow(std::size_t blockSize);
  void Wrote(std::size_t i, std::size_t bytes);
  void WipeUsed();
  // Wipes and gives back every block (memory is short): the next file takes
  // new ones.
  void GiveBack() {
    WipeUsed();
    Release();
  }

  // Called by the road before a file that takes the ring (more than one block,
  // or a stream): whoever holds the slot may first hand on what it has done,
  // so that no finished result waits for a long one.
  void SetBeforeLongRun(std::function<void()> hook) { beforeLongRun_ = std::move(hook); }
  void BeforeLongRun() {
    if (beforeLongRun_) beforeLongRun_();
  }

 private:
  void Release();
  struct Free {
    void operator()(std::uint8_t* bytes) const { std::free(bytes); }
  };
  struct Held {
    std::unique_ptr<std::uint8_t, Free> bytes;
    std::size_t used = 0;
  };
  std::vector<Held> blocks_;
  std::size_t blockSize_ = 0;
  std::function<void()> beforeLongRun_;
};

struct RoadOptions {
  std::size_t blockSize = kRoadBlockSize;
  std::size_t ringBlocks = kRoadRingBlocks;
  // At most this many hash groups; 0: one per hash, at most the CPUs this process may use.
  unsigned maxWorkers = 0;
  // Relative cost of each hash (RelativeCosts), to share hashes fairly among
  // fewer workers than hashes; empty: all alike.
  std::vector<double> costs;
  // Called on the reading thread, at most once per interval and once at the end.
  std::function<void(const RoadProgress&)> progress;
  std::chrono::milliseconds progressInterval{100};
  // The job slot whose buffers the road uses; null: buffers of this call alone.
  RoadSlot* slot = nullptr;
  // The pool that takes the hashing; null: WorkerPool::Shared().
  WorkerPool* pool = nullptr;
  // The source's stamp, when the caller has just taken it: saves a look.
  std::optional<platform::FileStamp> stamp;
};

// Init on every hash; the whole source through every hash, in order; the source
// closed; then Final on each hash into digests[i]. On a stop, a read, close or
// stamp error, a changed file or a hash's exception: every task of the road has
// ended, every hash is burnt, `digests` left empty, and the cause returned. What
// the source put in the slot's blocks is wiped in every case. The hashing goes
// to the pool's free threads; what none takes, the caller's thread does, so the
// road ends even when the pool is busy or has no thread at all.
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

// What one worker runs over each piece of a block: a hash alone, or two hashes
// through their fused compression (hashes/Fused.h), `first` being the fused
// compression's first digest.
struct RoadUnit {
  const hashes::HashRef* first = nullptr;
  const hashes::HashRef* second = nullptr;
  const hashes::FusedCompression* fused = nullptr;
};

// The units of each worker. With at least as many workers as hashes, one hash
// each (PlanWorkers). With fewer, the hashes that have a fused compression
// that pays may be paired, a pair costing its share of the two; of every
// choice of pairs, shared out by cost as PlanWorkers shares hashes, the one
// whose busiest worker has the least work, and then the least work in all:
// on one worker every pair, on a few those that leave the load balanced.
std::vector<std::vector<RoadUnit>> PlanUnits(std::span<const hashes::HashRef> hashes,
                                             std::span<const double> costs, unsigned workers);

}  // namespace road
