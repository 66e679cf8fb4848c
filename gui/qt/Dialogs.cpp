// The modal dialogs on Qt Widgets; see gui/Dialogs.h.
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "gui/Backend.h"
#include "gui/MainWindow.h"
#include "gui/qt/Peers.h"

namespace gui {
namespace {

using qt::ToQString;

// Qt's name filters from a Windows filter string. Windows matches "*.*" against
// every name, with a dot or without; Qt's "*.*" would skip names like
// "Makefile", so it becomes "*".
QStringList NameFilters(const std::string& filter) {
  const QStringList parts = ToQString(filter).split(QLatin1Char('|'));
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& pattern : patterns) {
      pattern = pattern.trimmed();
      if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    }
    filters.append(parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                   QLatin1Char(')'));
  }
  return filters;
}

// The widget that a dialog stands over: its owner's, if it has one.
QWidget* OwnerWidget(const MainWindow* owner) {
  return owner != nullptr ? owner->Peer()->widget.get() : nullptr;
}

}  // namespace

std::optional<std::string> backend::RunOpenFileDialog(const MainWindow* owner,
                                                      const std::string& filter) {
  QFileDialog dialog(OwnerWidget(owner));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(NameFilters(filter));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::optional<std::string> backend::RunSaveFileDialog(const MainWindow* owner,
                                                      const std::string& proposed) {
  QFileDialog dialog(OwnerWidget(owner));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(proposed)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

void backend::ShowErrorBox(MainWindow& owner, std::string_view text) {
  QWidget* widget = owner.Peer()->widget.get();
  QMessageBox::critical(widget, widget->windowTitle(), ToQString(text));
}

bool backend::AskYesNoBox(MainWindow& owner, std::string_view question) {
  QWidget* widget = owner.Peer()->widget.get();
  return QMessageBox::question(widget, widget->windowTitle(), ToQString(question),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

}  // namespace gui
