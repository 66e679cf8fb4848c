#include "road/WideAbsorb.h"

#include <algorithm>
#include <atomic>

#include "platform/Sync.h"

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
  const std::size_t want = std::min<std::size_t>(count - 1, pool_.MaxThreads());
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

}  // namespace road
