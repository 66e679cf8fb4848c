#include "road/OrderedJobs.h"

#include <algorithm>
#include <exception>

namespace road {

struct OrderedJobs::Entry {
  Job job;
  Outcome outcome;
  bool done = false;
};

OrderedJobs::OrderedJobs(unsigned slots, std::size_t lookAhead,
                         std::function<void(const Show&)> present, WorkerPool* pool)
    : lookAhead_(std::max<std::size_t>(1, lookAhead)),
      present_(std::move(present)),
      pool_(pool ? *pool : WorkerPool::Shared()),
      limit_(std::max(1u, slots)) {
  for (unsigned i = 0; i < limit_; ++i) freeSlots_.push_back(limit_ - 1 - i);
  slots_.resize(limit_);
}

OrderedJobs::~OrderedJobs() {
  Drain();
}

std::size_t OrderedJobs::MostHeld() const {
  std::lock_guard lock(mutex_);
  return mostHeld_;
}

unsigned OrderedJobs::Slots() const {
  std::lock_guard lock(mutex_);
  return limit_;
}

void OrderedJobs::Add(Job job) {
  auto entry = std::make_unique<Entry>();
  entry->job = std::move(job);
  Push(std::move(entry));
}

void OrderedJobs::AddDone(Show show) {
  auto entry = std::make_unique<Entry>();
  entry->outcome.show = std::move(show);
  entry->done = true;
  Push(std::move(entry));
}

void OrderedJobs::Push(std::unique_ptr<Entry> entry) {
  std::unique_lock lock(mutex_);
  ShowReady(lock);
  while (held_.size() >= lookAhead_) ShowFront(lock);
  Entry* added = entry.get();
  held_.push_back(std::move(entry));
  mostHeld_ = std::max(mostHeld_, held_.size());
  if (!added->done) {
    waiting_.push_back(added);
    StartSlots(lock);
  }
  ShowReady(lock);
}

void OrderedJobs::Drain() {
  std::unique_lock lock(mutex_);
  while (!held_.empty()) ShowFront(lock);
  // The slot tasks may still be on their way out.
  slotsIdle_.wait(lock, [&] { return activeSlots_ == 0; });
}

// Shows the front entries that are done, in order.
void OrderedJobs::ShowReady(std::unique_lock<std::mutex>& lock) {
  while (!held_.empty() && held_.front()->done) ShowFront(lock);
}

// Waits for the front entry and shows it. When no slot task can run it (none
// could start, or the front waits to run again), it runs here.
void OrderedJobs::ShowFront(std::unique_lock<std::mutex>& lock) {
  Entry& front = *held_.front();
  while (!front.done) {
    StartSlots(lock);
    if (activeSlots_ == 0 && !alone_) {
      const auto waiting = std::find(waiting_.begin(), waiting_.end(), &front);
      const auto parked = std::find(parked_.begin(), parked_.end(), &front);
      const bool held = waiting != waiting_.end() || parked != parked_.end();
      if (waiting != waiting_.end()) waiting_.erase(waiting);
      if (parked != parked_.end()) parked_.erase(parked);
      if (held) {
        RoadSlot here;
        Run(front, here, lock);
        continue;
      }
    }
    frontWanted_ = true;
    frontDone_.wait(lock);
    frontWanted_ = false;
  }
  std::unique_ptr<Entry> entry = std::move(held_.front());
  held_.pop_front();
  lock.unlock();
  Show show = entry->outcome.atFront ? entry->outcome.atFront() : std::move(entry->outcome.show);
  entry.reset();
  if (show) present_ ? present_(show) : show();
  lock.lock();
}

// Starts slot tasks for the waiting jobs, up to the limit. A pool that cannot
// take one leaves the job to ShowFront, on this thread.
void OrderedJobs::StartSlots(std::unique_lock<std::mutex>&) {
  if (alone_) return;
  while (!waiting_.empty() && activeSlots_ < limit_ && activeSlots_ < waiting_.size() &&
         !freeSlots_.empty()) {
    const std::size_t slot = freeSlots_.back();
    freeSlots_.pop_back();
    ++activeSlots_;
    bool started = false;
    try {
      started = pool_.Submit([this, slot] { RunSlot(slot); });
    } catch (...) {  // no memory for the task
    }
    if (!started) {
      --activeSlots_;
      freeSlots_.push_back(slot);
      return;
    }
  }
}

// A slot task: takes waiting jobs in order until there are none, or the limit
// fell below the slots running.
void OrderedJobs::RunSlot(std::size_t slot) {
  std::unique_lock lock(mutex_);
  try {
    if (!slots_[slot]) slots_[slot] = std::make_unique<RoadSlot>();
  } catch (...) {
  }
  while (slots_[slot] && !waiting_.empty() && activeSlots_ <= limit_ && !alone_) {
    Entry& entry = *waiting_.front();
    waiting_.pop_front();
    Run(entry, *slots_[slot], lock);
  }
  freeSlots_.push_back(slot);
  --activeSlots_;
  if (frontWanted_) frontDone_.notify_one();  // it may have to run the front itself
  slotsIdle_.notify_all();
}

// Runs one job with the lock released; on its end a parked job may run again.
// A job short of a resource while others run is parked until one ends; with
// none running it runs once more at once, told that it is the last chance.
void OrderedJobs::Run(Entry& entry, RoadSlot& slot, std::unique_lock<std::mutex>& lock) {
  Outcome outcome;
  for (bool last = false;;) {
    ++running_;
    lock.unlock();
    try {
      outcome = entry.job(slot, last);
    } catch (...) {
      outcome = {
          [thrown = std::current_exception()] { std::rethrow_exception(thrown); }, {}, false};
    }
    lock.lock();
    --running_;
    if (!outcome.retry || last) break;
    if (running_ > 0) {
      // Fewer side by side from now on: those still running hold what ran out.
      limit_ = std::max(1u, std::min(limit_, running_));
      parked_.push_back(&entry);
      return;
    }
    last = true;
    alone_ = true;  // no other job starts meanwhile, to take what it needs
  }
  alone_ = false;
  entry.outcome = std::move(outcome);
  entry.job = nullptr;
  entry.done = true;
  if (!parked_.empty()) {
    waiting_.insert(waiting_.begin(), parked_.begin(), parked_.end());
    parked_.clear();
  }
  if (frontWanted_ && held_.front().get() == &entry) frontDone_.notify_one();
}

}  // namespace road
