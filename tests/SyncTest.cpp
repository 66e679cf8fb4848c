// platform::Mutex and platform::ConditionVariable, whichever the system's are:
// what the road relies on (every item handed over once, a waiter woken, a
// deadline kept and a time-out reported only at or after it).
#include "platform/Sync.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <future>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

TEST(Sync, HandsEveryItemOverOnceBetweenThreads) {
  platform::Mutex mutex;
  platform::ConditionVariable changed;
  std::deque<int> queue;
  constexpr int kItems = 20000;
  constexpr std::size_t kRoom = 8;  // the producer waits too
  std::thread producer([&] {
    for (int i = 1; i <= kItems; ++i) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return queue.size() < kRoom; });
      queue.push_back(i);
      changed.notify_all();
    }
  });
  long long sum = 0;
  int last = 0;
  bool inOrder = true;
  for (int taken = 0; taken < kItems; ++taken) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return !queue.empty(); });
    const int item = queue.front();
    queue.pop_front();
    inOrder = inOrder && item == last + 1;
    last = item;
    sum += item;
    changed.notify_one();
  }
  producer.join();
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(sum, static_cast<long long>(kItems) * (kItems + 1) / 2);
}

TEST(Sync, WaitUntilReportsATimeOutOnlyAtTheDeadline) {
  platform::Mutex mutex;
  platform::ConditionVariable never;
  std::unique_lock lock(mutex);
  EXPECT_EQ(never.wait_until(lock, Clock::now() - std::chrono::seconds(1)),
            std::cv_status::timeout);
  EXPECT_TRUE(lock.owns_lock());
  const auto deadline = Clock::now() + std::chrono::milliseconds(30);
  // Spurious wakes may come before it; a time-out never does.
  while (never.wait_until(lock, deadline) == std::cv_status::no_timeout) {
    ASSERT_LT(Clock::now(), deadline + std::chrono::seconds(10));
  }
  EXPECT_GE(Clock::now(), deadline);
  EXPECT_TRUE(lock.owns_lock());
  EXPECT_FALSE(
      never.wait_until(lock, Clock::now() + std::chrono::milliseconds(1), [] { return false; }));
}

TEST(Sync, NotifyWakesAWaiterBeforeItsDeadline) {
  platform::Mutex mutex;
  platform::ConditionVariable changed;
  bool ready = false;
  std::promise<void> waiting;
  auto woken = std::async(std::launch::async, [&] {
    std::unique_lock lock(mutex);
    waiting.set_value();
    return changed.wait_until(lock, Clock::now() + std::chrono::minutes(5), [&] { return ready; });
  });
  waiting.get_future().wait();
  {
    std::lock_guard lock(mutex);
    ready = true;
  }
  changed.notify_all();
  EXPECT_TRUE(woken.get());
  EXPECT_TRUE(mutex.try_lock());
  mutex.unlock();
}

}  // namespace
