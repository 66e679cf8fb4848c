// Digestpad's list window; see ListCheckForm.h. Each entry is checked by
// checksums::CheckEntry, the check that digestsum -c makes, as a job of
// road::OrderedJobs on the process's worker pool; CheckAll below is the one
// place that schedules them.
#include "apps/digestpad/ListCheckForm.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "apps/digestpad/Texts.h"
#include "platform/ByteSource.h"
#include "platform/UsableCpus.h"
#include "road/OrderedJobs.h"

namespace digestpad {
namespace {

constexpr char kFontFace[] = "Tahoma";
constexpr int kFontHeight = 11;
constexpr int kWidth = 560;
constexpr int kHeight = 420;
constexpr char kCaption[] = "проверка списка — Digestpad";
// Entries checked at once, as many as digestsum -c takes by default.
constexpr unsigned kMostSlots = 8;

// The whole list file, read as raw bytes; a FIFO or a device is refused.
std::string ReadList(const std::string& path, std::error_code& error) {
  auto file = platform::InputFile::OpenRegular(path, error);
  if (!file) return {};
  std::string content;
  std::uint8_t buffer[65536];
  for (;;) {
    const std::size_t n = file->Read(buffer, sizeof buffer, error);
    if (error) return {};
    if (n == 0) break;
    content.append(reinterpret_cast<const char*>(buffer), n);
  }
  file->Close(error);
  return content;
}

// Whether a check failed for want of what other jobs hold (descriptors,
// memory), so that it may go again once one of them has ended.
bool ShortOfResources(std::error_code error) {
  return error == std::errc::too_many_files_open ||
         error == std::errc::too_many_files_open_in_system || error == std::errc::not_enough_memory;
}

// The check of one entry in a job slot, with the slot's buffers. A check
// short of resources goes again later (or, on its last chance, tells why).
road::OrderedJobs::Outcome CheckInSlot(const ListCheckForm::Entry& entry, road::RoadSlot& slot,
                                       bool last, std::stop_token stop,
                                       std::function<void(checksums::EntryResult)> deliver) {
  checksums::EntryResult result;
  if (stop.stop_requested()) {
    result = checksums::EntryResultFor(road::RoadError::kStopped);  // not begun
  } else {
    road::RoadOptions road;
    road.slot = &slot;
    try {
      result = checksums::CheckEntry(entry.line, entry.path, road, std::move(stop));
    } catch (const std::bad_alloc&) {
      result = checksums::EntryResultFor(std::make_error_code(std::errc::not_enough_memory));
    }
    if (!last && ShortOfResources(result.error)) return {{}, {}, true};
  }
  return {
      [deliver = std::move(deliver), result = std::move(result)] { deliver(result); }, {}, false};
}

// The entries' checks as jobs in slots on the process's worker pool, as
// digestsum -c runs them; their results come to this (the task's) thread in
// list order, each to `finished` and the count to the task's progress. After
// a stop no entry is added or begun, and those running end at once. Returns
// once every entry added is done.
void CheckAll(const std::vector<ListCheckForm::Entry>& entries, ListCheckForm::Finished& finished,
              gui::BackgroundTask::Context& context) {
  const std::size_t count = entries.size();
  const auto slots = static_cast<unsigned>(
      std::min<std::size_t>(count, std::clamp(platform::UsableCpus(), 1u, kMostSlots)));
  const std::stop_token stop = context.StopToken();
  std::size_t shown = 0;  // on this thread alone
  road::OrderedJobs jobs(slots, ListCheckForm::kLookAhead);
  for (std::size_t i = 0; i < count && !stop.stop_requested(); ++i) {
    jobs.Add([&, i](road::RoadSlot& slot, bool last) {
      return CheckInSlot(entries[i], slot, last, stop, [&, i](checksums::EntryResult result) {
        {
          std::lock_guard lock(finished.mutex);
          finished.results.emplace_back(i, std::move(result));
        }
        context.Report(++shown, count);
      });
    });
  }
  jobs.Drain();
}

bool IsMark(checksums::EntryState state) {
  return state != checksums::EntryState::kStopped;
}

}  // namespace

std::string ListCheckForm::StateText(const Entry& entry, bool runEnded) {
  if (!entry.checked || entry.result.state == checksums::EntryState::kStopped) {
    return runEnded ? "не проверен" : "ожидает";
  }
  switch (entry.result.state) {
    case checksums::EntryState::kOk:
      if (entry.result.matchIndex > 0) {
        return "верно (" + std::string(entry.result.matched->label) + ")";
      }
      return "верно";
    case checksums::EntryState::kFailed:
      return "НЕ СОВПАДАЕТ";
    case checksums::EntryState::kMissing:
      return "отсутствует";
    case checksums::EntryState::kUnreadable:
      return "не читается: " + ReasonText(entry.result.error);
    case checksums::EntryState::kStopped:
      break;
  }
  return {};
}

bool ListCheckForm::Check(const std::string& path) {
  if (Running()) {
    form->Show();
    gui::ShowError(*form, "Идет проверка списка «" + listName +
                              "». Остановите ее, чтобы проверить другой список.");
    return false;
  }
  const std::string shownPath = gui::FileNameText(path);
  std::error_code error;
  const std::string content = ReadList(path, error);
  if (error) {
    gui::ShowError(*owner, "Не удалось прочитать список «" + shownPath + "»: " + ReasonText(error));
    return false;
  }
  const hashes::DigestAlgorithm* named = checksums::AlgorithmForListName(path);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  std::vector<Entry> read;
  std::size_t badLines = 0;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    const std::string_view line(content.data() + start, end - start);
    start = end + 1;
    if (checksums::IsCommentOrBlank(line)) continue;
    auto entry = checksums::ParseCheckLine(line, {}, named);
    if (!entry) {
      ++badLines;
      continue;
    }
    const std::filesystem::path name(entry->name);
    std::string file =
        name.is_absolute() || folder.empty() ? entry->name : (folder / name).string();
    if (file == "-") file = "./-";  // a file of that name, not standard input
    read.push_back({std::move(*entry), std::move(file), false, {}});
  }
  if (read.empty()) {
    gui::ShowError(*owner, "В «" + shownPath +
                               "» нет ни одной строки с дайджестом: это не список дайджестов.");
    return false;
  }

