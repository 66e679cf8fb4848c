// The modal dialogs' dispatch, the same on every backend: a test's answer
// from the seam where one is set, else the backend's own dialog; see
// gui/Dialogs.h.
#include "gui/Dialogs.h"

#include <utility>

#include "gui/Backend.h"

namespace gui {
namespace {

ModalSeam& Seam() {
  static ModalSeam seam;
  return seam;
}

}  // namespace

void OpenFileDialog::SetFilter(std::string_view filter) {
  filter_ = filter;
}

std::optional<std::string> OpenFileDialog::Run() {
  if (Seam().openFile) return Seam().openFile(*this);
  return backend::RunOpenFileDialog(owner_, filter_);
}

std::unique_ptr<OpenFileDialog> NewOpenFileDialog() {
  return std::make_unique<OpenFileDialog>();
}

std::optional<std::string> SaveFileDialog::Run(const std::string& proposed) {
  if (Seam().saveFile) return Seam().saveFile(proposed);
  return backend::RunSaveFileDialog(owner_, proposed);
}

std::unique_ptr<SaveFileDialog> NewSaveFileDialog() {
  return std::make_unique<SaveFileDialog>();
}

void ShowError(MainWindow& owner, std::string_view text) {
  if (Seam().error) {
    Seam().error(text);
    return;
  }
  backend::ShowErrorBox(owner, text);
}

bool AskYesNo(MainWindow& owner, std::string_view question) {
  if (Seam().question) return Seam().question(question);
  return backend::AskYesNoBox(owner, question);
}

void SetModalSeam(ModalSeam seam) {
  Seam() = std::move(seam);
}

}  // namespace gui
