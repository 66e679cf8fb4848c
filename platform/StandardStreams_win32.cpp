// Standard streams, arguments and names on Windows: binary mode on the three
// descriptors, UTF-16 at the system's boundary and UTF-8 inside, consoles
// written with WriteConsoleW.
#include <fcntl.h>
#include <io.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <streambuf>

#include "platform/StandardStreams.h"
#include "platform/Win32_win32.h"
#include "platform/WriteAll.h"

namespace platform {

namespace win32 {

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

namespace {

// The length of the complete UTF-8 sequences at the start of `text`: a lead
// byte whose continuation bytes have not all come yet is held back.
std::size_t CompletePart(std::string_view text) {
  std::size_t end = text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (length > back) end = text.size() - back;
    break;
  }
  return end;
}

}  // namespace

std::error_code WriteConsoleUtf8(HANDLE handle, int stream, const char* data, std::size_t size) {
  static std::mutex mutex;
  static std::string carried[3];
  std::lock_guard lock(mutex);
  std::string& carry = carried[stream == 1 ? 1 : 2];
  carry.append(data, size);
  const std::size_t complete = CompletePart(carry);
  const std::wstring text = Widen(std::string_view(carry).substr(0, complete));
  carry.erase(0, complete);
  const wchar_t* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
    if (!::WriteConsoleW(handle, p, chunk, &written, nullptr)) return LastError();
    p += written;
    left -= written;
  }
  return {};
}

}  // namespace win32

namespace {

// std::cerr: every write goes out at once through the one write path that
// standard output takes too (UTF-16 on a console, the bytes as they are to a
// file or a pipe).
class ErrorBuffer final : public std::streambuf {
 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* data, std::streamsize size) override {
    const auto error = WriteAll(kStandardError, data, static_cast<std::size_t>(size));
    return error ? 0 : size;
  }
};

DWORD gSavedErrorMode = 0;
bool gErrorModeChanged = false;

HANDLE ErrorHandle() {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(kStandardError));
}

void RestoreConsole() {
  if (gErrorModeChanged) ::SetConsoleMode(ErrorHandle(), gSavedErrorMode);
}

}  // namespace

