// The controls on Win32: STATIC labels, EDIT boxes and BUTTON push buttons,
// tooltips and the edit boxes' context menus; see gui/Controls.h.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <windowsx.h>

#include <string>

#include "gui/Controls.h"
#include "gui/win32/Peers.h"
#include "gui/win32/Windows.h"
#include "platform/Cp1251.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace win32 {

HWND Handle(const Control& control) {
  return control.Peer()->hwnd;
}

}  // namespace win32

namespace {

using win32::Narrow;
using win32::Widen;

// Windows-1251 bytes to UTF-16, one unit per byte: every character of the code
// page lies in the Basic Multilingual Plane.
std::wstring ToWide(std::string_view bytes, char32_t (*character)(unsigned char)) {
  std::wstring text;
  text.reserve(bytes.size());
  for (char byte : bytes) {
    text.push_back(static_cast<wchar_t>(character(static_cast<unsigned char>(byte))));
  }
  return text;
}

char32_t CodePageCharacter(unsigned char byte) {
  const char32_t c = platform::Cp1251ToUnicode(byte);
  return c == 0 && byte != 0 ? U'\uFFFD' : c;
}

void Wipe(std::wstring& text) {
  platform::SecureWipe(text.data(), text.size() * sizeof(wchar_t));
}

void Wipe(std::string& text) {
  platform::SecureWipe(text.data(), text.size());
}

// The box's text as UTF-8; the UTF-16 copy, which may hold a pass phrase, is
// wiped before it is freed (the caller wipes the result).
std::string BoxUtf8(HWND box) {
  std::wstring wide = win32::WindowText(box);
  std::string utf8 = Narrow(wide);
  Wipe(wide);
  return utf8;
}

void ShowFromStart(HWND box, const std::wstring& text) {
  ::SetWindowTextW(box, text.c_str());
  ::SendMessageW(box, EM_SETSEL, 0, 0);
  ::SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

// The window's tooltip control, made on first use.
HWND ToolTips(WindowPeer& window) {
  if (window.toolTip == nullptr) {
    window.toolTip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window.hwnd,
                                       nullptr, ::GetModuleHandleW(nullptr), nullptr);
    // A width makes the tooltip break its text at the line ends.
    ::SendMessageW(window.toolTip, TTM_SETMAXTIPWIDTH, 0, window.Scale(600));
  }
  return window.toolTip;
}

TTTOOLINFOW ToolFor(const ControlPeer& control) {
  TTTOOLINFOW tool{};
  // The size that both the classic and the version 6 controls take.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = control.window->hwnd;
  tool.uId = reinterpret_cast<UINT_PTR>(control.hwnd);
  tool.lpszText = const_cast<wchar_t*>(control.toolTip.c_str());
  return tool;
}

enum EditCommand : UINT {
  kUndo = 1,
  kCut,
  kCopy,
  kPaste,
  kDelete,
  kSelectAll,
};

}  // namespace

namespace win32 {

void ShowEditMenu(ControlPeer& control, LPARAM position) {
  HWND box = control.hwnd;
  POINT at{GET_X_LPARAM(position), GET_Y_LPARAM(position)};
  if (at.x == -1 && at.y == -1) {  // from the keyboard: under the box's left end
    RECT rect{};
    ::GetWindowRect(box, &rect);
    at = {rect.left + control.window->Scale(4), rect.bottom};
  }
  ::SetFocus(box);
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const auto style = ::GetWindowLongPtrW(box, GWL_STYLE);
  const bool readOnly = (style & ES_READONLY) != 0;
  const bool masked = (style & ES_PASSWORD) != 0;
  const bool selected = start != end;
  const auto enabled = [](bool on) { return MF_STRING | (on ? MF_ENABLED : MF_GRAYED); };

  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, enabled(!readOnly && ::SendMessageW(box, EM_CANUNDO, 0, 0) != 0), kUndo,
                L"&Отменить\tCtrl+Z");
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, enabled(!readOnly && selected && !masked), kCut, L"Вы&резать\tCtrl+X");
  ::AppendMenuW(menu, enabled(selected && !masked), kCopy, L"&Копировать\tCtrl+C");
  ::AppendMenuW(menu, enabled(!readOnly && ::IsClipboardFormatAvailable(CF_UNICODETEXT)), kPaste,
                L"Вст&авить\tCtrl+V");
  ::AppendMenuW(menu, enabled(!readOnly && selected), kDelete, L"&Удалить\tDel");
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, enabled(::GetWindowTextLengthW(box) > 0), kSelectAll,
                L"Выделить &все\tCtrl+A");
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (const ActionPeer* action : control.actions) AppendAction(menu, *action);

  const auto chosen =
      static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x,
                                         at.y, 0, control.window->hwnd, nullptr));
  ::DestroyMenu(menu);
  switch (chosen) {
    case kUndo:
      ::SendMessageW(box, WM_UNDO, 0, 0);
      break;
    case kCut:
      ::SendMessageW(box, WM_CUT, 0, 0);
      break;
    case kCopy:
      ::SendMessageW(box, WM_COPY, 0, 0);
      break;
    case kPaste:
      ::SendMessageW(box, WM_PASTE, 0, 0);
      break;
    case kDelete:
      ::SendMessageW(box, WM_CLEAR, 0, 0);
      break;
    case kSelectAll:
      ::SendMessageW(box, EM_SETSEL, 0, -1);
      break;
    default:
      control.window->RunAction(chosen);
      break;
  }
}

}  // namespace win32

