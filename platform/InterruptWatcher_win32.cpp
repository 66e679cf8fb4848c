// The interrupt watcher on Windows: a console control handler, which Windows
// runs on a thread of its own, takes Ctrl-C and Ctrl-Break and requests the
// stop (closing the console or logging off still end the process).
#include <mutex>

#include "platform/InterruptWatcher.h"
#include "platform/Win32_win32.h"

namespace platform {

struct InterruptWatcher::System {};

namespace {

std::mutex gMutex;
std::stop_source* gStop = nullptr;  // the living watcher's

BOOL WINAPI OnBreak(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  std::lock_guard lock(gMutex);
  if (!gStop) return FALSE;
  gStop->request_stop();
  return TRUE;
}

}  // namespace

InterruptWatcher::InterruptWatcher() : system_(std::make_unique<System>()) {
  {
    std::lock_guard lock(gMutex);
    gStop = &stop_;
  }
  ::SetConsoleCtrlHandler(OnBreak, TRUE);
}

InterruptWatcher::~InterruptWatcher() {
  ::SetConsoleCtrlHandler(OnBreak, FALSE);
  std::lock_guard lock(gMutex);
  gStop = nullptr;
}

}  // namespace platform
