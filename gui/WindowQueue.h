// Calls handed from any thread to the window's thread, whose message loop runs
// them: what a backend gives BackgroundTask.
#pragma once

#include <functional>
#include <memory>

namespace gui {

class WindowQueue {
 public:
  virtual ~WindowQueue() = default;
  // From any thread: runs `call` on the thread that made the queue, from its
  // message loop, after the calls posted before it. Calls still waiting when
  // the queue is released are dropped without running.
  virtual void Post(std::function<void()> call) = 0;
};

// Made on the window's thread, whose calls it runs.
std::unique_ptr<WindowQueue> NewWindowQueue();

}  // namespace gui
