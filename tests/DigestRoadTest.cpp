// The parallel road: the same digests as the sequential one and the oracles on
// random inputs, block sizes and worker counts; stops, read, close and worker
// failures, destruction mid-run and changed files end with every worker joined
// and every hash burnt.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <numeric>
#include <random>
#include <stdexcept>

#include <gtest/gtest.h>

#include "Oracles.h"
#include "hashes/DigestSet.h"
#include "hashes/Fused.h"
#include "hashes/HashEngine.h"
#include "road/DigestRoad.h"

namespace {

using hashes::Digest;
using hashes::HashRef;
using road::RoadError;
namespace fs = std::filesystem;

// Bytes in memory, handed out in random pieces; a regular file when `regular`.
class MemorySource : public platform::ByteSource {
 public:
  MemorySource(std::vector<std::uint8_t> data, bool regular, std::uint32_t seed)
      : data_(std::move(data)), regular_(regular), rng_(seed) {}

  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override {
    error.clear();
    if (onRead) onRead(at_);
    if (at_ >= failAt) {
      error = std::make_error_code(std::errc::io_error);
      return 0;
    }
    std::size_t n = std::min(size, data_.size() - at_);
    if (n > 1 && rng_() % 2) n = 1 + rng_() % n;  // short reads, as a pipe gives them
    std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(at_), n, buffer);
    at_ += n;
    return n;
  }
  void Close(std::error_code& error) override {
    ++closes;
    error = closeError;
  }
  std::optional<platform::FileStamp> Stamp(std::error_code& error) override {
    error.clear();
    if (!regular_) return std::nullopt;
    return platform::FileStamp{data_.size() + stampSizeExtra, 1 + stamps++ * stampTimeStep};
  }

  std::size_t failAt = SIZE_MAX;  // reads from this offset on fail
  std::error_code closeError;
  std::function<void(std::size_t)> onRead;  // called with the offset before every read
  std::uint64_t stampSizeExtra = 0;         // a stamp that claims more bytes than there are
  std::int64_t stampTimeStep = 0;           // a modification time that moves between stamps
  int stamps = 0, closes = 0;

 private:
  std::vector<std::uint8_t> data_;
  bool regular_;
  std::size_t at_ = 0;
  std::mt19937 rng_;
};

// A stream that never ends: only a stop ends a road on it.
class EndlessSource : public platform::ByteSource {
 public:
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override {
    error.clear();
    std::fill_n(buffer, size, std::uint8_t{0x5A});
    return size;
  }
  void Close(std::error_code& error) override { error.clear(); }
};

// A hash that counts what it is given and can throw partway.
struct ProbeHash {
  static constexpr std::size_t kDigestSize = 8;
  void Init() {
    initialized = true;
    bytes = 0;
  }
  void Update(const std::uint8_t*, std::uint32_t size) {
    bytes += size;
    if (bytes > throwAfter) {
      if (systemError) throw std::system_error(systemError);
      throw std::runtime_error("probe");
    }
  }
  void UpdateStr(std::string_view text) {
    Update(reinterpret_cast<const std::uint8_t*>(text.data()),
           static_cast<std::uint32_t>(text.size()));
  }
  void Final(std::uint8_t* digest) {
    for (std::size_t i = 0; i < kDigestSize; ++i) digest[i] = std::uint8_t(bytes >> (8 * i));
    Burn();
  }
  void Burn() {
    initialized = false;
    bytes = 0;
    ++burns;
  }

  bool initialized = false;
  std::uint64_t bytes = 0;
  std::uint64_t throwAfter = UINT64_MAX;
  std::error_code systemError;
  int burns = 0;
};

