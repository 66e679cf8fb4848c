// Ctrl-C as a request to stop: while a watcher lives, an interrupt from the
// terminal no longer ends the process; it stops the watcher's token, which the
// work in progress polls, and the program winds down and says so itself.
#pragma once

#include <memory>
#include <stop_token>

namespace platform {

class InterruptWatcher {
 public:
  // Made before the program starts any other thread: the threads started later
  // leave the interrupt to the watcher.
  InterruptWatcher();
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  // Whether an interrupt came since the watcher was made.
  bool Interrupted() const { return stop_.stop_requested(); }
  // Stopped at the first interrupt.
  std::stop_token Token() const { return stop_.get_token(); }

 private:
  // What the system's implementation keeps: its thread or its handler.
  struct System;

  std::stop_source stop_;
  std::unique_ptr<System> system_;
};

}  // namespace platform