void PrepareStandardStreams() {
  ::_setmode(0, _O_BINARY);
  ::_setmode(1, _O_BINARY);
  ::_setmode(2, _O_BINARY);
  // The C run-time's stderr, the handle that WriteAll writes to: under wine
  // GetStdHandle's may be another one, that is not taken for the console.
  static ErrorBuffer buffer;
  std::cerr.rdbuf(&buffer);
  const HANDLE error = ErrorHandle();
  if (!win32::IsConsole(error)) return;
  // The progress line rewrites itself with the terminal's escape sequences,
  // which consoles since Windows 10 take when asked to.
  if (::GetConsoleMode(error, &gSavedErrorMode) &&
      ::SetConsoleMode(
          error, gSavedErrorMode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    gErrorModeChanged = true;
    std::atexit(RestoreConsole);
  }
}

bool IsTerminal(StandardStream stream) {
  static constexpr DWORD kHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  return win32::IsConsole(::GetStdHandle(kHandles[static_cast<int>(stream)]));
}

// The C run-time's own split of the UTF-16 command line, the one its main's
// argv comes from (the same rules for quotes and backslashes), in place of
// shell32's CommandLineToArgvW: shell32 would load user32, gdi32 and more
// into every command-line program (under wine, a tenth of a second).
extern "C" {
struct _startupinfo;
int __wgetmainargs(int* argc, wchar_t*** argv, wchar_t*** env, int expandWildcards,
                   _startupinfo* startup);
}

namespace {

// The arguments of `line` after the program's name, split as the C run-time
// splits them, each with whether any part of it was in quotes.
struct Piece {
  std::wstring text;
  bool quoted = false;
};

std::vector<Piece> SplitCommandLine(const wchar_t* line) {
  std::vector<Piece> pieces;
  const wchar_t* p = line;
  // The program's name: up to a space outside quotes, with no escapes.
  for (bool inQuotes = false; *p && (inQuotes || (*p != L' ' && *p != L'\t')); ++p) {
    if (*p == L'"') inQuotes = !inQuotes;
  }
  for (;;) {
    while (*p == L' ' || *p == L'\t') ++p;
    if (!*p) break;
    Piece piece;
    bool inQuotes = false;
    while (*p && (inQuotes || (*p != L' ' && *p != L'\t'))) {
      std::size_t backslashes = 0;
      while (*p == L'\\') {
        ++backslashes;
        ++p;
      }
      if (*p == L'"') {
        piece.text.append(backslashes / 2, L'\\');
        if (backslashes % 2 == 1) {
          piece.text += L'"';  // \" is a quote character
        } else if (inQuotes && p[1] == L'"') {
          piece.text += L'"';  // "" in quotes: one quote character, still in quotes
          ++p;
        } else {
          inQuotes = !inQuotes;
          piece.quoted = true;
        }
        ++p;
      } else {
        piece.text.append(backslashes, L'\\');
        if (*p && (inQuotes || (*p != L' ' && *p != L'\t'))) piece.text += *p++;
      }
    }
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

// The names that `pattern` (with * or ? in its last part) matches, sorted as
// Windows compares names, ignoring case; the folder part as it was typed.
// Nothing when the pattern matches nothing or has wildcards in a folder.
std::vector<std::wstring> Expand(const std::wstring& pattern) {
  const std::size_t slash = pattern.find_last_of(L"\\/:");
  const std::size_t folderEnd = slash == std::wstring::npos ? 0 : slash + 1;
  if (pattern.find_first_of(L"*?") < folderEnd) return {};
  WIN32_FIND_DATAW found;
  const HANDLE find =
      ::FindFirstFileExW(win32::SystemPath(win32::Narrow(pattern)).c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return {};
  std::vector<std::wstring> names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    names.push_back(pattern.substr(0, folderEnd) + found.cFileName);
  } while (::FindNextFileW(find, &found));
  ::FindClose(find);
  std::sort(names.begin(), names.end(), [](const std::wstring& a, const std::wstring& b) {
    const int order = ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                             static_cast<int>(b.size()), TRUE);
    return order == CSTR_LESS_THAN || (order == CSTR_EQUAL && a < b);
  });
  return names;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = nullptr;
  wchar_t** environment = nullptr;
  int startup[1] = {0};  // _startupinfo: the new-handler mode, left as it is
  if (__wgetmainargs(&count, &wide, &environment, 0, reinterpret_cast<_startupinfo*>(startup)) <
          0 ||
      !wide)
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
  // Which arguments had quotes, from the same split of the command line; a
  // run-time whose rules differ from it leaves every argument as it is.
  const std::vector<Piece> pieces = SplitCommandLine(::GetCommandLineW());
  bool same = pieces.size() + 1 == static_cast<std::size_t>(count);
  for (std::size_t i = 0; same && i < pieces.size(); ++i) same = pieces[i].text == wide[i + 1];
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) {
    const std::wstring_view argument = wide[i];
    // A wildcard that was not quoted stands for the names it matches, as the
    // C run-times' wildcard option and Git for Windows' tools expand it; one
    // that matches nothing stays as it was typed.
    if (same && !pieces[i - 1].quoted && argument.find_first_of(L"*?") != argument.npos) {
      const std::vector<std::wstring> names = Expand(std::wstring(argument));
      for (const auto& name : names) arguments.push_back(win32::Narrow(name));
      if (!names.empty()) continue;
    }
    arguments.push_back(win32::Narrow(argument));
  }
  return arguments;
}

std::filesystem::path PathFromUtf8(const std::string& name) {
  return std::filesystem::path(win32::SystemPath(name));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return win32::Narrow(path.native());
}

}  // namespace platform
