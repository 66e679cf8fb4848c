// Digestpad's window builder and click events; see DigestForm.h. The digests
// themselves come from hashes/DigestSet, the road that digestsum takes too.
#include "apps/digestpad/DigestForm.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/Cp1251.h"
#include "platform/SecureWipe.h"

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
};

// "Не удалось прочитать файл «name»: reason", for the error box.
std::string FileMessage(const char* what, const std::string& path, const std::error_code& error) {
  std::string text = what;
  text += " «";
  text += gui::FileNameText(path);
  text += "»: ";
  text += error.message();
  return text;
}

}  // namespace

std::array<DigestForm::Row, hashes::kFamilySize> DigestForm::DisplayRows() {
  return [this]<std::size_t... i>(std::index_sequence<i...>) {
    return std::array<Row, hashes::kFamilySize>{
        Row{kHashMembers[kDisplayOrder[i]].ref(*this),
            &(this->*kHashMembers[kDisplayOrder[i]].box)}...};
  }
  (std::make_index_sequence<hashes::kFamilySize>{});
}

void DigestForm::ComputeClick() {
  // The digests are of the characters the box shows; a substitute for one the
  // code page lacks would give the digests of another text.
  std::optional<std::string> text = textEdit.Text();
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
}

void DigestForm::ComputeFileClick() {
  const std::optional<std::string> path = openDialog->Run();
  if (path) ComputeFile(*path);
}

void DigestForm::ComputeFile(const std::string& path) {
  std::error_code error;
  const auto source = openFile(path, error);
  if (!source) {
    gui::ShowError(*form, FileMessage("Не удалось открыть файл", path, error));
    return;
  }
  const auto rows = DisplayRows();
  std::vector<hashes::HashRef> hashRefs;
  for (const Row& row : rows) hashRefs.push_back(row.hash);
  std::vector<hashes::Digest> digests;
  error = hashes::DigestSource(*source, hashRefs, digests, hashes::kFileBlockSize);
  if (error) {
    gui::ShowError(*form, FileMessage("Не удалось прочитать файл", path, error));
    return;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].box->SetText(hashes::DigestToHex(digests[i]));
  }
}

gui::OwnedForm<DigestForm> NewDigestForm() {
  auto window = std::make_unique<gui::MainWindow>("Digestpad", 495, 320);
  DigestForm* form = window->Register(std::make_unique<DigestForm>());
  form->form = window.get();
  form->openFile = [](const std::string& path, std::error_code& error) {
    return std::unique_ptr<platform::ByteSource>(platform::InputFile::Open(path, error));
  };
  window->RemoveMaximiseButton();

  for (std::size_t i = 0; i < std::size(kHashMembers); ++i) {
    if (i == kCreatedBeforeDialog) {
      form->openDialog = window->Register(gui::NewOpenFileDialog());
      form->openDialog->SetFilter("Any file|*.*");
    }
    kHashMembers[i].create(*window, *form);
  }

  gui::CreateControls<DigestForm>(*window, *form, kLayout, kFontFace, kFontHeight);

  form->fileButton.OnClick(*form, &DigestForm::ComputeFileClick);
  form->computeButton.OnClick(*form, &DigestForm::ComputeClick);
  form->openDialog->SetOwner(*window);
  window->OnFileDropped([form](const std::string& path) { form->ComputeFile(path); });

  window->CentreOnScreen();
  window->LockSize();
  return {std::move(window), form};
}

}  // namespace digestpad
