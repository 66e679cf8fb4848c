#include "road/DigestRoad.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <new>

#include "platform/SecureWipe.h"
#include "platform/Sync.h"
#include "platform/UsableCpus.h"

namespace road {
namespace {

class RoadCategoryImpl final : public std::error_category {
 public:
  const char* name() const noexcept override { return "digest road"; }
  std::string message(int value) const override {
    switch (static_cast<RoadError>(value)) {
      case RoadError::kStopped:
        return "stopped";
      case RoadError::kFileChanged:
        return "file changed while it was read";
      case RoadError::kWorkerFailed:
        return "a digest failed";
    }
    return "unknown road error";
  }
};

// When a block cannot be had, the road tries one this many times smaller.
constexpr std::size_t kShrink = 16;

// A pipe is looked at this often while it has nothing to read, for a stop.
constexpr std::chrono::milliseconds kPollInterval{20};

// The bytes that the slots hold beyond their first block, against kRingBudgetBytes.
std::atomic<std::size_t> gExtraBytes{0};

std::error_code CauseOf(std::exception_ptr thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::system_error& e) {
    return e.code();
  } catch (const std::bad_alloc&) {
    return std::make_error_code(std::errc::not_enough_memory);
  } catch (...) {
    return RoadError::kWorkerFailed;
  }
}

// A whole block through a group of hashes, piece by piece, so that a piece is
// still in the first-level cache for the next hash (a whole block per hash left
// one worker with all ten 19% behind the sequential road).
void Absorb(std::span<const RoadUnit> group, const std::uint8_t* data, std::size_t size) {
  for (std::size_t at = 0; at < size; at += hashes::kFileBlockSize) {
    const auto piece = static_cast<std::uint32_t>(std::min(hashes::kFileBlockSize, size - at));
    for (const RoadUnit& unit : group) {
      if (unit.fused)
        hashes::UpdateFused(*unit.fused, *unit.first, *unit.second, data + at, piece);
      else
        unit.first->Update(data + at, piece);
    }
  }
}

// One file's ring: the blocks read and not yet absorbed by every group, in
// order, and the groups of hashes that absorb them. The reader fills free
// blocks and publishes them; a group runs as one task at a time (on a pool
// thread, or on the reader's when the pool had none free) and absorbs every
// published block it has not had yet. The mutex guards everything here but a
// block's bytes, which belong to the reader until published and to the groups
// until each has absorbed them.
class Ring {
 public:
  Ring(RoadSlot& slot, std::size_t blockSize, std::size_t maxBlocks, WorkerPool& pool,
       std::vector<std::vector<RoadUnit>> groups)
      : slot_(slot), blockSize_(blockSize), maxBlocks_(maxBlocks), pool_(pool) {
    for (auto& units : groups) groups_.push_back({std::move(units)});
    // Room for every block now: a group hands a block back without allocating,
    // so that no shortage of memory can leave it marked running.
    free_.reserve(maxBlocks_);
  }

  std::size_t BlockSize() const { return blockSize_; }

  // Reader: a block to read into, or null when `deadline` came first or the
  // road failed (`failed` tells). While it waits, it absorbs for groups that
  // no thread runs.
  std::uint8_t* TakeBlock(std::chrono::steady_clock::time_point deadline, bool& failed) {
    std::unique_lock lock(mutex_);
    for (;;) {
      failed = failed_;
      if (failed_) return nullptr;
      if (!free_.empty()) {
        std::uint8_t* block = free_.back();
        free_.pop_back();
        return block;
      }
      if (used_ < maxBlocks_) {
        if (used_ < slot_.Blocks()) return slot_.Block(used_++);
        if (std::uint8_t* block = slot_.Grow(blockSize_)) {
          ++used_;
          return block;
        }
        maxBlocks_ = std::max<std::size_t>(1, used_);  // no more memory: go on with these
        if (used_ == 0) {
          failed_ = true;
          cause_ = std::make_error_code(std::errc::not_enough_memory);
          continue;
        }
      }
      if (Group* idle = IdleGroupLocked()) {
        lock.unlock();
        Run(*idle);
        lock.lock();
        continue;
      }
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return nullptr;
    }
  }

