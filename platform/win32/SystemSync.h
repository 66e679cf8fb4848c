// The lock and condition of platform/Sync.h on Windows: an SRW lock and a
// condition variable (platform/Sync_win32.cpp), each one pointer, zero when
// idle, as the system defines them; no handle to make or to close.
#pragma once

#include <chrono>
#include <condition_variable>  // std::cv_status
#include <mutex>               // std::unique_lock

namespace platform {

class Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() noexcept;
  void unlock() noexcept;
  bool try_lock() noexcept;

 private:
  friend class ConditionVariable;
  void* lock_ = nullptr;  // SRWLOCK_INIT
};

class ConditionVariable {
 public:
  ConditionVariable() = default;
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  void notify_one() noexcept;
  void notify_all() noexcept;

  void wait(std::unique_lock<Mutex>& lock) { Sleep(lock, kForever); }
  template <class Predicate>
  void wait(std::unique_lock<Mutex>& lock, Predicate ready) {
    while (!ready()) wait(lock);
  }
  // Sleeps in whole milliseconds, rounded up, as the system counts them.
  template <class Clock, class Duration>
  std::cv_status wait_until(std::unique_lock<Mutex>& lock,
                            const std::chrono::time_point<Clock, Duration>& deadline) {
    const auto left = deadline - Clock::now();
    if (left > left.zero()) {
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      Sleep(lock, ms < kForever ? static_cast<unsigned long>(ms) : kForever - 1);
    }
    return Clock::now() < deadline ? std::cv_status::no_timeout : std::cv_status::timeout;
  }
  template <class Clock, class Duration, class Predicate>
  bool wait_until(std::unique_lock<Mutex>& lock,
                  const std::chrono::time_point<Clock, Duration>& deadline, Predicate ready) {
    while (!ready()) {
      if (wait_until(lock, deadline) == std::cv_status::timeout) return ready();
    }
    return true;
  }

 private:
  static constexpr unsigned long kForever = 0xFFFFFFFF;  // INFINITE
  // Releases the lock, sleeps until woken or `ms` have passed (or spuriously),
  // and takes the lock again.
  void Sleep(std::unique_lock<Mutex>& lock, unsigned long ms);

  void* condition_ = nullptr;  // CONDITION_VARIABLE_INIT
};

}  // namespace platform
