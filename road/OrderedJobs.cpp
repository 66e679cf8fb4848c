#include "road/OrderedJobs.h"

#include <algorithm>
#include <exception>
#include <new>

namespace road {

struct OrderedJobs::Entry {
  Job job;
  Outcome outcome;
  // What the job threw, rethrown on the adding thread in its turn; kept here,
  // not in a Show, so that keeping it allocates nothing.
  std::exception_ptr thrown;
  bool done = false;
};

OrderedJobs::OrderedJobs(unsigned slots, std::size_t lookAhead,
                         std::function<void(const Show&)> present, WorkerPool* pool,
                         std::size_t batch)
    : lookAhead_(std::max<std::size_t>(1, lookAhead)),
      batch_(std::clamp<std::size_t>(batch, 1, lookAhead_)),
      publishAt_(std::min(batch_, kGroup)),
      present_(std::move(present)),
      pool_(pool ? *pool : WorkerPool::Shared()),
      limit_(std::max(1u, slots)) {
  for (unsigned i = 0; i < limit_; ++i) freeSlots_.push_back(limit_ - 1 - i);
  slots_.resize(limit_);
}

OrderedJobs::~OrderedJobs() {
  // Left by an exception (a job's, rethrown), the rest goes without a word.
  try {
    Drain();
  } catch (...) {
    // No job starts any more; those running end before the slots go.
    std::unique_lock lock(mutex_);
    waiting_.clear();
    parked_.clear();
    slotsIdle_.wait(lock, [&] { return activeSlots_ == 0; });
  }
}

std::size_t OrderedJobs::MostHeld() const {
  std::lock_guard lock(mutex_);
  return mostHeld_;
}

unsigned OrderedJobs::Slots() const {
  std::lock_guard lock(mutex_);
  return limit_;
}

// An entry, even when memory is short: the jobs held end first, and their
// memory and the slots' buffers go; then once more.
std::unique_ptr<OrderedJobs::Entry> OrderedJobs::NewEntry() {
  try {
    return std::make_unique<Entry>();
  } catch (const std::bad_alloc&) {
    DrainAndGiveBack();
    return std::make_unique<Entry>();
  }
}

void OrderedJobs::Add(Job job) {
  auto entry = NewEntry();
  entry->job = std::move(job);
  Push(std::move(entry));
}

void OrderedJobs::AddDone(Show show) {
  auto entry = NewEntry();
  entry->outcome.show = std::move(show);
  entry->done = true;
  Push(std::move(entry));
}

// Entries gather on this thread alone and go to the slots in groups (one at a
// time when each result is shown at once), so that a long list of small files
// takes the lock once per group, not once per file.
void OrderedJobs::Push(std::unique_ptr<Entry> entry) {
  try {
    incoming_.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    // The jobs held end and go, and their memory with them; then once more.
    DrainAndGiveBack();
    incoming_.push_back(std::move(entry));
  }
  if (incoming_.size() < publishAt_) return;
  std::unique_lock lock(mutex_);
  Publish(lock);
}

void OrderedJobs::Publish(std::unique_lock<platform::Mutex>& lock) {
  ShowReady(lock);
  // Those held already leave incoming_ even when something throws on the way
  // (no memory, a job's exception shown): the next call goes on from there.
  std::size_t i = 0;
  try {
    for (; i < incoming_.size(); ++i) {
      // With those still to come, never more than the look-ahead.
      while (held_.size() + publishAt_ > lookAhead_) ShowFront(lock, batch_);
      Entry* added = incoming_[i].get();
      for (;;) {
        try {
          if (!added->done) waiting_.push_back(added);
          try {
            held_.push_back(std::move(incoming_[i]));
          } catch (...) {
            if (!added->done) waiting_.pop_back();
            throw;
          }
          break;
        } catch (const std::bad_alloc&) {
          // No memory to hold it: the oldest goes first, and its memory with it.
          if (held_.empty()) throw;
          ShowFront(lock, batch_);
        }
      }
      mostHeld_ = std::max(mostHeld_, held_.size() + incoming_.size() - i - 1);
      if (waiting_.size() >= publishAt_) StartSlots(lock);
    }
  } catch (...) {
    incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<std::ptrdiff_t>(i));
    throw;
  }
  incoming_.clear();
  StartSlots(lock);
  ShowReady(lock);
}

