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

#include "checksums/SumFile.h"
#include "hashes/DigestRoad.h"
#include "platform/Cp1251.h"
#include "platform/OutputFile.h"
#include "platform/SecureWipe.h"
#include "platform/StandardStreams.h"

namespace digestpad {
namespace {

constexpr char kFontFace[] = "Tahoma";
constexpr int kFontHeight = 11;
constexpr int kOwn = gui::kOwnWidth;

// The hash members of the record, each with its output box, paired with the
// family's rows by the member's type, in the order the window creates them.
struct HashMember {
  std::size_t family;  // its row in hashes::kAlgorithms
  void (*create)(gui::MainWindow& window, DigestForm& form);
  hashes::HashRef (*ref)(DigestForm& form);
  gui::EditBox DigestForm::*box;
};

template <auto Member>  // Hash* DigestForm::*
constexpr HashMember Hash(gui::EditBox DigestForm::*box) {
  using Type =
      std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<DigestForm&>().*Member)>>;
  return {
      hashes::IndexOf<Type>(),
      [](gui::MainWindow& window, DigestForm& form) {
        form.*Member = window.Register(
            std::tuple_element_t<hashes::IndexOf<Type>(), decltype(hashes::kFamily)>::New());
      },
      [](DigestForm& form) { return hashes::HashRef(*(form.*Member)); },
      box,
  };
}

constexpr HashMember kHashMembers[] = {
    Hash<&DigestForm::ripemd160>(&DigestForm::ripemd160Edit),
    Hash<&DigestForm::sha1>(&DigestForm::sha1Edit),
    Hash<&DigestForm::sha256>(&DigestForm::sha256Edit),
    Hash<&DigestForm::md4>(&DigestForm::md4Edit),
    Hash<&DigestForm::tiger>(&DigestForm::tigerEdit),
    Hash<&DigestForm::ripemd128>(&DigestForm::ripemd128Edit),
    // The open-file dialog is created here, between the first six and the rest.
    Hash<&DigestForm::haval>(&DigestForm::havalEdit),
    Hash<&DigestForm::sha512>(&DigestForm::sha512Edit),
    Hash<&DigestForm::md5>(&DigestForm::md5Edit),
    Hash<&DigestForm::sha384>(&DigestForm::sha384Edit),
};
constexpr std::size_t kCreatedBeforeDialog = 6;

// kHashMembers in display order: the members of the family's rows 0, 1, ...
constexpr auto kDisplayOrder = [] {
  std::array<std::size_t, hashes::kFamilySize> order{};
  std::array<int, hashes::kFamilySize> seen{};
  for (std::size_t i = 0; i < std::size(kHashMembers); ++i) {
    order[kHashMembers[i].family] = i;
    ++seen[kHashMembers[i].family];
  }
  for (int count : seen) {
    if (count != 1) throw "each digest of the family needs exactly one member";
  }
  return order;
}();
static_assert(std::size(kHashMembers) == hashes::kFamilySize);

// Row i: the family's row i, its member's hash object and output box.
template <std::size_t... I>
std::array<DigestForm::Row, sizeof...(I)> RowsInDisplayOrder(DigestForm& form,
                                                             std::index_sequence<I...>) {
  return {DigestForm::Row{&hashes::kAlgorithms[I], kHashMembers[kDisplayOrder[I]].ref(form),
                          &(form.*kHashMembers[kDisplayOrder[I]].box)}...};
}

// A hash label's text: the label of its digest's description.
template <class Type>
constexpr const char* LabelOf() {
  return hashes::AlgorithmOf<Type>().label.data();
}

// In creation order: labels, then edit boxes, then the two buttons.
const gui::LayoutRow<DigestForm> kLayout[] = {
    {&DigestForm::md4Label, LabelOf<hashes::Md4Hash>(), 8, 40, kOwn},
    {&DigestForm::sha384Label, LabelOf<hashes::Sha384Hash>(), 8, 184, kOwn},
    {&DigestForm::sha512Label, LabelOf<hashes::Sha512Hash>(), 8, 208, kOwn},
    {&DigestForm::md5Label, LabelOf<hashes::Md5Hash>(), 8, 64, kOwn},
    {&DigestForm::ripemd160Label, LabelOf<hashes::Ripemd160Hash>(), 8, 112, kOwn},
    {&DigestForm::sha1Label, LabelOf<hashes::Sha1Hash>(), 8, 136, kOwn},
    {&DigestForm::havalLabel, LabelOf<hashes::HavalHash>(), 8, 16, kOwn},
    {&DigestForm::tigerLabel, LabelOf<hashes::TigerHash>(), 8, 232, kOwn},
    {&DigestForm::ripemd128Label, LabelOf<hashes::Ripemd128Hash>(), 8, 88, kOwn},
    {&DigestForm::sha256Label, LabelOf<hashes::Sha256Hash>(), 8, 160, kOwn},
    {&DigestForm::lineLabel, "Строка", 8, 264, kOwn},
    {&DigestForm::sha384Edit, "", 64, 176, 425},
    {&DigestForm::havalEdit, "", 64, 8, 425},
    {&DigestForm::textEdit, "Тестовая строка для расчета различных хешей", 63, 256, 354},
    {&DigestForm::tigerEdit, "", 64, 224, 425},
    {&DigestForm::sha256Edit, "", 64, 152, 425},
    {&DigestForm::sha1Edit, "", 64, 128, 425},
    {&DigestForm::ripemd160Edit, "", 64, 104, 425},
    {&DigestForm::ripemd128Edit, "", 64, 80, 425},
    {&DigestForm::md5Edit, "", 64, 56, 425},
    {&DigestForm::md4Edit, "", 64, 32, 425},
    {&DigestForm::sha512Edit, "", 64, 200, 425},
    {&DigestForm::fileButton, "Открыть и рассчитать файл...", 63, 288, 354},
    {&DigestForm::computeButton, "Расчет", 424, 256, 64},
    {&DigestForm::checkLabel, "Проверка", 8, 328, kOwn},
    {&DigestForm::checkEdit, "", 63, 320, 425},
};

constexpr char kCaption[] = "Digestpad";
constexpr char kFileButtonText[] = "Открыть и рассчитать файл...";
constexpr char kEncodingSetting[] = "lineEncoding";

// "Не удалось прочитать файл «name»: reason", for the error box.
std::string FileMessage(const char* what, const std::string& path, const std::error_code& error) {
  std::string text = what;
  text += " «";
  text += gui::FileNameText(path);
  text += "»: ";
  text += error.message();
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

// "3 с", "2 мин 05 с", "1 ч 07 мин".
std::string DurationText(double seconds) {
  const auto s = static_cast<long long>(seconds + 0.5);
  char text[48];
  if (s < 60) {
    std::snprintf(text, sizeof text, "%lld с", s);
  } else if (s < 3600) {
    std::snprintf(text, sizeof text, "%lld мин %02lld с", s / 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld ч %02lld мин", s / 3600, s / 60 % 60);
  }
  return text;
}

// The hex digits of a pasted digest: case, blanks and colons do not count.
std::optional<std::string> PlainDigest(std::string_view text) {
  std::string hex;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == ':') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    hex.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  if (hex.empty()) return std::nullopt;
  return hex;
}

struct FileResult {
  std::error_code error;
  std::vector<hashes::Digest> digests;
  std::uint64_t size = 0;
};

// The parallel file road, on the task's thread: its progress goes to the window
// and the window's Stop stops it, which burns the objects and gives no digest.
FileResult DigestFileOnRoad(platform::ByteSource& source, std::span<const hashes::HashRef> hashRefs,
                            std::uint64_t total, gui::BackgroundTask::Context& context) {
  FileResult result;
  std::vector<const hashes::DigestAlgorithm*> algorithms;  // the rows' order
  for (const auto& algorithm : hashes::DisplayOrder()) algorithms.push_back(&algorithm);
  hashes::RoadOptions options;
  options.costs = hashes::RelativeCosts(algorithms);
  options.progress = [&](const hashes::RoadProgress& progress) {
    result.size = progress.done;
    context.Report(progress.done, progress.total.value_or(total));
  };
  result.error =
      hashes::DigestOnRoad(source, hashRefs, result.digests, options, context.StopToken());
  return result;
}

}  // namespace

std::array<DigestForm::Row, hashes::kFamilySize> DigestForm::DisplayRows() {
  return RowsInDisplayOrder(*this, std::make_index_sequence<hashes::kFamilySize>{});
}

void DigestForm::ComputeClick() {
  if (Running()) return;  // the boxes belong to the file run until it ends
  // The digests are of the characters the box shows; a substitute for one the
  // code page lacks would give the digests of another text.
  std::optional<std::string> text = utf8Line ? std::optional(textEdit.Utf8Text()) : textEdit.Text();
  if (!text) {
    gui::ShowError(*form,
                   "Строка содержит символы, которых нет в кодировке Windows-1251. Расчет "
                   "не выполнен.");
    return;
  }
  for (const Row& row : DisplayRows()) {
    row.hash.Init();
    row.hash.UpdateStr(*text);
    hashes::Digest digest(row.hash.DigestSize());
    row.hash.Final(digest.data());
    row.box->SetText(hashes::DigestToHex(digest));
  }
  platform::SecureWipe(text->data(), text->size());
  shownName = "\"" + textEdit.Utf8Text() + "\"";
  shownPath.clear();
  fileCaption.clear();
  UpdateCaption();
  UpdateCheck();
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

void DigestForm::FilesDropped(const std::vector<std::string>& paths) {
  if (paths.size() != 1) {
    gui::ShowError(*form, "Перетащено файлов: " + std::to_string(paths.size()) +
                              ". Digestpad рассчитывает один файл за раз: перетащите один файл.");
    return;
  }
  ComputeFile(paths.front());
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
  for (const Row& row : DisplayRows()) hashRefs.push_back(row.hash);
  runPath = path;
  runStart = std::chrono::steady_clock::now();
  fileRun->Start<FileResult>(
      [source, hashRefs, total](gui::BackgroundTask::Context& context) {
        return DigestFileOnRoad(*source, hashRefs, total, context);
      },
      [this](FileResult& result) {
        SetRunning(false);
        if (result.error == hashes::RoadError::kStopped) {
          // Stopped: the boxes and the caption stay as they were.
        } else if (result.error) {
          gui::ShowError(*form, FileMessage("Не удалось прочитать файл", runPath, result.error));
        } else {
          const auto rows = DisplayRows();
          for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].box->SetText(hashes::DigestToHex(result.digests[i]));
          }
          shownName = BaseName(runPath);
          shownPath = runPath;
          fileCaption = gui::FileNameText(shownName) + " (" + gui::DataSizeText(result.size) + ")";
          UpdateCheck();
        }
        UpdateCaption();
        if (fileRunEnded) fileRunEnded();
      },
      [this](gui::BackgroundTask::Progress progress) { ShowProgress(progress); });
  SetRunning(true);
  ShowProgress({0, total});
}

