// One pool of worker threads for the whole process: the road's hashing and
// digestsum's job slots are tasks on it, so that no file starts or joins a
// thread of its own.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Sync.h"

namespace road {

class WorkerPool {
 public:
  using Task = std::function<void()>;
  // Starts a thread that runs `body`; throws (std::system_error, std::bad_alloc)
  // when it cannot. Tests put a failing one in place of std::thread's.
  using ThreadStarter = std::function<std::thread(std::function<void()> body)>;

  // At most `maxThreads` threads, started when a task finds none free.
  explicit WorkerPool(unsigned maxThreads, ThreadStarter starter = {});
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  // Runs what is queued, then joins every thread.
  ~WorkerPool();

  // The process's pool: at most one thread per usable CPU.
  static WorkerPool& Shared();

  // Gives `task` to a thread that is free now, or to one started for it, ahead
  // of queued tasks. False when every thread is busy and no other can start:
  // the caller then runs the task itself. Tasks must not throw.
  bool TryHandOff(Task task);
  // Queues `task` for the next free thread. False when the pool has no thread
  // and cannot start one: the caller then runs it itself.
  bool Submit(Task task);

  // Each thread of the pool takes a descriptor table of its own when it starts
  // (platform/DescriptorTable.h): many small files side by side then open and
  // close without a lock in common. A file that a task opens is then its
  // task's alone (InputFile::HandToProcess passes it on). A thread of its own
  // table starts no other, which would copy its open files: all of them start
  // here, on a thread of the process's table, before the first task, when few
  // files are open. False where the system has no such tables (nothing changes).
  bool GiveThreadsOwnDescriptorTables();

  // Whether its threads took tables of their own: a descriptor of one thread
  // is then no use on another.
  bool OwnDescriptorTables() const {
    std::lock_guard lock(mutex_);
    return ownTables_;
  }
  unsigned MaxThreads() const { return maxThreads_; }
  // Threads started so far: fewer than MaxThreads when a start failed.
  unsigned Threads() const;

 private:
  bool StartThreadLocked();
  void Serve();

  const unsigned maxThreads_;
  ThreadStarter starter_;
  mutable platform::Mutex mutex_;
  platform::ConditionVariable work_;
  std::deque<Task> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool startFailed_ = false;  // no further thread is tried once one failed to start
  bool stopping_ = false;
  bool ownTables_ = false;
  // Threads that have taken their own tables, and the wait for all of them.
  platform::Mutex tablesMutex_;
  platform::ConditionVariable tablesTaken_;
  std::size_t tables_ = 0;
};

}  // namespace road