std::vector<std::uint8_t> RandomBytes(std::size_t size, std::mt19937& rng) {
  std::vector<std::uint8_t> bytes(size);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

// Every digest of the family, each as a live object.
struct TenHashes {
  TenHashes() {
    for (const auto& algorithm : hashes::DisplayOrder()) {
      owned.push_back(algorithm.create());
      refs.push_back(owned.back().ref);
    }
  }
  std::vector<hashes::OwnedHash> owned;
  std::vector<HashRef> refs;
};

TEST(DigestRoad, AgreesWithTheSequentialRoadAndTheOracles) {
  std::mt19937 rng(9);
  TenHashes ten;
  const auto algorithms = hashes::DisplayOrder();
  std::vector<const hashes::DigestAlgorithm*> list;
  for (const auto& a : algorithms) list.push_back(&a);
  const std::size_t edgeSizes[] = {0, 1, 4095, 4096, 4097, 65536, 262143, 262144, 262145};
  for (int round = 0; round < 24; ++round) {
    road::RoadOptions options;
    options.blockSize = 4096 + rng() % (300 * 1024);
    options.ringBlocks = 2 + rng() % 7;
    options.maxWorkers = static_cast<unsigned>(1 + rng() % 11);
    if (rng() % 2) options.costs = road::RelativeCosts(list);
    const std::size_t size = round < 9 ? edgeSizes[round] : rng() % (1536 * 1024);
    const auto message = RandomBytes(size, rng);
    const bool regular = rng() % 2;
    SCOPED_TRACE(testing::Message() << "size " << size << ", block " << options.blockSize
                                    << ", ring " << options.ringBlocks << ", workers "
                                    << options.maxWorkers << (regular ? ", file" : ", stream"));

    MemorySource source(message, regular, static_cast<std::uint32_t>(rng()));
    std::vector<Digest> road;
    ASSERT_FALSE(road::DigestOnRoad(source, ten.refs, road, options));
    EXPECT_EQ(source.closes, 1);

    MemorySource again(message, regular, static_cast<std::uint32_t>(rng()));
    std::vector<Digest> sequential;
    ASSERT_FALSE(hashes::DigestSource(again, ten.refs, sequential));
    ASSERT_EQ(road.size(), algorithms.size());
    for (std::size_t i = 0; i < algorithms.size(); ++i) {
      EXPECT_EQ(hashes::DigestToHex(road[i]), hashes::DigestToHex(sequential[i]))
          << algorithms[i].name;
      const auto oracle = testing_hashes::Oracles().find(std::string(algorithms[i].name));
      if (oracle != testing_hashes::Oracles().end()) {
        EXPECT_EQ(hashes::DigestToHex(road[i]), hashes::DigestToHex(oracle->second(message)))
            << algorithms[i].name;
      }
    }
  }
}

// Many files through one slot and one pool, as digestsum's job slots take
// them: sizes at the edges of a block (the inline road's limit) and of the
// ring, pools of 1 to 16 threads and one that cannot start any; every file
// gives the sequential road's digests, and the slot keeps none of its bytes.
TEST(DigestRoad, OneSlotAndOnePoolServeFilesOfEverySize) {
  std::mt19937 rng(10);
  TenHashes ten;
  std::vector<const hashes::DigestAlgorithm*> list;
  for (const auto& a : hashes::DisplayOrder()) list.push_back(&a);
  const auto noThread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  for (const unsigned threads : {0u, 1u, 3u, 16u}) {
    road::WorkerPool pool(std::max(1u, threads),
                          threads ? road::WorkerPool::ThreadStarter{} : noThread);
    road::RoadSlot slot;
    for (int round = 0; round < 20; ++round) {
      road::RoadOptions options;
      options.blockSize = 4096 * (1 + rng() % 48);
      if (round % 4 == 0) options.blockSize = road::kRoadBlockSize;
      options.ringBlocks = 2 + rng() % 7;
      options.maxWorkers = static_cast<unsigned>(1 + rng() % 11);
      options.costs = road::RelativeCosts(list);
      options.slot = &slot;
      options.pool = &pool;
      const std::size_t block = options.blockSize;
      const std::size_t sizes[] = {0,         1,         block - 1,     block,
                                   block + 1, 2 * block, 5 * block + 3, rng() % (3 * block)};
      const std::size_t size = sizes[round % std::size(sizes)];
      const auto message = RandomBytes(size, rng);
      const bool regular = rng() % 4 != 0;
      SCOPED_TRACE(testing::Message() << threads << " threads, size " << size << ", block " << block
                                      << ", ring " << options.ringBlocks << ", groups "
                                      << options.maxWorkers << (regular ? ", file" : ", stream"));
      MemorySource source(message, regular, static_cast<std::uint32_t>(rng()));
      std::vector<Digest> road;
      ASSERT_FALSE(road::DigestOnRoad(source, ten.refs, road, options));
      MemorySource again(message, regular, 1);
      std::vector<Digest> sequential;
      ASSERT_FALSE(hashes::DigestSource(again, ten.refs, sequential));
      EXPECT_EQ(road, sequential);
      for (std::size_t i = 0; i < slot.Blocks(); ++i) {
        const std::uint8_t* bytes = slot.Block(i);
        EXPECT_TRUE(
            std::all_of(bytes, bytes + slot.BlockSize(), [](std::uint8_t b) { return b == 0; }))
            << "block " << i << " not wiped";
      }
    }
    EXPECT_LE(slot.Blocks(), road::kRoadRingBlocks);
    if (threads == 0) {
      EXPECT_EQ(pool.Threads(), 0u);
    }
  }
}

// The pool: hand-offs go only to free threads, queued work runs, and a pool
// whose threads cannot start says so instead of taking the work.
TEST(WorkerPool, HandsOffOnlyToFreeThreadsAndRunsWhatItQueued) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> firstRuns, secondRuns, queuedRan;
  road::WorkerPool pool(2);  // after what its tasks use: it joins them first
  ASSERT_TRUE(pool.TryHandOff([&firstRuns, released] {
    firstRuns.set_value();
    released.wait();
  }));
  ASSERT_TRUE(pool.TryHandOff([&secondRuns, released] {
    secondRuns.set_value();
    released.wait();
  }));
  firstRuns.get_future().wait();
  secondRuns.get_future().wait();
  EXPECT_FALSE(pool.TryHandOff([] {}));  // both busy, no third thread
  EXPECT_TRUE(pool.Submit([&] { queuedRan.set_value(); }));
  release.set_value();
  queuedRan.get_future().wait();
  EXPECT_EQ(pool.Threads(), 2u);

  int starts = 0;
  std::promise<void> oneRan;
  road::WorkerPool failing(4, [&](std::function<void()> body) -> std::thread {
    if (++starts > 1)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  });
  EXPECT_TRUE(failing.Submit([&] { oneRan.set_value(); }));
  oneRan.get_future().wait();
  EXPECT_EQ(failing.Threads(), 1u);  // the second start failed: one thread serves

  road::WorkerPool none(4, [](std::function<void()>) -> std::thread { throw std::bad_alloc(); });
  EXPECT_FALSE(none.TryHandOff([] {}));
  EXPECT_FALSE(none.Submit([] {}));
}

