// Cloakpad's window builder and click events; see CipherForm.h. The computation
// itself is ciphers/Cloak.h, shared with cloakcrypt.
#include "apps/cloakpad/CipherForm.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ciphers/Cloak.h"
#include "gui/Desktop.h"
#include "gui/Dialogs.h"
#include "gui/Settings.h"
#include "hashes/DigestSet.h"
#include "platform/Cp1251.h"
#include "platform/SecretBytes.h"

namespace cloakpad {
namespace {

constexpr char kFontFace[] = "Tahoma";
constexpr int kFontHeight = 11;
constexpr char kPassphraseSetting[] = "passphrase";
constexpr char kDefaultPassphrase[] = "MY_SECRET_PHRASE_X!";
constexpr char kCopyAsHex[] = "Копировать как hex";

// In creation order. keyEdit gets its text, the pass phrase, from the setting.
const gui::LayoutRow<CipherForm> kLayout[] = {
    {&CipherForm::keyLabel, "Ключ:", 248, 16, gui::kOwnWidth},
    {&CipherForm::cipherTextLabel, "Шифрованный текст", 48, 40, gui::kOwnWidth},
    {&CipherForm::rc4Label, "RC4", 8, 64, gui::kOwnWidth},
    {&CipherForm::decryptedTextLabel, "Расшифрованный текст (проверка)", 288, 40, gui::kOwnWidth},
    {&CipherForm::lineLabel, "Строка", 8, 16, gui::kOwnWidth},
    {&CipherForm::gostLabel, "GOST", 8, 88, gui::kOwnWidth},
    {&CipherForm::gostDecryptedEdit, "", 288, 80, 177},
    {&CipherForm::rc4DecryptedEdit, "", 288, 56, 177},
    {&CipherForm::gostCipherEdit, "", 48, 80, 161},
    {&CipherForm::rc4CipherEdit, "", 48, 56, 161},
    {&CipherForm::textEdit, "Here any text to be encrypted", 48, 8, 161},
    {&CipherForm::keyEdit, "", 288, 8, 177, gui::Echo::kMasked},
    {&CipherForm::rc4Button, "Encrypt", 216, 56, 64},
    {&CipherForm::gostButton, "Encrypt", 216, 80, 64},
};

// The tooltip of a ciphertext box: the ciphertext in uppercase hexadecimal, 32
// bytes to a line, at most 8 lines; a longer one ends in a line with its size
// ("… 10 000 байт"). Built from its first 256 bytes only, so that a tooltip of
// any ciphertext appears at once and stays smaller than the screen.
constexpr std::size_t kToolTipLineBytes = 32;
constexpr std::size_t kToolTipLines = 8;

// `n` in digits grouped by three with spaces, as Russian writes numbers.
std::string GroupedNumber(std::size_t n) {
  std::string digits = std::to_string(n);
  for (std::size_t i = digits.size(); i > 3; i -= 3) digits.insert(i - 3, 1, ' ');
  return digits;
}

// "байт" with the ending that Russian gives after `n`.
const char* BytesWord(std::size_t n) {
  const std::size_t lastTwo = n % 100;
  const std::size_t last = n % 10;
  if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) return "байта";
  return "байт";
}

std::string HexToolTip(const platform::SecretBytes& bytes) {
  const std::size_t shown = std::min(bytes.size(), kToolTipLineBytes * kToolTipLines);
  std::string tip;
  for (std::size_t i = 0; i < shown; i += kToolTipLineBytes) {
    if (i > 0) tip.push_back('\n');
    tip += hashes::DigestToHex(bytes.data() + i, std::min(kToolTipLineBytes, shown - i));
  }
  if (shown < bytes.size()) {
    tip += "\n… " + GroupedNumber(bytes.size()) + " " + BytesWord(bytes.size());
  }
  return tip;
}

// `size` more bytes at the end of `buffer`, for an output to fill.
std::span<std::uint8_t> MoreRoom(platform::SecretBytes& buffer, std::size_t size) {
  std::uint8_t* room = buffer.Room(size);
  buffer.Grow(size);
  return {room, size};
}

// The click of one row: reads the two boxes, runs ciphers::EncryptAndCheck with
// the row's cipher and shows the results in the row's boxes; `cipherHex` keeps
// the whole ciphertext for the box's "copy as hex".
template <class Cipher>
void EncryptRow(CipherForm& form, Cipher& cipher, gui::EditBox& cipherBox, gui::EditBox& checkBox,
                std::string& cipherHex) {
  // Each buffer wipes itself however the click ends.
  platform::SecretBytes passphrase;
  platform::SecretBytes text;
  platform::SecretBytes cipherText;
  platform::SecretBytes decrypted;

  // The box shows what the user typed; hashing or encrypting anything else than
  // those characters would give a key or a ciphertext for a different text.
  if (!form.keyEdit.Text(passphrase)) {
    gui::ShowError(*form.form,
                   "Ключ содержит символы, которых нет в кодировке "
                   "Windows-1251. Шифрование не выполнено.");
    return;
  }
  if (!form.textEdit.Text(text)) {
    gui::ShowError(*form.form,
                   "Строка содержит символы, которых нет в кодировке "
                   "Windows-1251. Шифрование не выполнено.");
    return;
  }

  // A line edit holds fewer than 2^31 characters, one byte each.
  if (!ciphers::EncryptAndCheck(*form.sha256, cipher, passphrase.view(), text.view(),
                                MoreRoom(cipherText, text.size()),
                                MoreRoom(decrypted, text.size()))) {
    gui::ShowError(*form.form,
                   "Ключ не задан: введите пароль в поле «Ключ:». Шифрование не выполнено.");
    return;
  }

  cipherBox.ShowBytes(cipherText.view());
  cipherBox.SetToolTip(HexToolTip(cipherText));
  cipherHex = hashes::DigestToHex(cipherText.data(), cipherText.size());
  checkBox.SetCodePageText(decrypted.view());
}

// Why the key box starts empty, for a settings file that is there but gives no
// pass phrase; nothing when it gives one or is not there.
std::string SettingsProblem(gui::SettingStatus status) {
  const char* problem = nullptr;
  switch (status) {
    case gui::SettingStatus::kFound:
    case gui::SettingStatus::kNoFile:
    case gui::SettingStatus::kAbsent:
      return {};
    case gui::SettingStatus::kUnreadable:
      problem = "не удаётся прочитать";
      break;
    case gui::SettingStatus::kUnparsable:
      problem = "не удаётся разобрать: в нём ошибка формата";
      break;
    case gui::SettingStatus::kNotUtf8:
      problem =
          "записан не в кодировке UTF-8 (например, в Windows-1251): сохраните его в UTF-8, "
          "чтобы пароль прочитался таким, каким он записан";
      break;
    case gui::SettingStatus::kNotOneText:
      problem =
          "задаёт passphrase не одной строкой: без кавычек запятая делит значение на "
          "части, а точка с запятой начинает комментарий";
      break;
  }
  return "Файл настроек «" + gui::SettingsFileName() + "» " + problem +
         ". Ключ не задан: введите пароль в поле «Ключ:» или запишите его в файл в "
         "кавычках, например:\n[General]\npassphrase=\"red, green; blue\"";
}

}  // namespace