void DigestForm::SetRunning(bool running) {
  computeButton.SetEnabled(!running);
  form->SetFileDropsEnabled(!running);
  if (!running) fileButton.SetText(kFileButtonText);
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
    face += std::string(progress.total > 0 ? " · " : " — ") +
            gui::DataSizeText(static_cast<std::uint64_t>(speed)) + "/с";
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
  } else if (!fileCaption.empty()) {
    caption.append(fileCaption).append(" — ");
  }
  caption += kCaption;
  if (utf8Line) caption += " (UTF-8)";
  form->SetCaption(caption);
}

void DigestForm::UpdateCheck() {
  const std::string text = checkEdit.Utf8Text();
  std::vector<std::string> candidates;
  if (auto plain = PlainDigest(text)) candidates.push_back(std::move(*plain));
  if (auto line = digestsum::ParseCheckLine(text, {})) candidates.push_back(line->digestHex);

  const auto rows = DisplayRows();
  std::string matched;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string shown = rows[i].box->Utf8Text();
    bool match = false;
    for (const auto& candidate : candidates)
      match = match || (!shown.empty() && candidate == shown);
    rows[i].box->SetHighlight(match ? gui::Highlight::kMatch : gui::Highlight::kNone);
    if (match) matched += (matched.empty() ? "" : ", ") + std::string(rows[i].algorithm->label);
  }
  if (text.find_first_not_of(" \t") == std::string::npos) {
    checkEdit.SetHighlight(gui::Highlight::kNone);
    checkEdit.SetToolTip("");
  } else if (!matched.empty()) {
    checkEdit.SetHighlight(gui::Highlight::kMatch);
    checkEdit.SetToolTip("Совпадает: " + matched);
  } else {
    checkEdit.SetHighlight(gui::Highlight::kMismatch);
    checkEdit.SetToolTip("Не совпадает ни с одним из дайджестов");
  }
}

