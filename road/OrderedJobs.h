// Jobs run side by side in job slots on the worker pool, their results shown in
// the order the jobs came, on the thread that adds them, each as soon as it and
// every result before it are done. The jobs held at once, done or not, are
// bounded, so that an endless list runs in constant memory.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/Sync.h"
#include "road/DigestRoad.h"
#include "road/WorkerPool.h"

namespace road {

class OrderedJobs {
 public:
  using Show = std::function<void()>;
  // What a job gives back: one of
  struct Outcome {
    // what to show in its turn;
    Show show;
    // or the rest of the job, to run on the adding thread once every result
    // before it is shown (a stream, which one reader at a time takes in order);
    std::function<Show()> atFront;
    // or: a resource that other jobs hold ran out (descriptors, memory): the
    // job runs again once another one has ended, with a slot fewer from then on.
    bool retry = false;
  };
  // A job, with the slot whose buffers it may use. `last`: it asked for a
  // retry and no other job was running then, so another retry cannot help: it
  // reports its failure instead.
  using Job = std::function<Outcome(RoadSlot& slot, bool last)>;

  // At most `slots` jobs at once, at most `lookAhead` held. `present` shows a
  // result, an empty one (a job with nothing to show) too; null: calls it.
  // While it waits, the adding thread wakes when the `batch`-th result is done,
  // to show them all at once (1: each as it is done).
  OrderedJobs(unsigned slots, std::size_t lookAhead, std::function<void(const Show&)> present = {},
              WorkerPool* pool = nullptr, std::size_t batch = 1);
  OrderedJobs(const OrderedJobs&) = delete;
  OrderedJobs& operator=(const OrderedJobs&) = delete;
  ~OrderedJobs();  // Drain()

  // Adds a job; first shows what is ready, and waits for the oldest while the
  // bound is reached.
  void Add(Job job);
  // A result known now, shown after those before it.
  void AddDone(Show show);
  // Shows everything, waiting for every job.
  void Drain() { DrainIn(batch_); }
  // The same, each result as soon as it and those before it are done: what a
  // reader that is about to wait for more work shows first.
  void Flush() { DrainIn(1); }
  // From any thread: the adding thread, if it waits for a result now or when
  // it next does, runs `hook` of OnWake there (once per Wake), then waits on.
  // A stop wakes it that way to write what it has shown so far.
  void Wake();
  void OnWake(std::function<void()> hook) { onWake_ = std::move(hook); }
  // Drain(), and every slot gives its buffers back: for when memory is short.
  void DrainAndGiveBack();

  // The most jobs held at once so far (never above the look-ahead), and the
  // slots that may run at once now (fewer after a retry).
  std::size_t MostHeld() const;
  unsigned Slots() const;

 private:
  struct Entry;
  std::unique_ptr<Entry> NewEntry();
  void DrainIn(std::size_t batch);
  void Push(std::unique_ptr<Entry> entry);
  void Publish(std::unique_lock<platform::Mutex>& lock);
  static Outcome Attempt(Entry& entry, RoadSlot& slot, bool last);
  void Complete(Entry& entry, Outcome outcome);
  void ShowReady(std::unique_lock<platform::Mutex>& lock);
  void ShowFront(std::unique_lock<platform::Mutex>& lock, std::size_t batch);
  void StartSlots(std::unique_lock<platform::Mutex>& lock);
  void RunSlot(std::size_t slot);
  void Run(Entry& entry, RoadSlot& slot, std::unique_lock<platform::Mutex>& lock);

  const std::size_t lookAhead_;
  const std::size_t batch_;
  const std::size_t publishAt_;  // incoming entries that make a group
  std::function<void(const Show&)> present_;
  std::function<void()> onWake_;
  WorkerPool& pool_;
  mutable platform::Mutex mutex_;
  platform::ConditionVariable frontDone_, slotsIdle_;
  // Entries go to the slots in groups of at most this many.
  static constexpr std::size_t kGroup = 128;
  std::vector<std::unique_ptr<Entry>> incoming_;  // the adding thread's, not yet held
  std::deque<std::unique_ptr<Entry>> held_;       // in order; the front is shown next
  std::deque<Entry*> waiting_;                    // held, not started, in order
  std::deque<Entry*> parked_;                     // to run again once a job ends
  std::vector<std::unique_ptr<Entry>> showing_;   // the adding thread's, being shown
  std::vector<std::unique_ptr<RoadSlot>> slots_;
  std::unique_ptr<RoadSlot> adding_;  // for the jobs that the adding thread runs
  std::vector<std::size_t> freeSlots_;
  unsigned limit_;            // slots that may run at once
  unsigned activeSlots_ = 0;  // slot tasks on the pool
  unsigned running_ = 0;      // jobs running, on slots or on the adding thread
  Entry* wanted_ = nullptr;   // the adding thread waits for this one to be done
  bool alone_ = false;        // a job has its last chance: no other may start
  bool woken_ = false;        // Wake was called: onWake_ is to run
  std::size_t mostHeld_ = 0;
};

}  // namespace road
