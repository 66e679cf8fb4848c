// The interrupt watcher on POSIX systems: SIGINT is blocked in every thread and
// taken by one watching thread with sigwait, which requests the stop (a stop
// source is no async-signal-safe thing to touch from a signal handler).
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>

#include "platform/InterruptWatcher.h"

namespace platform {

struct InterruptWatcher::System {
  sigset_t set;
  std::atomic<bool> quitting = false;
  std::thread thread;
};

InterruptWatcher::InterruptWatcher() : system_(std::make_unique<System>()) {
  sigemptyset(&system_->set);
  sigaddset(&system_->set, SIGINT);
  // Before any other thread starts: they inherit the mask.
  pthread_sigmask(SIG_BLOCK, &system_->set, nullptr);
  system_->thread = std::thread([system = system_.get(), stop = stop_]() mutable {
    for (int signal = 0; sigwait(&system->set, &signal) == 0 && !system->quitting;) {
      stop.request_stop();
    }
  });
}

InterruptWatcher::~InterruptWatcher() {
  system_->quitting = true;
  // Wakes the watching thread's sigwait.
  pthread_kill(system_->thread.native_handle(), SIGINT);
  system_->thread.join();
}

}  // namespace platform
