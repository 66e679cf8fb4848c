// The tests' view of the Win32 backend: the child windows read as they stand,
// and the user's clicks, keys and drops as the messages the system sends for
// them, through the message loop's own step; see gui/Probe.h.
#include "gui/Probe.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cctype>
#include <cstring>

#include "gui/MainWindow.h"
#include "gui/win32/Peers.h"
#include "gui/win32/Windows.h"

namespace gui::probe {
namespace {

using win32::Narrow;
using win32::Widen;

HWND Of(const Control& control) {
  return control.Peer()->hwnd;
}

int Unscale(const WindowPeer& window, LONG pixels) {
  return ::MulDiv(static_cast<int>(pixels), 96, static_cast<int>(window.dpi));
}

// Holds the modifier keys of `keys` ("Ctrl+Shift+") in the thread's keyboard
// state while it lives, as GetKeyState then reads them.
class HeldKeys {
 public:
  HeldKeys(bool ctrl, bool shift, bool alt) {
    ::GetKeyboardState(saved_);
    BYTE state[256];
    std::memcpy(state, saved_, sizeof state);
    if (ctrl) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    if (alt) state[VK_MENU] = state[VK_LMENU] = 0x80;
    ::SetKeyboardState(state);
  }
  ~HeldKeys() { ::SetKeyboardState(saved_); }
  HeldKeys(const HeldKeys&) = delete;
  HeldKeys& operator=(const HeldKeys&) = delete;

 private:
  BYTE saved_[256];
};

}  // namespace

std::string Text(const Control& control) {
  return Narrow(win32::WindowText(Of(control)));
}

Rect Geometry(const Control& control) {
  RECT rect{};
  ::GetWindowRect(Of(control), &rect);
  ::MapWindowPoints(nullptr, ::GetParent(Of(control)), reinterpret_cast<POINT*>(&rect), 2);
  const WindowPeer& window = *control.Peer()->window;
  return {Unscale(window, rect.left), Unscale(window, rect.top),
          Unscale(window, rect.right - rect.left), Unscale(window, rect.bottom - rect.top)};
}

bool IsEnabled(const Control& control) {
  return ::IsWindowEnabled(Of(control)) != FALSE;
}

bool HasFocus(const Control& control) {
  const WindowPeer& window = *control.Peer()->window;
  HWND focus = ::GetFocus();
  if (focus != nullptr && ::IsChild(window.hwnd, focus)) return focus == Of(control);
  return window.focus == Of(control);  // what the window gives on activation
}

ControlPeer* NextInTabOrder(const Control& control, bool back) {
  HWND next = ::GetNextDlgTabItem(control.Peer()->window->hwnd, Of(control), back);
  return next != nullptr ? win32::PeerOf(next) : nullptr;
}

bool IsReadOnly(const EditBox& box) {
  return (::GetWindowLongPtrW(Of(box), GWL_STYLE) & ES_READONLY) != 0;
}

bool IsMasked(const EditBox& box) {
  return (::GetWindowLongPtrW(Of(box), GWL_STYLE) & ES_PASSWORD) != 0;
}

Highlight MarkOf(const EditBox& box) {
  return box.Peer()->highlight;
}

Highlight RowMark(const ListView& list, int row) {
  const auto& marks = list.Peer()->rowMarks;
  return static_cast<std::size_t>(row) < marks.size() ? marks[static_cast<std::size_t>(row)]
                                                      : Highlight::kNone;
}

std::string ToolTip(const EditBox& box) {
  return Narrow(box.Peer()->toolTip);
}

std::string FontFace(const Control& control) {
  return Narrow(control.Peer()->face);
}

int FontPixelHeight(const Control& control) {
  return control.Peer()->fontHeight;
}

std::vector<std::string> MenuItems(const Control& control) {
  std::vector<std::string> texts;
  for (const ActionPeer* action : control.Peer()->actions) texts.push_back(Narrow(action->text));
  return texts;
}

std::vector<std::string> MenuItems(const MainWindow& window) {
  std::vector<std::string> texts;
  for (const ActionPeer* action : window.Peer()->windowActions) {
    texts.push_back(Narrow(action->text));
  }
  return texts;
}

bool ChooseMenuItem(const Control& control, std::string_view text) {
  for (ActionPeer* action : control.Peer()->actions) {
    if (Narrow(action->text) == text) {
      // What a choice in the menu does with the item's command id.
      control.Peer()->window->RunAction(action->id);
      return true;
    }
  }
  return false;
}

std::vector<ControlPeer*> Controls(const MainWindow& window) {
  std::vector<ControlPeer*> controls;
  for (ControlPeer& control : window.Peer()->controls) controls.push_back(&control);
  return controls;
}

std::string ToolTip(const Action& item) {
  return Narrow(item.Peer()->toolTip);
}

std::string Shortcut(const Action& item) {
  return Narrow(item.Peer()->keyText);
}

bool ShowsFromStart(const EditBox& box) {
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(Of(box), EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
  return start == 0 && end == 0;
}

std::vector<std::string> ColumnTitles(const ListView& list) {
  std::vector<std::string> titles;
  for (int column = 0;; ++column) {
    wchar_t text[256] = {};
    LVCOLUMNW header{};
    header.mask = LVCF_TEXT;
    header.pszText = text;
    header.cchTextMax = 256;
    if (!::SendMessageW(Of(list), LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&header))) {
      break;
    }
    titles.push_back(Narrow(text));
  }
  return titles;
}

std::string Caption(const MainWindow& window) {
  return Narrow(win32::WindowText(window.Peer()->hwnd));
}

Rect ClientArea(const MainWindow& window) {
  RECT client{};
  ::GetClientRect(window.Peer()->hwnd, &client);
  return {0, 0, Unscale(*window.Peer(), client.right), Unscale(*window.Peer(), client.bottom)};
}

bool IsSizeLocked(const MainWindow& window) {
  return (::GetWindowLongPtrW(window.Peer()->hwnd, GWL_STYLE) & (WS_THICKFRAME | WS_MAXIMIZEBOX)) ==
         0;
}

bool IsVisible(const MainWindow& window) {
  return ::IsWindowVisible(window.Peer()->hwnd) != FALSE;
}

bool IsCentred(const MainWindow& window) {
  HWND hwnd = window.Peer()->hwnd;
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
    return false;
  }
  RECT frame{};
  ::GetWindowRect(hwnd, &frame);
  const RECT& work = monitor.rcWork;
  const LONG dx = (frame.left + frame.right) / 2 - (work.left + work.right) / 2;
  const LONG dy = (frame.top + frame.bottom) / 2 - (work.top + work.bottom) / 2;
  return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
}

