// Ctrl-C, and a request to end (SIGTERM, or the terminal hanging up: SIGHUP),
// as a request to stop: while a watcher lives, these no longer end the process
// at once; they stop the watcher's token, which the work in progress polls,
// and the program winds down itself: it keeps what was finished, drops what
// was cut short, and ends with 128 + Signal(). A signal that the program was
// started with ignored (a job started with & from a script ignores SIGINT)
// stays ignored, as in coreutils.
#pragma once

#include <atomic>
#include <memory>
#include <stop_token>

namespace platform {

class InterruptWatcher {
 public:
  // Made before the program starts any other thread: the threads started later
  // leave these signals to the watcher.
  InterruptWatcher();
  ~InterruptWatcher();
  InterruptWatcher(const InterruptWatcher&) = delete;
  InterruptWatcher& operator=(const InterruptWatcher&) = delete;

  // Whether a stop came since the watcher was made.
  bool Interrupted() const { return stop_.stop_requested(); }
  // The number of the first signal that came (SIGINT, SIGTERM or SIGHUP of
  // <csignal>), 0 while none did.
  int Signal() const { return signal_.load(); }
  // Stopped at the first signal.
  std::stop_token Token() const { return stop_.get_token(); }

 private:
  // What the system's implementation keeps: its thread or its handler.
  struct System;
  void StartThread();
  // Where no thread can start: the signals taken by a handler in place of the
  // watching thread, with the same stop and the same grace.
  void HandleInstead();

  std::stop_source stop_;
  std::atomic<int> signal_ = 0;
  std::unique_ptr<System> system_;
};

}  // namespace platform