  // Reader: `block` holds `size` bytes read, for every group. Each group that
  // is not running goes to a free pool thread, or else runs here and now.
  void Publish(std::uint8_t* block, std::size_t size) {
    std::vector<Group*> start, here;
    start.reserve(groups_.size());
    here.reserve(groups_.size());
    {
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < slot_.Blocks(); ++i) {
        if (slot_.Block(i) == block) slot_.Wrote(i, size);
      }
      entries_.push_back({block, size, groups_.size()});
      ++published_;
      for (auto& group : groups_) {
        if (!group.running) {
          group.running = true;
          start.push_back(&group);
        }
      }
    }
    for (Group* group : start) {
      bool handed = false;
      try {
        handed = pool_.TryHandOff([this, group] { Run(*group); });
      } catch (...) {  // no memory for the task: this thread runs it
      }
      if (!handed) here.push_back(group);
    }
    for (Group* group : here) Run(*group);
  }

  // Reader: a block that was taken and not published (the end of the source).
  void Return(std::uint8_t* block) {
    std::lock_guard lock(mutex_);
    free_.push_back(block);
  }

  // Reader: waits until every group has absorbed every published block,
  // helping; false when the road failed meanwhile or `deadline` came first
  // (`failed` tells).
  bool WaitAbsorbed(std::chrono::steady_clock::time_point deadline, bool& failed) {
    std::unique_lock lock(mutex_);
    for (;;) {
      failed = failed_;
      if (failed_) return false;
      if (std::all_of(groups_.begin(), groups_.end(),
                      [&](const Group& g) { return !g.running && g.done == published_; })) {
        return true;
      }
      if (Group* idle = IdleGroupLocked()) {
        lock.unlock();
        Run(*idle);
        lock.lock();
        continue;
      }
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) return false;
    }
  }

  // Ends the road for every group; the first cause given is kept.
  void Fail(std::error_code cause) {
    std::lock_guard lock(mutex_);
    FailLocked(cause);
  }
  // Reader, before the ring goes: waits for every running group to see the end.
  void WaitStopped() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
      return std::none_of(groups_.begin(), groups_.end(), [](const Group& g) { return g.running; });
    });
  }
  std::error_code Cause() {
    std::lock_guard lock(mutex_);
    return cause_;
  }

 private:
  struct Group {
    std::vector<RoadUnit> units;
    std::uint64_t done = 0;  // blocks absorbed
    bool running = false;    // a task runs it, or is about to
  };
  struct Entry {
    std::uint8_t* block;
    std::size_t size;
    std::size_t waiting;  // groups that have yet to absorb it
  };

  void FailLocked(std::error_code cause) {
    if (!failed_) cause_ = cause;
    failed_ = true;
    changed_.notify_all();
  }

  // A group that no task runs and that has blocks to absorb, marked running.
  Group* IdleGroupLocked() {
    for (auto& group : groups_) {
      if (!group.running && group.done < published_) {
        group.running = true;
        return &group;
      }
    }
    return nullptr;
  }

  // Absorbs every block published for `group` until it has caught up, then
  // marks it idle. The last touch of the ring is under the lock, which the
  // reader takes before the ring goes.
  void Run(Group& group) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (failed_ || group.done == published_) {
        group.running = false;
        changed_.notify_all();
        return;
      }
      // (the distance is within the ring: a size_t on any target)
      Entry& entry =
          entries_[static_cast<std::size_t>(group.done - base_)];  // a deque's elements stay put
      lock.unlock();
      try {
        Absorb(group.units, entry.block, entry.size);
      } catch (...) {
        const auto cause = CauseOf(std::current_exception());
        lock.lock();
        FailLocked(cause);
        continue;
      }
      lock.lock();
      ++group.done;
      if (--entry.waiting == 0) {
        while (!entries_.empty() && entries_.front().waiting == 0) {
          free_.push_back(entries_.front().block);
          entries_.pop_front();
          ++base_;
        }
        changed_.notify_all();  // a free block for the reader
      } else if (group.done == published_) {
        changed_.notify_all();
      }
    }
  }

  RoadSlot& slot_;
  const std::size_t blockSize_;
  std::size_t maxBlocks_;
  WorkerPool& pool_;
  platform::Mutex mutex_;
  platform::ConditionVariable changed_;
  std::vector<Group> groups_;
  std::deque<Entry> entries_;
  std::uint64_t base_ = 0;       // the number of the first entry
  std::uint64_t published_ = 0;  // blocks published
  std::vector<std::uint8_t*> free_;
  std::size_t used_ = 0;  // the slot's blocks that this ring has taken
  bool failed_ = false;
  std::error_code cause_;
};

