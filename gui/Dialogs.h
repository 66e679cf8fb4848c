// The modal dialogs of the windows: opening and saving a file, and the error box.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Object.h"

namespace gui {

class MainWindow;

// An open-file dialog: one existing file, in an existing folder.
class OpenFileDialog final : public platform::Object {
 public:
  // Windows form: pairs of description and patterns, all separated by "|", the
  // patterns of one pair by ";" ("Any file|*.*", "Text|*.txt;*.log").
  void SetFilter(std::string_view filter);
  const std::string& Filter() const { return filter_; }
  // The dialog's own title; empty (the default): the system's ("Open").
  void SetTitle(std::string_view title) { title_ = title; }
  const std::string& Title() const { return title_; }
  void SetOwner(MainWindow& owner) { owner_ = &owner; }

  // Runs the dialog modally over its owner. Returns the chosen file's path in the
  // file system's own encoding (ready for InputFile::Open, whatever characters
  // the name has), or nothing when the user cancels.
  std::optional<std::string> Run();

 private:
  std::string filter_;
  std::string title_;
  MainWindow* owner_ = nullptr;
};

std::unique_ptr<OpenFileDialog> NewOpenFileDialog();

// A save-file dialog: a name in an existing folder; choosing an existing file
// asks first whether to replace it.
class SaveFileDialog final : public platform::Object {
 public:
  // The kinds of file offered, as OpenFileDialog's filter; the first is
  // chosen at the start, and choosing another gives the name its extension.
  void SetFilter(std::string_view filter) { filter_ = filter; }
  const std::string& Filter() const { return filter_; }
  void SetOwner(MainWindow& owner) { owner_ = &owner; }

  // Runs the dialog modally over its owner, starting at `proposed` (a path in the
  // file system's encoding). Returns the chosen path in that encoding, or nothing
  // when the user cancels.
  std::optional<std::string> Run(const std::string& proposed);

 private:
  std::string filter_;
  MainWindow* owner_ = nullptr;
};

std::unique_ptr<SaveFileDialog> NewSaveFileDialog();

// Shows the UTF-8 `text` in a modal error box over `owner`, with the owner's caption.
void ShowError(MainWindow& owner, std::string_view text);

// Asks the UTF-8 `question` in a modal box over `owner`, with the owner's
// caption and the buttons Yes and No (in the system's language); true for Yes.
// Closing the box answers No.
bool AskYesNo(MainWindow& owner, std::string_view question);

// Modal dialogs wait for a person. Tests answer them through this seam: a
// function that is set runs in place of its dialog; an empty one (the default)
// lets the real dialog run.
struct ModalSeam {
  std::function<std::optional<std::string>(const OpenFileDialog&)> openFile;
  std::function<void(std::string_view text)> error;
  std::function<std::optional<std::string>(const std::string& proposed)> saveFile;
  std::function<bool(std::string_view question)> question;
};
void SetModalSeam(ModalSeam seam);

}  // namespace gui
