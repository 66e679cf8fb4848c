// The top-level window on Win32: its window procedure, the DPI scaling of its
// layout, and the controls' child windows; see gui/MainWindow.h.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "gui/MainWindow.h"
#include "gui/win32/Peers.h"

namespace gui {
namespace {

using win32::Narrow;
using win32::Widen;

constexpr COLORREF kMatchColour = RGB(0xC6, 0xEF, 0xCE);
constexpr COLORREF kMismatchColour = RGB(0xFF, 0xC7, 0xCE);
constexpr COLORREF kMarkedText = RGB(0, 0, 0);

int CALLBACK NoteFace(const LOGFONTW* /*font*/, const TEXTMETRICW* /*metrics*/, DWORD /*type*/,
                      LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Whether the system has a font family called `face`.
bool HasFace(const std::wstring& face) {
  LOGFONTW query{};
  query.lfCharSet = DEFAULT_CHARSET;
  face.copy(query.lfFaceName, LF_FACESIZE - 1);
  HDC screen = ::GetDC(nullptr);
  bool found = false;
  ::EnumFontFamiliesExW(screen, &query, NoteFace, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  return found;
}

// Windows has Tahoma. Where it is missing (wine without its own fonts), the
// narrow faces first, as the Qt backend substitutes them, so that texts at
// the window's right edge stay inside it.
std::wstring AvailableFace(const std::wstring& face) {
  static std::map<std::wstring, std::wstring> chosen;
  if (auto it = chosen.find(face); it != chosen.end()) return it->second;
  std::wstring result = face;
  if (!HasFace(face) && face == L"Tahoma") {
    for (const wchar_t* standIn :
         {L"Liberation Sans Narrow", L"DejaVu Sans Condensed", L"Liberation Sans", L"FreeSans"}) {
      if (HasFace(standIn)) {
        result = standIn;
        break;
      }
    }
  }
  chosen.emplace(face, result);
  return result;
}

// The size of a label's text in its font, in the window's pixels.
SIZE TextSize(HWND control, HFONT font, const std::wstring& text) {
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, font);
  SIZE size{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  size.cy = metrics.tmHeight;
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  return size;
}

LRESULT HighlightColours(const ControlPeer& control, HDC dc, const WindowPeer& window) {
  switch (control.highlight) {
    case Highlight::kMatch:
      ::SetTextColor(dc, kMarkedText);
      ::SetBkColor(dc, kMatchColour);
      return reinterpret_cast<LRESULT>(window.matchBrush);
    case Highlight::kMismatch:
      ::SetTextColor(dc, kMarkedText);
      ::SetBkColor(dc, kMismatchColour);
      return reinterpret_cast<LRESULT>(window.mismatchBrush);
    case Highlight::kNone:
      break;
  }
  ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
  ::SetBkColor(dc, ::GetSysColor(COLOR_WINDOW));
  return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_WINDOW));
}

void DropFiles(WindowPeer& window, HDROP drop) {
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  for (UINT i = 0; i < count; ++i) {
    const UINT length = ::DragQueryFileW(drop, i, nullptr, 0);
    std::wstring path(length + 1, L'\0');
    ::DragQueryFileW(drop, i, path.data(), length + 1);
    path.resize(length);
    paths.push_back(Narrow(path));
  }
  ::DragFinish(drop);
  const bool control = ::GetKeyState(VK_CONTROL) < 0;
  if (window.onDrop && !paths.empty()) {
    auto handler = window.onDrop;
    handler(paths, control);
  }
}

LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* created = reinterpret_cast<CREATESTRUCTW*>(lParam);
    auto* peer = static_cast<WindowPeer*>(created->lpCreateParams);
    peer->hwnd = hwnd;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
  }
  auto* window = reinterpret_cast<WindowPeer*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr) return ::DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_COMMAND: {
      auto* child = reinterpret_cast<HWND>(lParam);
      ControlPeer* control = child != nullptr ? win32::PeerOf(child) : nullptr;
      if (control == nullptr) return 0;  // IDOK, IDCANCEL from the dialog keys: nothing
      const WORD code = HIWORD(wParam);
      std::function<void()> handler;
      if (control->kind == ControlKind::kButton && code == BN_CLICKED) handler = control->onClick;
      if (control->kind == ControlKind::kEdit && code == EN_CHANGE)
        handler = control->onTextChanged;
      if (handler) handler();
      return 0;
    }
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      const ControlPeer* control = win32::PeerOf(header->hwndFrom);
      if (control != nullptr && control->kind == ControlKind::kList &&
          header->code == NM_CUSTOMDRAW) {
        return win32::DrawListRow(*control, *reinterpret_cast<NMLVCUSTOMDRAW*>(lParam));
      }
      break;
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      auto* child = reinterpret_cast<HWND>(lParam);
      const ControlPeer* control = win32::PeerOf(child);
      if (control != nullptr && control->kind == ControlKind::kEdit && ::IsWindowEnabled(child) &&
          (control->windowBackground || control->highlight != Highlight::kNone)) {
        return HighlightColours(*control, reinterpret_cast<HDC>(wParam), *window);
      }
      break;
    }
    case WM_CONTEXTMENU: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if (at.x == -1 && at.y == -1) {  // from the keyboard: at the window's corner
        at = {window->Scale(8), window->Scale(8)};
        ::ClientToScreen(hwnd, &at);
      }
      window->ShowWindowMenu(at);
      return 0;
    }
    case WM_MENUSELECT: {
      // A menu item's tooltip, beside the pointer while the item is selected.
      const ActionPeer* action = (HIWORD(wParam) & (MF_POPUP | MF_SEPARATOR)) == 0
                                     ? window->FindAction(LOWORD(wParam))
                                     : nullptr;
      // At the right of the item, where it hides none of the menu.
      RECT item{};
      auto* menu = reinterpret_cast<HMENU>(lParam);
      for (int i = 0, n = menu != nullptr ? ::GetMenuItemCount(menu) : 0; i < n; ++i) {
        if (::GetMenuItemID(menu, i) == LOWORD(wParam)) ::GetMenuItemRect(nullptr, menu, i, &item);
      }
      win32::ShowMenuTip(*window, action != nullptr ? action->toolTip : std::wstring(),
                         POINT{item.right + window->Scale(4), item.top});
      break;
    }
    case WM_EXITMENULOOP:
      win32::ShowMenuTip(*window, std::wstring(), POINT{});
      break;
    case WM_DROPFILES:
      DropFiles(*window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_DPICHANGED:
      window->Rescale(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(hwnd, focus)) window->focus = focus;
      } else if (window->focus != nullptr) {
        ::SetFocus(window->focus);
      }
      return 0;
    case WM_SETFOCUS:
      if (window->focus != nullptr) ::SetFocus(window->focus);
      return 0;
    case win32::kRunFirst:
      if (window->first) {
        auto first = std::move(window->first);
        window->first = nullptr;
        first();
      }
      return 0;
    case WM_CLOSE:
      // Closed, the window is hidden and its loop ends; it is destroyed with
      // its record, after the loop, so that its controls outlive every call
      // that may still refer to them.
      for (WindowPeer* owned : window->owned) {
        if (owned->hwnd != nullptr) ::SendMessageW(owned->hwnd, WM_CLOSE, 0, 0);
      }
      ::ShowWindow(hwnd, SW_HIDE);
      window->closed = true;
      if (window->running) ::PostQuitMessage(0);
      return 0;
    case WM_DESTROY:
      window->closed = true;
      return 0;
    case WM_NCDESTROY:
      window->hwnd = nullptr;
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