std::string DigestForm::DigestLines() {
  std::string lines;
  for (const Row& row : DisplayRows()) {
    lines += digestsum::FormatLine(*row.algorithm, row.box->Utf8Text(), shownName, true);
    lines += '\n';
  }
  return lines;
}

void DigestForm::CopyAllClick() {
  if (shownName.empty()) {
    gui::ShowError(*form, "Дайджестов еще нет: сначала рассчитайте строку или файл.");
    return;
  }
  gui::SetClipboardText(DigestLines());
}

void DigestForm::SaveClick() {
  if (shownName.empty()) {
    gui::ShowError(*form, "Дайджестов еще нет: сначала рассчитайте строку или файл.");
    return;
  }
  const std::string lines = DigestLines();
  const auto path = saveDialog->Run(shownPath.empty() ? std::string("digestpad.digests")
                                                      : shownPath + ".digests");
  if (!path) return;
  if (const std::error_code error = platform::WriteWholeFile(*path, lines)) {
    gui::ShowError(*form, FileMessage("Не удалось записать файл", *path, error));
  }
}

void DigestForm::SetLineEncoding(bool utf8) {
  utf8Line = utf8;
  cp1251Choice.SetChecked(!utf8);
  utf8Choice.SetChecked(utf8);
  gui::WriteSetting(kEncodingSetting, utf8 ? "utf-8" : "windows-1251");
  if (!Running()) UpdateCaption();
}

