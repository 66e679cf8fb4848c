// The user's settings in QSettings' INI format and place; see gui/Settings.h.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>

#include "gui/Controls.h"
#include "gui/Settings.h"
#include "gui/SettingsFile.h"
#include "gui/qt/Peers.h"
#include "gui/qt/Widgets.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace {

using qt::ToQString;

// The user's settings file, or why there is none to read (kNoFile,
// kUnreadable); the caller wipes the bytes, which may hold a pass phrase.
SettingStatus ReadFile(QByteArray& content) {
  const QFileInfo info(QSettings().fileName());
  // A link to nowhere is a file that cannot be read, not a missing one.
  if (!info.exists() && !info.isSymLink()) return SettingStatus::kNoFile;
  QFile file(info.filePath());
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return SettingStatus::kUnreadable;
  content = file.readAll();
  return file.error() == QFileDevice::NoError ? SettingStatus::kFound : SettingStatus::kUnreadable;
}

void Wipe(QByteArray& bytes) {
  platform::SecureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace

// Read with gui/SettingsFile, QSettings' own rules, which the Win32 backend
// reads too; written with QSettings.
SettingStatus EditBox::SetTextFromSetting(std::string_view key) {
  QByteArray content;
  const SettingStatus read = ReadFile(content);
  if (read != SettingStatus::kFound) return read;
  SettingLookup lookup = FindSetting(
      std::string_view(content.constData(), static_cast<std::size_t>(content.size())), key);
  Wipe(content);
  if (lookup.status == SettingStatus::kFound) {
    qt::Widget(*this)->setText(ToQString(lookup.text));
    qt::Widget(*this)->setCursorPosition(0);
  }
  platform::SecureWipe(lookup.text.data(), lookup.text.size());
  return lookup.status;
}

std::string SettingsFileName() {
  return QSettings().fileName().toStdString();
}

std::optional<std::string> ReadSetting(std::string_view key) {
  QByteArray content;
  if (ReadFile(content) != SettingStatus::kFound) return std::nullopt;
  SettingLookup lookup = FindSetting(
      std::string_view(content.constData(), static_cast<std::size_t>(content.size())), key);
  Wipe(content);
  if (lookup.status != SettingStatus::kFound) return std::nullopt;
  return std::move(lookup.text);
}

bool WriteSetting(std::string_view key, std::string_view value) {
  QSettings settings;
  settings.setValue(ToQString(key), ToQString(value));
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace gui
