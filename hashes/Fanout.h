// A way of running many independent pieces of one job at once, which a digest
// whose work splits (BLAKE3's chunk tree) takes from its caller: the road gives
// one that spreads the pieces over its pool's free threads (road/WideAbsorb.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace hashes {

class Fanout {
 public:
  using Body = void (*)(void* context, std::size_t i);
  // Runs body(context, i) once for every i < count, on the caller's thread and
  // on whatever others it has, in any order; returns when every one has run.
  // The bodies must not throw.
  virtual void ForEach(std::size_t count, Body body, void* context) const = 0;

 protected:
  ~Fanout() = default;
};

// The bytes of a run, read where they lie by their position from its start,
// from any thread at once (the road's reads of a file by position).
class SpanReader {
 public:
  // Fills `buffer` with the `size` bytes at `offset`; false when it cannot,
  // and the reader keeps why.
  virtual bool Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) const = 0;

 protected:
  ~SpanReader() = default;
};

// Everything on the caller's thread, in order.
class SerialFanout final : public Fanout {
 public:
  void ForEach(std::size_t count, Body body, void* context) const override {
    for (std::size_t i = 0; i < count; ++i) body(context, i);
  }
};

}  // namespace hashes