// Progress reports at most once per interval, on the reader's thread.
class Reporter {
 public:
  using Clock = std::chrono::steady_clock;
  Reporter(const RoadOptions& options, std::optional<std::uint64_t> total) : options_(options) {
    progress.total = total;
    next_ = Clock::now() + options.progressInterval;
  }
  void Report(bool always) {
    if (!options_.progress) return;
    const auto now = Clock::now();
    if (!always && now < next_) return;
    next_ = now + options_.progressInterval;
    options_.progress(progress);
  }
  // Waits on the ring no longer than this, for progress and stops.
  Clock::time_point Soon() const {
    const auto poll = Clock::now() + kPollInterval;
    return options_.progress ? std::min(next_, poll) : poll;
  }

  RoadProgress progress;

 private:
  const RoadOptions& options_;
  Clock::time_point next_;
};

// Whether a regular file ended as it began: the same stamp, and as many bytes
// read as it had.
std::error_code CheckUnchanged(platform::ByteSource& source, const platform::FileStamp& before,
                               std::uint64_t read) {
  std::error_code error;
  const std::optional<platform::FileStamp> after = source.Stamp(error);
  if (error) return error;
  if (!after || *after != before || read != before.size) return RoadError::kFileChanged;
  return {};
}

// The inline road: a regular file of at most one block, read whole into the
// slot's first block and hashed here, every hash in turn.
std::error_code DigestInline(platform::ByteSource& source, std::span<const hashes::HashRef> hashes,
                             RoadSlot& slot, std::size_t blockSize,
                             const platform::FileStamp& before, Reporter& reporter,
                             const std::stop_token& stop) {
  std::uint8_t* block = slot.Blocks() > 0 ? slot.Block(0) : slot.Grow(blockSize);
  if (block == nullptr) return std::make_error_code(std::errc::not_enough_memory);
  std::error_code error;
  std::size_t got = 0;
  // Up to the size the stamp gave: whether the file then ended, or grew, or
  // shrank, the stamp taken after the reads tells (a read that would find the
  // end is saved; more bytes than the size go on to the end or the block).
  while (got < blockSize && (got == 0 || got != before.size)) {
    if (stop.stop_requested()) return RoadError::kStopped;
    const std::size_t n = source.Read(block + got, blockSize - got, error);
    slot.Wrote(0, got + n);
    if (error) return error;
    if (n == 0) break;
    got += n;
  }
  if (got == blockSize && got != before.size) {
    // As long as the block: the end is yet to be seen, and anything more is a change.
    std::uint8_t more[64];
    const std::size_t n = source.Read(more, sizeof more, error);
    platform::SecureWipe(more, sizeof more);
    if (error) return error;
    if (n > 0) return RoadError::kFileChanged;
  }
  if (const auto changed = CheckUnchanged(source, before, got)) return changed;
  try {
    // On this thread alone: every fused pair that pays, as one worker's plan.
    Absorb(PlanUnits(hashes, {}, 1).front(), block, got);
  } catch (...) {
    return CauseOf(std::current_exception());
  }
  reporter.progress.done = got;
  reporter.Report(true);
  return {};
}