TEST(DigestRoad, PlansShareTheCostFairly) {
  std::vector<const hashes::DigestAlgorithm*> list;
  for (const auto& a : hashes::DisplayOrder()) list.push_back(&a);
  const auto costs = road::RelativeCosts(list);
  const double total = std::accumulate(costs.begin(), costs.end(), 0.0);
  const double costliest = *std::max_element(costs.begin(), costs.end());
  for (const unsigned workers : {1u, 2u, 3u, 4u, 7u, 10u, 15u}) {
    const auto plan = road::PlanWorkers(costs, costs.size(), workers);
    ASSERT_EQ(plan.size(), std::min<std::size_t>(workers, costs.size()));
    std::vector<int> seen(costs.size());
    double heaviest = 0;
    for (const auto& group : plan) {
      ASSERT_FALSE(group.empty());
      double load = 0;
      for (const std::size_t i : group) {
        ++seen[i];
        load += costs[i];
      }
      heaviest = std::max(heaviest, load);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), std::ptrdiff_t(costs.size()));
    // The greedy plan is never worse than the fair share plus one algorithm.
    EXPECT_LE(heaviest, std::max(costliest, total / double(plan.size()) + costliest)) << workers;
    if (workers == 2) {
      EXPECT_LE(heaviest, total / 2 + 0.5) << "two workers: nearly halves";
    }
  }
}