void OrderedJobs::DrainIn(std::size_t batch) {
  std::unique_lock lock(mutex_);
  Publish(lock);
  while (!held_.empty()) ShowFront(lock, batch);
  // The slot tasks may still be on their way out.
  slotsIdle_.wait(lock, [&] { return activeSlots_ == 0; });
}

void OrderedJobs::DrainAndGiveBack() {
  Drain();
  std::lock_guard lock(mutex_);
  for (auto& slot : slots_) {
    if (slot) slot->GiveBack();
  }
  if (adding_) adding_->GiveBack();
}

// Shows the front entries that are done, in order.
void OrderedJobs::ShowReady(std::unique_lock<platform::Mutex>& lock) {
  while (!held_.empty() && held_.front()->done) ShowFront(lock, batch_);
}

void OrderedJobs::Wake() {
  std::lock_guard lock(mutex_);
  woken_ = true;
  frontDone_.notify_all();
}

// Waits for the front entry and shows it. When no slot task can run it (none
// could start, or the front waits to run again), it runs here.
void OrderedJobs::ShowFront(std::unique_lock<platform::Mutex>& lock, std::size_t batch) {
  Entry& front = *held_.front();
  while (!front.done) {
    if (woken_) {
      woken_ = false;
      if (onWake_) {
        lock.unlock();
        onWake_();
        lock.lock();
      }
      continue;
    }
    StartSlots(lock);
    if (activeSlots_ == 0 && !alone_) {
      const auto waiting = std::find(waiting_.begin(), waiting_.end(), &front);
      const auto parked = std::find(parked_.begin(), parked_.end(), &front);
      const bool held = waiting != waiting_.end() || parked != parked_.end();
      if (waiting != waiting_.end()) waiting_.erase(waiting);
      if (parked != parked_.end()) parked_.erase(parked);
      if (held) {
        // This thread's own slot, kept: its buffers serve every job run here.
        if (!adding_) adding_ = std::make_unique<RoadSlot>();
        Run(front, *adding_, lock);
        continue;
      }
    }
    // Woken by the entry `batch` places on when it is done (and the front
    // with it, most likely), not by each one: one wake-up for a batch of lines.
    Entry* wanted = held_[std::min(batch, held_.size()) - 1].get();
    wanted_ = wanted->done ? &front : wanted;
    frontDone_.wait(lock);
    wanted_ = nullptr;
  }
  // The front and every done one after it, shown with the lock released once:
  // a long list of small files does not take it back for each line.
  std::vector<std::unique_ptr<Entry>>& shown = showing_;
  do {
    shown.push_back(std::move(held_.front()));
    held_.pop_front();
  } while (!held_.empty() && held_.front()->done && shown.size() < kGroup);
  lock.unlock();
  std::size_t next = 0;
  try {
    while (next < shown.size()) {
      std::unique_ptr<Entry> entry = std::move(shown[next++]);
      if (entry->thrown) std::rethrow_exception(std::move(entry->thrown));
      Show show =
          entry->outcome.atFront ? entry->outcome.atFront() : std::move(entry->outcome.show);
      entry.reset();
      if (present_) {
        present_(show);  // an empty one too: the job was cut short
      } else if (show) {
        show();
      }
    }
  } catch (...) {
    // Those not shown yet stay at the front, for the next call.
    lock.lock();
    for (std::size_t i = shown.size(); i > next; --i) held_.push_front(std::move(shown[i - 1]));
    shown.clear();
    throw;
  }
  shown.clear();
  lock.lock();
}

