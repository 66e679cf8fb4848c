// Digestpad's window builder and click events; see DigestForm.h. The digests
// themselves come from hashes/DigestSet, the road that digestsum takes too.
#include "apps/digestpad/DigestForm.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "apps/digestpad/Texts.h"
#include "checksums/PastedDigest.h"
#include "checksums/SumFile.h"
#include "platform/Cp1251.h"
#include "platform/OutputFile.h"
#include "platform/SecureWipe.h"
#include "platform/StandardStreams.h"
#include "road/DigestRoad.h"

namespace digestpad {
namespace {

constexpr char kFontFace[] = "Tahoma";
constexpr int kFontHeight = 11;
constexpr int kOwn = gui::kOwnWidth;

// The window's geometry for `rows` digest rows (the family's default set, in
// display order): row i's output box at top 8 + 24 i with its label 8 pixels
// lower, then the row of the input line with the compute button, the file
// button and the check row, each 32 pixels below the one before.
struct Geometry {
  static constexpr int kClientWidth = 495;
  static constexpr int kLabelLeft = 8;
  static constexpr int kLabelDrop = 8;  // a label's top below its box's
  static constexpr int kBoxLeft = 64;
  static constexpr int kBoxWidth = 425;
  static constexpr int kLineLeft = 63;
  static constexpr int kLineWidth = 354;
  static constexpr int kComputeLeft = 424;
  static constexpr int kComputeWidth = 64;
  // The check row ends where the output boxes end, one pixel further left.
  static constexpr int kCheckWidth = kBoxLeft + kBoxWidth - kLineLeft;

  std::size_t rows;

