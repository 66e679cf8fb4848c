// digestsum -j: work done side by side in a number of slots, whose results are
// shown in the order the work was given.
#pragma once

#include <deque>
#include <functional>
#include <future>

namespace digestsum {

// Each job returns what it has to show; the shows run on the thread that adds
// the jobs, one after another in the order of the jobs, while later jobs go on.
class Jobs {
 public:
  using Show = std::function<void()>;
  using Job = std::function<Show()>;
  // Shows a result: runs it, or leaves it out (after an interrupt).
  using Present = std::function<void(const Show&)>;

  // `slots`: at most this many jobs at once; 1 runs each as it is added.
  Jobs(unsigned slots, Present present);
  ~Jobs();  // drains
  Jobs(const Jobs&) = delete;
  Jobs& operator=(const Jobs&) = delete;

  // Starts `job` once a slot is free, showing the oldest results meanwhile.
  // `alone`: no other job runs meanwhile (a read of standard input); it runs
  // here, after every earlier job is shown.
  void Add(Job job, bool alone = false);
  // A result known at once, shown after those before it.
  void AddDone(Show show);
  // Waits for every job and shows what is left.
  void Drain();

 private:
  void ShowOldest();

  const unsigned slots_;
  const Present present_;
  std::deque<std::future<Show>> pending_;
};

}  // namespace digestsum
