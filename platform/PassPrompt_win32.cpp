// The pass-phrase prompt on a Windows console: the echo turned off through the
// console API, the line read as UTF-16 and kept as UTF-8 in secret memory, and
// Ctrl-C or Ctrl-Break, which first give the echo back, then end the program
// as they would have.
#include <io.h>

#include <atomic>
#include <cerrno>
#include <csignal>

#include "platform/Cp1251.h"
#include "platform/PassPrompt.h"
#include "platform/SecureWipe.h"
#include "platform/Win32_win32.h"

namespace platform {
namespace {

std::atomic<int> gBreak = 0;  // the console event that ended the read, if any
HANDLE gBreakEvent = nullptr;

BOOL WINAPI NoteBreak(DWORD type) {
  if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) return FALSE;
  gBreak = type == CTRL_C_EVENT ? SIGINT : SIGBREAK;
  ::SetEvent(gBreakEvent);
  return TRUE;
}

bool WriteText(HANDLE out, std::string_view text) {
  const std::wstring wide = win32::Widen(text);
  DWORD written = 0;
  return ::WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// Appends code point `c` to `line` as UTF-8.
void PutUtf8(SecretBytes& line, char32_t c) {
  EncodeUtf8(c, [&](char32_t v) { line.PushBack(static_cast<std::uint8_t>(v)); });
}

PromptResult ReadHidden(HANDLE in, HANDLE out, std::string_view prompt, SecretBytes& line) {
  line.Clear();
  PromptResult result;
  DWORD saved = 0;
  if (!::GetConsoleMode(in, &saved)) {
    result.status = PromptStatus::kFailed;
    result.error = ENOTTY;
    return result;
  }
  gBreak = 0;
  gBreakEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ::SetConsoleCtrlHandler(NoteBreak, TRUE);
  const DWORD quiet = (saved | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) & ~ENABLE_ECHO_INPUT;
  if (!::SetConsoleMode(in, quiet) || !WriteText(out, prompt)) {
    result.status = PromptStatus::kFailed;
    result.error = EIO;
  }
  char16_t high = 0;  // the first half of a surrogate pair
  while (result.status == PromptStatus::kDone) {
    wchar_t c = 0;
    DWORD got = 0;
    const BOOL ok = ::ReadConsoleW(in, &c, 1, &got, nullptr);
    if (!ok || got == 0) {
      // Ctrl-C ends the read; its handler runs on a thread of its own, a moment later.
      ::WaitForSingleObject(gBreakEvent, 200);
      if (gBreak) {
        result.status = PromptStatus::kSignal;
      } else if (!ok) {
        result.status = PromptStatus::kFailed;
        result.error = EIO;
      } else if (line.empty()) {
        result.status = PromptStatus::kNothing;
      }
      break;
    }
    if (c == L'\n') break;
    if (c == L'\r') continue;  // the line ends in CR LF
    if (line.size() + 4 > kMaxPassPhrase) {
      result.status = PromptStatus::kTooLong;
      break;
    }
    if (c >= 0xD800 && c <= 0xDBFF) {
      high = static_cast<char16_t>(c);
      continue;
    }
    if (c >= 0xDC00 && c <= 0xDFFF && high) {
      PutUtf8(line, 0x10000 + ((char32_t{high} - 0xD800) << 10) + (c - 0xDC00));
    } else {
      PutUtf8(line, c >= 0xD800 && c <= 0xDFFF ? U'\uFFFD' : char32_t{c});
    }
    high = 0;
    c = 0;
  }
  if (result.status == PromptStatus::kSignal) result.signal = gBreak;
  ::SetConsoleMode(in, saved);
  ::SetConsoleCtrlHandler(NoteBreak, FALSE);
  ::CloseHandle(gBreakEvent);
  gBreakEvent = nullptr;
  WriteText(out, "\r\n");  // the Enter that the console did not echo
  if (result.status != PromptStatus::kDone) line.Clear();
  return result;
}

HANDLE OpenConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// A console event that ended a read ends the program now, with the echo back
// on, as it would have without the prompt.
void EndOnBreak(const PromptResult& result) {
  if (result.status == PromptStatus::kSignal) ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace

PromptResult ReadHiddenLine(int fd, std::string_view prompt, SecretBytes& line) {
  const HANDLE out = OpenConsole(L"CONOUT$");
  const PromptResult result =
      ReadHidden(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), out, prompt, line);
  if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
  return result;
}

PromptResult AskPassPhrase(bool confirm, SecretBytes& passphrase) {
  passphrase.Clear();
  PromptResult result;
  const HANDLE in = OpenConsole(L"CONIN$");
  const HANDLE out = OpenConsole(L"CONOUT$");
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
    if (in != INVALID_HANDLE_VALUE) ::CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) ::CloseHandle(out);
    result.status = PromptStatus::kFailed;
    result.error = ENXIO;
    return result;
  }
  result = ReadHidden(in, out, "Pass phrase: ", passphrase);
  EndOnBreak(result);
  if (result.status == PromptStatus::kDone && confirm) {
    SecretBytes again;
    result = ReadHidden(in, out, "Pass phrase again: ", again);
    EndOnBreak(result);
    if (result.status == PromptStatus::kDone && !SameSecret(passphrase, again)) {
      result.status = PromptStatus::kMismatch;
    }
  }
  ::CloseHandle(in);
  ::CloseHandle(out);
  if (result.status != PromptStatus::kDone) passphrase.Clear();
  return result;
}

}  // namespace platform