void CipherForm::EncryptRc4Click() {
  EncryptRow(*this, *rc4, rc4CipherEdit, rc4DecryptedEdit, rc4CipherHex);
}

void CipherForm::EncryptGostClick() {
  EncryptRow(*this, *gost, gostCipherEdit, gostDecryptedEdit, gostCipherHex);
}

void CipherForm::ShowStartMessage() {
  if (!startMessage.empty()) gui::ShowError(*form, startMessage);
}

gui::OwnedForm<CipherForm> NewCipherForm() {
  auto window = std::make_unique<gui::MainWindow>("Cloakpad", 474, 118);
  CipherForm* form = window->Register(std::make_unique<CipherForm>());
  form->form = window.get();

  form->rc4 = window->Register(ciphers::NewRc4Cipher());
  form->sha256 = window->Register(hashes::NewSha256Hash());
  form->gost = window->Register(ciphers::NewGostCipher());

  gui::CreateControls<CipherForm>(*window, *form, kLayout, kFontFace, kFontHeight);
  // The public demonstration phrase only when there are no settings at all: a
  // file that is there but gives no phrase leaves the box empty.
  const gui::SettingStatus setting = form->keyEdit.SetTextFromSetting(kPassphraseSetting);
  if (setting == gui::SettingStatus::kNoFile) form->keyEdit.SetText(kDefaultPassphrase);
  form->startMessage = SettingsProblem(setting);

  for (gui::EditBox* box : {&form->rc4CipherEdit, &form->rc4DecryptedEdit, &form->gostCipherEdit,
                            &form->gostDecryptedEdit}) {
    box->SetReadOnly(true);
  }
  form->rc4CipherEdit.AddContextAction(kCopyAsHex,
                                       [form] { gui::SetClipboardText(form->rc4CipherHex); });
  form->gostCipherEdit.AddContextAction(kCopyAsHex,
                                        [form] { gui::SetClipboardText(form->gostCipherHex); });

  form->rc4Button.OnClick(*form, &CipherForm::EncryptRc4Click);
  form->gostButton.OnClick(*form, &CipherForm::EncryptGostClick);

  // The inputs first, then the buttons in row order; the result boxes after them.
  gui::SetTabOrder({form->textEdit, form->keyEdit, form->rc4Button, form->gostButton,
                    form->rc4CipherEdit, form->rc4DecryptedEdit, form->gostCipherEdit,
                    form->gostDecryptedEdit});
  form->textEdit.SetFocus();

  window->CentreOnScreen();
  window->LockSize();
  return {std::move(window), form};
}

}  // namespace cloakpad
