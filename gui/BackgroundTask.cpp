// Background runs with queued delivery to the window's thread; see
// BackgroundTask.h. The delivery itself is the backend's (WindowQueue).
#include "gui/BackgroundTask.h"

namespace gui {

void BackgroundTask::Context::Report(std::uint64_t done, std::uint64_t total) {
  task_.done_.store(done, std::memory_order_relaxed);
  task_.total_.store(total, std::memory_order_relaxed);
  const auto now = std::chrono::steady_clock::now();
  if (now - lastPost_ < kProgressInterval) return;
  // One report on its way at a time: a slow window gets the newest, not a backlog.
  if (task_.progressPosted_.exchange(true, std::memory_order_acq_rel)) return;
  lastPost_ = now;
  task_.PostProgress();
}

BackgroundTask::BackgroundTask() : queue_(NewWindowQueue()) {}

// The thread is joined before the queue goes, and the queue drops the
// deliveries still waiting in it: none can reach a released task.
BackgroundTask::~BackgroundTask() {
  thread_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void BackgroundTask::PostProgress() {
  queue_->Post([this] {
    progressPosted_.store(false, std::memory_order_release);
    if (running_ && progress_) {
      progress_({done_.load(std::memory_order_relaxed), total_.load(std::memory_order_relaxed)});
    }
  });
}

bool BackgroundTask::StartErased(std::function<Finish(Context&)> work,
                                 std::function<void(Progress)> progress) {
  if (running_) return false;
  if (thread_.joinable()) thread_.join();  // the last run's thread, already at its end
  progress_ = std::move(progress);
  done_ = 0;
  total_ = 0;
  progressPosted_ = false;
  running_ = true;
  thread_ = std::jthread([this, work = std::move(work)](std::stop_token stop) {
    Context context(*this, std::move(stop));
    Finish finish = work(context);
    queue_->Post([this, finish = std::move(finish)] {
      running_ = false;
      finish();
    });
  });
  return true;
}

void BackgroundTask::Stop() {
  thread_.request_stop();
}

}  // namespace gui
