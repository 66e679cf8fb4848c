// The user's settings in QSettings' INI format and place: the file's bytes
// for gui/Settings.cpp, which reads them with gui/SettingsFile (QSettings' own
// rules, which the other backends read too); written with QSettings. See
// gui/Settings.h.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "gui/Backend.h"
#include "gui/Settings.h"
#include "gui/qt/Peers.h"
#include "platform/SecureWipe.h"

namespace gui {

using qt::ToQString;

SettingStatus backend::ReadSettingsFile(std::string& content) {
  const QFileInfo info(QSettings().fileName());
  // A link to nowhere is a file that cannot be read, not a missing one.
  if (!info.exists() && !info.isSymLink()) return SettingStatus::kNoFile;
  QFile file(info.filePath());
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return SettingStatus::kUnreadable;
  QByteArray bytes = file.readAll();
  const bool read = file.error() == QFileDevice::NoError;
  content.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  platform::SecureWipe(bytes.data(), static_cast<std::size_t>(bytes.size()));
  return read ? SettingStatus::kFound : SettingStatus::kUnreadable;
}

std::string SettingsFileName() {
  return QSettings().fileName().toStdString();
}

bool WriteSetting(std::string_view key, std::string_view value) {
  QSettings settings;
  settings.setValue(ToQString(key), ToQString(value));
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace gui
