// Cloakpad's window builder and click events; see CipherForm.h. The computation
// itself is ciphers/Cloak.h, shared with cloakcrypt.
#include "apps/cloakpad/CipherForm.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ciphers/Cloak.h"
#include "hashes/DigestSet.h"
#include "platform/Cp1251.h"
#include "platform/SecureWipe.h"

namespace cloakpad {
namespace {

constexpr char kFontFace[] = "Tahoma";
constexpr int kFontHeight = 11;
constexpr char kPassphraseSetting[] = "passphrase";
constexpr char kDefaultPassphrase[] = "MY_SECRET_PHRASE_X!";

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

// Uppercase hexadecimal, 32 bytes to a line.
std::string HexLines(const std::uint8_t* bytes, std::size_t size) {
  std::string hex;
  for (std::size_t i = 0; i < size; i += 32) {
    if (i > 0) hex.push_back('\n');
    hex += hashes::DigestToHex(bytes + i, std::min<std::size_t>(32, size - i));
  }
  return hex;
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void Wipe(std::optional<std::string>& text) {
  if (text) platform::SecureWipe(text->data(), text->size());
}
void Wipe(std::vector<std::uint8_t>& bytes) {
  platform::SecureWipe(bytes.data(), bytes.size());
}

// The click of one row: reads the two boxes, runs ciphers::EncryptAndCheck with
// the row's cipher and shows the results in the row's boxes.
template <class Cipher>
void EncryptRow(CipherForm& form, Cipher& cipher, gui::EditBox& cipherBox, gui::EditBox& checkBox) {
  std::optional<std::string> passphrase;
  std::optional<std::string> text;
  std::vector<std::uint8_t> cipherText;
  std::vector<std::uint8_t> decrypted;
  struct WipeAtExit {
    std::optional<std::string>& passphrase;
    std::optional<std::string>& text;
    std::vector<std::uint8_t>& cipherText;
    std::vector<std::uint8_t>& decrypted;
    ~WipeAtExit() {
      Wipe(passphrase);
      Wipe(text);
      Wipe(cipherText);
      Wipe(decrypted);
    }
  } wipe{passphrase, text, cipherText, decrypted};

  // The box shows what the user typed; hashing or encrypting anything else than
  // those characters would give a key or a ciphertext for a different text.
  passphrase = form.keyEdit.Text();
  if (!passphrase) {
    gui::ShowError(*form.form,
                   "Ключ содержит символы, которых нет в кодировке "
                   "Windows-1251. Шифрование не выполнено.");
    return;
  }
  text = form.textEdit.Text();
  if (!text) {
    gui::ShowError(*form.form,
                   "Строка содержит символы, которых нет в кодировке "
                   "Windows-1251. Шифрование не выполнено.");
    return;
  }

  // A line edit holds fewer than 2^31 characters, one byte each.
  cipherText.assign(text->size(), 0);
  decrypted.assign(text->size(), 0);
  ciphers::EncryptAndCheck(*form.sha256, cipher, *passphrase, *text, cipherText, decrypted);

  cipherBox.ShowBytes(AsText(cipherText));
  cipherBox.SetToolTip(HexLines(cipherText.data(), cipherText.size()));
  checkBox.SetCodePageText(AsText(decrypted));
}

}  // namespace

void CipherForm::EncryptRc4Click() {
  EncryptRow(*this, *rc4, rc4CipherEdit, rc4DecryptedEdit);
}

void CipherForm::EncryptGostClick() {
  EncryptRow(*this, *gost, gostCipherEdit, gostDecryptedEdit);
}

gui::OwnedForm<CipherForm> NewCipherForm() {
  auto window = std::make_unique<gui::MainWindow>("Cloakpad", 474, 118);
  CipherForm* form = window->Register(std::make_unique<CipherForm>());
  form->form = window.get();

  form->rc4 = window->Register(ciphers::NewRc4Cipher());
  form->sha256 = window->Register(hashes::NewSha256Hash());
  form->gost = window->Register(ciphers::NewGostCipher());

  gui::CreateControls<CipherForm>(*window, *form, kLayout, kFontFace, kFontHeight);
  form->keyEdit.SetTextFromSetting(kPassphraseSetting, kDefaultPassphrase);

  form->rc4Button.OnClick(*form, &CipherForm::EncryptRc4Click);
  form->gostButton.OnClick(*form, &CipherForm::EncryptGostClick);

  window->CentreOnScreen();
  window->LockSize();
  return {std::move(window), form};
}

}  // namespace cloakpad
