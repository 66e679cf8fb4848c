// The settings file's format, read and written without a toolkit: INI as Qt's
// QSettings writes and reads it on Linux, so that a file reads the same with
// either backend. Keys of the general section only ("[General]", or before
// any section), which is all the programs keep.
#pragma once

#include <string>
#include <string_view>

#include "gui/Settings.h"

namespace gui {

// What the file's text says of one key.
struct SettingLookup {
  // kFound, kAbsent, kUnparsable, kNotUtf8 or kNotOneText (see SettingStatus).
  SettingStatus status = SettingStatus::kAbsent;
  std::string text;  // UTF-8, when kFound; the caller wipes it where it is secret
};

// Looks `key` up in the general section of `file`, a settings file's bytes
// (UTF-8), with QSettings' rules: the last line that sets a key counts;
// a value holds escapes (\n, \t, \x41, \101, ...) and quoted parts; a comma
// outside quotes makes a list and a semicolon outside quotes a comment; a
// value written "@Type(...)" is another type than text, except "@String(...)"
// and "@@..." ("@..."). A line of the general section without "=" that is not
// a comment, an empty key, or a section header without "]" makes the file
// unparsable, as QSettings' status tells it. A file that is not UTF-8 is
// kNotUtf8, whatever it holds.
SettingLookup FindSetting(std::string_view file, std::string_view key);

// `file` with the general section's `key` set to the text `value`: its line
// replaced where there is one, else added to the section (a "[General]" at
// the top when there is none). Everything else stays as it was, the file's
// line ends too; a file with none gets `newLineEnd` (the system's: CR LF on
// Windows, where Notepad before Windows 10 shows nothing else as a line end).
std::string WithSetting(std::string_view file, std::string_view key, std::string_view value,
                        std::string_view newLineEnd = "\n");

// `value` written as QSettings writes a text: escapes for control
// characters, backslashes and quotes; in quotes when it holds ',', ';' or '='
// or starts or ends with a space.
std::string EscapedValue(std::string_view value);

}  // namespace gui
