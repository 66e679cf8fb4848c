// What the Windows side of platform/ shares: UTF-8 and UTF-16 at the system's
// boundary, paths in the form that reaches past MAX_PATH, and Windows' errors
// as error codes. Only the *_win32.cpp files include it.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <system_error>

namespace platform::win32 {

// UTF-8 to UTF-16; an invalid sequence becomes U+FFFD.
std::wstring Widen(std::string_view utf8);
// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view utf16);

// A path given in UTF-8 as the system takes it: separators either way, and a
// path too long for the classic limit made absolute with the \\?\ prefix.
std::wstring SystemPath(std::string_view utf8);

// A name that holds a folder ("dir/nul", "./trail.", "C:\x\aux.txt"), as a
// directory walk writes them, made an absolute \\?\ path whose parts after
// the root are taken as they are: a part named like a device (nul, CON,
// aux.txt), one that ends in a dot or a space, or one with a colon names a
// file in its folder, as the walk found it, where the classic rules would open
// the device, cut the name or reach a stream. A bare name, and one already in
// the \\?\ or \\.\ form, goes as SystemPath gives it: a user's "NUL"
// still means the device.
std::wstring VerbatimPath(std::string_view utf8);

// Windows' error `code`, compared with std::errc where one fits (a missing
// file is std::errc::no_such_file_or_directory), and worded as on POSIX
// systems where it means the same ("No such file or directory").
std::error_code Error(DWORD code);
inline std::error_code LastError() {
  return Error(::GetLastError());
}

// Whether `handle` is a console (a screen buffer, or console input).
bool IsConsole(HANDLE handle);
// Writes UTF-8 text to the console behind `handle` as UTF-16, so that every
// character shows whatever the console's code page; a sequence cut at the end
// of one write is completed by the next write to the same stream (`stream`:
// 1 for standard output, 2 for standard error).
std::error_code WriteConsoleUtf8(HANDLE handle, int stream, const char* data, std::size_t size);

}  // namespace platform::win32