void RegisterWindowClass() {
  static const bool registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = win32::kWindowClass;
    return ::RegisterClassExW(&windowClass) != 0;
  }();
  (void)registered;
}

// Edit boxes: Enter to their handler, and our context menu where they have
// items of their own.
LRESULT CALLBACK EditProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                               UINT_PTR /*id*/, DWORD_PTR data) {
  auto* control = reinterpret_cast<ControlPeer*>(data);
  switch (message) {
    case WM_GETDLGCODE: {
      LRESULT code = ::DefSubclassProc(hwnd, message, wParam, lParam);
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (control->onEnter && msg != nullptr && msg->message == WM_KEYDOWN &&
          msg->wParam == VK_RETURN) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN && control->onEnter) {
        auto handler = control->onEnter;
        handler();
        return 0;
      }
      break;
    case WM_CHAR:
      if ((wParam == L'\r' || wParam == L'\n') && control->onEnter) return 0;
      break;
    case WM_CONTEXTMENU:
      if (!control->actions.empty()) {
        win32::ShowEditMenu(*control, lParam);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, EditProcedure, 1);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

// Buttons: Space presses one; Enter only one that takes it
// (Button::SetClickOnEnter), not as the dialog manager's default button.
LRESULT CALLBACK ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                 UINT_PTR /*id*/, DWORD_PTR data) {
  const auto* control = reinterpret_cast<const ControlPeer*>(data);
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        if (control->clickOnEnter && ::IsWindowEnabled(hwnd)) {
          ::SendMessageW(hwnd, BM_CLICK, 0, 0);
        }
        return 0;
      }
      break;
    case WM_CHAR:
      if (wParam == L'\r' || wParam == L'\n') return 0;
      break;
    case WM_GETDLGCODE: {
      LRESULT code = ::DefSubclassProc(hwnd, message, wParam, lParam);
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      if (msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_NCDESTROY:
      ::RemoveWindowSubclass(hwnd, ButtonProcedure, 1);
      break;
    default:
      break;
  }
  return ::DefSubclassProc(hwnd, message, wParam, lParam);
}

HWND NewChild(WindowPeer& window, const wchar_t* windowClass, const std::wstring& text, DWORD style,
              DWORD exStyle) {
  const auto id = static_cast<UINT_PTR>(100 + window.controls.size());
  return ::CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0,
                           0, 0, window.hwnd, reinterpret_cast<HMENU>(id),
                           ::GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

WindowPeer::WindowPeer()
    : matchBrush(::CreateSolidBrush(kMatchColour)),
      mismatchBrush(::CreateSolidBrush(kMismatchColour)) {}

WindowPeer::~WindowPeer() {
  if (hwnd != nullptr) ::DestroyWindow(hwnd);
  for (auto& [key, font] : fonts_) ::DeleteObject(font);
  ::DeleteObject(matchBrush);
  ::DeleteObject(mismatchBrush);
}

ControlPeer& WindowPeer::Add(ControlKind kind, HWND control) {
  ControlPeer& peer = controls.emplace_back();
  peer.kind = kind;
  peer.hwnd = control;
  peer.window = this;
  ::SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&peer));
  return peer;
}