void Control::SetPosition(int left, int top) {
  peer_->left = left;
  peer_->top = top;
  peer_->window->Place(*peer_);
}

void Control::SetWidth(int width) {
  peer_->width = width;
  peer_->window->Place(*peer_);
}

void Control::SetFont(std::string_view face, int pixelHeight) {
  peer_->face = Widen(face);
  peer_->fontHeight = pixelHeight;
  peer_->window->Place(*peer_);
}

void Control::SetEnabled(bool enabled) {
  ::EnableWindow(peer_->hwnd, enabled);
}

void Control::SetFocus() {
  WindowPeer& window = *peer_->window;
  window.focus = peer_->hwnd;
  if (::GetActiveWindow() == window.hwnd) ::SetFocus(peer_->hwnd);
}

void SetTabOrder(std::initializer_list<Control> controls) {
  // The dialog keys go through the children in their Z order.
  HWND previous = HWND_TOP;
  for (const Control& control : controls) {
    HWND hwnd = control.Peer()->hwnd;
    ::SetWindowPos(hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    previous = hwnd;
  }
}

void Action::SetChecked(bool checked) {
  peer_->checkable = true;
  peer_->checked = checked;
}

bool Action::IsChecked() const {
  return peer_->checked;
}

void Action::Trigger() {
  auto handler = peer_->handler;
  if (handler) handler();
}

std::optional<std::string> EditBox::Text() const {
  std::string utf8 = BoxUtf8(Peer()->hwnd);
  auto bytes = platform::Utf8ToCp1251(utf8);
  Wipe(utf8);
  return bytes;
}

bool EditBox::Text(platform::SecretBytes& out) const {
  std::string utf8 = BoxUtf8(Peer()->hwnd);
  const bool converted = platform::Utf8ToCp1251(utf8, out);
  Wipe(utf8);
  return converted;
}

void EditBox::SetText(std::string_view text) {
  ShowFromStart(Peer()->hwnd, Widen(text));
}

void EditBox::SetCodePageText(std::string_view text) {
  ShowFromStart(Peer()->hwnd, ToWide(text.substr(0, text.find('\0')), CodePageCharacter));
}

void EditBox::ShowBytes(std::string_view bytes) {
  ShowFromStart(Peer()->hwnd, ToWide(bytes, platform::VisibleCharacter));
}

std::string EditBox::Utf8Text() const {
  return BoxUtf8(Peer()->hwnd);
}

void EditBox::SetToolTip(std::string_view text) {
  ControlPeer& control = *Peer();
  HWND tips = ToolTips(*control.window);
  const bool had = !control.toolTip.empty();
  control.toolTip = Widen(text);
  TTTOOLINFOW tool = ToolFor(control);
  if (control.toolTip.empty()) {
    if (had) ::SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  } else if (had) {
    ::SendMessageW(tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  } else {
    ::SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void EditBox::SetBackground(SystemColour colour) {
  switch (colour) {
    case SystemColour::kWindowBackground:
      Peer()->windowBackground = true;
      break;
  }
  ::InvalidateRect(Peer()->hwnd, nullptr, TRUE);
}

void EditBox::SetHighlight(Highlight highlight) {
  if (Peer()->highlight == highlight) return;
  Peer()->highlight = highlight;
  ::InvalidateRect(Peer()->hwnd, nullptr, TRUE);
}

void EditBox::SetReadOnly(bool readOnly) {
  ::SendMessageW(Peer()->hwnd, EM_SETREADONLY, readOnly, 0);
}

void EditBox::OnTextChanged(std::function<void()> handler) {
  Peer()->onTextChanged = std::move(handler);
}

void EditBox::OnEnter(std::function<void()> handler) {
  Peer()->onEnter = std::move(handler);
}

Action EditBox::AddContextAction(std::string_view text, std::function<void()> handler) {
  ActionPeer& action = Peer()->window->AddAction(text, std::move(handler));
  Peer()->actions.push_back(&action);
  return Action(&action);
}

void Button::SetText(std::string_view text) {
  ::SetWindowTextW(Peer()->hwnd, Widen(text).c_str());
}

void Button::OnClick(std::function<void()> handler) {
  Peer()->onClick = std::move(handler);
}

}  // namespace gui
