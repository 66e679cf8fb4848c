#include "road/WorkerPool.h"

#include <algorithm>
#include <exception>

#include "platform/DescriptorTable.h"
#include "platform/UsableCpus.h"

namespace road {

WorkerPool::WorkerPool(unsigned maxThreads, ThreadStarter starter)
    : maxThreads_(std::max(1u, maxThreads)), starter_(std::move(starter)) {
  if (!starter_) {
    starter_ = [](std::function<void()> body) { return std::thread(std::move(body)); };
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (auto& thread : threads_) thread.join();
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(platform::UsableCpus());
  return pool;
}

unsigned WorkerPool::Threads() const {
  std::lock_guard lock(mutex_);
  return static_cast<unsigned>(threads_.size());
}

bool WorkerPool::GiveThreadsOwnDescriptorTables() {
  std::lock_guard lock(mutex_);
  ownTables_ = threads_.empty() && platform::PrepareOwnDescriptorTables();
  // Started now, while the process has few files open: each table copies them.
  if (ownTables_) StartThreadLocked();
  return ownTables_;
}

// With the lock held; a failure is remembered, so that a system short of
// threads is not asked again for every task.
bool WorkerPool::StartThreadLocked() {
  if (startFailed_ || stopping_ || threads_.size() >= maxThreads_) return false;
  if (ownTables_ && platform::HasOwnDescriptorTable()) return false;
  const std::size_t before = threads_.size();
  try {
    threads_.reserve(maxThreads_);
    do {
      threads_.push_back(starter_([this] {
        if (ownTables_) {
          platform::TakeOwnDescriptorTable();
          std::lock_guard lock(tablesMutex_);
          ++tables_;
          tablesTaken_.notify_all();
        }
        Serve();
      }));
    } while (ownTables_ && threads_.size() < maxThreads_);
  } catch (...) {
    startFailed_ = true;
  }
  if (ownTables_ && threads_.size() > before) {
    // Each has copied the process's table by now: what only they need goes from it.
    std::unique_lock lock(tablesMutex_);
    tablesTaken_.wait(lock, [&] { return tables_ == threads_.size(); });
    platform::OwnDescriptorTablesTaken();
  }
  return threads_.size() > before;
}

bool WorkerPool::TryHandOff(Task task) {
  std::unique_lock lock(mutex_);
  if (idle_ > queue_.size()) {
    queue_.push_front(std::move(task));
    lock.unlock();
    work_.notify_one();
    return true;
  }
  if (!StartThreadLocked()) return false;
  queue_.push_front(std::move(task));
  return true;
}

bool WorkerPool::Submit(Task task) {
  std::unique_lock lock(mutex_);
  if (idle_ <= queue_.size() && !StartThreadLocked() && threads_.empty()) return false;
  queue_.push_back(std::move(task));
  lock.unlock();
  work_.notify_one();
  return true;
}

void WorkerPool::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) return;  // stopping, nothing left
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // its captures go before the next wait
    lock.lock();
  }
}

}  // namespace road