gui::OwnedForm<DigestForm> NewDigestForm() {
  auto window = std::make_unique<gui::MainWindow>(kCaption, 495, 352);
  DigestForm* form = window->Register(std::make_unique<DigestForm>());
  form->form = window.get();
  form->openFile = [](const std::string& path, std::error_code& error) {
    return std::unique_ptr<platform::ByteSource>(platform::InputFile::OpenRegular(path, error));
  };
  window->RemoveMaximiseButton();

  for (std::size_t i = 0; i < std::size(kHashMembers); ++i) {
    if (i == kCreatedBeforeDialog) {
      form->openDialog = window->Register(gui::NewOpenFileDialog());
      form->openDialog->SetFilter("Any file|*.*");
    }
    kHashMembers[i].create(*window, *form);
  }
  form->saveDialog = window->Register(gui::NewSaveFileDialog());
  // After the hash objects, so that it is released, and its run stopped, first.
  form->fileRun = window->Register(std::make_unique<gui::BackgroundTask>());

  gui::CreateControls<DigestForm>(*window, *form, kLayout, kFontFace, kFontHeight);

  form->fileButton.OnClick(*form, &DigestForm::ComputeFileClick);
  form->computeButton.OnClick(*form, &DigestForm::ComputeClick);
  form->textEdit.OnEnter([form] { form->ComputeClick(); });
  form->checkEdit.OnTextChanged([form] { form->UpdateCheck(); });
  form->openDialog->SetOwner(*window);
  form->saveDialog->SetOwner(*window);
  window->OnFilesDropped(
      [form](const std::vector<std::string>& paths) { form->FilesDropped(paths); });

  const auto rows = form->DisplayRows();
  for (const auto& row : rows) {
    row.box->SetReadOnly(true);
    row.box->AddContextAction("Копировать все", [form] { form->CopyAllClick(); });
    row.box->AddContextAction("Сохранить…", [form] { form->SaveClick(); });
  }
  window->AddContextAction("Копировать все", [form] { form->CopyAllClick(); });
  window->AddContextAction("Сохранить…", [form] { form->SaveClick(); });
  form->cp1251Choice =
      form->textEdit.AddContextAction("Windows-1251", [form] { form->SetLineEncoding(false); });
  form->utf8Choice =
      form->textEdit.AddContextAction("UTF-8", [form] { form->SetLineEncoding(true); });
  form->utf8Line = gui::ReadSetting(kEncodingSetting) == "utf-8";
  form->cp1251Choice.SetChecked(!form->utf8Line);
  form->utf8Choice.SetChecked(form->utf8Line);
  form->UpdateCaption();

  gui::SetTabOrder({form->havalEdit, form->md4Edit, form->md5Edit, form->ripemd128Edit,
                    form->ripemd160Edit, form->sha1Edit, form->sha256Edit, form->sha384Edit,
                    form->sha512Edit, form->tigerEdit, form->textEdit, form->computeButton,
                    form->fileButton, form->checkEdit});
  form->textEdit.SetFocus();

  window->CentreOnScreen();
  window->LockSize();
  return {std::move(window), form};
}

}  // namespace digestpad
