// The Win32 windows behind the toolkit's handles, and the message loop's step,
// for the backend's own tests: the windows' code never needs them.
#pragma once

#include <windows.h>

namespace gui {
class Control;
class MainWindow;
}  // namespace gui

namespace gui::win32 {

HWND Handle(const Control& control);
HWND Handle(const MainWindow& window);
// Runs the messages waiting for this thread as the message loop does (the
// dialog keys included); returns at once when there are none.
void ProcessMessages();
// The DPI that the window scales its 96-DPI layout to.
unsigned WindowDpi(const MainWindow& window);

}  // namespace gui::win32