// Starts slot tasks for the waiting jobs, up to the limit. A pool that cannot
// take one leaves the job to ShowFront, on this thread.
void OrderedJobs::StartSlots(std::unique_lock<platform::Mutex>&) {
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
  std::vector<Entry*> group;
  std::vector<Outcome> outcomes;
  // Without memory for its slot and its lists, the task ends at once and the
  // jobs wait for another slot, or for the adding thread.
  bool ready = false, noRoom = false;
  try {
    if (!slots_[slot]) slots_[slot] = std::make_unique<RoadSlot>();
    ready = true;
  } catch (...) {
  }
  while (ready && !waiting_.empty() && activeSlots_ <= limit_ && !alone_) {
    // A few at a time when many wait, so that small files share the lock.
    std::size_t take = std::clamp<std::size_t>(waiting_.size() / (2 * activeSlots_), 1, kGroup);
    if (take > 1 && !noRoom && outcomes.capacity() < kGroup) {
      // Room for any group, once per task and outside the lock; without it,
      // one at a time.
      lock.unlock();
      try {
        group.reserve(kGroup);
        outcomes.reserve(kGroup);
      } catch (...) {
        noRoom = true;
      }
      lock.lock();
      continue;  // what waits may have changed meanwhile
    }
    if (noRoom) take = 1;
    if (take == 1) {
      Entry& entry = *waiting_.front();
      waiting_.pop_front();
      Run(entry, *slots_[slot], lock);
      continue;
    }
    group.assign(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(take));
    running_ += static_cast<unsigned>(take);
    lock.unlock();
    outcomes.clear();
    // The group's results go on together, but before one of its files takes
    // long (the ring), those done before it go on at once.
    std::size_t completed = 0;
    try {
      slots_[slot]->SetBeforeLongRun([&] {
        std::lock_guard relock(mutex_);
        for (; completed < outcomes.size() && !outcomes[completed].retry; ++completed) {
          Complete(*group[completed], std::move(outcomes[completed]));
        }
      });
    } catch (...) {  // no memory for the hook: the results wait for the group
    }
    for (Entry* entry : group) outcomes.push_back(Attempt(*entry, *slots_[slot], false));
    slots_[slot]->SetBeforeLongRun(nullptr);
    lock.lock();
    running_ -= static_cast<unsigned>(take);
    for (std::size_t i = completed; i < take; ++i) {
      if (outcomes[i].retry) {
        Run(*group[i], *slots_[slot], lock);  // again on its own, as Run decides
      } else {
        Complete(*group[i], std::move(outcomes[i]));
      }
    }
  }
  freeSlots_.push_back(slot);
  --activeSlots_;
  if (wanted_) frontDone_.notify_one();  // it may have to run the front itself
  slotsIdle_.notify_all();
}

// Runs one job with the lock released; on its end a parked job may run again.
// A job short of a resource while others run is parked until one ends; with
// none running it runs once more at once, told that it is the last chance.
void OrderedJobs::Run(Entry& entry, RoadSlot& slot, std::unique_lock<platform::Mutex>& lock) {
  Outcome outcome;
  for (bool last = false;;) {
    ++running_;
    lock.unlock();
    outcome = Attempt(entry, slot, last);
    lock.lock();
    --running_;
    if (!outcome.retry || last) break;
    if (running_ > 0) {
      // Fewer side by side from now on: those still running hold what ran out.
      limit_ = std::max(1u, std::min(limit_, running_));
      try {
        parked_.push_back(&entry);
        return;
      } catch (...) {  // no memory to park it: its last chance now
      }
    }
    last = true;
    alone_ = true;  // no other job starts meanwhile, to take what it needs
    // When nothing else runs, the other slots' buffers go, to give it what
    // they held (not when it could not be parked beside running jobs).
    if (running_ == 0) {
      for (auto& other : slots_) {
        if (other && other.get() != &slot) other->GiveBack();
      }
      if (adding_ && adding_.get() != &slot) adding_->GiveBack();
    }
  }
  alone_ = false;
  Complete(entry, std::move(outcome));
}

// A job that ran out of memory is short of a resource that other jobs hold:
// it goes again as a retry asks. Anything else it throws, and the last
// chance's shortage, is rethrown in its turn.
OrderedJobs::Outcome OrderedJobs::Attempt(Entry& entry, RoadSlot& slot, bool last) {
  try {
    return entry.job(slot, last);
  } catch (const std::bad_alloc&) {
    if (!last) return {{}, {}, true};
    entry.thrown = std::current_exception();
  } catch (...) {
    entry.thrown = std::current_exception();
  }
  return {};
}

void OrderedJobs::Complete(Entry& entry, Outcome outcome) {
  entry.outcome = std::move(outcome);
  entry.job = nullptr;
  entry.done = true;
  if (!parked_.empty()) {
    try {
      waiting_.insert(waiting_.begin(), parked_.begin(), parked_.end());
      parked_.clear();
    } catch (...) {  // they stay parked: the next end, or the adding thread, runs them
    }
  }
  if (wanted_ == &entry) frontDone_.notify_one();
}

}  // namespace road
