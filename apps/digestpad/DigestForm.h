// Digestpad's window: the digests of a line of text or of a file, those of
// the family's default set side by side, each as uppercase hexadecimal in the
// box of its algorithm.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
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

// The window record. The window owns it, its controls, the dialogs and the
// hash objects; the members only refer to them.
struct DigestForm final : platform::Object {
  // The window's digest rows: the family's default set (hashes::DefaultSet()),
  // in display order, each with its description, its hash object, its label
  // and its output box. Every row of the set has one, whatever the family.
  struct Row {
    const hashes::DigestAlgorithm* algorithm = nullptr;
    std::optional<hashes::HashRef> hash;
    gui::Label label;
    gui::EditBox box;
  };
  std::array<Row, hashes::kDefaultSetSize> rows;
  std::span<Row> DisplayRows() { return rows; }

  gui::MainWindow* form = nullptr;
  // The members that the window's description names: its hash objects and
  // the rows' controls, which are the rows' own (references into `rows`).
  hashes::HavalHash* haval = nullptr;
  hashes::Md4Hash* md4 = nullptr;
  hashes::Md5Hash* md5 = nullptr;
  hashes::Ripemd128Hash* ripemd128 = nullptr;
  hashes::Ripemd160Hash* ripemd160 = nullptr;
  hashes::Sha1Hash* sha1 = nullptr;
  hashes::Sha256Hash* sha256 = nullptr;
  hashes::Sha384Hash* sha384 = nullptr;
  hashes::Sha512Hash* sha512 = nullptr;
  hashes::TigerHash* tiger = nullptr;
  gui::Label& havalLabel = RowOf<hashes::HavalHash>().label;
  gui::EditBox& havalEdit = RowOf<hashes::HavalHash>().box;
  gui::Label& md4Label = RowOf<hashes::Md4Hash>().label;
  gui::EditBox& md4Edit = RowOf<hashes::Md4Hash>().box;
  gui::Label& md5Label = RowOf<hashes::Md5Hash>().label;
  gui::EditBox& md5Edit = RowOf<hashes::Md5Hash>().box;
  gui::Label& ripemd128Label = RowOf<hashes::Ripemd128Hash>().label;
  gui::EditBox& ripemd128Edit = RowOf<hashes::Ripemd128Hash>().box;
  gui::Label& ripemd160Label = RowOf<hashes::Ripemd160Hash>().label;
  gui::EditBox& ripemd160Edit = RowOf<hashes::Ripemd160Hash>().box;
  gui::Label& sha1Label = RowOf<hashes::Sha1Hash>().label;
  gui::EditBox& sha1Edit = RowOf<hashes::Sha1Hash>().box;
  gui::Label& sha256Label = RowOf<hashes::Sha256Hash>().label;
  gui::EditBox& sha256Edit = RowOf<hashes::Sha256Hash>().box;
  gui::Label& sha384Label = RowOf<hashes::Sha384Hash>().label;
  gui::EditBox& sha384Edit = RowOf<hashes::Sha384Hash>().box;
  gui::Label& sha512Label = RowOf<hashes::Sha512Hash>().label;
  gui::EditBox& sha512Edit = RowOf<hashes::Sha512Hash>().box;
  gui::Label& tigerLabel = RowOf<hashes::TigerHash>().label;
  gui::EditBox& tigerEdit = RowOf<hashes::TigerHash>().box;
  gui::Label lineLabel;
  gui::EditBox textEdit;
  gui::Button computeButton;
  gui::OpenFileDialog* openDialog = nullptr;
  gui::Button fileButton;
  gui::Label checkLabel;
  gui::EditBox checkEdit;
  gui::SaveFileDialog* saveDialog = nullptr;
  // The file run, off the window's thread. It uses the rows' hash objects while it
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
  // The rows' digests in digestsum's tagged form, one line each.
  std::string DigestLines();
  void CopyAllClick();
  void SaveClick();
  void SetLineEncoding(bool utf8);
  bool Running() const { return fileRun->Running(); }

  void ShowProgress(gui::BackgroundTask::Progress progress);
  void UpdateCaption(std::string_view progress = {});
  void SetRunning(bool running);

  // The row of the hash type `Hash`, one of the default set's.
  template <class Hash>
  Row& RowOf() {
    static_assert(hashes::IndexOf<Hash>() < hashes::kDefaultSetSize, "not a row of the window");
    return rows[hashes::IndexOf<Hash>()];
  }
};

// Builds the window, centred and of fixed size, with its dialogs and the rows'
// hash objects; files dropped on it are hashed as a chosen one is.
gui::OwnedForm<DigestForm> NewDigestForm();

// Two uppercase hexadecimal digits per byte, in array order.
inline std::string DigestToHex(const std::uint8_t* digest, std::size_t size) {
  return hashes::DigestToHex(digest, size);
}

}  // namespace digestpad
