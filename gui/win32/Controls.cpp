// The controls on Win32: STATIC labels, EDIT boxes and BUTTON push buttons,
// tooltips and the edit boxes' context menus; see gui/Controls.h.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <windowsx.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "gui/Controls.h"
#include "gui/win32/Peers.h"
#include "gui/win32/Windows.h"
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

void Wipe(std::wstring& text) {
  platform::SecureWipe(text.data(), text.size() * sizeof(wchar_t));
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

// The standard items' texts in the user's language, as the Qt backend's menu
// has them from Qt's translations: Russian where the user reads it, else English.
struct EditMenuTexts {
  const wchar_t* undo;
  const wchar_t* cut;
  const wchar_t* copy;
  const wchar_t* paste;
  const wchar_t* erase;
  const wchar_t* selectAll;
};

const EditMenuTexts& MenuTexts() {
  static constexpr EditMenuTexts kRussian{L"&Отменить\tCtrl+Z",   L"Вы&резать\tCtrl+X",
                                          L"&Копировать\tCtrl+C", L"Вст&авить\tCtrl+V",
                                          L"&Удалить\tDel",       L"Выделить &все\tCtrl+A"};
  static constexpr EditMenuTexts kEnglish{L"&Undo\tCtrl+Z", L"Cu&t\tCtrl+X",
                                          L"&Copy\tCtrl+C", L"&Paste\tCtrl+V",
                                          L"Delete\tDel",   L"Select All\tCtrl+A"};
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_RUSSIAN ? kRussian : kEnglish;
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

  const EditMenuTexts& texts = MenuTexts();
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, enabled(!readOnly && ::SendMessageW(box, EM_CANUNDO, 0, 0) != 0), kUndo,
                texts.undo);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, enabled(!readOnly && selected && !masked), kCut, texts.cut);
  ::AppendMenuW(menu, enabled(selected && !masked), kCopy, texts.copy);
  ::AppendMenuW(menu, enabled(!readOnly && ::IsClipboardFormatAvailable(CF_UNICODETEXT)), kPaste,
                texts.paste);
  ::AppendMenuW(menu, enabled(!readOnly && selected), kDelete, texts.erase);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuW(menu, enabled(::GetWindowTextLengthW(box) > 0), kSelectAll, texts.selectAll);
  ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (const ActionPeer* action : control.actions) AppendAction(menu, *action);

  const auto chosen = static_cast<UINT>(::TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, control.window->hwnd, nullptr));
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