  entries = std::move(read);
  improper = badLines;
  stopped = false;
  listName = gui::FileNameText(std::filesystem::path(path).filename().string());
  entriesView.Clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entriesView.AddRow({gui::FileNameText(checksums::ShownName(entries[i].line.name)),
                        StateText(entries[i], false)});
  }
  finished = std::make_shared<Finished>();
  runStart = std::chrono::steady_clock::now();
  std::vector<Entry> work = entries;
  checkRun->Start<bool>(
      [work = std::move(work), finished = finished](gui::BackgroundTask::Context& context) {
        CheckAll(work, *finished, context);
        return true;
      },
      [this](bool&) {
        TakeFinished();
        for (std::size_t i = 0; i < entries.size(); ++i) {
          if (!entries[i].checked) ShowEntry(i);  // "не проверен" after a stop
        }
        stopButton.SetText("Стоп");
        stopButton.SetEnabled(false);
        stopItem.SetEnabled(false);
        summaryLabel.SetText(Summary());
        UpdateCaption();
        if (checkRunEnded) checkRunEnded();
      },
      [this](gui::BackgroundTask::Progress progress) {
        TakeFinished();
        summaryLabel.SetText(Summary());
        const auto percent = progress.total ? progress.done * 100 / progress.total : 0;
        UpdateCaption(std::to_string(percent) + " %");
        stopButton.SetText("Стоп — " + std::to_string(percent) + " %");
        if (checkProgressed) checkProgressed();
      });
  stopButton.SetEnabled(true);
  stopItem.SetEnabled(true);
  summaryLabel.SetText(Summary());
  UpdateCaption("0 %");
  form->Show();
  return true;
}

void ListCheckForm::TakeFinished() {
  std::vector<std::pair<std::size_t, checksums::EntryResult>> results;
  {
    std::lock_guard lock(finished->mutex);
    results.swap(finished->results);
  }
  for (auto& [index, result] : results) {
    if (!IsMark(result.state)) continue;  // stopped midway: not checked
    entries[index].checked = true;
    entries[index].result = std::move(result);
    ShowEntry(index);
  }
}

void ListCheckForm::ShowEntry(std::size_t index) {
  const Entry& entry = entries[index];
  const int row = static_cast<int>(index);
  entriesView.SetCell(row, 1, StateText(entry, !Running()));
  if (!entry.checked) {
    entriesView.SetRowHighlight(row, gui::Highlight::kNone);
  } else {
    entriesView.SetRowHighlight(row, entry.result.state == checksums::EntryState::kOk
                                         ? gui::Highlight::kMatch
                                         : gui::Highlight::kMismatch);
  }
}

