// The console's width from its screen buffer's window; Windows sends no news
// of a resize to a console program, so it is looked at every time.
#include <windows.h>

#include "platform/TerminalWidth.h"

namespace platform {

unsigned TerminalColumns(StandardStream stream) {
  static constexpr DWORD kHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(::GetStdHandle(kHandles[static_cast<int>(stream)]), &info)) {
    return 0;
  }
  return static_cast<unsigned>(info.srWindow.Right - info.srWindow.Left + 1);
}

bool TerminalResized() {
  return true;
}

}  // namespace platform
