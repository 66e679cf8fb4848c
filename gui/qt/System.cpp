// The desktop's clipboard and the texts of file names and sizes, on Qt; see
// gui/Desktop.h.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <algorithm>
#include <limits>

#include "gui/Desktop.h"
#include "gui/qt/Peers.h"

namespace gui {

using qt::ToQString;

std::string FileNameText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path)).toStdString();
}

void SetClipboardText(std::string_view text) {
  QGuiApplication::clipboard()->setText(ToQString(text));
}

std::string DataSizeText(std::uint64_t bytes) {
  const auto size =
      static_cast<qint64>(std::min<std::uint64_t>(bytes, std::numeric_limits<qint64>::max()));
  return QLocale().formattedDataSize(size, 1, QLocale::DataSizeTraditionalFormat).toStdString();
}

}  // namespace gui
