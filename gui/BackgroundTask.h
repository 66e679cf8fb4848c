// Work that runs off the window's thread, with its progress and its end
// delivered back on the window's thread, where the controls may be touched.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>

#include "gui/WindowQueue.h"
#include "platform/Object.h"

namespace gui {

// One background run at a time, on a thread of its own. Made and used on the
// window's thread; its callbacks run there, from the message loop, so a run is
// never seen half-delivered and a control is never touched from the work's
// thread. Releasing the task stops the run and waits for its thread: register it
// with the window after the objects the work uses, so that it goes first.
class BackgroundTask final : public platform::Object {
 public:
  // How far the work is: bytes (or any unit) done, out of `total` (0: unknown).
  struct Progress {
    std::uint64_t done = 0;
    std::uint64_t total = 0;
  };

  // What the work sees of its task, on the work's thread.
  class Context {
   public:
    // Set once the window asks the run to stop; the work should return soon after.
    std::stop_token StopToken() const { return stop_; }
    // Cheap at any rate: the window's thread sees at most one report per
    // kProgressInterval, the newest.
    void Report(std::uint64_t done, std::uint64_t total);

   private:
    friend class BackgroundTask;
    Context(BackgroundTask& task, std::stop_token stop) : task_(task), stop_(std::move(stop)) {}
    BackgroundTask& task_;
    std::stop_token stop_;
    std::chrono::steady_clock::time_point lastPost_{};
  };

  static constexpr std::chrono::milliseconds kProgressInterval{50};

  BackgroundTask();
  ~BackgroundTask() override;
  BackgroundTask(const BackgroundTask&) = delete;
  BackgroundTask& operator=(const BackgroundTask&) = delete;

  // Runs `work` on a new thread. `progress` gets its reports and, once it has
  // returned, `done` gets its result, both on the window's thread; Running()
  // is true until `done` runs. The work must not throw. Returns false, doing
  // nothing, while a run is on.
  template <class Result>
  bool Start(std::function<Result(Context&)> work, std::function<void(Result&)> done,
             std::function<void(Progress)> progress = {}) {
    return StartErased(
        [work = std::move(work),
         done = std::move(done)](Context& context) -> std::function<void()> {
          auto result = std::make_shared<Result>(work(context));
          return [done, result] { done(*result); };
        },
        std::move(progress));
  }

  // Asks the run to stop; its `done` still follows, with whatever the work
  // returned when it saw the request.
  void Stop();
  bool Running() const { return running_; }

 private:
  using Finish = std::function<void()>;
  bool StartErased(std::function<Finish(Context&)> work, std::function<void(Progress)> progress);
  void PostProgress();

  // Runs its calls on the window's thread; the work's thread posts to it.
  std::unique_ptr<WindowQueue> queue_;
  std::jthread thread_;
  std::function<void(Progress)> progress_;
  bool running_ = false;
  // The newest report, and whether one is already on its way to the window.
  std::atomic<std::uint64_t> done_{0};
  std::atomic<std::uint64_t> total_{0};
  std::atomic<bool> progressPosted_{false};
};

}  // namespace gui
