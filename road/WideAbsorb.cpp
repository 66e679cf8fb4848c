#include "road/WideAbsorb.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/DescriptorTable.h"
#include "platform/Sync.h"
#include "road/DigestRoad.h"

namespace road {

void PoolFanout::ForEach(std::size_t count, Body body, void* context) const {
  if (count == 0) return;
  struct Shared {
    std::atomic<std::size_t> next{0};
    platform::Mutex mutex;
    platform::ConditionVariable done;
    std::size_t helpers = 0;  // handed off and not yet finished
  } shared;
  const auto work = [&shared, count, body, context] {
    for (std::size_t i; (i = shared.next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      body(context, i);
    }
  };
  // The caller and the helpers together as many as the pool's threads, the
  // CPUs: one more, and a helper put aside by the system holds up the end.
  const std::size_t want =
      std::min<std::size_t>(count - 1, pool_.MaxThreads() > 0 ? pool_.MaxThreads() - 1 : 0);
  for (std::size_t k = 0; k < want; ++k) {
    {
      std::lock_guard lock(shared.mutex);
      ++shared.helpers;
    }
    const bool handed = pool_.TryHandOff([&shared, work] {
      work();
      std::lock_guard lock(shared.mutex);
      if (--shared.helpers == 0) shared.done.notify_all();
    });
    if (!handed) {
      std::lock_guard lock(shared.mutex);
      --shared.helpers;
      break;
    }
  }
  work();
  // The helpers use `shared` until they have finished: wait for every one.
  std::unique_lock lock(shared.mutex);
  shared.done.wait(lock, [&shared] { return shared.helpers == 0; });
}

bool AbsorbWide(const hashes::HashRef& hash, const std::uint8_t* data, std::size_t size,
                WorkerPool& pool) {
  if (!hash.Wide()) return false;
  hash.UpdateWide(data, size, PoolFanout(pool));
  return true;
}

namespace {

// What the hash reads by position, from the slice at `base`; the first
// failure's cause kept (a short read: the file changed).
class SourceReader final : public hashes::SpanReader {
 public:
  explicit SourceReader(platform::ByteSource& source) : source_(source) {}
  bool Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) const override {
    std::error_code error;
    const std::size_t got = source_.ReadAt(base + offset, buffer, size, error);
    if (!error && got == size) return true;
    std::lock_guard lock(mutex_);
    if (!cause_) cause_ = error ? error : make_error_code(RoadError::kFileChanged);
    return false;
  }
  std::error_code Cause() const {
    std::lock_guard lock(mutex_);
    return cause_;
  }
  std::uint64_t base = 0;

 private:
  platform::ByteSource& source_;
  mutable platform::Mutex mutex_;
  mutable std::error_code cause_;
};

// Bytes between looks at the stop and reports of progress.
constexpr std::uint64_t kWideSlice = 256 << 20;

}  // namespace

bool WideFileApplies(const platform::ByteSource& source, std::span<const hashes::HashRef> hashes,
                     const platform::FileStamp& before, const WorkerPool& pool) {
  return hashes.size() == 1 && hashes[0].Wide() && before.size > kWideFileBytes &&
         !pool.OwnDescriptorTables() && !platform::HasOwnDescriptorTable() && source.ReadsAt();
}

std::error_code DigestWideFile(platform::ByteSource& source, const hashes::HashRef& hash,
                               const platform::FileStamp& before, WorkerPool& pool,
                               const std::function<bool(std::uint64_t done)>& goOn) {
  SourceReader reader(source);
  const PoolFanout fanout(pool);
  for (std::uint64_t at = 0; at < before.size;) {
    if (!goOn(at)) return RoadError::kStopped;
    const std::uint64_t n = std::min(kWideSlice, before.size - at);
    reader.base = at;
    if (!hash.UpdateFrom(n, reader, fanout)) return reader.Cause();
    at += n;
  }
  // Nothing behind the size it had, and the same stamp as before.
  std::error_code error;
  std::uint8_t more = 0;
  const std::size_t behind = source.ReadAt(before.size, &more, 1, error);
  if (error) return error;
  const std::optional<platform::FileStamp> after = source.Stamp(error);
  if (error) return error;
  if (behind != 0 || !after || *after != before) return RoadError::kFileChanged;
  if (!goOn(before.size)) return RoadError::kStopped;
  return {};
}

}  // namespace road