void Click(const Button& button) {
  HWND hwnd = Of(button);
  if (!::IsWindowEnabled(hwnd)) return;
  ::SendMessageW(::GetParent(hwnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), BN_CLICKED),
                 reinterpret_cast<LPARAM>(hwnd));
}

void Type(const EditBox& box, std::string_view utf8) {
  HWND hwnd = Of(box);
  if (!::IsWindowEnabled(hwnd) || IsReadOnly(box)) return;
  box.Peer()->window->focus = hwnd;
  ::SetFocus(hwnd);
  ::SetWindowTextW(hwnd, Widen(utf8).c_str());
}

void PressKey(MainWindow& window, std::string_view keys) {
  WindowPeer& peer = *window.Peer();
  if (!::IsWindowVisible(peer.hwnd)) ::ShowWindow(peer.hwnd, SW_SHOWNORMAL);
  ::SetForegroundWindow(peer.hwnd);
  ::SetActiveWindow(peer.hwnd);
  HWND focus = ::GetFocus();
  if ((focus == nullptr || !::IsChild(peer.hwnd, focus)) && peer.focus != nullptr) {
    ::SetFocus(peer.focus);
  }
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  std::string_view rest = keys;
  for (;;) {
    const auto plus = rest.find('+');
    if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
    const std::string_view modifier = rest.substr(0, plus);
    ctrl = ctrl || modifier == "Ctrl";
    shift = shift || modifier == "Shift";
    alt = alt || modifier == "Alt";
    rest.remove_prefix(plus + 1);
  }
  WPARAM key = 0;
  if (rest == "Enter") {
    key = VK_RETURN;
  } else if (rest == "Space") {
    key = VK_SPACE;
  } else if (rest == "Esc") {
    key = VK_ESCAPE;
  } else if (rest == "Tab") {
    key = VK_TAB;
  } else if (rest == "Del") {
    key = VK_DELETE;
  } else if (rest.size() >= 2 && rest[0] == 'F') {
    key = static_cast<WPARAM>(VK_F1 + std::atoi(std::string(rest.substr(1)).c_str()) - 1);
  } else if (rest.size() == 1) {
    key = static_cast<WPARAM>(std::toupper(static_cast<unsigned char>(rest[0])));
  }
  HWND target = ::GetFocus() != nullptr ? ::GetFocus() : peer.hwnd;
  const HeldKeys held(ctrl, shift, alt);
  ::PostMessageW(target, WM_KEYDOWN, key, 1);
  if (key == VK_SPACE) ::PostMessageW(target, WM_CHAR, L' ', 1);
  ::PostMessageW(target, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
  win32::ProcessMessages();
  // Where the keys moved the focus, as the window notes it when deactivated.
  focus = ::GetFocus();
  if (focus != nullptr && ::IsChild(peer.hwnd, focus)) peer.focus = focus;
}

void Drop(MainWindow& window, const std::vector<std::string>& paths, bool control) {
  std::wstring list;
  for (const std::string& path : paths) {
    list += Widen(path);
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  const std::size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GHND, bytes);
  auto* files = static_cast<DROPFILES*>(::GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(files) + sizeof(DROPFILES), list.data(),
              list.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  const HeldKeys held(control, false, false);
  // The window frees the drop (DragFinish).
  ::SendMessageW(window.Peer()->hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

void Close(MainWindow& window) {
  ::SendMessageW(window.Peer()->hwnd, WM_CLOSE, 0, 0);
}

std::string ClipboardText() {
  if (!::OpenClipboard(nullptr)) return {};
  std::string text;
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT); data != nullptr) {
    text = Narrow(std::wstring(static_cast<const wchar_t*>(::GlobalLock(data))));
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  return text;
}

void ProcessEvents() {
  win32::ProcessMessages();
}

void RunUntil(const std::function<bool()>& done) {
  win32::ProcessMessages();
  while (!done()) {
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    win32::ProcessMessages();
  }
}

}  // namespace gui::probe
