// Calls to the window's thread as a private message posted to a message-only
// window of that thread; see gui/WindowQueue.h.
#include <windows.h>

#include <deque>
#include <mutex>
#include <utility>

#include "gui/WindowQueue.h"

namespace gui {
namespace {

constexpr UINT kRunCalls = WM_APP + 2;
constexpr wchar_t kQueueClass[] = L"DigestpadWindowQueue";

class Win32WindowQueue final : public WindowQueue {
 public:
  Win32WindowQueue() {
    static const bool registered = [] {
      WNDCLASSEXW queueClass{};
      queueClass.cbSize = sizeof queueClass;
      queueClass.lpfnWndProc = Procedure;
      queueClass.hInstance = ::GetModuleHandleW(nullptr);
      queueClass.lpszClassName = kQueueClass;
      return ::RegisterClassExW(&queueClass) != 0;
    }();
    (void)registered;
    receiver_ = ::CreateWindowExW(0, kQueueClass, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  ::GetModuleHandleW(nullptr), nullptr);
    ::SetWindowLongPtrW(receiver_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  // The receiver goes first, and with it the messages posted to it; the calls
  // still waiting are dropped with the queue.
  ~Win32WindowQueue() override { ::DestroyWindow(receiver_); }

  // The calls wait in order in the queue; one message is on its way for all
  // that wait, so that none is lost when the system's message queue is full.
  void Post(std::function<void()> call) override {
    bool wake = false;
    {
      const std::lock_guard lock(mutex_);
      calls_.push_back(std::move(call));
      wake = !posted_;
      posted_ = true;
    }
    if (wake) ::PostMessageW(receiver_, kRunCalls, 0, 0);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunCalls) {
      auto* queue = reinterpret_cast<Win32WindowQueue*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      if (queue != nullptr) queue->RunCalls();
      return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }

  // One at a time, taken under the lock and run outside it: a call may post
  // again, or release the queue (then the rest are dropped with it).
  void RunCalls() {
    for (;;) {
      std::function<void()> call;
      {
        const std::lock_guard lock(mutex_);
        if (calls_.empty()) {
          posted_ = false;
          return;
        }
        call = std::move(calls_.front());
        calls_.pop_front();
      }
      const HWND receiver = receiver_;
      call();
      if (!::IsWindow(receiver)) return;
    }
  }

  HWND receiver_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> calls_;
  bool posted_ = false;
};

}  // namespace

std::unique_ptr<WindowQueue> NewWindowQueue() {
  return std::make_unique<Win32WindowQueue>();
}

}  // namespace gui
