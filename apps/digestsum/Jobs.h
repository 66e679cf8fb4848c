// digestsum -j: work done side by side in job slots on the process's worker
// pool, whose results are shown in the order the work was given, each as soon
// as it and every one before it are done.
#pragma once

#include <cstddef>
#include <functional>

#include "road/OrderedJobs.h"

namespace digestsum {

// Each job returns what it has to show; the shows run on the thread that adds
// the jobs, one after another in the order of the jobs, while later jobs go on.
// At most a bounded number of jobs are held, so that an endless list of files
// runs in constant memory.
class Jobs {
 public:
  using Show = road::OrderedJobs::Show;
  using Outcome = road::OrderedJobs::Outcome;
  using Job = road::OrderedJobs::Job;
  // Shows a result: runs it, or leaves it out (after an interrupt).
  using Present = std::function<void(const Show&)>;

  // `slots`: at most this many jobs at once. `eachAtOnce`: each result is
  // shown as soon as it and those before it are done (a terminal); otherwise
  // they may wait to be shown in batches (a pipe or file, which gets blocks).
  // `lookAhead`: the most jobs held (0: LookAhead(slots)).
  Jobs(unsigned slots, Present present, bool eachAtOnce, std::size_t lookAhead = 0);

  // Starts `job` once a slot is free, showing the oldest results meanwhile.
  void Add(Job job) { jobs_.Add(std::move(job)); }
  // A result known at once, shown after those before it.
  void AddDone(Show show) { jobs_.AddDone(std::move(show)); }
  // Waits for every job and shows what is left.
  void Drain() { jobs_.Drain(); }
  // Drain(), and the slots' buffers go too: for when memory is short.
  void DrainAndGiveBack() { jobs_.DrainAndGiveBack(); }

  // Jobs held at once, done or not: enough for every slot to have the next
  // few waiting, and a bound on memory.
  static std::size_t LookAhead(unsigned slots);

 private:
  road::OrderedJobs jobs_;
};

}  // namespace digestsum
