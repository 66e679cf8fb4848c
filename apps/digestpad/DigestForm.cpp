// Digestpad's window builder and click events; see DigestForm.h. The digests
// themselves come from hashes/DigestSet, the road that digestsum takes too.
#include "apps/digestpad/DigestForm.h"

#include <optional>
#include <vector>

#include "platform/Cp1251.h"
#include "platform/SecureWipe.h"

namespace digestpad {
namespace {

constexpr char kFontFace[] = "Tahoma";
constexpr int kFontHeight = 11;
constexpr int kOwn = gui::kOwnWidth;

// In creation order: labels, then edit boxes, then the two buttons.
const gui::LayoutRow<DigestForm> kLayout[] = {
    {&DigestForm::md4Label, "MD4", 8, 40, kOwn},
    {&DigestForm::sha384Label, "SHA384", 8, 184, kOwn},
    {&DigestForm::sha512Label, "SHA512", 8, 208, kOwn},
    {&DigestForm::md5Label, "MD5", 8, 64, kOwn},
    {&DigestForm::ripemd160Label, "RipeMD160", 8, 112, kOwn},
    {&DigestForm::sha1Label, "SHA1", 8, 136, kOwn},
    {&DigestForm::havalLabel, "HAVAL", 8, 16, kOwn},
    {&DigestForm::tigerLabel, "TIGER", 8, 232, kOwn},
    {&DigestForm::ripemd128Label, "RipeMD128", 8, 88, kOwn},
    {&DigestForm::sha256Label, "SHA256", 8, 160, kOwn},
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

std::array<DigestForm::Row, 10> DigestForm::DisplayRows() {
  return {{
      {hashes::HashRef(*haval), &havalEdit},
      {hashes::HashRef(*md4), &md4Edit},
      {hashes::HashRef(*md5), &md5Edit},
      {hashes::HashRef(*ripemd128), &ripemd128Edit},
      {hashes::HashRef(*ripemd160), &ripemd160Edit},
      {hashes::HashRef(*sha1), &sha1Edit},
      {hashes::HashRef(*sha256), &sha256Edit},
      {hashes::HashRef(*sha384), &sha384Edit},
      {hashes::HashRef(*sha512), &sha512Edit},
      {hashes::HashRef(*tiger), &tigerEdit},
  }};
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

  form->ripemd160 = window->Register(hashes::NewRipemd160Hash());
  form->sha1 = window->Register(hashes::NewSha1Hash());
  form->sha256 = window->Register(hashes::NewSha256Hash());
  form->md4 = window->Register(hashes::NewMd4Hash());
  form->tiger = window->Register(hashes::NewTigerHash());
  form->ripemd128 = window->Register(hashes::NewRipemd128Hash());
  form->openDialog = window->Register(gui::NewOpenFileDialog());
  form->openDialog->SetFilter("Any file|*.*");
  form->haval = window->Register(hashes::NewHavalHash());
  form->sha512 = window->Register(hashes::NewSha512Hash());
  form->md5 = window->Register(hashes::NewMd5Hash());
  form->sha384 = window->Register(hashes::NewSha384Hash());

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