// The reading side of the ring road, on the caller's thread. Returns the cause
// when the road failed; the groups see it through the ring.
std::error_code ReadAll(platform::ByteSource& source, Ring& ring,
                        const std::optional<platform::FileStamp>& before, Reporter& reporter,
                        const std::stop_token& stop) {
  std::error_code error;
  for (;;) {
    std::uint8_t* block = nullptr;
    for (bool failed = false; !(block = ring.TakeBlock(reporter.Soon(), failed));) {
      if (failed) return {};
      if (stop.stop_requested()) return RoadError::kStopped;
      reporter.Report(false);
    }
    if (stop.stop_requested()) {
      ring.Return(block);
      return RoadError::kStopped;
    }
    if (!before) {
      // A stream may hold back its bytes for ever: look up now and then.
      while (!source.WaitReadable(kPollInterval)) {
        if (stop.stop_requested()) {
          ring.Return(block);
          return RoadError::kStopped;
        }
        reporter.Report(false);
      }
    }
    const std::size_t n = source.Read(block, ring.BlockSize(), error);
    if (error || n == 0) {
      ring.Return(block);
      if (error) return error;
      if (before) {
        if (const auto changed = CheckUnchanged(source, *before, reporter.progress.done)) {
          return changed;
        }
      }
      for (bool failed = false; !ring.WaitAbsorbed(reporter.Soon(), failed);) {
        if (failed) return {};
        if (stop.stop_requested()) return RoadError::kStopped;
        reporter.Report(false);
      }
      reporter.Report(true);
      return {};
    }
    reporter.progress.done += n;
    ring.Publish(block, n);
    reporter.Report(false);
  }
}

}  // namespace

RoadSlot::~RoadSlot() {
  WipeUsed();
  Release();
}

void RoadSlot::Prepare(std::size_t blockSize) {
  if (!blocks_.empty() && blockSize != blockSize_) {
    WipeUsed();
    Release();
  }
  blockSize_ = blockSize;
}

std::uint8_t* RoadSlot::Grow(std::size_t blockSize) {
  Prepare(blockSize);
  const bool extra = !blocks_.empty();
  if (extra && gExtraBytes.fetch_add(blockSize) + blockSize > kRingBudgetBytes) {
    gExtraBytes.fetch_sub(blockSize);
    return nullptr;
  }
  // calloc: zeroed, so that no earlier owner's bytes are in it, and for a block
  // this large fresh pages that are only touched where the road writes.
  std::unique_ptr<std::uint8_t, Free> bytes(static_cast<std::uint8_t*>(std::calloc(blockSize, 1)));
  try {
    if (!bytes) throw std::bad_alloc();
    blocks_.push_back({std::move(bytes), 0});
  } catch (const std::bad_alloc&) {
    if (extra) gExtraBytes.fetch_sub(blockSize);
    return nullptr;
  }
  blockSize_ = blockSize;
  return blocks_.back().bytes.get();
}

void RoadSlot::Wrote(std::size_t i, std::size_t bytes) {
  blocks_[i].used = std::max(blocks_[i].used, std::min(bytes, blockSize_));
}

void RoadSlot::WipeUsed() {
  for (auto& block : blocks_) {
    platform::SecureWipe(block.bytes.get(), block.used);
    block.used = 0;
  }
}

void RoadSlot::Release() {
  if (blocks_.size() > 1) gExtraBytes.fetch_sub((blocks_.size() - 1) * blockSize_);
  blocks_.clear();
}

const std::error_category& RoadCategory() {
  static const RoadCategoryImpl category;
  return category;
}

std::error_code make_error_code(RoadError error) {
  return {static_cast<int>(error), RoadCategory()};
}

