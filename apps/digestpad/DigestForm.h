// Digestpad's window: the ten digests of a line of text or of a file, side by
// side, each as uppercase hexadecimal in the box of its algorithm.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "apps/digestpad/ListCheckForm.h"
#include "gui/BackgroundTask.h"
#include "gui/Toolkit.h"
#include "hashes/Family.h"
#include "platform/ByteSource.h"
#include "platform/Object.h"

namespace digestpad {

// How the file click opens the chosen file: InputFile::OpenRegular, unless a
// test puts another in its place. The source is read on the file run's thread.
using FileOpener = std::function<std::unique_ptr<platform::ByteSource>(const std::string& path,
                                                                       std::error_code& error)>;

// The window record. The window owns it, its controls, the dialog and the ten
// hash objects; the members only refer to them.
struct DigestForm final : platform::Object {
  gui::MainWindow* form = nullptr;
  hashes::HavalHash* haval = nullptr;
  hashes::Md4Hash* md4 = nullptr;
  hashes::Md5Hash* md5 = nullptr;
  hashes::Ripemd128Hash* ripemd128 = nullptr;
  hashes::Ripemd160Hash* ripemd160 = nullptr;
  hashes::Sha1Hash* sha1 = nullptr;
  hashes::Sha256Hash* sha256 = nullptr;
  hashes::TigerHash* tiger = nullptr;
  gui::EditBox havalEdit;
  gui::Label havalLabel;
  gui::Label md4Label;
  gui::EditBox md4Edit;
  gui::Label md5Label;
  gui::EditBox md5Edit;
  gui::Label ripemd128Label;
  gui::EditBox ripemd128Edit;
  gui::Label ripemd160Label;
  gui::EditBox ripemd160Edit;
  gui::Label sha1Label;
  gui::EditBox sha1Edit;
  gui::Label sha256Label;
  gui::EditBox sha256Edit;
  gui::Label tigerLabel;
  gui::EditBox tigerEdit;
  gui::Label lineLabel;
  gui::EditBox textEdit;
  gui::Button computeButton;
  gui::OpenFileDialog* openDialog = nullptr;
  gui::Button fileButton;
  hashes::Sha512Hash* sha512 = nullptr;
  hashes::Sha384Hash* sha384 = nullptr;
  gui::Label sha384Label;
  gui::EditBox sha384Edit;
  gui::Label sha512Label;
  gui::EditBox sha512Edit;
  gui::Label checkLabel;
  gui::EditBox checkEdit;
  gui::SaveFileDialog* saveDialog = nullptr;
  // The row of a digest that none of the members above names (one the family
  // gained after them), with its hash object; in display order.
  struct MoreRow {
    gui::Label label;
    gui::EditBox box;
    hashes::HashRef hash;
  };
  std::vector<MoreRow> moreRows;
  // The file run, off the window's thread. It uses the ten hash objects while it
  // runs; nothing else touches them until it ends.
  gui::BackgroundTask* fileRun = nullptr;
  FileOpener openFile;
  // Runs on the window's thread after every file run, finished, failed or stopped.
  std::function<void()> fileRunEnded;

  // The window's items, in its context menu and in the output boxes' menus,
  // each with its shortcut: open a file (Ctrl+O), copy all (Ctrl+Shift+C), save
  // (Ctrl+S), check a list (Ctrl+L) and stop a run (Esc).
  gui::Action openItem;
  gui::Action copyItem;
  gui::Action saveItem;
  gui::Action listItem;
  gui::Action stopItem;
  gui::OpenFileDialog* listDialog = nullptr;
  // The list window, made at the first list check.
  std::unique_ptr<gui::OwnedForm<ListCheckForm>> listCheck;

  // The input line is hashed as its UTF-8 bytes rather than Windows-1251 ones
  // (the program's setting "lineEncoding").
  bool utf8Line = false;
  gui::Action cp1251Choice;
  gui::Action utf8Choice;

  // What the boxes show the digests of: the file's name or the quoted line, as
  // digestsum names it (empty before the first computation), and the file's path.
  std::string shownName;
  std::string shownPath;
  std::string fileCaption;  // "NAME (SIZE)" after a file, empty after a line
  std::string runPath;
  std::chrono::steady_clock::time_point runStart;
  // While a run goes, the boxes wait empty; what they showed before, which a
  // stopped or failed run gives back.
  std::vector<std::string> shownBefore;
  // A file dropped during a run, to be hashed once the run has stopped.
  std::string droppedNext;

  // The click event of computeButton: every digest of the input line's
  // Windows-1251 bytes, in display order. A line with a character that the code
  // page lacks is reported and changes nothing.
  void ComputeClick();
  // The click event of fileButton: the open-file dialog, then ComputeFile with
  // the chosen file; a cancelled dialog changes nothing.
  void ComputeFileClick();
  // Starts the digests of the file's content, read once by the road off the
  // window's thread; while they run, the boxes wait empty, the title names the
  // file, and the file button stops them and shows the progress. Only a regular
  // file is taken. A file that cannot be opened or read is reported by name and
  // reason, and the boxes show again what they showed: no digest of part of a
  // file is ever shown, and neither is one of a stopped run.
  void ComputeFile(const std::string& path);
  // A click on the file button during a run.
  void StopClick();
  // Several dropped files are refused; one is hashed as a chosen one is (during
  // a run, if the user agrees to stop the run). With Ctrl held, the one dropped
  // file is a list to check.
  void FilesDropped(const std::vector<std::string>& paths, bool control = false);
  // Marks the output box whose digest the check row holds (and the row), or the
  // row alone when none has it. A bare digest is looked for in every box; a
  // checksum line (tagged, or "HEX  NAME") only in the boxes of the algorithms
  // it may be, as digestsum -c checks it. Neutral while a run goes.
  void UpdateCheck();
  // "Проверить список…": a checksum list chosen in a dialog, checked in the
  // list window.
  void CheckListClick();
  void CheckList(const std::string& path);
  // Copy and save as what the boxes show allows: nothing before the first
  // computation and during a run; a line's digests are copied, not saved (a
  // saved list names files).
  void UpdateItems();
  // The ten digests in digestsum's tagged form, one line each.
  std::string DigestLines();
  void CopyAllClick();
  void SaveClick();
  void SetLineEncoding(bool utf8);
  bool Running() const { return fileRun->Running(); }

  // The family's rows, in display order: each digest's description, its hash
  // object, its output box and its label.
  struct Row {
    const hashes::DigestAlgorithm* algorithm;
    hashes::HashRef hash;
    gui::EditBox* box;
    gui::Label* label;
  };
  std::array<Row, hashes::kDefaultSetSize> DisplayRows();

  void ShowProgress(gui::BackgroundTask::Progress progress);
  void UpdateCaption(std::string_view progress = {});
  void SetRunning(bool running);
};

// Builds the window, centred and of fixed size, with its dialog and the ten hash
// objects; files dropped on it are hashed as a chosen one is.
gui::OwnedForm<DigestForm> NewDigestForm();

// Two uppercase hexadecimal digits per byte, in array order.
inline std::string DigestToHex(const std::uint8_t* digest, std::size_t size) {
  return hashes::DigestToHex(digest, size);
}

}  // namespace digestpad
