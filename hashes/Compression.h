// The compressions of one digest and the run-time choice among them. Each
// algorithm lists its compression functions, portable first and then the ones
// on CPU extensions; at start-up the last one this CPU can run is chosen, or the
// portable one when DIGESTPAD_CPU=portable. The engine reaches the chosen one
// through one function pointer per block.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/SecureWipe.h"

namespace hashes {

// One way to compress one block: a short name ("portable", "sha-ni"), whether
// this CPU can run it, and the function, which keeps Compress's contract.
// `blocks`, where given, does the same for `count` whole blocks of the caller's
// data: each block is copied into `buffer` and compressed from there, the state
// stays in registers between blocks, and `buffer` is zero at the end.
template <class Word>
struct Compression {
  std::string_view name;
  bool (*supported)();
  void (*fn)(Word* state, const std::uint8_t* block);
  void (*blocks)(Word* state, std::uint8_t* buffer, const std::uint8_t* data,
                 std::size_t count) = nullptr;
};

inline bool AlwaysSupported() {
  return true;
}

// True when the environment asks for the portable code everywhere.
bool PortableForced();

// The word-size-free view of one algorithm's list and choice, for --version,
// the tests and the benchmarks.
class CompressionPaths {
 public:
  virtual std::size_t Count() const = 0;
  virtual std::string_view Name(std::size_t i) const = 0;
  virtual bool Supported(std::size_t i) const = 0;
  virtual std::size_t Chosen() const = 0;
  // Sends the following blocks through path i, which this CPU must support;
  // false (and no change) otherwise. For tests and benchmarks.
  virtual bool Use(std::size_t i) = 0;
  // Back to the choice made at start-up.
  virtual void UseStartUpChoice() = 0;

  std::string_view ChosenName() const { return Name(Chosen()); }

 protected:
  ~CompressionPaths() = default;
};

template <class Word>
class CompressionChoice final : public CompressionPaths {
 public:
  using Fn = void (*)(Word*, const std::uint8_t*);
  using BlocksFn = void (*)(Word*, std::uint8_t*, const std::uint8_t*, std::size_t);

  // Constant-initialised with the portable path, so that a digest computed
  // before the start-up choice (another file's static initialiser) is still right.
  constexpr explicit CompressionChoice(std::span<const Compression<Word>> list)
      : list_(list), fn_(list[0].fn), blocks_(list[0].blocks) {}

  void operator()(Word* state, const std::uint8_t* block) const {
    fn_.load(std::memory_order_relaxed)(state, block);
  }

  // `count` whole blocks through `buffer`, which is zero afterwards.
  void Blocks(Word* state, std::uint8_t* buffer, const std::uint8_t* data, std::size_t count,
              std::size_t blockSize) const {
    if (const auto blocks = blocks_.load(std::memory_order_relaxed)) {
      blocks(state, buffer, data, count);
      return;
    }
    const auto fn = fn_.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i, data += blockSize) {
      std::memcpy(buffer, data, blockSize);
      fn(state, buffer);
    }
    platform::SecureWipe(buffer, blockSize);
  }

  // The start-up choice; the algorithm's file calls it from a static initialiser.
  bool Choose() {
    std::size_t best = 0;
    if (!PortableForced()) {
      for (std::size_t i = 1; i < list_.size(); ++i) {
        if (list_[i].supported()) best = i;
      }
    }
    startUp_ = best;
    Set(best);
    return true;
  }

  std::size_t Count() const override { return list_.size(); }
  std::string_view Name(std::size_t i) const override { return list_[i].name; }
  bool Supported(std::size_t i) const override { return i < list_.size() && list_[i].supported(); }
  std::size_t Chosen() const override { return chosen_.load(std::memory_order_relaxed); }
  bool Use(std::size_t i) override {
    if (!Supported(i)) return false;
    Set(i);
    return true;
  }
  void UseStartUpChoice() override { Set(startUp_); }

 private:
  void Set(std::size_t i) {
    chosen_.store(i, std::memory_order_relaxed);
    fn_.store(list_[i].fn, std::memory_order_relaxed);
    blocks_.store(list_[i].blocks, std::memory_order_relaxed);
  }

  std::span<const Compression<Word>> list_;
  std::atomic<Fn> fn_;
  std::atomic<BlocksFn> blocks_;
  std::atomic<std::size_t> chosen_{0};
  std::size_t startUp_ = 0;
};

// The compressions of every digest by its command-line name, in the window's
// display order.
struct AlgorithmPaths {
  std::string_view name;
  CompressionPaths* paths;
};
std::span<const AlgorithmPaths> AllCompressionPaths();
// Null for an unknown name.
CompressionPaths* CompressionPathsOf(std::string_view name);
// "md4=portable sha1=sha-ni ...": the chosen path of every digest.
std::string ChosenPathsText();

}  // namespace hashes