// The cost of the compression chosen at start-up where it has its own figure
// (SHA-1 and SHA-256 on the SHA extensions cost about a fifth of their
// portable code), else the row's.
double RelativeCost(const hashes::DigestAlgorithm& algorithm) {
  if (algorithm.choice != nullptr) {
    const double path = algorithm.choice->List()[algorithm.choice->Chosen()].nsPerByte;
    if (path > 0) return path;
  }
  return algorithm.nsPerByte > 0 ? algorithm.nsPerByte : 1.0;
}

std::vector<double> RelativeCosts(std::span<const hashes::DigestAlgorithm* const> algorithms) {
  std::vector<double> costs;
  for (const auto* algorithm : algorithms) costs.push_back(RelativeCost(*algorithm));
  return costs;
}

std::vector<std::vector<std::size_t>> PlanWorkers(std::span<const double> costs, std::size_t count,
                                                  unsigned workers) {
  const std::size_t groups = std::min<std::size_t>(std::max(1u, workers), count);
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  const auto cost = [&](std::size_t i) { return i < costs.size() ? costs[i] : 1.0; };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return cost(a) > cost(b); });
  std::vector<std::vector<std::size_t>> plan(groups);
  std::vector<double> load(groups, 0.0);
  for (const std::size_t i : order) {
    const auto least =
        static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    plan[least].push_back(i);
    load[least] += cost(i);
  }
  return plan;
}

std::vector<std::vector<RoadUnit>> PlanUnits(std::span<const hashes::HashRef> hashes,
                                             std::span<const double> costs, unsigned workers) {
  const auto cost = [&](std::size_t i) { return i < costs.size() ? costs[i] : 1.0; };
  // The pairs that a fused compression could take, each hash in one at most.
  struct Pair {
    std::size_t first, second;
    const hashes::FusedCompression* fused;
  };
  std::vector<Pair> pairs;
  if (workers < hashes.size()) {
    std::vector<bool> taken(hashes.size(), false);
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      for (std::size_t j = i + 1; j < hashes.size() && !taken[i]; ++j) {
        if (taken[j]) continue;
        const auto* fused = hashes::FindFused(hashes[i].Choice(), hashes[j].Choice());
        if (fused == nullptr || fused->share >= 1) continue;
        const bool inOrder = fused->first == hashes[i].Choice();
        pairs.push_back({inOrder ? i : j, inOrder ? j : i, fused});
        taken[i] = taken[j] = true;
      }
    }
  }
  // One worker takes every pair: its work is the total, which each pair lessens.
  if (workers <= 1) {
    std::vector<RoadUnit> units;
    std::vector<bool> paired(hashes.size(), false);
    for (const Pair& p : pairs) {
      units.push_back({&hashes[p.first], &hashes[p.second], p.fused});
      paired[p.first] = paired[p.second] = true;
    }
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      if (!paired[i]) units.push_back({&hashes[i]});
    }
    return {std::move(units)};
  }
  // Every choice of pairs to fuse, shared out by cost; the one whose busiest
  // worker has the least, and of those the least work in all (fewer streams).
  const auto unitsOf = [&](std::size_t mask, std::vector<RoadUnit>& units,
                           std::vector<double>& unitCosts) {
    std::vector<bool> paired(hashes.size(), false);
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      if (!(mask >> k & 1)) continue;
      const Pair& p = pairs[k];
      units.push_back({&hashes[p.first], &hashes[p.second], p.fused});
      unitCosts.push_back(p.fused->share * (cost(p.first) + cost(p.second)));
      paired[p.first] = paired[p.second] = true;
    }
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      if (paired[i]) continue;
      units.push_back({&hashes[i]});
      unitCosts.push_back(cost(i));
    }
  };
  std::vector<std::vector<RoadUnit>> best;
  double bestBusiest = 0, bestTotal = 0;
  for (std::size_t mask = 0; mask < (std::size_t{1} << pairs.size()); ++mask) {
    std::vector<RoadUnit> units;
    std::vector<double> unitCosts;
    unitsOf(mask, units, unitCosts);
    std::vector<std::vector<RoadUnit>> plan;
    double busiest = 0, total = 0;
    for (const auto& indices : PlanWorkers(unitCosts, units.size(), workers)) {
      auto& group = plan.emplace_back();
      double load = 0;
      for (const std::size_t i : indices) {
        group.push_back(units[i]);
        load += unitCosts[i];
      }
      busiest = std::max(busiest, load);
      total += load;
    }
    constexpr double kSame = 1e-9;
    if (mask == 0 || busiest < bestBusiest - kSame ||
        (busiest < bestBusiest + kSame && total < bestTotal - kSame)) {
      best = std::move(plan);
      bestBusiest = busiest;
      bestTotal = total;
    }
  }
  return best;
}