ActionPeer& WindowPeer::AddAction(std::string_view text, std::function<void()> handler) {
  ActionPeer& action = actions.emplace_back();
  action.id = win32::kFirstActionId + static_cast<UINT>(actions.size() - 1);
  action.text = Widen(text);
  action.handler = std::move(handler);
  return action;
}

ActionPeer* WindowPeer::FindAction(UINT id) {
  if (id < win32::kFirstActionId || id - win32::kFirstActionId >= actions.size()) return nullptr;
  return &actions[id - win32::kFirstActionId];
}

bool WindowPeer::RunAction(UINT id) {
  ActionPeer* action = FindAction(id);
  if (action == nullptr) return false;
  auto handler = action->handler;
  if (handler && action->enabled) handler();
  return true;
}

bool WindowPeer::RunShortcut(WPARAM key) {
  const bool ctrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool shift = ::GetKeyState(VK_SHIFT) < 0;
  const bool alt = ::GetKeyState(VK_MENU) < 0;
  for (ActionPeer& action : actions) {
    if (action.key == 0 || action.key != key || action.ctrl != ctrl || action.shift != shift ||
        action.alt != alt) {
      continue;
    }
    if (!action.enabled) return false;  // the key does what it does without the item
    auto handler = action.handler;
    if (handler) handler();
    return true;
  }
  return false;
}

HFONT WindowPeer::Font(const std::wstring& face, int height) {
  const auto key = std::make_pair(face, Scale(height));
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  HFONT font = ::CreateFontW(-key.second, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, AvailableFace(face).c_str());
  fonts_.emplace(key, font);
  return font;
}

void WindowPeer::Place(ControlPeer& control) {
  HFONT font = control.face.empty() ? static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))
                                    : Font(control.face, control.fontHeight);
  ::SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  int width = Scale(control.width);
  int height = Scale(control.height);
  if (control.kind == ControlKind::kLabel) {
    const SIZE size = TextSize(control.hwnd, font, win32::WindowText(control.hwnd));
    width = size.cx;
    height = size.cy;
  }
  ::SetWindowPos(control.hwnd, nullptr, Scale(control.left), Scale(control.top), width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  if (control.kind == ControlKind::kList) win32::SizeColumns(control);
  ::InvalidateRect(control.hwnd, nullptr, TRUE);
}