  constexpr int BoxTop(std::size_t row) const { return 8 + 24 * static_cast<int>(row); }
  constexpr int LineTop() const { return BoxTop(rows) + 8; }
  constexpr int FileTop() const { return LineTop() + 32; }
  constexpr int CheckTop() const { return FileTop() + 32; }
  constexpr int ClientHeight() const { return CheckTop() + 32; }
};
constexpr Geometry kGeometry{hashes::kDefaultSetSize};
// Ten rows: boxes from top 8 to top 224, the line at 256, the file button at
// 288, the check row at 320, a client area of 495 x 352.
static_assert(Geometry{10}.BoxTop(9) == 224 && Geometry{10}.LineTop() == 256 &&
              Geometry{10}.FileTop() == 288 && Geometry{10}.CheckTop() == 320 &&
              Geometry{10}.ClientHeight() == 352);
// Each further row moves everything below the digests down by one row.
static_assert(Geometry{12}.ClientHeight() == Geometry{10}.ClientHeight() + 2 * 24);

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

template <class Hash>
constexpr std::size_t kRowOf = hashes::IndexOf<Hash>();

// The order in which the window creates the rows' hash objects, by family
// row, with the open-file dialog (kNone) between the first six and the rest;
// the order in which it creates the rows' labels, and that of their
// output boxes, by family row; the input line (kNone) is created among the
// boxes. Rows not listed follow, in display order.
constexpr std::size_t kHashOrder[] = {
    kRowOf<hashes::Ripemd160Hash>,
    kRowOf<hashes::Sha1Hash>,
    kRowOf<hashes::Sha256Hash>,
    kRowOf<hashes::Md4Hash>,
    kRowOf<hashes::TigerHash>,
    kRowOf<hashes::Ripemd128Hash>,
    kNone,
    kRowOf<hashes::HavalHash>,
    kRowOf<hashes::Sha512Hash>,
    kRowOf<hashes::Md5Hash>,
    kRowOf<hashes::Sha384Hash>,
};
constexpr std::size_t kLabelOrder[] = {
    kRowOf<hashes::Md4Hash>,    kRowOf<hashes::Sha384Hash>,    kRowOf<hashes::Sha512Hash>,
    kRowOf<hashes::Md5Hash>,    kRowOf<hashes::Ripemd160Hash>, kRowOf<hashes::Sha1Hash>,
    kRowOf<hashes::HavalHash>,  kRowOf<hashes::TigerHash>,     kRowOf<hashes::Ripemd128Hash>,
    kRowOf<hashes::Sha256Hash>,
};
constexpr std::size_t kBoxOrder[] = {
    kRowOf<hashes::Sha384Hash>,    kRowOf<hashes::HavalHash>,     kNone,
    kRowOf<hashes::TigerHash>,     kRowOf<hashes::Sha256Hash>,    kRowOf<hashes::Sha1Hash>,
    kRowOf<hashes::Ripemd160Hash>, kRowOf<hashes::Ripemd128Hash>, kRowOf<hashes::Md5Hash>,
    kRowOf<hashes::Md4Hash>,       kRowOf<hashes::Sha512Hash>,
};

// `listed` and then every other family row, in display order.
template <std::size_t N>
std::vector<std::size_t> CreationOrder(const std::size_t (&listed)[N]) {
  std::vector<std::size_t> order(std::begin(listed), std::end(listed));
  for (std::size_t row = 0; row < hashes::kDefaultSetSize; ++row) {
    if (std::find(order.begin(), order.end(), row) == order.end()) order.push_back(row);
  }
  return order;
}

constexpr char kCaption[] = "Digestpad";
constexpr char kFileButtonText[] = "Открыть и рассчитать файл...";
constexpr char kEncodingSetting[] = "lineEncoding";
// The two forms a file's digests are saved in, with the tools that read each.
constexpr char kSaveFilter[] =
    "Все дайджесты окна с названиями алгоритмов — читает digestsum -c|*.digests|"
    "Только SHA256 — читают sha256sum -c, rhash -c, digestsum -c и другие|*.sha256";
constexpr char kSaveNamesFiles[] =
    "Список дайджестов называет файлы: сохраняются только дайджесты файла, а не строки.";

// "Не удалось прочитать файл «name»: reason", for the error box.
std::string FileMessage(const char* what, const std::string& path, const std::error_code& error) {
  std::string text = what;
  text += " «";
  text += gui::FileNameText(path);
  text += "»: ";
  text += ReasonText(error);
  return text;
}

// What a file's type is called in the refusal of anything but a regular file.
const char* KindName(const std::string& path) {
  std::error_code error;
  switch (std::filesystem::status(platform::PathFromUtf8(path), error).type()) {
    case std::filesystem::file_type::directory:
      return "папка";
    case std::filesystem::file_type::fifo:
      return "канал";
    case std::filesystem::file_type::block:
    case std::filesystem::file_type::character:
      return "устройство";
    case std::filesystem::file_type::socket:
      return "сокет";
    default:
      return "не обычный файл";
  }
}

std::string BaseName(const std::string& path) {
  // Through the platform's path, which takes UTF-8 names on Windows too.
  const std::u8string name = platform::PathFromUtf8(path).filename().u8string();
  return std::string(name.begin(), name.end());
}

// A digest in its box, from its start, and whole in the box's tooltip: the
// longest are wider than the box.
void ShowDigest(gui::EditBox& box, const std::string& hex) {
  box.SetText(hex);
  box.SetToolTip(hex);
}

struct FileResult {
  std::error_code error;
  std::vector<hashes::Digest> digests;
  std::uint64_t size = 0;
};

// The parallel file road, on the task's thread: its progress goes to the window
// and the window's Stop stops it, which burns the objects and gives no digest.
FileResult DigestFileOnRoad(platform::ByteSource& source, std::span<const hashes::HashRef> hashRefs,
                            std::span<const hashes::DigestAlgorithm* const> algorithms,
                            std::uint64_t total, gui::BackgroundTask::Context& context) {
  FileResult result;
  road::RoadOptions options;
  options.costs = road::RelativeCosts(algorithms);
  options.progress = [&](const road::RoadProgress& progress) {
    result.size = progress.done;
    context.Report(progress.done, progress.total.value_or(total));
  };
  result.error = road::DigestOnRoad(source, hashRefs, result.digests, options, context.StopToken());
  return result;
}

}  // namespace

void DigestForm::ComputeClick() {
  if (Running()) return;  // the boxes belong to the file run until it ends
  // The digests are of the characters the box shows; a substitute for one the
  // code page lacks would give the digests of another text.
  std::optional<std::string> text = utf8Line ? std::optional(textEdit.Utf8Text()) : textEdit.Text();
  if (!text) {
    ShowNothing();
    gui::ShowError(*form,
                   "Строка содержит символы, которых нет в кодировке Windows-1251. Расчет "
                   "не выполнен. Дайджесты байтов строки в UTF-8 дает пункт «UTF-8» "
                   "контекстного меню строки.");
    return;
  }
  for (Row& row : rows) {
    row.hash->Init();
    row.hash->UpdateStr(*text);
    hashes::Digest digest(row.hash->DigestSize());
    row.hash->Final(digest.data());
    ShowDigest(row.box, hashes::DigestToHex(digest));
  }
  platform::SecureWipe(text->data(), text->size());
  shownName = "\"" + textEdit.Utf8Text() + "\"";
  shownPath.clear();
  fileCaption.clear();
  UpdateCaption();
  UpdateCheck();
  UpdateItems();
}

void DigestForm::ShowNothing() {
  for (Row& row : rows) ShowDigest(row.box, "");
  shownName.clear();
  shownPath.clear();
  fileCaption.clear();
  UpdateCaption();
  UpdateCheck();
  UpdateItems();
}

void DigestForm::ComputeFileClick() {
  if (Running()) {
    StopClick();
    return;
  }
  const std::optional<std::string> path = openDialog->Run();
  if (path) ComputeFile(*path);
}

void DigestForm::StopClick() {
  fileRun->Stop();
}

void DigestForm::FilesDropped(const std::vector<std::string>& paths, bool control) {
  if (paths.size() != 1) {
    gui::ShowError(*form, "Перетащено файлов: " + std::to_string(paths.size()) +
                              (control ? ". Digestpad проверяет один список за раз: перетащите "
                                         "один список."
                                       : ". Digestpad рассчитывает один файл за раз: перетащите "
                                         "один файл."));
    return;
  }
  if (control) {
    CheckList(paths.front());
    return;
  }
  if (Running()) {
    const std::string question = "Идет расчет файла «" + gui::FileNameText(BaseName(runPath)) +
                                 "». Остановить его и рассчитать «" +
                                 gui::FileNameText(BaseName(paths.front())) + "»?";
    if (!gui::AskYesNo(*form, question)) return;
    if (Running()) {  // the run may have ended while the question waited
      droppedNext = paths.front();
      StopClick();
      return;
    }
  }
  ComputeFile(paths.front());
}

void DigestForm::CheckListClick() {
  const std::optional<std::string> path = listDialog->Run();
  if (path) CheckList(*path);
}

void DigestForm::CheckList(const std::string& path) {
  if (!listCheck) {
    listCheck = std::make_unique<gui::OwnedForm<ListCheckForm>>(NewListCheckForm(*form));
  }
  (*listCheck)->Check(path);
}

void DigestForm::UpdateItems() {
  const bool shown = !shownName.empty() && !Running();
  copyItem.SetEnabled(shown);
  saveItem.SetEnabled(shown && !shownPath.empty());
  saveItem.SetToolTip(shown && shownPath.empty() ? kSaveNamesFiles : "");
  stopItem.SetEnabled(Running());
  openItem.SetEnabled(!Running());
}

void DigestForm::ComputeFile(const std::string& path) {
  if (Running()) return;
  std::error_code error;
  std::shared_ptr<platform::ByteSource> source = openFile(path, error);
  if (!source) {
    if (error == platform::NotRegularFileError()) {
      gui::ShowError(*form, "«" + gui::FileNameText(path) + "» — " + KindName(path) +
                                ", а не обычный файл. Рассчитываются только обычные файлы.");
    } else {
      gui::ShowError(*form, FileMessage("Не удалось открыть файл", path, error));
    }
    return;
  }
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(platform::PathFromUtf8(path), sizeError);
  const std::uint64_t total = sizeError ? 0 : size;

  std::vector<hashes::HashRef> hashRefs;
  std::vector<const hashes::DigestAlgorithm*> algorithms;  // the rows' order
  for (Row& row : rows) {
    hashRefs.push_back(*row.hash);
    algorithms.push_back(row.algorithm);
  }
  runPath = path;
  runStart = std::chrono::steady_clock::now();
  fileRun->Start<FileResult>(
      [source, hashRefs, algorithms, total](gui::BackgroundTask::Context& context) {
        return DigestFileOnRoad(*source, hashRefs, algorithms, total, context);
      },
      [this](FileResult& result) {
        if (result.error == road::RoadError::kStopped) {
          // Stopped: the boxes show again what they showed.
          for (std::size_t i = 0; i < rows.size(); ++i) ShowDigest(rows[i].box, shownBefore[i]);
        } else if (result.error) {
          ShowNothing();
          gui::ShowError(*form, FileMessage("Не удалось прочитать файл", runPath, result.error));
        } else {
          for (std::size_t i = 0; i < rows.size(); ++i) {
            ShowDigest(rows[i].box, hashes::DigestToHex(result.digests[i]));
          }
          shownName = BaseName(runPath);
          shownPath = runPath;
          fileCaption = gui::FileNameText(shownName) + " (" + SizeText(result.size) + ")";
        }
        shownBefore.clear();
        SetRunning(false);
        if (fileRunEnded) fileRunEnded();
        if (!droppedNext.empty()) ComputeFile(std::exchange(droppedNext, {}));
      },
      [this](gui::BackgroundTask::Progress progress) { ShowProgress(progress); });
  shownBefore.clear();
  for (Row& row : rows) {
    shownBefore.push_back(row.box.Utf8Text());
    ShowDigest(row.box, "");
  }
  SetRunning(true);
  ShowProgress({0, total});
}

void DigestForm::SetRunning(bool running) {
  computeButton.SetEnabled(!running);
  if (!running) {
    fileButton.SetText(kFileButtonText);
    UpdateCaption();
  }
  UpdateCheck();
  UpdateItems();
}

void DigestForm::ShowProgress(gui::BackgroundTask::Progress progress) {
  std::string face = "Стоп";
  std::string percent;
  if (progress.total > 0) {
    const auto whole = std::min<std::uint64_t>(100, progress.done * 100 / progress.total);
    percent = std::to_string(whole) + " %";
    face += " — " + percent;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
  if (seconds > 0.2 && progress.done > 0) {
    const double speed = static_cast<double>(progress.done) / seconds;
    face += std::string(progress.total > 0 ? " · " : " — ") + SpeedText(speed);
    if (progress.total >= progress.done) {
      face += " · " + DurationText(static_cast<double>(progress.total - progress.done) / speed);
    }
  }
  fileButton.SetText(face);
  UpdateCaption(percent.empty() ? std::string_view("…") : std::string_view(percent));
}

void DigestForm::UpdateCaption(std::string_view progress) {
  std::string caption;
  if (!progress.empty()) {
    caption.append(progress).append(" — ");
    caption.append(gui::FileNameText(BaseName(runPath))).append(" — ");
  } else if (!fileCaption.empty()) {
    caption.append(fileCaption).append(" — ");
  }
  caption += kCaption;
  if (utf8Line) caption += " (UTF-8)";
  form->SetCaption(caption);
}

void DigestForm::UpdateCheck() {
  const std::string text = checkEdit.Utf8Text();
  const bool blank = text.find_first_not_of(" \t") == std::string::npos;
  for (Row& row : rows) row.box.SetHighlight(gui::Highlight::kNone);
  // Nothing to compare with before the first digests, while a run goes and
  // after a refusal.
  if (blank || Running() || shownName.empty()) {
    checkEdit.SetHighlight(gui::Highlight::kNone);
    checkEdit.SetToolTip("");
    return;
  }
  const auto mismatch = [this](const std::string& why) {
    checkEdit.SetHighlight(gui::Highlight::kMismatch);
    checkEdit.SetToolTip(why);
  };
  const checksums::PastedDigest pasted = checksums::ReadPastedDigest(text);
  switch (pasted.kind) {
    case checksums::PastedDigest::Kind::kNotADigest:
      return mismatch("это не дайджест");
    case checksums::PastedDigest::Kind::kUnknownTag:
      return mismatch("алгоритм " + pasted.tag + " не поддерживается");
    case checksums::PastedDigest::Kind::kDigest:
    case checksums::PastedDigest::Kind::kLine:
      break;
  }
  // A bare digest may be any of the boxes'; a line only those of its algorithms.
  const auto& algorithms = pasted.algorithms;
  const auto mayBe = [&](const hashes::DigestAlgorithm* algorithm) {
    return algorithms.empty() ||
           std::find(algorithms.begin(), algorithms.end(), algorithm) != algorithms.end();
  };
  std::string matched;
  bool shownAlgorithm = algorithms.empty();
  for (Row& row : rows) {
    shownAlgorithm = shownAlgorithm || mayBe(row.algorithm);
    const std::string shown = row.box.Utf8Text();
    const bool match = mayBe(row.algorithm) && !shown.empty() && pasted.hex == shown;
    row.box.SetHighlight(match ? gui::Highlight::kMatch : gui::Highlight::kNone);
    if (match) matched += (matched.empty() ? "" : ", ") + std::string(row.algorithm->label);
  }
  if (!matched.empty()) {
    checkEdit.SetHighlight(gui::Highlight::kMatch);
    checkEdit.SetToolTip("Совпадает: " + matched);
    return;
  }
  std::string names;
  for (const auto* algorithm : algorithms) {
    names += (names.empty() ? "" : ", ") + std::string(algorithm->label);
  }
  if (!shownAlgorithm) return mismatch("алгоритм " + names + " не показан в окне");
  mismatch(algorithms.empty() ? "Не совпадает ни с одним из дайджестов" : "Не совпадает: " + names);
}

std::string DigestForm::DigestLines() {
  std::string lines;
  for (Row& row : rows) {
    lines += checksums::FormatLine(*row.algorithm, row.box.Utf8Text(), shownName, true);
    lines += '\n';
  }
  return lines;
}

void DigestForm::CopyAllClick() {
  if (shownName.empty() || Running()) return;  // the item is disabled then
  gui::SetClipboardText(DigestLines());
}

void DigestForm::SaveClick() {
  if (shownPath.empty() || Running()) return;  // the item is disabled then
  const auto path = saveDialog->Run(shownPath + ".digests");
  if (!path) return;
  // A name that tells one of the rows' algorithms ("NAME.sha256", "MD5SUMS")
  // gets that algorithm's line alone, in the form every tool reads; any other,
  // every row's line, tagged.
  std::string lines;
  const hashes::DigestAlgorithm* named = checksums::AlgorithmForListName(BaseName(*path));
  const auto row = std::find_if(rows.begin(), rows.end(),
                                [named](const Row& r) { return r.algorithm == named; });
  if (row != rows.end()) {
    lines = checksums::FormatLine(*row->algorithm, row->box.Utf8Text(), shownName, false) + "\n";
  } else {
    lines = DigestLines();
  }
  if (const std::error_code error = platform::WriteWholeFile(*path, lines)) {
    gui::ShowError(*form, FileMessage("Не удалось записать файл", *path, error));
  }
}

void DigestForm::SetLineEncoding(bool utf8) {
  utf8Line = utf8;
  cp1251Choice.SetChecked(!utf8);
  utf8Choice.SetChecked(utf8);
  if (!gui::WriteSetting(kEncodingSetting, utf8 ? "utf-8" : "windows-1251")) {
    gui::ShowError(*form, "Не удалось сохранить выбор кодировки в файле настроек «" +
                              gui::SettingsFileName() + "».");
  }
  if (!Running()) UpdateCaption();
}

gui::OwnedForm<DigestForm> NewDigestForm() {
  auto window =
      std::make_unique<gui::MainWindow>(kCaption, Geometry::kClientWidth, kGeometry.ClientHeight());
  DigestForm* form = window->Register(std::make_unique<DigestForm>());
  form->form = window.get();
  form->openFile = [](const std::string& path, std::error_code& error) {
    return std::unique_ptr<platform::ByteSource>(platform::InputFile::OpenRegular(path, error));
  };
  window->RemoveMaximiseButton();

  std::array<platform::Object*, hashes::kDefaultSetSize> objects{};
  for (std::size_t i : CreationOrder(kHashOrder)) {
    if (i == kNone) {
      form->openDialog = window->Register(gui::NewOpenFileDialog());
      form->openDialog->SetFilter("Any file|*.*");
      continue;
    }
    DigestForm::Row& row = form->rows[i];
    row.algorithm = &hashes::kAlgorithms[i];
    hashes::OwnedHash hash = row.algorithm->create();
    row.hash = std::as_const(hash.ref);  // a copy: HashRef(Hash&) would wrap the ref itself
    objects[i] = window->Register(std::move(hash.object));
  }
  const auto typed = [&objects]<class Hash>(Hash*& member) {
    member = static_cast<Hash*>(objects[hashes::IndexOf<Hash>()]);
  };
  typed(form->haval);
  typed(form->md4);
  typed(form->md5);
  typed(form->ripemd128);
  typed(form->ripemd160);
  typed(form->sha1);
  typed(form->sha256);
  typed(form->sha384);
  typed(form->sha512);
  typed(form->tiger);
  form->saveDialog = window->Register(gui::NewSaveFileDialog());
  form->saveDialog->SetFilter(kSaveFilter);
  form->listDialog = window->Register(gui::NewOpenFileDialog());
  form->listDialog->SetFilter(kListFilter);
  form->listDialog->SetTitle(kListDialogTitle);
  // After the hash objects, so that it is released, and its run stopped, first.
  form->fileRun = window->Register(std::make_unique<gui::BackgroundTask>());

  // The controls, each placed by the geometry: the rows' labels, the line's
  // label, the output boxes with the input line among them, the buttons and
  // the check row.
  const auto rows = form->DisplayRows();
  const auto place = [&]<class Record>(Record& record, const gui::LayoutRow<Record>& row) {
    gui::CreateControls<Record>(*window, record, {&row, 1}, kFontFace, kFontHeight);
  };
  const auto placeInRow = [&](std::size_t i, bool label) {
    using Row = DigestForm::Row;
    const int top = kGeometry.BoxTop(i);
    place(form->rows[i],
          label ? gui::LayoutRow<Row>{&Row::label, hashes::kAlgorithms[i].label.data(),
                                      Geometry::kLabelLeft, top + Geometry::kLabelDrop, kOwn}
                : gui::LayoutRow<Row>{&Row::box, "", Geometry::kBoxLeft, top, Geometry::kBoxWidth});
  };
  const int lineTop = kGeometry.LineTop();
  for (std::size_t i : CreationOrder(kLabelOrder)) placeInRow(i, true);
  place(*form, {&DigestForm::lineLabel, "Строка", Geometry::kLabelLeft,
                lineTop + Geometry::kLabelDrop, kOwn});
  for (std::size_t i : CreationOrder(kBoxOrder)) {
    if (i == kNone) {
      place(*form, {&DigestForm::textEdit, "Тестовая строка для расчета различных хешей",
                    Geometry::kLineLeft, lineTop, Geometry::kLineWidth});
    } else {
      placeInRow(i, false);
    }
  }
  place(*form, {&DigestForm::fileButton, kFileButtonText, Geometry::kLineLeft, kGeometry.FileTop(),
                Geometry::kLineWidth});
  place(*form, {&DigestForm::computeButton, "Расчет", Geometry::kComputeLeft, lineTop,
                Geometry::kComputeWidth});
  place(*form, {&DigestForm::checkLabel, "Проверка", Geometry::kLabelLeft,
                kGeometry.CheckTop() + Geometry::kLabelDrop, kOwn});
  place(*form, {&DigestForm::checkEdit, "", Geometry::kLineLeft, kGeometry.CheckTop(),
                Geometry::kCheckWidth});

  form->fileButton.OnClick(*form, &DigestForm::ComputeFileClick);
  form->computeButton.OnClick(*form, &DigestForm::ComputeClick);
  form->fileButton.SetClickOnEnter(true);
  form->computeButton.SetClickOnEnter(true);
  form->textEdit.OnEnter([form] { form->ComputeClick(); });
  form->checkEdit.OnTextChanged([form] { form->UpdateCheck(); });
  form->openDialog->SetOwner(*window);
  form->saveDialog->SetOwner(*window);
  form->listDialog->SetOwner(*window);
  window->OnFileDrop([form](const gui::MainWindow::FileDrop& drop) {
    form->FilesDropped(drop.paths, drop.control);
  });

  // The buttons' captions stay as they are: the shortcuts stand in the menus.
  const auto item = [&](gui::Action& action, const char* text, const char* keys,
                        void (DigestForm::*handler)()) {
    action = window->AddContextAction(text, [form, handler] { (form->*handler)(); });
    action.SetShortcut(keys);
  };
  item(form->openItem, kFileButtonText, "Ctrl+O", &DigestForm::ComputeFileClick);
  item(form->copyItem, "Копировать все", "Ctrl+Shift+C", &DigestForm::CopyAllClick);
  item(form->saveItem, "Сохранить…", "Ctrl+S", &DigestForm::SaveClick);
  item(form->listItem, "Проверить список…", "Ctrl+L", &DigestForm::CheckListClick);
  item(form->stopItem, "Стоп", "Esc", &DigestForm::StopClick);
  for (auto& row : rows) {
    row.box.SetReadOnly(true);
    for (const gui::Action* action : {&form->copyItem, &form->saveItem, &form->listItem}) {
      row.box.AddContextAction(*action);
    }
  }
  form->UpdateItems();
  form->cp1251Choice =
      form->textEdit.AddContextAction("Windows-1251", [form] { form->SetLineEncoding(false); });
  form->utf8Choice =
      form->textEdit.AddContextAction("UTF-8", [form] { form->SetLineEncoding(true); });
  form->utf8Line = gui::ReadSetting(kEncodingSetting) == "utf-8";
  form->cp1251Choice.SetChecked(!form->utf8Line);
  form->utf8Choice.SetChecked(form->utf8Line);
  form->UpdateCaption();

  // Tab: the output boxes top to bottom, the line, its button, the file button
  // and the check row.
  std::vector<gui::Control> tabOrder;
  for (auto& row : rows) tabOrder.push_back(row.box);
  tabOrder.insert(tabOrder.end(),
                  {form->textEdit, form->computeButton, form->fileButton, form->checkEdit});
  for (std::size_t i = 1; i < tabOrder.size(); ++i)
    gui::SetTabOrder({tabOrder[i - 1], tabOrder[i]});
  form->textEdit.SetFocus();

  window->CentreOnScreen();
  window->LockSize();
  return {std::move(window), form};
}

}  // namespace digestpad
