#include "road/DigestRoad.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>

#include "platform/SecureWipe.h"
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

// A pipe is looked at this often while it has nothing to read, for a stop.
constexpr std::chrono::milliseconds kPollInterval{20};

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

// The state that the reader and the workers share. The mutex guards the counts
// and the flag; a block's bytes belong to the reader until it is published and
// to the workers until every one of them has consumed it, so they need no lock.
class Ring {
 public:
  Ring(std::size_t blocks, std::size_t blockSize, std::size_t workers)
      : blockSize_(blockSize), sizes_(blocks), bytes_(blocks * blockSize), consumed_(workers) {}
  ~Ring() { platform::SecureWipe(bytes_.data(), bytes_.size()); }

  std::size_t Blocks() const { return sizes_.size(); }
  std::size_t BlockSize() const { return blockSize_; }
  std::uint8_t* Block(std::uint64_t seq) { return bytes_.data() + Index(seq) * blockSize_; }

  // Reader: waits until block `seq` may be written, or until `deadline`. False
  // when the deadline came first; `failed` then tells whether the road ended.
  bool WaitForSpace(std::uint64_t seq, std::chrono::steady_clock::time_point deadline,
                    bool& failed) {
    std::unique_lock lock(mutex_);
    const bool ready = space_.wait_until(lock, deadline, [&] {
      return failed_ || consumed_.empty() ||
             seq - *std::min_element(consumed_.begin(), consumed_.end()) < Blocks();
    });
    failed = failed_;
    return ready;
  }
  // Reader: block `seq` holds `size` bytes now (0: the end of the source).
  void Publish(std::uint64_t seq, std::size_t size) {
    {
      std::lock_guard lock(mutex_);
      sizes_[Index(seq)] = size;
      published_ = seq + 1;
    }
    data_.notify_all();
  }
  // Worker: waits for block `seq`; its size, or empty when the road failed.
  std::optional<std::size_t> WaitForBlock(std::uint64_t seq) {
    std::unique_lock lock(mutex_);
    data_.wait(lock, [&] { return failed_ || published_ > seq; });
    if (failed_) return std::nullopt;
    return sizes_[Index(seq)];
  }
  void Consumed(std::size_t worker, std::uint64_t seq) {
    {
      std::lock_guard lock(mutex_);
      consumed_[worker] = seq + 1;
    }
    space_.notify_one();
  }
  // Ends the road for everyone; the first cause given is kept.
  void Fail(std::error_code cause) {
    {
      std::lock_guard lock(mutex_);
      if (!failed_) cause_ = cause;
      failed_ = true;
    }
    data_.notify_all();
    space_.notify_all();
  }
  std::error_code Cause() {
    std::lock_guard lock(mutex_);
    return cause_;
  }

 private:
  std::size_t Index(std::uint64_t seq) const { return static_cast<std::size_t>(seq % Blocks()); }

  const std::size_t blockSize_;
  std::vector<std::size_t> sizes_;
  std::vector<std::uint8_t> bytes_;
  std::mutex mutex_;
  std::condition_variable space_, data_;
  std::vector<std::uint64_t> consumed_;  // per worker: blocks done
  std::uint64_t published_ = 0;
  bool failed_ = false;
  std::error_code cause_;
};

void RunWorker(Ring& ring, std::size_t worker, const std::vector<const hashes::HashRef*>& group) {
  try {
    for (std::uint64_t seq = 0;; ++seq) {
      const std::optional<std::size_t> size = ring.WaitForBlock(seq);
      if (!size || *size == 0) return;
      const std::uint8_t* block = ring.Block(seq);
      // Piece by piece through the whole group, so that a piece is still in the
      // first-level cache for the next hash (a whole block per hash left one
      // worker with all ten 19% behind the sequential road).
      for (std::size_t at = 0; at < *size; at += hashes::kFileBlockSize) {
        const auto piece = static_cast<std::uint32_t>(std::min(hashes::kFileBlockSize, *size - at));
        for (const hashes::HashRef* hash : group) hash->Update(block + at, piece);
      }
      ring.Consumed(worker, seq);
    }
  } catch (...) {
    ring.Fail(CauseOf(std::current_exception()));
  }
}

// The reading side of DigestOnRoad, on the caller's thread. Returns the cause
// when the road failed; the workers see it through the ring.
std::error_code ReadAll(platform::ByteSource& source, Ring& ring, const RoadOptions& options,
                        const std::stop_token& stop) {
  using Clock = std::chrono::steady_clock;
  std::error_code error;
  const std::optional<platform::FileStamp> before = source.Stamp(error);
  if (error) return error;
  RoadProgress progress;
  if (before) progress.total = before->size;
  auto nextReport = Clock::now() + options.progressInterval;
  const auto report = [&](bool always) {
    if (!options.progress) return;
    const auto now = Clock::now();
    if (!always && now < nextReport) return;
    nextReport = now + options.progressInterval;
    options.progress(progress);
  };
  // Progress and stops wait on the ring no longer than this.
  const auto soon = [&] {
    const auto poll = Clock::now() + kPollInterval;
    return options.progress ? std::min(nextReport, poll) : poll;
  };

  for (std::uint64_t seq = 0;; ++seq) {
    for (bool failed = false; !ring.WaitForSpace(seq, soon(), failed) || failed;) {
      if (failed) return {};
      if (stop.stop_requested()) return RoadError::kStopped;
      report(false);
    }
    if (stop.stop_requested()) return RoadError::kStopped;
    if (!before) {
      // A stream may hold back its bytes for ever: look up now and then.
      while (!source.WaitReadable(kPollInterval)) {
        if (stop.stop_requested()) return RoadError::kStopped;
        report(false);
      }
    }
    const std::size_t n = source.Read(ring.Block(seq), ring.BlockSize(), error);
    if (error) return error;
    if (n == 0) {
      if (before) {
        const std::optional<platform::FileStamp> after = source.Stamp(error);
        if (error) return error;
        if (!after || *after != *before || progress.done != before->size) {
          return RoadError::kFileChanged;
        }
      }
      ring.Publish(seq, 0);
      report(true);
      return {};
    }
    progress.done += n;
    ring.Publish(seq, n);
    report(false);
  }
}

}  // namespace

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

std::error_code DigestOnRoad(platform::ByteSource& source, std::span<const hashes::HashRef> hashes,
                             std::vector<hashes::Digest>& digests, const RoadOptions& options,
                             std::stop_token stop) {
  digests.clear();
  for (const auto& hash : hashes) hash.Init();
  const unsigned cap = options.maxWorkers ? options.maxWorkers : platform::UsableCpus();
  const auto plan = PlanWorkers(options.costs, hashes.size(), cap);

  std::error_code error;
  {
    Ring ring(std::max<std::size_t>(2, options.ringBlocks),
              std::max(hashes::kFileBlockSize, options.blockSize), plan.size());
    std::vector<std::vector<const hashes::HashRef*>> groups;
    for (const auto& indices : plan) {
      auto& group = groups.emplace_back();
      for (const std::size_t i : indices) group.push_back(&hashes[i]);
    }
    std::vector<std::jthread> workers;
    try {
      for (std::size_t w = 0; w < groups.size(); ++w) {
        workers.emplace_back(RunWorker, std::ref(ring), w, std::cref(groups[w]));
      }
      error = ReadAll(source, ring, options, stop);
    } catch (...) {
      error = CauseOf(std::current_exception());
    }
    if (error) ring.Fail(error);
    for (auto& worker : workers) worker.join();
    if (!error) error = ring.Cause();  // a worker's failure
  }                                    // the ring's blocks are wiped here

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
