// The user's settings with QSettings, in its INI format, and the checks that
// it lacks; see gui/Settings.h.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSettings>
#include <QVariant>

#include "gui/Controls.h"
#include "gui/Settings.h"
#include "gui/qt/Peers.h"
#include "gui/qt/Widgets.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace {

using qt::ToQString;

// Whether the user's file sets `key`, in the general section, with a value that
// is not in quotes and holds a semicolon: the settings format takes the rest of
// the line from the semicolon on as a comment, so the value read is cut short.
bool CutByComment(const QByteArray& file, const QString& key) {
  bool general = true;  // the lines before any section belong to the general one
  for (const QByteArray& rawLine : file.split('\n')) {
    const QByteArray line = rawLine.trimmed();
    if (line.startsWith('[')) {
      general = line == "[General]";
      continue;
    }
    const qsizetype equals = line.indexOf('=');
    if (!general || equals < 0) continue;
    if (QString::fromUtf8(line.left(equals).trimmed()) != key) continue;
    const QByteArray value = line.mid(equals + 1).trimmed();
    if (!value.startsWith('"') && value.contains(';')) return true;
  }
  return false;
}

}  // namespace

SettingStatus EditBox::SetTextFromSetting(std::string_view key) {
  const QSettings settings;
  // QSettings reads a file that it cannot open as an empty one, and may even
  // answer from what it read of the file before: the file is checked here.
  const QFileInfo info(settings.fileName());
  // A link to nowhere is a file that cannot be read, not a missing one.
  if (!info.exists() && !info.isSymLink()) return SettingStatus::kNoFile;
  QFile file(settings.fileName());
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return SettingStatus::kUnreadable;
  // QSettings parses the lines of a section only when a key is first asked
  // for: status() tells of their errors after that.
  const QString name = ToQString(key);
  const bool present = settings.contains(name);
  switch (settings.status()) {
    case QSettings::NoError:
      break;
    case QSettings::AccessError:
      return SettingStatus::kUnreadable;
    case QSettings::FormatError:
      return SettingStatus::kUnparsable;
  }
  if (!present) return SettingStatus::kAbsent;
  // The file holds the phrase in the clear; this copy is wiped before it is freed.
  QByteArray content = file.readAll();
  const bool cut = CutByComment(content, name);
  platform::SecureWipe(content.data(), static_cast<std::size_t>(content.size()));
  const QVariant value = settings.value(name);
  if (cut || value.typeId() != QMetaType::QString) return SettingStatus::kNotOneText;
  qt::Widget(*this)->setText(value.toString());
  qt::Widget(*this)->setCursorPosition(0);
  return SettingStatus::kFound;
}

std::string SettingsFileName() {
  return QSettings().fileName().toStdString();
}

std::optional<std::string> ReadSetting(std::string_view key) {
  const QSettings settings;
  const QVariant value = settings.value(ToQString(key));
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void WriteSetting(std::string_view key, std::string_view value) {
  QSettings settings;
  settings.setValue(ToQString(key), ToQString(value));
}

}  // namespace gui
