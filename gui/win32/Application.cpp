// The program's start-up and message loop on Win32; see gui/MainWindow.h.
#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>

#include "gui/MainWindow.h"
#include "gui/win32/Peers.h"
#include "gui/win32/Windows.h"

namespace gui {
namespace {

std::wstring& Name() {
  static std::wstring name;
  return name;
}

// Per-monitor DPI awareness, as the programs' manifests declare it, for
// executables without one (the tests); the calls of older systems after it.
void BecomeDpiAware() {
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  using ContextFunction = BOOL(WINAPI*)(HANDLE);
  if (auto setContext = reinterpret_cast<ContextFunction>(reinterpret_cast<void (*)()>(
          ::GetProcAddress(user32, "SetProcessDpiAwarenessContext")))) {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, then _PER_MONITOR_AWARE.
    if (setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))) ||
        setContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3)))) {
      return;
    }
    if (::GetLastError() == ERROR_ACCESS_DENIED) return;  // set already, by the manifest
  }
  using AwareFunction = BOOL(WINAPI*)();
  if (auto setAware = reinterpret_cast<AwareFunction>(
          reinterpret_cast<void (*)()>(::GetProcAddress(user32, "SetProcessDPIAware")))) {
    setAware();
  }
}

// One step of the loop: the shortcuts and the dialog keys (Tab, Shift+Tab,
// Enter) of the window the message is for, then the usual translation.
void Dispatch(MSG& msg) {
  HWND top = msg.hwnd != nullptr ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (top != nullptr && win32::IsOurWindow(top)) {
    // The items' shortcuts first, while their window is active.
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
      auto* window = reinterpret_cast<WindowPeer*>(::GetWindowLongPtrW(top, GWLP_USERDATA));
      if (window != nullptr && window->RunShortcut(msg.wParam)) return;
    }
    if (::IsDialogMessageW(top, &msg)) return;
  }
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
}

}  // namespace

namespace win32 {

const std::wstring& ProgramName() {
  return Name();
}

bool IsOurWindow(HWND hwnd) {
  wchar_t name[64] = {};
  ::GetClassNameW(hwnd, name, 64);
  return std::wstring_view(name) == kWindowClass;
}

void ProcessMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    Dispatch(msg);
  }
}

HWND Handle(const MainWindow& window) {
  return window.Peer()->hwnd;
}

unsigned WindowDpi(const MainWindow& window) {
  return window.Peer()->dpi;
}

}  // namespace win32

Application::Application(int& argc, char** argv, std::string_view name)
    : peer_(std::make_unique<ApplicationPeer>()) {
  Name() = win32::Widen(name);
  BecomeDpiAware();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&controls);
  // The arguments in UTF-8 from the UTF-16 command line, so that a file of any
  // name comes through, not only those of the ANSI code page.
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr && count == argc) {
    for (int i = 0; i < argc; ++i) {
      argv[i] = peer_->arguments.emplace_back(win32::Narrow(wide[i])).data();
    }
  }
  if (wide != nullptr) ::LocalFree(wide);
}

Application::~Application() = default;

int Application::Run(MainWindow& window, std::function<void()> first) {
  WindowPeer& peer = *window.Peer();
  peer.running = true;
  peer.first = std::move(first);
  ::ShowWindow(peer.hwnd, SW_SHOWNORMAL);
  ::UpdateWindow(peer.hwnd);
  if (peer.first) ::PostMessageW(peer.hwnd, win32::kRunFirst, 0, 0);
  MSG msg{};
  int code = 0;
  // Nothing is delivered once the window is gone: its background work stops
  // and is joined when the window is released.
  while (!peer.closed) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) {
      code = static_cast<int>(msg.wParam);
      break;
    }
    if (got < 0) break;
    Dispatch(msg);
  }
  peer.running = false;
  return code;
}

}  // namespace gui
