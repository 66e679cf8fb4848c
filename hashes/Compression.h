// The compressions of one digest and the run-time choice among them. Each
// algorithm's traits give its portable Compress; the target's folder lists the
// ones on CPU extensions (hashes/x86/CpuCompressions.h), and the engine owns the
// list, portable first, and the choice (HashEngine.h). At start-up the last one
// this CPU can run is chosen, or the portable one when DIGESTPAD_CPU=portable.
// The engine reaches the chosen one through one function pointer per block; the
// family's rows point at the choice (`DigestAlgorithm::choice`).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "platform/SecureWipe.h"

namespace hashes {

// One way of running an algorithm's compression function: the portable one
// first, then any that use a CPU extension. `compress` absorbs one full block
// into the state words (32- or 64-bit, as the algorithm has them) and keeps
// Compress's contract. `blocks`, where given, does the same for `count` whole
// blocks of the caller's data: each block is copied into `buffer` and
// compressed from the data or from registers loaded from it, the state stays
// in registers between blocks where the compression can, and `buffer` is zero
// at the end.
struct Compression {
  std::string_view name;  // "portable", or the extension it needs
  bool (*available)();    // whether this machine can run it
  void (*compress)(void* state, const std::uint8_t* block);
  void (*blocks)(void* state, std::uint8_t* buffer, const std::uint8_t* data,
                 std::size_t count) = nullptr;
  // Its cost per byte on the scale of the family's nsPerByte, where it differs
  // from the portable code's (0: the same); for sharing out work between threads.
  double nsPerByte = 0;
};

inline bool AlwaysAvailable() {
  return true;
}

namespace detail {
template <class Word>
Word* StateWords(void (*)(Word*, const std::uint8_t*), void* state) {
  return static_cast<Word*>(state);
}
template <class Word>
Word* StateWords(void (*)(Word*, std::uint8_t*, const std::uint8_t*, std::size_t), void* state) {
  return static_cast<Word*>(state);
}
}  // namespace detail

// A compression on typed state words, in the list's untyped form.
template <auto Fn>
void Erased(void* state, const std::uint8_t* block) {
  Fn(detail::StateWords(Fn, state), block);
}
template <auto Fn>
void ErasedBlocks(void* state, std::uint8_t* buffer, const std::uint8_t* data, std::size_t count) {
  Fn(detail::StateWords(Fn, state), buffer, data, count);
}

// The compressions on CPU extensions of the algorithm with traits `Traits`,
// besides its portable Compress: none, unless the target's folder lists some
// (hashes/x86/CpuCompressions.h).
template <class Traits>
inline constexpr std::span<const Compression> kCpuCompressions = {};

// A compression over whole blocks for the lists (`blocks`): each block copied
// into the buffer as the engine's own loop does, but compressed from the
// caller's data, so that its loads do not wait on the copy's stores, and
// through a direct call. With another thread busy on the core MD5 ran 3 to 4 %
// faster so; with the core to itself, the same.
template <auto Fn, std::size_t kBlockSize>
void BlocksFromData(void* state, std::uint8_t* buffer, const std::uint8_t* data,
                    std::size_t count) {
  auto* words = detail::StateWords(Fn, state);
  for (; count > 0; --count, data += kBlockSize) {
    std::memcpy(buffer, data, kBlockSize);
    Fn(words, data);
  }
  platform::SecureWipe(buffer, kBlockSize);
}

// An algorithm's whole list: its portable Compress first (with the traits'
// own loop over whole blocks, `Blocks`, where they have one), then the others.
template <class Traits>
constexpr auto CompressionList() {
  constexpr std::span<const Compression> cpu = kCpuCompressions<Traits>;
  std::array<Compression, 1 + cpu.size()> list{};
  if constexpr (requires { Traits::Blocks; }) {
    list[0] = {"portable", AlwaysAvailable, Erased<Traits::Compress>, ErasedBlocks<Traits::Blocks>};
  } else {
    list[0] = {"portable", AlwaysAvailable, Erased<Traits::Compress>,
               BlocksFromData<Traits::Compress, Traits::Fields::kBlockSize>};
  }
  for (std::size_t i = 0; i < cpu.size(); ++i) list[1 + i] = cpu[i];
  return list;
}

// True when the environment asks for the portable code everywhere.
bool PortableForced();

// One algorithm's choice among its compressions.
class CompressionChoice {
 public:
  using Fn = void (*)(void*, const std::uint8_t*);
  using BlocksFn = void (*)(void*, std::uint8_t*, const std::uint8_t*, std::size_t);

  // Constant-initialised with the portable path, so that a digest computed
  // before the start-up choice (another file's static initialiser) is still right.
  constexpr explicit CompressionChoice(std::span<const Compression> list)
      : list_(list), fn_(list[0].compress), blocks_(list[0].blocks) {}

  void operator()(void* state, const std::uint8_t* block) const {
    fn_.load(std::memory_order_relaxed)(state, block);
  }

  // `count` whole blocks through `buffer`, which is zero afterwards.
  void Blocks(void* state, std::uint8_t* buffer, const std::uint8_t* data, std::size_t count,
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

  // The start-up choice; the engine calls it from a static initialiser.
  bool Choose() {
    std::size_t best = 0;
    if (!PortableForced()) {
      for (std::size_t i = 1; i < list_.size(); ++i) {
        if (list_[i].available()) best = i;
      }
    }
    startUp_ = best;
    Set(best);
    return true;
  }

  std::span<const Compression> List() const { return list_; }
  std::size_t Count() const { return list_.size(); }
  std::string_view Name(std::size_t i) const { return list_[i].name; }
  bool Available(std::size_t i) const { return i < list_.size() && list_[i].available(); }
  std::size_t Chosen() const { return chosen_.load(std::memory_order_relaxed); }
  std::string_view ChosenName() const { return Name(Chosen()); }

  // Sends the following blocks through path i, which this CPU must run; false
  // (and no change) otherwise. For tests and benchmarks.
  bool Use(std::size_t i) {
    if (!Available(i)) return false;
    Set(i);
    return true;
  }
  // Back to the choice made at start-up.
  void UseStartUpChoice() { Set(startUp_); }

 private:
  void Set(std::size_t i) {
    chosen_.store(i, std::memory_order_relaxed);
    fn_.store(list_[i].compress, std::memory_order_relaxed);
    blocks_.store(list_[i].blocks, std::memory_order_relaxed);
  }

  std::span<const Compression> list_;
  std::atomic<Fn> fn_;
  std::atomic<BlocksFn> blocks_;
  std::atomic<std::size_t> chosen_{0};
  std::size_t startUp_ = 0;
};

}  // namespace hashes
