// The modal dialogs on Qt Widgets; see gui/Dialogs.h.
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

#include "gui/Dialogs.h"
#include "gui/MainWindow.h"
#include "gui/qt/Peers.h"

namespace gui {
namespace {

using qt::ToQString;

ModalSeam& Seam() {
  static ModalSeam seam;
  return seam;
}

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

void OpenFileDialog::SetFilter(std::string_view filter) {
  filter_ = filter;
}

std::optional<std::string> OpenFileDialog::Run() {
  if (Seam().openFile) return Seam().openFile(*this);
  QFileDialog dialog(OwnerWidget(owner_));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(NameFilters(filter_));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::unique_ptr<OpenFileDialog> NewOpenFileDialog() {
  return std::make_unique<OpenFileDialog>();
}

std::optional<std::string> SaveFileDialog::Run(const std::string& proposed) {
  if (Seam().saveFile) return Seam().saveFile(proposed);
  QFileDialog dialog(OwnerWidget(owner_));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(proposed)));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}

std::unique_ptr<SaveFileDialog> NewSaveFileDialog() {
  return std::make_unique<SaveFileDialog>();
}

void ShowError(MainWindow& owner, std::string_view text) {
  if (Seam().error) {
    Seam().error(text);
    return;
  }
  QWidget* widget = owner.Peer()->widget.get();
  QMessageBox::critical(widget, widget->windowTitle(), ToQString(text));
}

bool AskYesNo(MainWindow& owner, std::string_view question) {
  if (Seam().question) return Seam().question(question);
  QWidget* widget = owner.Peer()->widget.get();
  return QMessageBox::question(widget, widget->windowTitle(), ToQString(question),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

void SetModalSeam(ModalSeam seam) {
  Seam() = std::move(seam);
}

}  // namespace gui