std::error_code DigestOnRoad(platform::ByteSource& source, std::span<const hashes::HashRef> hashes,
                             std::vector<hashes::Digest>& digests, const RoadOptions& options,
                             std::stop_token stop) {
  digests.clear();
  for (const auto& hash : hashes) hash.Init();
  RoadSlot ownSlot;
  RoadSlot& slot = options.slot ? *options.slot : ownSlot;
  WorkerPool& pool = options.pool ? *options.pool : WorkerPool::Shared();
  std::size_t blockSize = std::max(hashes::kFileBlockSize, options.blockSize);

  slot.Prepare(blockSize);
  // Short of memory for a block: smaller ones, down to the hashes' own piece,
  // before the road gives up (a bigger file then goes through a ring of them).
  while (slot.Blocks() == 0 && !slot.Grow(blockSize) && blockSize > hashes::kFileBlockSize) {
    blockSize = std::max(hashes::kFileBlockSize, blockSize / kShrink);
  }

  std::error_code error;
  try {
    const std::optional<platform::FileStamp> before =
        options.stamp ? options.stamp : source.Stamp(error);
    Reporter reporter(options, before ? std::optional<std::uint64_t>(before->size) : std::nullopt);
    if (error) {
      // The cause is the stamp's.
    } else if (before && before->size <= blockSize) {
      error = DigestInline(source, hashes, slot, blockSize, *before, reporter, stop);
    } else {
      slot.BeforeLongRun();
      const unsigned cap = options.maxWorkers ? options.maxWorkers : platform::UsableCpus();
      Ring ring(slot, blockSize, std::max<std::size_t>(2, options.ringBlocks), pool,
                PlanUnits(hashes, options.costs, cap));
      try {
        error = ReadAll(source, ring, before, reporter, stop);
      } catch (...) {
        error = CauseOf(std::current_exception());
      }
      if (error) ring.Fail(error);
      ring.WaitStopped();
      if (!error) error = ring.Cause();  // a hash's failure
    }
  } catch (...) {
    error = CauseOf(std::current_exception());
  }
  slot.WipeUsed();
  return hashes::EndOfRoad(source, hashes, digests, error);
}

std::error_code DigestFileOnRoad(const std::string& path, std::span<const hashes::HashRef> hashes,
                                 std::vector<hashes::Digest>& digests, const RoadOptions& options,
                                 std::stop_token stop) {
  digests.clear();
  std::error_code error;
  auto file =
      path == "-" ? platform::InputFile::StandardInput() : platform::InputFile::Open(path, error);
  if (!file) return error;
  return DigestOnRoad(*file, hashes, digests, options, std::move(stop));
}

DigestRoad::DigestRoad(std::unique_ptr<platform::ByteSource> source,
                       std::vector<hashes::HashRef> hashes, RoadOptions options)
    : source_(std::move(source)),
      hashes_(std::move(hashes)),
      options_(std::move(options)),
      thread_([this](std::stop_token stop) {
        result_ = DigestOnRoad(*source_, hashes_, digests_, options_, std::move(stop));
      }) {}

DigestRoad::~DigestRoad() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

std::error_code DigestRoad::Wait(std::vector<hashes::Digest>& digests) {
  if (thread_.joinable()) thread_.join();
  digests = std::move(digests_);
  digests_.clear();
  return result_;
}

}  // namespace road
