// What the Win32 window tests share: waiting on the window's thread for a
// condition while its messages run, and the texts of the windows.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "gui/win32/Windows.h"

namespace testing_win32 {

// Runs the thread's messages until `done` holds: the wait is on the message
// queue (a posted delivery wakes it), not on a clock.
inline void RunUntil(const std::function<bool()>& done) {
  gui::win32::ProcessMessages();
  while (!done()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    gui::win32::ProcessMessages();
  }
}

inline std::wstring Text(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextW(hwnd, text.data(), length + 1)));
  return text;
}

// The control's rectangle in its window's client area.
inline RECT ClientRect(HWND control) {
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// Sends a key press through the message loop, dialog keys and all.
inline void PressKey(HWND target, WPARAM key) {
  ::PostMessageW(target, WM_KEYDOWN, key, 1);
  ::PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  gui::win32::ProcessMessages();
}

}  // namespace testing_win32