// Workers on neighbouring cores must not share a cache line through their hash
// objects: every object the factories make starts a line of its own.
TEST(DigestRoad, HashObjectsStartCacheLinesOfTheirOwn) {
  std::vector<hashes::OwnedHash> owned;
  for (int round = 0; round < 3; ++round) {
    for (const auto& algorithm : hashes::DisplayOrder()) {
      owned.push_back(algorithm.create());
      const auto address = reinterpret_cast<std::uintptr_t>(owned.back().object.get());
      EXPECT_EQ(address % hashes::kHashObjectAlignment, 0u) << algorithm.name;
    }
  }
}

TEST(DigestRoad, ReportsProgressWithTheTotalOfAFile) {
  std::mt19937 rng(1);
  const auto message = RandomBytes(3 * 1024 * 1024 + 5, rng);
  for (const bool regular : {true, false}) {
    MemorySource source(message, regular, 7);
    ProbeHash probe;
    const HashRef refs[] = {HashRef(probe)};
    std::vector<road::RoadProgress> seen;
    road::RoadOptions options;
    options.blockSize = 64 * 1024;
    options.progressInterval = std::chrono::milliseconds(0);
    options.progress = [&](const road::RoadProgress& p) { seen.push_back(p); };
    std::vector<Digest> digests;
    ASSERT_FALSE(road::DigestOnRoad(source, refs, digests, options));
    ASSERT_GE(seen.size(), 2u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1].done, seen[i].done);
    EXPECT_EQ(seen.back().done, message.size());
    EXPECT_EQ(seen.back().total,
              regular ? std::optional<std::uint64_t>(message.size()) : std::nullopt);
    EXPECT_EQ(digests.at(0)[0], std::uint8_t(message.size()));
  }
}

// Failures that the road must report with no digest and every hash burnt.
TEST(DigestRoad, FailuresBurnEveryHashAndGiveTheirCause) {
  std::mt19937 rng(3);
  const auto message = RandomBytes(2 * 1024 * 1024, rng);
  struct Case {
    const char* what;
    std::function<void(MemorySource&, std::vector<ProbeHash>&)> arrange;
    std::error_code cause;
  };
  const Case cases[] = {
      {"read error mid-run", [](MemorySource& s, auto&) { s.failAt = 700 * 1024; },
       std::make_error_code(std::errc::io_error)},
      {"close error",
       [](MemorySource& s, auto&) { s.closeError = std::make_error_code(std::errc::io_error); },
       std::make_error_code(std::errc::io_error)},
      {"system error in a worker",
       [](MemorySource&, auto& probes) {
         probes[2].throwAfter = 300 * 1024;
         probes[2].systemError = std::make_error_code(std::errc::no_space_on_device);
       },
       std::make_error_code(std::errc::no_space_on_device)},
      {"other exception in a worker", [](MemorySource&, auto& probes) { probes[0].throwAfter = 0; },
       RoadError::kWorkerFailed},
      {"file ends before its size", [](MemorySource& s, auto&) { s.stampSizeExtra = 1; },
       RoadError::kFileChanged},
      {"modification time moved", [](MemorySource& s, auto&) { s.stampTimeStep = 1; },
       RoadError::kFileChanged},
  };
  for (const Case& c : cases) {
    for (const unsigned workers : {1u, 2u, 5u}) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << workers << " workers");
      MemorySource source(message, true, 11);
      std::vector<ProbeHash> probes(5);
      c.arrange(source, probes);
      std::vector<HashRef> refs;
      for (auto& p : probes) refs.emplace_back(p);
      road::RoadOptions options;
      options.maxWorkers = workers;
      options.blockSize = 128 * 1024;
      std::vector<Digest> digests(1);
      EXPECT_EQ(road::DigestOnRoad(source, refs, digests, options), c.cause);
      EXPECT_TRUE(digests.empty());
      EXPECT_EQ(source.closes, 1);
      for (const auto& p : probes) {
        EXPECT_FALSE(p.initialized);
        EXPECT_EQ(p.burns, 1);
      }
    }
  }
}

