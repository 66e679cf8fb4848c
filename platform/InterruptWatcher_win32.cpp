// The interrupt watcher on Windows: a console control handler, which Windows
// runs on a thread of its own. Ctrl-C and Ctrl-Break stop the work as SIGINT
// does elsewhere (status 130), and a second one ends the process; closing the console, logging off
// and shutting down as SIGTERM (143): the handler then holds the event until the program has wound
// down and ended itself, within the time that Windows allows it.
#include <csignal>
#include <mutex>

#include "platform/InterruptWatcher.h"
#include "platform/Win32_win32.h"

namespace platform {

struct InterruptWatcher::System {
  static BOOL WINAPI OnEvent(DWORD type);
};

namespace {

std::mutex gMutex;
InterruptWatcher* gWatcher = nullptr;  // the living watcher

}  // namespace

BOOL WINAPI InterruptWatcher::System::OnEvent(DWORD type) {
  const bool interrupt = type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT;
  {
    std::lock_guard lock(gMutex);
    if (!gWatcher) return FALSE;
    int none = 0;
    const bool first =
        gWatcher->signal_.compare_exchange_strong(none, interrupt ? SIGINT : SIGTERM);
    gWatcher->stop_.request_stop();
    // A second Ctrl-C takes its own course (the process ends), should the
    // program not have wound down after the first.
    if (interrupt) return first;
  }
  // Returning would end the process at once: the program ends it instead.
  ::Sleep(INFINITE);
  return TRUE;
}

InterruptWatcher::InterruptWatcher() : system_(std::make_unique<System>()) {
  {
    std::lock_guard lock(gMutex);
    gWatcher = this;
  }
  ::SetConsoleCtrlHandler(System::OnEvent, TRUE);
}

InterruptWatcher::~InterruptWatcher() {
  ::SetConsoleCtrlHandler(System::OnEvent, FALSE);
  std::lock_guard lock(gMutex);
  gWatcher = nullptr;
}

}  // namespace platform
