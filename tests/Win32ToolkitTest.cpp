// The Win32 backend's own parts, beyond the toolkit's contract that
// ToolkitContractTest.cpp checks on every backend: UTF-16 at the system's
// boundary, the layout scaled by the window's DPI, the menus' command ids and
// shortcut texts, the list view's columns and the clipboard's line ends.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gui/BackgroundTask.h"
#include "gui/Toolkit.h"
#include "gui/WindowQueue.h"
#include "gui/win32/Peers.h"
#include "gui/win32/Windows.h"
#include "platform/Cp1251.h"
#include "tests/Win32Support.h"

namespace {

using gui::win32::Handle;
using testing_win32::ClientRect;
using testing_win32::Text;

std::string Cp1251(std::string_view utf8) {
  return platform::Utf8ToCp1251(utf8).value();
}

class Win32ToolkitTest : public ::testing::Test {
 protected:
  gui::MainWindow window{"Test", 300, 200};
};

TEST_F(Win32ToolkitTest, TextsCrossTheBoundaryAsUtf16) {
  gui::EditBox edit = window.AddEditBox();
  // Outside the Basic Multilingual Plane too: a surrogate pair each way.
  edit.SetText("Ёлка 日本 \xF0\x9F\x8E\x84");
  EXPECT_EQ(Text(Handle(edit)), L"Ёлка 日本 \U0001F384");
  EXPECT_EQ(edit.Utf8Text(), "Ёлка 日本 \xF0\x9F\x8E\x84");

  // What is hashed is Windows-1251 bytes, whatever the ANSI code page.
  ::SetWindowTextW(Handle(edit), L"Привет, мир € №");
  EXPECT_EQ(edit.Text(), Cp1251("Привет, мир € №"));
  platform::SecretBytes secret;
  EXPECT_TRUE(edit.Text(secret));
  EXPECT_EQ(secret.view(), Cp1251("Привет, мир € №"));
  // A character the code page lacks is reported, never replaced; a lone
  // surrogate is one.
  for (const wchar_t* text : {L"abc 日本", L"abc \xD83C"}) {
    ::SetWindowTextW(Handle(edit), text);
    EXPECT_EQ(edit.Text(), std::nullopt);
    EXPECT_FALSE(edit.Text(secret));
    EXPECT_TRUE(secret.empty());
  }

  edit.SetCodePageText(Cp1251("Ёлка") + std::string("\0tail", 5));
  EXPECT_EQ(Text(Handle(edit)), L"Ёлка");
  // Every byte shows, a zero byte as the picture of NUL.
  edit.ShowBytes(std::string("\0A\x98\xAD", 4));
  EXPECT_EQ(Text(Handle(edit)), L"\u2400A\uFFFD\u2010");

  // Past the classic limit of an edit box.
  const std::string longText(40000, 'x');
  edit.SetText(longText);
  EXPECT_EQ(edit.Text(), longText);
}

TEST_F(Win32ToolkitTest, LayoutScalesWithTheWindowsDpi) {
  gui::EditBox edit = window.AddEditBox();
  edit.SetPosition(64, 8);
  edit.SetWidth(200);
  edit.SetFont("Tahoma", 11);
  gui::Label label = window.AddLabel("RipeMD128");
  label.SetPosition(8, 40);
  label.SetFont("Tahoma", 11);
  gui::Button button = window.AddButton("Расчет");
  button.SetPosition(100, 100);
  gui::WindowPeer& peer = *window.Peer();
  const UINT start = peer.dpi;

  const RECT labelAt96 = [&] {
    peer.Rescale(96, nullptr);
    return ClientRect(Handle(label));
  }();
  for (const UINT dpi : {96u, 144u, 192u}) {
    SCOPED_TRACE(dpi);
    peer.Rescale(dpi, nullptr);
    const auto scale = [dpi](int pixels) { return ::MulDiv(pixels, static_cast<int>(dpi), 96); };
    RECT client{};
    ::GetClientRect(Handle(window), &client);
    EXPECT_EQ(client.right, scale(300));
    EXPECT_EQ(client.bottom, scale(200));
    const RECT box = ClientRect(Handle(edit));
    EXPECT_EQ(box.left, scale(64));
    EXPECT_EQ(box.top, scale(8));
    EXPECT_EQ(box.right - box.left, scale(200));
    EXPECT_EQ(box.bottom - box.top, scale(22));
    const RECT pushButton = ClientRect(Handle(button));
    EXPECT_EQ(pushButton.right - pushButton.left, scale(64));
    // The label is sized to its text in the scaled font: its size grows with
    // the DPI (within a pixel or two of rounding per glyph), never clipped.
    const RECT text = ClientRect(Handle(label));
    EXPECT_EQ(text.left, scale(8));
    EXPECT_NEAR(text.right - text.left, scale(labelAt96.right - labelAt96.left), 1 + dpi / 48);
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(Handle(label), WM_GETFONT, 0, 0));
    LOGFONTW logical{};
    ::GetObjectW(font, sizeof logical, &logical);
    EXPECT_EQ(logical.lfHeight, -scale(11));
  }
  peer.Rescale(start, nullptr);
}

