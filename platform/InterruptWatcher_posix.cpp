// The interrupt watcher on POSIX systems: the watched signals are blocked in
// every thread and taken by one watching thread with sigwait, which requests
// the stop (a stop source is no async-signal-safe thing to touch from a
// signal handler).
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/InterruptWatcher.h"

namespace platform {
namespace {

// How long the program has to wind down after a signal before it ends by the
// signal itself: what cannot look at the token (an open that waits for a
// FIFO's writer, a write to a pipe that nobody reads) must not keep it alive.
constexpr std::chrono::seconds kGrace{2};

}  // namespace

struct InterruptWatcher::System {
  sigset_t set;
  int wake = 0;  // a watched signal, sent to wake the thread at the end; 0: no thread
  std::mutex mutex;
  std::condition_variable ended;
  bool quitting = false;
  std::thread thread;
  // No thread could start (a limit on processes, no memory for its stack):
  // the signals go to a handler instead, in whichever thread they reach.
  bool handled = false;

  static void OnSignal(int sig);
  static void OnGraceEnd(int);
  static std::atomic<InterruptWatcher*> handling;
};

std::atomic<InterruptWatcher*> InterruptWatcher::System::handling{nullptr};

// The first watched signal stops the work and starts the grace; a later one
// is already in hand. A stop source is touched here only because nothing in
// the program registers a stop callback: the request then takes no lock that
// the interrupted thread could hold, only atomic operations.
void InterruptWatcher::System::OnSignal(int sig) {
  InterruptWatcher* const watcher = handling.load();
  if (watcher == nullptr) return;
  int none = 0;
  if (!watcher->signal_.compare_exchange_strong(none, sig)) return;
  watcher->stop_.request_stop();
  alarm(static_cast<unsigned>(kGrace.count()));
}

// Still running at the end of the grace: the signal's own action.
void InterruptWatcher::System::OnGraceEnd(int) {
  InterruptWatcher* const watcher = handling.load();
  const int sig = watcher ? watcher->signal_.load() : 0;
  if (sig == 0) return;
  signal(sig, SIG_DFL);
  raise(sig);
}

InterruptWatcher::InterruptWatcher() : system_(std::make_unique<System>()) {
  sigemptyset(&system_->set);
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // Ignored at start: left so. Blocked, it would still reach sigwait.
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) continue;
    sigaddset(&system_->set, sig);
    if (!system_->wake) system_->wake = sig;
  }
  if (!system_->wake) return;
  // Before any other thread starts: they inherit the mask.
  pthread_sigmask(SIG_BLOCK, &system_->set, nullptr);
  try {
    StartThread();
  } catch (...) {
    HandleInstead();
  }
}

void InterruptWatcher::HandleInstead() {
  System& system = *system_;
  system.handled = true;
  System::handling = this;
  struct sigaction action {};
  action.sa_handler = &System::OnSignal;
  action.sa_mask = system.set;
  action.sa_flags = SA_RESTART;
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    if (sigismember(&system.set, sig)) sigaction(sig, &action, nullptr);
  }
  action.sa_handler = &System::OnGraceEnd;
  sigaction(SIGALRM, &action, nullptr);
  pthread_sigmask(SIG_UNBLOCK, &system.set, nullptr);
}

void InterruptWatcher::StartThread() {
  system_->thread = std::thread([this] {
    System& system = *system_;
    int sig = 0;
    if (sigwait(&system.set, &sig) != 0) return;
    std::unique_lock lock(system.mutex);
    if (system.quitting) return;
    signal_ = sig;
    stop_.request_stop();
    if (system.ended.wait_for(lock, kGrace, [&] { return system.quitting; })) return;
    // Still running: the signal's own action, as if it had never been watched.
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
  });
}

InterruptWatcher::~InterruptWatcher() {
  if (!system_->wake) return;
  if (system_->handled) {
    alarm(0);
    pthread_sigmask(SIG_BLOCK, &system_->set, nullptr);
    System::handling = nullptr;
    return;
  }
  {
    std::lock_guard lock(system_->mutex);
    system_->quitting = true;
  }
  system_->ended.notify_all();
  // Wakes the watching thread's sigwait, if it still waits there.
  pthread_kill(system_->thread.native_handle(), system_->wake);
  system_->thread.join();
}

}  // namespace platform