void WindowPeer::ApplyClientSize(const RECT* at) {
  const int width = Scale(clientWidth);
  const int height = Scale(clientHeight);
  if (at != nullptr) {  // a new DPI: the frame is the system's at that DPI
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(::GetWindowLongPtrW(hwnd, GWL_EXSTYLE));
    RECT frame{0, 0, width, height};
    win32::AdjustForDpi(frame, style, exStyle, dpi);
    ::SetWindowPos(hwnd, nullptr, at->left, at->top, frame.right - frame.left,
                   frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  // Otherwise the frame as it stands, after any change of style.
  ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
  RECT outer{};
  RECT client{};
  ::GetWindowRect(hwnd, &outer);
  ::GetClientRect(hwnd, &client);
  const int frameWidth = (outer.right - outer.left) - client.right;
  const int frameHeight = (outer.bottom - outer.top) - client.bottom;
  ::SetWindowPos(hwnd, nullptr, 0, 0, width + frameWidth, height + frameHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  if (centred) win32::Centre(hwnd);
}

void WindowPeer::Rescale(UINT newDpi, const RECT* suggested) {
  dpi = newDpi;
  for (ControlPeer& control : controls) Place(control);
  if (toolTip != nullptr) ::SendMessageW(toolTip, TTM_SETMAXTIPWIDTH, 0, Scale(600));
  ApplyClientSize(suggested);
}

void WindowPeer::ShowWindowMenu(POINT screen) {
  if (windowActions.empty()) return;
  HMENU menu = ::CreatePopupMenu();
  for (const ActionPeer* action : windowActions) win32::AppendAction(menu, *action);
  const auto chosen = static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON,
                                                         screen.x, screen.y, 0, hwnd, nullptr));
  ::DestroyMenu(menu);
  RunAction(chosen);
}

namespace win32 {

void ShowMenuTip(WindowPeer& window, const std::wstring& text, POINT at) {
  static std::wstring shown;  // the tool keeps a pointer to its text
  if (window.menuTip == nullptr) {
    if (text.empty()) return;
    window.menuTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                       WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                       window.hwnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    TTTOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    tool.hwnd = window.hwnd;
    tool.lpszText = const_cast<wchar_t*>(L"");
    ::SendMessageW(window.menuTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    ::SendMessageW(window.menuTip, TTM_SETMAXTIPWIDTH, 0, window.Scale(400));
  }
  TTTOOLINFOW tool{};
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = window.hwnd;
  if (text.empty()) {
    ::SendMessageW(window.menuTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  shown = text;
  tool.lpszText = shown.data();
  ::SendMessageW(window.menuTip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  ::SendMessageW(window.menuTip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  ::SendMessageW(window.menuTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tool));
}

void Centre(HWND hwnd) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!::GetMonitorInfoW(::MonitorFromWindow(hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
  RECT frame{};
  ::GetWindowRect(hwnd, &frame);
  const RECT& work = monitor.rcWork;
  const int left = work.left + (work.right - work.left - (frame.right - frame.left)) / 2;
  const int top = work.top + (work.bottom - work.top - (frame.bottom - frame.top)) / 2;
  ::SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void AppendAction(HMENU menu, const ActionPeer& action) {
  UINT flags = MF_STRING;
  if (action.checkable && action.checked) flags |= MF_CHECKED;
  if (!action.enabled) flags |= MF_GRAYED;
  std::wstring text = action.text;
  if (!action.keyText.empty()) text += L"\t" + action.keyText;
  ::AppendMenuW(menu, flags, action.id, text.c_str());
}

}  // namespace win32

MainWindow::MainWindow(std::string_view caption, int width, int height)
    : peer_(std::make_unique<WindowPeer>()) {
  RegisterWindowClass();
  peer_->clientWidth = width;
  peer_->clientHeight = height;
  ::CreateWindowExW(0, win32::kWindowClass, Widen(caption).c_str(),
                    WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT, 100, 100,
                    nullptr, nullptr, ::GetModuleHandleW(nullptr), peer_.get());
  peer_->dpi = win32::DpiOf(peer_->hwnd);
  peer_->ApplyClientSize();
}

MainWindow::~MainWindow() {
  if (peer_->owner != nullptr) std::erase(peer_->owner->owned, peer_.get());
  for (WindowPeer* owned : peer_->owned) owned->owner = nullptr;
  // Controls first: no click can reach a record that is being released.
  if (peer_->hwnd != nullptr) ::DestroyWindow(peer_->hwnd);
  while (!objects_.empty()) objects_.pop_back();
}

Label MainWindow::AddLabel(std::string_view text) {
  HWND hwnd = NewChild(*peer_, L"STATIC", Widen(text), SS_LEFT | SS_NOPREFIX, 0);
  ControlPeer& peer = peer_->Add(ControlKind::kLabel, hwnd);
  peer_->Place(peer);
  return Label(&peer);
}

EditBox MainWindow::AddEditBox(Echo echo) {
  DWORD style = WS_TABSTOP | ES_AUTOHSCROLL | ES_LEFT;
  if (echo == Echo::kMasked) style |= ES_PASSWORD;
  HWND hwnd = NewChild(*peer_, L"EDIT", L"", style, WS_EX_CLIENTEDGE);
  // The boxes take texts of any length, not the classic 32767 characters.
  ::SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);
  ControlPeer& peer = peer_->Add(ControlKind::kEdit, hwnd);
  peer.width = 100;
  peer.height = 22;
  ::SetWindowSubclass(hwnd, EditProcedure, 1, reinterpret_cast<DWORD_PTR>(&peer));
  peer_->Place(peer);
  return EditBox(&peer);
}

Button MainWindow::AddButton(std::string_view caption) {
  HWND hwnd = NewChild(*peer_, L"BUTTON", Widen(caption), WS_TABSTOP | BS_PUSHBUTTON, 0);
  ControlPeer& peer = peer_->Add(ControlKind::kButton, hwnd);
  peer.width = 64;
  peer.height = 22;
  ::SetWindowSubclass(hwnd, ButtonProcedure, 1, reinterpret_cast<DWORD_PTR>(&peer));
  peer_->Place(peer);
  return Button(&peer);
}

void MainWindow::OnFilesDropped(
    std::function<void(const std::vector<std::string>& paths)> handler) {
  OnFileDrop([handler = std::move(handler)](const FileDrop& drop) { handler(drop.paths); });
}

void MainWindow::OnFileDrop(std::function<void(const FileDrop& drop)> handler) {
  peer_->onDrop = [handler = std::move(handler)](const std::vector<std::string>& paths,
                                                 bool control) {
    handler({paths, control});
  };
  ::DragAcceptFiles(peer_->hwnd, TRUE);
}

ListView MainWindow::AddListView() {
  HWND hwnd =
      NewChild(*peer_, WC_LISTVIEWW, L"",
               WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE);
  ::SendMessageW(hwnd, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_LABELTIP);
  ControlPeer& peer = peer_->Add(ControlKind::kList, hwnd);
  peer.width = 200;
  peer.height = 100;
  peer_->Place(peer);
  return ListView(&peer);
}

void MainWindow::Show() {
  peer_->closed = false;
  if (!::IsWindowVisible(peer_->hwnd)) ::ShowWindow(peer_->hwnd, SW_SHOWNORMAL);
  ::SetForegroundWindow(peer_->hwnd);
  ::SetActiveWindow(peer_->hwnd);
}

void MainWindow::SetOwner(MainWindow& owner) {
  // Above its owner, hidden with it when it is minimised, and closed with it.
  ::SetWindowLongPtrW(peer_->hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner.peer_->hwnd));
  peer_->owner = owner.peer_.get();
  owner.peer_->owned.push_back(peer_.get());
}

Action MainWindow::AddContextAction(std::string_view text, std::function<void()> handler) {
  ActionPeer& action = peer_->AddAction(text, std::move(handler));
  peer_->windowActions.push_back(&action);
  return Action(&action);
}

void MainWindow::SetCaption(std::string_view caption) {
  ::SetWindowTextW(peer_->hwnd, Widen(caption).c_str());
}

void MainWindow::SetIcon(std::string_view name) {
  // The programs carry their icon as a resource of that name (data/windows/).
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const std::wstring resource = Widen(name);
  for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
    const int size = ::MulDiv(::GetSystemMetrics(metric), static_cast<int>(peer_->dpi),
                              static_cast<int>(win32::DpiOf(nullptr)));
    HANDLE icon = ::LoadImageW(instance, resource.c_str(), IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
    if (icon != nullptr)
      ::SendMessageW(peer_->hwnd, WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
  }
}

void MainWindow::RemoveMaximiseButton() {
  const LONG_PTR style = ::GetWindowLongPtrW(peer_->hwnd, GWL_STYLE);
  ::SetWindowLongPtrW(peer_->hwnd, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_MAXIMIZEBOX));
  peer_->ApplyClientSize();
}

void MainWindow::CentreOnScreen() {
  peer_->centred = true;
  win32::Centre(peer_->hwnd);
}

void MainWindow::LockSize() {
  peer_->sizeLocked = true;
  const LONG_PTR style = ::GetWindowLongPtrW(peer_->hwnd, GWL_STYLE);
  ::SetWindowLongPtrW(peer_->hwnd, GWL_STYLE,
                      style & ~static_cast<LONG_PTR>(WS_THICKFRAME | WS_MAXIMIZEBOX));
  peer_->ApplyClientSize();
}

}  // namespace gui