TEST(DigestRoad, RealHashesAreBurntOnAFailure) {
  std::mt19937 rng(4);
  MemorySource source(RandomBytes(1024 * 1024, rng), false, 1);
  source.failAt = 500 * 1024;
  TenHashes ten;
  std::vector<Digest> digests;
  EXPECT_EQ(road::DigestOnRoad(source, ten.refs, digests),
            std::make_error_code(std::errc::io_error));
  // A burnt object and a new one are the same contents: compare with a fresh one.
  for (std::size_t i = 0; i < ten.owned.size(); ++i) {
    auto fresh = hashes::DisplayOrder()[i].create();
    Digest a(ten.refs[i].DigestSize()), b(a.size());
    ten.refs[i].Final(a.data());
    fresh.ref.Final(b.data());
    EXPECT_EQ(a, b) << hashes::DisplayOrder()[i].name;
  }
}

// A stop at a random moment: from inside a read, or from another thread once
// the road has shown some progress.
TEST(DigestRoad, StopsAtRandomMomentsEndCleanly) {
  std::mt19937 rng(5);
  const auto message = RandomBytes(4 * 1024 * 1024, rng);
  for (int round = 0; round < 12; ++round) {
    std::stop_source stop;
    MemorySource source(message, true, static_cast<std::uint32_t>(rng()));
    const std::size_t stopAt = rng() % message.size();
    source.onRead = [&](std::size_t at) {
      if (at >= stopAt) stop.request_stop();
    };
    std::vector<ProbeHash> probes(1 + rng() % 10);
    std::vector<HashRef> refs;
    for (auto& p : probes) refs.emplace_back(p);
    road::RoadOptions options;
    options.maxWorkers = static_cast<unsigned>(1 + rng() % 10);
    options.blockSize = 4096 * (1 + rng() % 64);
    std::vector<Digest> digests;
    EXPECT_EQ(road::DigestOnRoad(source, refs, digests, options, stop.get_token()),
              RoadError::kStopped);
    EXPECT_TRUE(digests.empty());
    for (const auto& p : probes) EXPECT_FALSE(p.initialized);
  }
  for (int round = 0; round < 6; ++round) {
    EndlessSource endless;
    ProbeHash probes[3];
    const HashRef refs[] = {HashRef(probes[0]), HashRef(probes[1]), HashRef(probes[2])};
    std::promise<void> going;
    int reports = 0;
    const int wanted = 1 + static_cast<int>(rng() % 5);
    road::RoadOptions options;
    options.progressInterval = std::chrono::milliseconds(0);
    options.progress = [&](const road::RoadProgress&) {
      if (++reports == wanted) going.set_value();
    };
    std::stop_source stop;
    std::vector<Digest> digests;
    auto result = std::async(std::launch::async, [&] {
      return road::DigestOnRoad(endless, refs, digests, options, stop.get_token());
    });
    going.get_future().wait();
    stop.request_stop();
    EXPECT_EQ(result.get(), RoadError::kStopped);
    for (const auto& p : probes) EXPECT_FALSE(p.initialized);
  }
}

