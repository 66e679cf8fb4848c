// The desktop's clipboard and the texts of file names, on Qt; see
// gui/Desktop.h.
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>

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

}  // namespace gui
