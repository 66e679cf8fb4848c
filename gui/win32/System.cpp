// The desktop's clipboard, the texts of file names, and what the
// backend's files share: UTF-16 at the system's boundary and the window's DPI.
#include <windows.h>

#include <cstring>
#include <string>

#include "gui/Desktop.h"
#include "gui/win32/Peers.h"

namespace gui {
namespace win32 {

std::wstring WindowText(HWND hwnd) {
  const int length = ::GetWindowTextLengthW(hwnd);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = ::GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return text;
}

namespace {

// The per-monitor DPI calls of Windows 10, looked up at run time so that the
// programs still start where they are missing (at the system's DPI then).
template <class Function>
Function User32(const char* name) {
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace

UINT DpiOf(HWND hwnd) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = User32<GetDpiForWindowFunction>("GetDpiForWindow");
  if (getDpiForWindow != nullptr && hwnd != nullptr) {
    const UINT dpi = getDpiForWindow(hwnd);
    if (dpi != 0) return dpi;
  }
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
  using AdjustFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto adjust = User32<AdjustFunction>("AdjustWindowRectExForDpi");
  if (adjust != nullptr && adjust(&rect, style, FALSE, exStyle, dpi)) return;
  ::AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

ControlPeer* PeerOf(HWND hwnd) {
  return reinterpret_cast<ControlPeer*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace win32

// Paths are UTF-8 inside the programs on Windows (platform/), as the file
// system's UTF-16 names are.
std::string FileNameText(const std::string& path) {
  return path;
}

void SetClipboardText(std::string_view text) {
  // Windows' text on the clipboard ends its lines with CR LF.
  std::wstring wide;
  for (wchar_t c : win32::Widen(text)) {
    if (c == L'\n') wide.push_back(L'\r');
    wide.push_back(c);
  }
  const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return;
  void* data = ::GlobalLock(memory);
  std::memcpy(data, wide.c_str(), bytes);
  ::GlobalUnlock(memory);
  if (!::OpenClipboard(nullptr)) {
    ::GlobalFree(memory);
    return;
  }
  ::EmptyClipboard();
  if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
  ::CloseClipboard();
}

}  // namespace gui