// A pipe that its writer keeps open and silent: the reader must not hang in read.
TEST(DigestRoad, StopsWhileAPipeHasNothingToRead) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  TenHashes ten;
  std::stop_source stop;
  std::vector<Digest> digests;
  std::promise<void> waiting;
  road::RoadOptions options;
  options.progressInterval = std::chrono::milliseconds(0);
  bool told = false;
  options.progress = [&](const road::RoadProgress& p) {
    EXPECT_EQ(p.done, 0u);
    EXPECT_FALSE(p.total);
    if (!told) waiting.set_value();
    told = true;
  };
  auto result = std::async(std::launch::async, [&] {
    return road::DigestFileOnRoad("/proc/self/fd/" + std::to_string(fds[0]), ten.refs, digests,
                                  options, stop.get_token());
  });
  waiting.get_future().wait();  // the road waits on the pipe and says so
  stop.request_stop();
  EXPECT_EQ(result.get(), RoadError::kStopped);
  EXPECT_TRUE(digests.empty());
  close(fds[0]);
  close(fds[1]);
}

TEST(DigestRoad, OwnThreadGivesTheDigestsOrStopsWhenDestroyed) {
  std::mt19937 rng(6);
  const auto message = RandomBytes(1024 * 1024 + 3, rng);
  {
    TenHashes ten;
    road::DigestRoad road(std::make_unique<MemorySource>(message, true, 2), ten.refs);
    std::vector<Digest> digests, expected;
    ASSERT_FALSE(road.Wait(digests));
    MemorySource again(message, true, 3);
    ASSERT_FALSE(hashes::DigestSource(again, ten.refs, expected));
    EXPECT_EQ(digests, expected);
  }
  for (int round = 0; round < 4; ++round) {
    ProbeHash probes[4];
    std::vector<HashRef> refs(std::begin(probes), std::end(probes));
    std::promise<void> going;
    bool told = false;
    road::RoadOptions options;
    options.progressInterval = std::chrono::milliseconds(0);
    options.progress = [&](const road::RoadProgress&) {
      if (!told) going.set_value();
      told = true;
    };
    auto road =
        std::make_unique<road::DigestRoad>(std::make_unique<EndlessSource>(), refs, options);
    going.get_future().wait();
    road.reset();  // stops it and joins its threads
    for (const auto& p : probes) EXPECT_FALSE(p.initialized);
  }
  {
    ProbeHash probe;
    road::DigestRoad road(std::make_unique<EndlessSource>(), {HashRef(probe)});
    road.RequestStop();
    std::vector<Digest> digests;
    EXPECT_EQ(road.Wait(digests), RoadError::kStopped);
    EXPECT_TRUE(digests.empty());
  }
}

