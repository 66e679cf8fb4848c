// The parallel road over 64 MiB in memory with all ten digests: the read block
// size and the ring's length (how kRoadBlockSize and kRoadRingBlocks were
// chosen), and the number of workers, next to the sequential road.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "hashes/DigestSet.h"
#include "road/DigestRoad.h"

namespace {

constexpr std::size_t kMessage = 64 * 1024 * 1024;

const std::vector<std::uint8_t>& Message() {
  static const std::vector<std::uint8_t> message = [] {
    std::vector<std::uint8_t> bytes(kMessage);
    std::mt19937 rng(1);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    return bytes;
  }();
  return message;
}

// A page-cached file, as far as the road can tell: a copy per read, a known size.
class MemoryFile : public platform::ByteSource {
 public:
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override {
    error.clear();
    const std::size_t n = std::min(size, Message().size() - at_);
    std::memcpy(buffer, Message().data() + at_, n);
    at_ += n;
    return n;
  }
  void Close(std::error_code& error) override { error.clear(); }
  std::optional<platform::FileStamp> Stamp(std::error_code& error) override {
    error.clear();
    return platform::FileStamp{Message().size(), 1};
  }

 private:
  std::size_t at_ = 0;
};

struct Ten {
  Ten() {
    for (const auto& algorithm : hashes::DisplayOrder()) {
      owned.push_back(algorithm.create());
      refs.push_back(owned.back().ref);
      list.push_back(&algorithm);
    }
  }
  std::vector<hashes::OwnedHash> owned;
  std::vector<hashes::HashRef> refs;
  std::vector<const hashes::DigestAlgorithm*> list;
};

// Arguments: block size in KiB, ring blocks, workers (0: one per digest).
void BM_Road(benchmark::State& state) {
  Ten ten;
  road::RoadOptions options;
  options.blockSize = static_cast<std::size_t>(state.range(0)) * 1024;
  options.ringBlocks = static_cast<std::size_t>(state.range(1));
  options.maxWorkers = static_cast<unsigned>(state.range(2));
  options.costs = road::RelativeCosts(ten.list);
  Message();
  for (auto _ : state) {
    MemoryFile file;
    std::vector<hashes::Digest> digests;
    if (road::DigestOnRoad(file, ten.refs, digests, options)) state.SkipWithError("road failed");
    benchmark::DoNotOptimize(digests.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}
BENCHMARK(BM_Road)
    ->ArgNames({"KiB", "ring", "workers"})
    ->ArgsProduct({{16, 64, 256, 1024, 4096}, {4, 8, 16}, {0}})
    ->Args({256, 8, 1})
    ->Args({256, 8, 2})
    ->Args({256, 8, 5})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SequentialRoad(benchmark::State& state) {
  Ten ten;
  Message();
  for (auto _ : state) {
    MemoryFile file;
    std::vector<hashes::Digest> digests;
    hashes::DigestSource(file, ten.refs, digests, 64 * 1024);
    benchmark::DoNotOptimize(digests.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kMessage));
}
BENCHMARK(BM_SequentialRoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
