// Digestpad's list window; see ListCheckForm.h. The list is read and checked
// by checksums/ListCheck.h, as digestsum -c reads and checks it: the window
// lists the entries, then shows each result that the check hands it.
#include "apps/digestpad/ListCheckForm.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "apps/digestpad/Texts.h"
#include "checksums/PastedDigest.h"
#include "platform/ByteSource.h"
#include "platform/StandardStreams.h"
#include "platform/UsableCpus.h"

namespace digestpad {
namespace {

constexpr char kFontFace[] = "Tahoma";
constexpr int kFontHeight = 11;
constexpr int kWidth = 560;
constexpr int kHeight = 420;
constexpr char kCaption[] = "проверка списка — Digestpad";

// The check's results to the window's entries, on the task's thread: each
// result in list order, by the number of its line, to `finished`, and the
// count to the task's progress.
class ToEntries final : public checksums::ListPresenter {
 public:
  ToEntries(std::vector<std::size_t> numbers, ListCheckForm::Finished& finished,
            gui::BackgroundTask::Context& context)
      : numbers_(std::move(numbers)), finished_(finished), context_(context) {}
  void Checked(std::size_t number, const std::string&, const checksums::EntryResult& result,
               std::string_view) override {
    while (next_ < numbers_.size() && numbers_[next_] < number) ++next_;
    // A line that the window did not list: the file changed since it was read.
    if (next_ == numbers_.size() || numbers_[next_] != number) return;
    {
      std::lock_guard lock(finished_.mutex);
      finished_.results.emplace_back(next_, result);
    }
    context_.Report(++shown_, numbers_.size());
  }

 private:
  const std::vector<std::size_t> numbers_;  // of the entries' lines, in order
  ListCheckForm::Finished& finished_;
  gui::BackgroundTask::Context& context_;
  std::size_t next_ = 0, shown_ = 0;
};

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

namespace {

// Why a list gives nothing to check: the algorithms it names that are not
// here ("алгоритм CRC32 не поддерживается"), or that it is no list at all.
std::string UnsupportedText(const std::vector<std::string>& tags) {
  if (tags.empty()) return "это не список дайджестов";
  std::string names;
  for (const std::string& tag : tags) names += (names.empty() ? "" : ", ") + tag;
  return (tags.size() == 1 ? "алгоритм " : "алгоритмы ") + names +
         (tags.size() == 1 ? " не поддерживается" : " не поддерживаются");
}

}  // namespace

bool ListCheckForm::Check(const std::string& path) {
  if (Running()) {
    form->Show();
    gui::ShowError(*form, "Идет проверка списка «" + listName +
                              "». Остановите ее, чтобы проверить другой список.");
    return false;
  }
  const std::string shownPath = gui::FileNameText(path);
  const auto cannotRead = [&](std::error_code error) {
    gui::ShowError(*owner, "Не удалось прочитать список «" + shownPath + "»: " + ReasonText(error));
    return false;
  };
  // Read twice: once here for the rows, once by the check. A FIFO or a device
  // is refused, so that neither read waits.
  const auto options = checksums::ListCheckOptions::ForList(path, {}, true);
  std::error_code error;
  auto file = platform::InputFile::OpenRegular(path, error);
  if (!file) return cannotRead(error);
  std::size_t badLines = 0;
  std::vector<std::string> unsupported;  // the tags of no algorithm here, in list order
  std::vector<checksums::ListEntry> read =
      checksums::ReadListEntries(*file, options, badLines, error, &unsupported);
  if (error) return cannotRead(error);
  if (read.empty()) {
    gui::ShowError(*owner, "В «" + shownPath + "» нет ни одной строки с дайджестом: " +
                               UnsupportedText(unsupported) + ".");
    return false;
  }
  std::shared_ptr<platform::InputFile> list = platform::InputFile::OpenRegular(path, error);
  if (!list) return cannotRead(error);

  entries.clear();
  for (auto& line : read) entries.push_back({std::move(line), false, {}});
  improper = badLines;
  stopped = false;
  listName = gui::FileNameText(platform::Utf8FromPath(platform::PathFromUtf8(path).filename()));
  entriesView.Clear();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entriesView.AddRow({gui::FileNameText(checksums::ShownName(entries[i].line.line.name)),
                        StateText(entries[i], false)});
  }
  finished = std::make_shared<Finished>();
  runStart = std::chrono::steady_clock::now();
  std::vector<std::size_t> numbers;
  for (const Entry& entry : entries) numbers.push_back(entry.line.number);
  checkRun->Start<bool>(
      [list, options, numbers = std::move(numbers),
       finished = finished](gui::BackgroundTask::Context& context) mutable {
        ToEntries presenter(std::move(numbers), *finished, context);
        checksums::RunSettings settings;
        settings.jobs = platform::UsableCpus();  // as digestsum -c
        settings.stop = context.StopToken();
        std::error_code readError;  // the rows tell what was read
        checksums::CheckList(*list, options, settings, presenter, readError);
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
