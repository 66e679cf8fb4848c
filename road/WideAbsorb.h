// The road's hook for digests whose work splits (HashRef::Wide: BLAKE3's chunk
// tree): they take each block whole, their pieces spread over the worker
// pool's free threads, while the others take it piece by piece (DigestRoad.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <system_error>

#include "hashes/DigestSet.h"
#include "hashes/Fanout.h"
#include "platform/ByteSource.h"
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

// The wide road of a regular file: when its one hash is wide, the file is
// larger than kWideFileBytes, the source reads by position and the pool's
// threads share the reader's descriptors (no tables of their own: digestsum
// -c, -r and many names give them some), the pool's threads read and hash its
// pieces themselves (Blake3Hash::UpdateFrom), so that the copy out of the
// page cache is shared out as well as the hashing.
inline constexpr std::uint64_t kWideFileBytes = 8 << 20;
bool WideFileApplies(const platform::ByteSource& source, std::span<const hashes::HashRef> hashes,
                     const platform::FileStamp& before, const WorkerPool& pool);
// The file through the hash, `slice` bytes between calls of `goOn` (with the
// bytes done so far; false stops the road), then the check that it ended
// where its stamp said and that the stamp did not change. The cause of a
// failure, or nothing.
std::error_code DigestWideFile(platform::ByteSource& source, const hashes::HashRef& hash,
                               const platform::FileStamp& before, WorkerPool& pool,
                               const std::function<bool(std::uint64_t done)>& goOn);

}  // namespace road