void Control::SetSize(int width, int height) {
  peer_->width = width;
  peer_->height = height;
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
  // The dialog keys go through the children in their Z order: each control
  // goes right after the one before it.
  HWND previous = nullptr;
  for (const Control& control : controls) {
    HWND hwnd = control.Peer()->hwnd;
    if (previous != nullptr) {
      ::SetWindowPos(hwnd, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    previous = hwnd;
  }
}

void Label::SetText(std::string_view text) {
  ::SetWindowTextW(Peer()->hwnd, Widen(text).c_str());
  Peer()->window->Place(*Peer());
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
  if (handler && peer_->enabled) handler();
}

void Action::SetEnabled(bool enabled) {
  peer_->enabled = enabled;
}

bool Action::IsEnabled() const {
  return peer_->enabled;
}

// Shown beside the item while the menu has it selected (WM_MENUSELECT).
void Action::SetToolTip(std::string_view text) {
  peer_->toolTip = Widen(text);
}

void Action::SetShortcut(std::string_view keys) {
  ActionPeer& action = *peer_;
  action.key = 0;
  action.ctrl = action.shift = action.alt = false;
  action.keyText = Widen(keys);
  std::string_view rest = keys;
  for (;;) {
    const auto plus = rest.find('+');
    if (plus == std::string_view::npos || plus + 1 == rest.size()) break;
    const std::string_view modifier = rest.substr(0, plus);
    if (modifier == "Ctrl") action.ctrl = true;
    if (modifier == "Shift") action.shift = true;
    if (modifier == "Alt") action.alt = true;
    rest.remove_prefix(plus + 1);
  }
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    action.key = static_cast<UINT>(std::toupper(static_cast<unsigned char>(rest[0])));
  } else if (rest == "Esc") {
    action.key = VK_ESCAPE;
  } else if (rest == "Del") {
    action.key = VK_DELETE;
  } else if (rest == "Enter") {
    action.key = VK_RETURN;
  } else if (rest.size() >= 2 && rest[0] == 'F') {
    const int n = std::atoi(std::string(rest.substr(1)).c_str());
    if (n >= 1 && n <= 24) action.key = static_cast<UINT>(VK_F1 + n - 1);
  }
}

void EditBox::SetText(std::string_view text) {
  // The UTF-16 copy may hold a pass phrase (SetTextFromSetting).
  std::wstring wide = Widen(text);
  ShowFromStart(Peer()->hwnd, wide);
  Wipe(wide);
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

void EditBox::AddContextAction(const Action& item) {
  Peer()->actions.push_back(item.Peer());
}

void Button::SetClickOnEnter(bool enabled) {
  Peer()->clickOnEnter = enabled;
}

void Button::SetText(std::string_view text) {
  ::SetWindowTextW(Peer()->hwnd, Widen(text).c_str());
}

void Button::OnClick(std::function<void()> handler) {
  Peer()->onClick = std::move(handler);
}

}  // namespace gui

namespace gui {
namespace win32 {

void SizeColumns(const ControlPeer& list) {
  const auto& widths = list.columnWidths;
  for (std::size_t column = 0; column < widths.size(); ++column) {
    const int width =
        column + 1 == widths.size() ? LVSCW_AUTOSIZE_USEHEADER : list.window->Scale(widths[column]);
    ::SendMessageW(list.hwnd, LVM_SETCOLUMNWIDTH, column, width);
  }
}

LRESULT DrawListRow(const ControlPeer& list, NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: {
      const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
      const Highlight mark = row < list.rowMarks.size() ? list.rowMarks[row] : Highlight::kNone;
      if (mark == Highlight::kNone) return CDRF_DODEFAULT;
      draw.clrText = RGB(0, 0, 0);
      draw.clrTextBk = mark == Highlight::kMatch ? RGB(0xC6, 0xEF, 0xCE) : RGB(0xFF, 0xC7, 0xCE);
      return CDRF_NEWFONT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

}  // namespace win32

void ListView::SetColumns(std::initializer_list<std::string_view> titles,
                          std::initializer_list<int> widths) {
  ControlPeer& list = *Peer();
  while (::SendMessageW(list.hwnd, LVM_DELETECOLUMN, 0, 0)) {
  }
  int column = 0;
  for (std::string_view title : titles) {
    std::wstring text = Widen(title);
    LVCOLUMNW header{};
    header.mask = LVCF_TEXT | LVCF_SUBITEM;
    header.pszText = text.data();
    header.iSubItem = column;
    ::SendMessageW(list.hwnd, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&header));
    ++column;
  }
  list.columnWidths.assign(widths.begin(), widths.end());
  list.columnWidths.resize(titles.size(), 0);
  win32::SizeColumns(list);
}

void ListView::Clear() {
  ::SendMessageW(Peer()->hwnd, LVM_DELETEALLITEMS, 0, 0);
  Peer()->rowMarks.clear();
}

int ListView::AddRow(std::initializer_list<std::string_view> cells) {
  ControlPeer& list = *Peer();
  const auto row = static_cast<int>(::SendMessageW(list.hwnd, LVM_GETITEMCOUNT, 0, 0));
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  std::wstring first = cells.size() > 0 ? Widen(*cells.begin()) : std::wstring();
  item.pszText = first.data();
  ::SendMessageW(list.hwnd, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  int column = 0;
  for (std::string_view cell : cells) {
    if (column > 0) SetCell(row, column, cell);
    ++column;
  }
  list.rowMarks.resize(static_cast<std::size_t>(row) + 1, Highlight::kNone);
  return row;
}

void ListView::SetCell(int row, int column, std::string_view text) {
  std::wstring wide = Widen(text);
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = wide.data();
  ::SendMessageW(Peer()->hwnd, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

std::string ListView::Cell(int row, int column) const {
  std::wstring text(1024, L'\0');
  for (;;) {
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const auto length = static_cast<std::size_t>(
        ::SendMessageW(Peer()->hwnd, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item)));
    if (length + 1 < text.size()) {
      text.resize(length);
      return Narrow(text);
    }
    text.resize(text.size() * 2);
  }
}

void ListView::SetRowHighlight(int row, Highlight highlight) {
  ControlPeer& list = *Peer();
  if (row < 0) return;
  if (static_cast<std::size_t>(row) >= list.rowMarks.size()) {
    list.rowMarks.resize(static_cast<std::size_t>(row) + 1, Highlight::kNone);
  }
  list.rowMarks[static_cast<std::size_t>(row)] = highlight;
  ::SendMessageW(list.hwnd, LVM_REDRAWITEMS, row, row);
}

int ListView::RowCount() const {
  return static_cast<int>(::SendMessageW(Peer()->hwnd, LVM_GETITEMCOUNT, 0, 0));
}

}  // namespace gui
