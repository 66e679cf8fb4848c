// The program's user settings: one file of texts by key, in the user's
// settings folder (see Application). The backend finds the file and reads its
// format: INI, with the keys in its [General] section.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gui {

// How a setting was found in the user's settings file of the program
// (SettingsFileName()).
enum class SettingStatus {
  kFound,       // there, as one text
  kNoFile,      // there is no settings file
  kAbsent,      // the file is there and was read, but holds no such setting
  kUnreadable,  // the file is there but cannot be read (no permission, a folder, a broken link)
  kUnparsable,  // the file is not in the settings format
  // The file's bytes are not UTF-8 (an editor saved it in a code page, as
  // Notepad on a Russian Windows did in Windows-1251 for years): what it
  // means cannot be told, and guessing would give another pass phrase.
  kNotUtf8,
  // Not one text as written: a list (a comma outside quotes), a text cut short by
  // a comment (a semicolon outside quotes) or a value of another type.
  kNotOneText,
};

// The path of the program's user settings file, as UTF-8 for a message.
std::string SettingsFileName();

// The program's user setting `key` (see Application), as UTF-8; nothing when unset.
std::optional<std::string> ReadSetting(std::string_view key);
// Sets the user setting `key`; false when the settings file could not be
// written (or is there and could not be read: it is not replaced then).
bool WriteSetting(std::string_view key, std::string_view value);

}  // namespace gui
