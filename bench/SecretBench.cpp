// What the secret buffer's locked pages cost: a pass phrase's worth and one of
// cloakcrypt's 64 KiB pieces taken, filled and wiped, next to the same on a
// plain heap block wiped alike. Run with --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/SecretBytes.h"
#include "platform/SecureWipe.h"

namespace {

void LockedPages(benchmark::State& state) {
  const std::string bytes(static_cast<std::size_t>(state.range(0)), 's');
  for (auto _ : state) {
    platform::SecretBytes secret;
    secret.Assign(bytes);
    benchmark::DoNotOptimize(secret.data());
  }
}

void PlainHeap(benchmark::State& state) {
  const std::string bytes(static_cast<std::size_t>(state.range(0)), 's');
  for (auto _ : state) {
    auto block = std::make_unique<std::uint8_t[]>(bytes.size());
    std::memcpy(block.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(block.get());
    platform::SecureWipe(block.get(), bytes.size());
  }
}

BENCHMARK(LockedPages)->Arg(32)->Arg(64 * 1024);
BENCHMARK(PlainHeap)->Arg(32)->Arg(64 * 1024);

}  // namespace