std::string ListCheckForm::Summary() const {
  std::size_t ok = 0, failed = 0, missing = 0, unreadable = 0, checked = 0;
  for (const Entry& entry : entries) {
    if (!entry.checked) continue;
    ++checked;
    switch (entry.result.state) {
      case checksums::EntryState::kOk:
        ++ok;
        break;
      case checksums::EntryState::kFailed:
        ++failed;
        break;
      case checksums::EntryState::kMissing:
        ++missing;
        break;
      default:
        ++unreadable;
        break;
    }
  }
  std::string text;
  if (checked < entries.size()) {
    text = (Running() ? "Проверено " : "Остановлено: проверено ") + GroupedNumber(checked) +
           " из " + GroupedNumber(entries.size()) + ": ";
  }
  text += GroupedNumber(ok) + " верно";
  const auto part = [&text](std::size_t n, std::string_view one, std::string_view more) {
    if (n == 0) return;
    text += ", " + GroupedNumber(n) + " ";
    text += PluralForm(n, one, more, more);
  };
  part(failed, "не совпадает", "не совпадают");
  part(missing, "отсутствует", "отсутствуют");
  part(unreadable, "не читается", "не читаются");
  if (improper > 0) {
    text += ", " + CountText(improper, "строка", "строки", "строк") + " " +
            std::string(PluralForm(improper, "не разобрана", "не разобраны", "не разобрано"));
  }
  return text;
}

std::string ListCheckForm::Report() const {
  std::string report;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    report += entriesView.Cell(static_cast<int>(i), 0) + " — " +
              entriesView.Cell(static_cast<int>(i), 1) + "\n";
  }
  return report + Summary() + "\n";
}

void ListCheckForm::StopClick() {
  stopped = true;
  checkRun->Stop();
}

void ListCheckForm::CopyReportClick() {
  gui::SetClipboardText(Report());
}

void ListCheckForm::UpdateCaption(std::string_view progress) {
  std::string caption;
  if (!progress.empty()) caption.append(progress).append(" — ");
  caption += listName + " — " + kCaption;
  form->SetCaption(caption);
}

gui::OwnedForm<ListCheckForm> NewListCheckForm(gui::MainWindow& owner) {
  auto window = std::make_unique<gui::MainWindow>(kCaption, kWidth, kHeight);
  ListCheckForm* form = window->Register(std::make_unique<ListCheckForm>());
  form->form = window.get();
  form->owner = &owner;
  window->SetOwner(owner);
  window->SetIcon("digestpad");
  // After the record: released, and its run stopped, first.
  form->checkRun = window->Register(std::make_unique<gui::BackgroundTask>());

  form->entriesView = window->AddListView();
  form->entriesView.SetPosition(8, 8);
  form->entriesView.SetSize(kWidth - 16, 350);
  form->entriesView.SetColumns({"Файл", "Состояние"}, {360});
  form->summaryLabel = window->AddLabel("");
  form->summaryLabel.SetPosition(8, 366);
  form->stopButton = window->AddButton("Стоп");
  form->stopButton.SetPosition(8, 390);
  form->stopButton.SetWidth(140);
  form->copyButton = window->AddButton("Копировать отчет");
  form->copyButton.SetPosition(kWidth - 8 - 140, 390);
  form->copyButton.SetWidth(140);
  for (gui::Control* control : {static_cast<gui::Control*>(&form->entriesView),
                                static_cast<gui::Control*>(&form->summaryLabel),
                                static_cast<gui::Control*>(&form->stopButton),
                                static_cast<gui::Control*>(&form->copyButton)}) {
    control->SetFont(kFontFace, kFontHeight);
  }
  form->stopButton.SetClickOnEnter(true);
  form->copyButton.SetClickOnEnter(true);
  form->stopButton.OnClick(*form, &ListCheckForm::StopClick);
  form->copyButton.OnClick(*form, &ListCheckForm::CopyReportClick);
  form->stopItem = window->AddContextAction("Стоп", [form] { form->StopClick(); });
  form->stopItem.SetShortcut("Esc");
  form->copyItem =
      window->AddContextAction("Копировать отчет", [form] { form->CopyReportClick(); });
  form->copyItem.SetShortcut("Ctrl+Shift+C");
  form->stopButton.SetEnabled(false);
  form->stopItem.SetEnabled(false);
  // A list dropped on the window is checked in its place.
  window->OnFilesDropped([form](const std::vector<std::string>& paths) {
    if (paths.size() == 1) {
      form->Check(paths.front());
    } else {
      gui::ShowError(*form->form, "Перетащено файлов: " + std::to_string(paths.size()) +
                                      ". Digestpad проверяет один список за раз: перетащите "
                                      "один список.");
    }
  });
  window->CentreOnScreen();
  return {std::move(window), form};
}

}  // namespace digestpad
