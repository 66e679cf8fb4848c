// Calls to the window's thread as Qt's queued calls to an object of that
// thread; see gui/WindowQueue.h.
#include "gui/WindowQueue.h"

#include "gui/qt/Peers.h"

#include <QMetaObject>
#include <QObject>
#include <utility>

namespace gui {
namespace {

class QtWindowQueue final : public WindowQueue {
 public:
  // Releasing the receiver removes the calls still posted to it.
  void Post(std::function<void()> call) override {
    QMetaObject::invokeMethod(
        &receiver_,
        [call = std::move(call)] {
          if (!qt::LoopClosed()) call();
        },
        Qt::QueuedConnection);
  }

 private:
  QObject receiver_;  // of the thread that made the queue
};

}  // namespace

bool& qt::LoopClosed() {
  static bool closed = false;  // the window thread's alone
  return closed;
}

std::unique_ptr<WindowQueue> NewWindowQueue() {
  return std::make_unique<QtWindowQueue>();
}

}  // namespace gui
