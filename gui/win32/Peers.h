// The Win32 backend's records behind the toolkit's handles, and what its files
// share: the window's DPI scaling, its fonts and brushes, and UTF-16 at the
// system's boundary.
#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/Controls.h"
#include "platform/Win32_win32.h"

namespace gui {

class WindowPeer;

enum class ControlKind { kLabel, kEdit, kButton, kList };

// A context-menu item: its command id is its place in the window's list.
class ActionPeer {
 public:
  UINT id = 0;
  std::wstring text;
  std::function<void()> handler;
  bool checkable = false;
  bool checked = false;
  bool enabled = true;
  std::wstring toolTip;
  // The key that runs it (0: none) with its modifiers, and their text for menus.
  UINT key = 0;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  std::wstring keyText;
};

// A control: its child window, and its place, size and font in the pixels of
// 96 DPI, which the window scales to its own DPI.
class ControlPeer {
 public:
  ControlKind kind = ControlKind::kLabel;
  HWND hwnd = nullptr;
  WindowPeer* window = nullptr;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::wstring face;   // empty: the window's default font
  int fontHeight = 0;  // em height in 96-DPI pixels
  bool windowBackground = false;
  Highlight highlight = Highlight::kNone;
  std::wstring toolTip;
  std::function<void()> onClick;
  std::function<void()> onTextChanged;
  std::function<void()> onEnter;
  std::vector<ActionPeer*> actions;  // after the edit box's standard items
  bool clickOnEnter = false;         // buttons
  std::vector<int> columnWidths;     // list views: 96-DPI widths, the last column's 0
  std::vector<Highlight> rowMarks;   // list views
};

// A top-level window and everything it made.
class WindowPeer {
 public:
  WindowPeer();
  ~WindowPeer();
  WindowPeer(const WindowPeer&) = delete;
  WindowPeer& operator=(const WindowPeer&) = delete;

  ControlPeer& Add(ControlKind kind, HWND hwnd);
  ActionPeer& AddAction(std::string_view text, std::function<void()> handler);
  ActionPeer* FindAction(UINT id);

  // 96-DPI pixels to the window's.
  int Scale(int pixels) const { return ::MulDiv(pixels, static_cast<int>(dpi), 96); }
  // The font `face` of `height` 96-DPI pixels at the window's DPI, made once.
  HFONT Font(const std::wstring& face, int height);
  // Puts `control` where its 96-DPI place says, in the window's pixels; a
  // label is sized to its text.
  void Place(ControlPeer& control);
  // Everything again for a new DPI: fonts, places, the window's own size.
  void Rescale(UINT newDpi, const RECT* suggested);
  // Sets the window's outer size from the client size and its styles.
  void ApplyClientSize(const RECT* at = nullptr);
  // Shows the context menu of the window (its labels and buttons) at `screen`.
  void ShowWindowMenu(POINT screen);
  // Runs the menu's choice; false for an id of no item.
  bool RunAction(UINT id);
  // Runs the enabled item whose shortcut `key` (a WM_KEYDOWN's) is, with the
  // modifiers held now; false when none has it.
  bool RunShortcut(WPARAM key);

  HWND hwnd = nullptr;
  HWND toolTip = nullptr;
  HWND menuTip = nullptr;  // the tooltips of menu items
  UINT dpi = 96;
  int clientWidth = 0;  // 96-DPI pixels
  int clientHeight = 0;
  bool sizeLocked = false;
  bool centred = false;
  std::deque<ControlPeer> controls;
  std::deque<ActionPeer> actions;
  std::vector<ActionPeer*> windowActions;
  std::function<void(const std::vector<std::string>&, bool control)> onDrop;
  std::vector<WindowPeer*> owned;  // windows that close with this one
  WindowPeer* owner = nullptr;
  HWND focus = nullptr;         // the control that has, or gets, the focus
  std::function<void()> first;  // Application::Run's, once the loop runs
  bool running = false;         // Application::Run's loop runs for it
  bool closed = false;          // destroyed: its loop ends, nothing more is delivered
  HBRUSH windowBrush = nullptr;
  HBRUSH matchBrush = nullptr;
  HBRUSH mismatchBrush = nullptr;

 private:
  std::map<std::pair<std::wstring, int>, HFONT> fonts_;
};

class ApplicationPeer {
 public:
  std::deque<std::string> arguments;  // argv's UTF-8 texts
};

namespace win32 {

// The class name of the top-level windows.
inline constexpr wchar_t kWindowClass[] = L"DigestpadWindow";
// Posted to a window: run its `first` call.
inline constexpr UINT kRunFirst = WM_APP + 1;
// The standard items of an edit box's context menu: command ids below those of
// the window's own items.
inline constexpr UINT kFirstActionId = 1000;

// UTF-8 and UTF-16 at the system's boundary, as platform/ converts them.
using platform::win32::Narrow;
using platform::win32::Widen;
// The window's text, as it stands (GetWindowTextW).
std::wstring WindowText(HWND hwnd);

// The DPI of `hwnd` (96 where the system cannot tell one window's).
UINT DpiOf(HWND hwnd);
// AdjustWindowRectEx at `dpi`, where the system has it.
void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

// Puts the window in the middle of its monitor's work area.
void Centre(HWND hwnd);
// Shows `text` at `at` (screen pixels) as the tooltip of the selected menu
// item; hides it when empty.
void ShowMenuTip(WindowPeer& window, const std::wstring& text, POINT at);
// Appends `action` to `menu`, with its check mark.
void AppendAction(HMENU menu, const ActionPeer& action);
// The context menu of an edit box with items of its own: the standard edit
// items, then those; `position` as WM_CONTEXTMENU gives it.
void ShowEditMenu(ControlPeer& control, LPARAM position);

// A list view's columns at the window's DPI, the last taking the rest.
void SizeColumns(const ControlPeer& list);
// The colours of a list view's marked rows (NM_CUSTOMDRAW).
LRESULT DrawListRow(const ControlPeer& list, NMLVCUSTOMDRAW& draw);

// Whether `hwnd` is a top-level window of this toolkit.
bool IsOurWindow(HWND hwnd);

// The record of a control's child window, or null.
ControlPeer* PeerOf(HWND hwnd);
// The program's name (Application), for its settings.
const std::wstring& ProgramName();

}  // namespace win32
}  // namespace gui
