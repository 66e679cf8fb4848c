// Digestpad's second window: a whole checksum list (SHA256SUMS, *.md5, a saved
// *.digests, anything digestsum -c reads) checked entry by entry, each listed
// file with its state as the check goes, a summary and a copy of the report.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "checksums/EntryCheck.h"
#include "checksums/ListCheck.h"
#include "checksums/SumFile.h"
#include "gui/BackgroundTask.h"
#include "gui/Toolkit.h"
#include "platform/Object.h"

namespace digestpad {

// The window record of a list check. Its window belongs to Digestpad's main
// window (it closes with it); it owns the controls and the check's run.
struct ListCheckForm final : platform::Object {
  // One properly formatted line of the list (its file is read beside the
  // list, as the list names files there), and its state.
  struct Entry {
    checksums::ListEntry line;
    bool checked = false;
    checksums::EntryResult result;
  };
  // What the check hands to the window: the entries checked since it last
  // looked, by their index, in list order.
  struct Finished {
    std::mutex mutex;
    std::vector<std::pair<std::size_t, checksums::EntryResult>> results;
  };

  gui::MainWindow* form = nullptr;
  gui::MainWindow* owner = nullptr;  // where the list's errors are reported
  gui::ListView entriesView;
  gui::Label summaryLabel;
  gui::Button stopButton;
  gui::Button copyButton;
  gui::Action stopItem;
  gui::Action copyItem;
  gui::BackgroundTask* checkRun = nullptr;

  // Runs on the window's thread after every check, finished or stopped.
  std::function<void()> checkRunEnded;
  // Runs on the window's thread after each progress the check shows.
  std::function<void()> checkProgressed;

  std::string listName;  // the list's file name, as UTF-8
  std::vector<Entry> entries;
  std::size_t improper = 0;  // lines that are not checksum lines
  bool stopped = false;
  std::shared_ptr<Finished> finished;
  std::chrono::steady_clock::time_point runStart;

  // Reads the list at `path`, shows its entries as waiting and starts checking
  // them off the window's thread, with checksums::CheckList as digestsum -c
  // checks a list. A list that cannot be read, or that holds no
  // checksum line, is reported over the owner and changes nothing. False when
  // nothing started (also while a check is on: it is told so).
  bool Check(const std::string& path);
  void StopClick();
  void CopyReportClick();
  // One line per entry, "NAME — STATE", then the summary.
  std::string Report() const;
  // "9 998 верно, 1 не совпадает, 1 отсутствует", and how far a run has come.
  std::string Summary() const;
  bool Running() const { return checkRun->Running(); }

  // The state of an entry as its row shows it.
  static std::string StateText(const Entry& entry, bool runEnded);
  void TakeFinished();
  void ShowEntry(std::size_t index);
  void UpdateCaption(std::string_view progress = {});
};

// The list window over `owner`, hidden until its first check.
gui::OwnedForm<ListCheckForm> NewListCheckForm(gui::MainWindow& owner);

// The file chooser's title and filter for checksum lists: the names that
// coreutils, rhash, b3sum and this program give them, then every file.
inline constexpr char kListDialogTitle[] = "Проверить список";
inline constexpr char kListFilter[] =
    "Списки дайджестов|*SUMS;*SUMS.txt;sha256sums.txt;*.sha*;*.md5*;*.bsd;*.digests;*.b3;*.md4;"
    "*.rmd*;*.ripemd*;*.tiger;*.haval|Все файлы|*.*";

}  // namespace digestpad
