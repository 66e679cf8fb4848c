// Reading the user's settings, the same on every backend: the backend hands
// over the file's bytes, gui/SettingsFile reads its format, and every copy
// that may hold a pass phrase is wiped before it is freed; see gui/Settings.h.
#include "gui/Settings.h"

#include "gui/Backend.h"
#include "gui/Controls.h"
#include "gui/SettingsFile.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace {

void Wipe(std::string& text) {
  platform::SecureWipe(text.data(), text.size());
}

// The setting `key`, looked up in the settings file.
SettingLookup Lookup(std::string_view key) {
  std::string content;
  const SettingStatus read = backend::ReadSettingsFile(content);
  if (read != SettingStatus::kFound) {
    Wipe(content);
    return {read, {}};
  }
  SettingLookup lookup = FindSetting(content, key);
  Wipe(content);
  return lookup;
}

}  // namespace

SettingStatus EditBox::SetTextFromSetting(std::string_view key) {
  SettingLookup lookup = Lookup(key);
  if (lookup.status == SettingStatus::kFound) SetText(lookup.text);
  Wipe(lookup.text);
  return lookup.status;
}

std::optional<std::string> ReadSetting(std::string_view key) {
  SettingLookup lookup = Lookup(key);
  if (lookup.status != SettingStatus::kFound) return std::nullopt;
  return std::move(lookup.text);
}

}  // namespace gui
