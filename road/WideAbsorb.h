// The road's hook for digests whose work splits (HashRef::Wide: BLAKE3's chunk
// tree): they take each block whole, their pieces spread over the worker
// pool's free threads, while the others take it piece by piece (DigestRoad.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "hashes/DigestSet.h"
#include "hashes/Fanout.h"
#include "road/WorkerPool.h"

namespace road {

// A Fanout on a worker pool: the caller's thread works too, and every free
// thread of the pool (or one it may start) helps; threads busy with other
// files are not waited for.
class PoolFanout final : public hashes::Fanout {
 public:
  explicit PoolFanout(WorkerPool& pool) : pool_(pool) {}
  void ForEach(std::size_t count, Body body, void* context) const override;

 private:
  WorkerPool& pool_;
};

// Where `hash` is wide: it absorbs the `size` bytes in one UpdateWide on
// `pool`, and true. Otherwise false, and nothing done.
bool AbsorbWide(const hashes::HashRef& hash, const std::uint8_t* data, std::size_t size,
                WorkerPool& pool);

}  // namespace road