// A real file cut short while the road reads it: fstat sees the change.
TEST(DigestRoad, AFileTruncatedWhileReadIsAnError) {
  const fs::path path = fs::temp_directory_path() / ("road-truncated-" + std::to_string(getpid()));
  {
    std::mt19937 rng(8);
    const auto bytes = RandomBytes(4 * 1024 * 1024, rng);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  // The file through a wrapper that truncates it after the first read.
  class Truncating : public platform::ByteSource {
   public:
    Truncating(const fs::path& p, std::error_code& error)
        : path_(p), file_(platform::InputFile::Open(p, error)) {}
    std::size_t Read(std::uint8_t* b, std::size_t n, std::error_code& e) override {
      const std::size_t got = file_->Read(b, n, e);
      if (!cut_) fs::resize_file(path_, 1024 * 1024);
      cut_ = true;
      return got;
    }
    void Close(std::error_code& e) override { file_->Close(e); }
    std::optional<platform::FileStamp> Stamp(std::error_code& e) override {
      return file_->Stamp(e);
    }

   private:
    fs::path path_;
    std::unique_ptr<platform::InputFile> file_;
    bool cut_ = false;
  };
  std::error_code error;
  Truncating source(path, error);
  ASSERT_FALSE(error);
  TenHashes ten;
  std::vector<Digest> digests;
  const auto cause = road::DigestOnRoad(source, ten.refs, digests);
  EXPECT_EQ(cause, RoadError::kFileChanged);
  EXPECT_EQ(cause.message(), "file changed while it was read");
  EXPECT_TRUE(digests.empty());
  fs::remove(path);
}

// A small file is read up to the size of the stamp taken before: one that grew
// since (by a few bytes, or past the block) is a change all the same.
TEST(DigestRoad, ASmallFileThatGrewAfterItsStampIsAChange) {
  const fs::path path = fs::temp_directory_path() / ("road-grown-" + std::to_string(getpid()));
  for (const std::size_t more : {std::size_t{1}, std::size_t{200 * 1024}}) {
    SCOPED_TRACE(more);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(1000, 'a');
    std::error_code error;
    auto file = platform::InputFile::Open(path, error);
    ASSERT_TRUE(file);
    road::RoadOptions options;
    options.blockSize = 128 * 1024;
    options.stamp = file->Stamp(error);
    ASSERT_TRUE(options.stamp);
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(more, 'b');
    TenHashes ten;
    std::vector<Digest> digests;
    EXPECT_EQ(road::DigestOnRoad(*file, ten.refs, digests, options), RoadError::kFileChanged);
    EXPECT_TRUE(digests.empty());
  }
  fs::remove(path);
}

// The ten digests' plan: fused pairs on fewer workers than digests, each hash
// in exactly one unit, the pairs in their compression's order; one hash a
// worker when there are workers enough.
TEST(FusedOnTheRoad, PairsOnlyWhenWorkersAreFewerThanHashes) {
  std::vector<hashes::OwnedHash> owned;
  std::vector<hashes::HashRef> refs;
  std::vector<const hashes::DigestAlgorithm*> rows;
  for (const auto& algorithm : hashes::DefaultSet()) {
    owned.push_back(algorithm.create());
    refs.push_back(owned.back().ref);
    rows.push_back(&algorithm);
  }
  const auto costs = road::RelativeCosts(rows);
  for (unsigned workers : {1u, 2u, 4u, 10u, 15u}) {
    const auto plan = road::PlanUnits(refs, costs, workers);
    EXPECT_EQ(plan.size(), std::min<std::size_t>(workers, refs.size()));
    std::vector<int> seen(refs.size(), 0);
    std::size_t pairs = 0;
    for (const auto& group : plan) {
      EXPECT_FALSE(group.empty());
      for (const auto& unit : group) {
        ++seen[static_cast<std::size_t>(unit.first - refs.data())];
        if (unit.fused) {
          ++pairs;
          ++seen[static_cast<std::size_t>(unit.second - refs.data())];
          EXPECT_EQ(unit.first->Choice(), unit.fused->first);
          EXPECT_EQ(unit.second->Choice(), unit.fused->second);
        }
      }
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
    // Never a busier worker than the plan without fused pairs.
    const auto costOf = [&](const hashes::HashRef* hash) {
      return costs[static_cast<std::size_t>(hash - refs.data())];
    };
    double busiest = 0, busiestApart = 0;
    for (const auto& group : plan) {
      double load = 0;
      for (const auto& unit : group) {
        load += unit.fused ? unit.fused->share * (costOf(unit.first) + costOf(unit.second))
                           : costOf(unit.first);
      }
      busiest = std::max(busiest, load);
    }
    for (const auto& indices : road::PlanWorkers(costs, refs.size(), workers)) {
      double load = 0;
      for (const std::size_t i : indices) load += costs[i];
      busiestApart = std::max(busiestApart, load);
    }
    EXPECT_LE(busiest, busiestApart + 1e-9) << workers << " workers";
    std::size_t runnable = 0;
    for (const auto& fused : hashes::FusedCompressions()) runnable += fused.available() ? 1 : 0;
    if (workers >= refs.size() || hashes::PortableForced())
      EXPECT_EQ(pairs, 0u) << workers << " workers";
    else if (workers == 1)
      EXPECT_EQ(pairs, runnable) << "one worker takes every pair that pays";
    else
      EXPECT_LE(pairs, runnable) << workers << " workers";
  }
}

}  // namespace