TEST_F(Win32ToolkitTest, ContextItemsRunTheirHandlersAndKeepTheirMarks) {
  gui::EditBox edit = window.AddEditBox();
  int runs = 0;
  gui::Action item = edit.AddContextAction("Копировать все", [&] { ++runs; });
  gui::Action choice = window.AddContextAction("UTF-8", [&] { runs += 10; });
  choice.SetChecked(true);
  EXPECT_TRUE(choice.IsChecked());
  // A choice in the menu comes back as the item's command id.
  EXPECT_TRUE(window.Peer()->RunAction(item.Peer()->id));
  EXPECT_TRUE(window.Peer()->RunAction(choice.Peer()->id));
  EXPECT_FALSE(window.Peer()->RunAction(1));  // an edit command, not an item
  EXPECT_EQ(runs, 11);
  EXPECT_EQ(item.Peer()->text, L"Копировать все");
}

TEST_F(Win32ToolkitTest, ItemsTakeTheirShortcutsAndAreGreyedWhenDisabled) {
  int runs = 0;
  gui::Action copy = window.AddContextAction("Копировать все", [&] { ++runs; });
  copy.SetShortcut("Ctrl+Shift+C");
  EXPECT_EQ(copy.Peer()->key, static_cast<UINT>('C'));
  EXPECT_TRUE(copy.Peer()->ctrl && copy.Peer()->shift && !copy.Peer()->alt);
  EXPECT_EQ(copy.Peer()->keyText, L"Ctrl+Shift+C");
  gui::Action stop = window.AddContextAction("Стоп", [&] { runs += 10; });
  stop.SetShortcut("Esc");
  EXPECT_EQ(stop.Peer()->key, static_cast<UINT>(VK_ESCAPE));
  stop.SetEnabled(false);
  stop.Trigger();
  EXPECT_FALSE(window.Peer()->RunShortcut(VK_ESCAPE));  // no modifier held here
  EXPECT_EQ(runs, 0);
  // The menu shows the shortcut at the item's right, and the disabled item greyed.
  HMENU menu = ::CreatePopupMenu();
  gui::win32::AppendAction(menu, *copy.Peer());
  gui::win32::AppendAction(menu, *stop.Peer());
  wchar_t text[64] = {};
  ::GetMenuStringW(menu, 0, text, 64, MF_BYPOSITION);
  EXPECT_EQ(std::wstring(text), L"Копировать все\tCtrl+Shift+C");
  EXPECT_NE(::GetMenuState(menu, 1, MF_BYPOSITION) & MF_GRAYED, 0u);
  ::DestroyMenu(menu);
}

TEST_F(Win32ToolkitTest, ListViewColumnsTakeTheirWidthsTheLastTheRest) {
  gui::ListView list = window.AddListView();
  list.SetColumns({"Файл", "Итог"}, {120});
  EXPECT_EQ(::SendMessageW(Handle(list), LVM_GETCOLUMNWIDTH, 0, 0), 120);
  EXPECT_GT(::SendMessageW(Handle(list), LVM_GETCOLUMNWIDTH, 1, 0), 0);
}

TEST_F(Win32ToolkitTest, ClipboardTakesUnicodeTextWithWindowsLineEnds) {
  gui::SetClipboardText("MD5 (\"Ёлка\") = AB\nSHA1 (\"Ёлка\") = CD\n");
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  const std::wstring text(static_cast<const wchar_t*>(::GlobalLock(data)));
  ::GlobalUnlock(data);
  ::CloseClipboard();
  EXPECT_EQ(text, L"MD5 (\"Ёлка\") = AB\r\nSHA1 (\"Ёлка\") = CD\r\n");
}

// The marks are drawn in their colours (the window's WM_CTLCOLOREDIT).
TEST_F(Win32ToolkitTest, MarksAreDrawnInTheirColours) {
  gui::EditBox edit = window.AddEditBox();
  edit.SetBackground(gui::SystemColour::kWindowBackground);
  const std::pair<gui::Highlight, COLORREF> kMarks[] = {
      {gui::Highlight::kMatch, RGB(0xC6, 0xEF, 0xCE)},
      {gui::Highlight::kMismatch, RGB(0xFF, 0xC7, 0xCE)},
      {gui::Highlight::kNone, ::GetSysColor(COLOR_WINDOW)}};
  for (const auto& [mark, colour] : kMarks) {
    edit.SetHighlight(mark);
    HDC dc = ::GetDC(Handle(edit));
    ::SendMessageW(Handle(window), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(Handle(edit)));
    EXPECT_EQ(::GetBkColor(dc), colour);
    if (mark != gui::Highlight::kNone) {
      EXPECT_EQ(::GetTextColor(dc), RGB(0, 0, 0));
    }
    ::ReleaseDC(Handle(edit), dc);
  }
}

// The windows' tests run at 96 DPI, where the layout is the pixels written.
TEST_F(Win32ToolkitTest, TheTestsRunAt96Dpi) {
  EXPECT_EQ(gui::win32::WindowDpi(window), 96u);
}

}  // namespace
