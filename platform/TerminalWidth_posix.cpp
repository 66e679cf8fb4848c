// The terminal's width from TIOCGWINSZ; its changes from SIGWINCH.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

#include "platform/TerminalWidth.h"

namespace platform {
namespace {

std::atomic<bool> gResized{true};

void OnResize(int) {
  gResized.store(true);
}

}  // namespace

unsigned TerminalColumns(StandardStream stream) {
  winsize size{};
  if (::ioctl(static_cast<int>(stream), TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

bool TerminalResized() {
  static std::once_flag watching;
  std::call_once(watching, [] {
    struct sigaction action {};
    action.sa_handler = &OnResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &action, nullptr);
  });
  return gResized.exchange(false);
}

}  // namespace platform
