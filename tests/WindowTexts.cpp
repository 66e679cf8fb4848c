// window-texts.exe PART [--close]: waits up to a minute for a top-level window
// whose caption holds PART and no progress ("%"), then prints its caption and
// the text of each of its edit boxes, a line each, in UTF-8; --close then
// closes it. The setup program's check (packaging/windows/check-setup.sh)
// reads an installed Digestpad's window with it from outside the process.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                      nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                        nullptr, nullptr);
  return out;
}

std::wstring Text(HWND window) {
  wchar_t buffer[4096] = {};
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 5000, &copied);
  return std::wstring(buffer, copied);
}

struct Search {
  std::wstring part;
  HWND found = nullptr;
};

BOOL CALLBACK Look(HWND window, LPARAM data) {
  auto& search = *reinterpret_cast<Search*>(data);
  const std::wstring caption = Text(window);
  if (caption.find(search.part) != std::wstring::npos && caption.find(L'%') == std::wstring::npos) {
    search.found = window;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK Edits(HWND child, LPARAM data) {
  wchar_t kind[32] = {};
  ::GetClassNameW(child, kind, static_cast<int>(std::size(kind)));
  if (::lstrcmpiW(kind, L"Edit") == 0) reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    std::fputs("usage: window-texts PART [--close]\n", stderr);
    return 2;
  }
  Search search{argv[1]};
  for (int tries = 0; tries < 600 && !search.found; ++tries) {
    ::EnumWindows(Look, reinterpret_cast<LPARAM>(&search));
    if (!search.found) ::Sleep(100);
  }
  if (!search.found) {
    std::fputs("no such window\n", stderr);
    return 1;
  }
  std::string out = Utf8(Text(search.found)) + "\n";
  std::vector<HWND> edits;
  ::EnumChildWindows(search.found, Edits, reinterpret_cast<LPARAM>(&edits));
  for (HWND edit : edits) out += Utf8(Text(edit)) + "\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (argc > 2 && std::wstring(argv[2]) == L"--close") ::PostMessageW(search.found, WM_CLOSE, 0, 0);
  return 0;
}
