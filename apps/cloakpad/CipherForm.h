// Cloakpad's window: a pass phrase and a line of text; one button encrypts the
// text with RC4, the other with GOST 28147-89 in OFB mode, and each shows the
// ciphertext and, as a check, the text decrypted again by a freshly keyed cipher.
#pragma once

#include <string>

#include "ciphers/BlockCipher.h"
#include "gui/Controls.h"
#include "gui/MainWindow.h"
#include "hashes/SHA256.h"
#include "platform/Object.h"

namespace cloakpad {

// The window record. The window owns it, its controls and the three algorithm
// objects; the members only refer to them.
struct CipherForm final : platform::Object {
  gui::MainWindow* form = nullptr;
  gui::Label lineLabel;
  gui::EditBox textEdit;
  gui::Label rc4Label;
  gui::EditBox rc4CipherEdit;
  gui::Label gostLabel;
  gui::EditBox gostCipherEdit;
  gui::Button rc4Button;
  gui::Button gostButton;
  gui::EditBox rc4DecryptedEdit;
  gui::EditBox gostDecryptedEdit;
  gui::Label cipherTextLabel;
  gui::Label decryptedTextLabel;
  ciphers::Rc4Cipher* rc4 = nullptr;
  hashes::Sha256Hash* sha256 = nullptr;
  gui::Label keyLabel;
  gui::EditBox keyEdit;
  ciphers::GostCipher* gost = nullptr;
  // Each row's last ciphertext in uppercase hexadecimal, for the context menu
  // item "Копировать как hex" of its ciphertext box.
  std::string rc4CipherHex;
  std::string gostCipherHex;
  // What the window has to tell on showing (a settings file that gives no pass
  // phrase); empty when nothing.
  std::string startMessage;

  // The click events of rc4Button and gostButton. Each derives the key (SHA-256
  // of the pass phrase's Windows-1251 bytes), encrypts the whole text with a
  // freshly keyed cipher, shows every byte of the ciphertext (its start in
  // hexadecimal in the box's tooltip, all of it in the box's "copy as hex"),
  // decrypts the ciphertext with the cipher keyed afresh and shows the result in
  // the row's check box. The other row is left as it was; the key and the buffers
  // are wiped before returning, and the algorithm objects are burnt after every
  // use. An empty pass phrase, or a pass phrase or text with a character that
  // Windows-1251 lacks, is reported and leaves the row's boxes empty.
  void EncryptRc4Click();
  void EncryptGostClick();
  // Shows startMessage, if any, over the window: run once it is on the screen.
  void ShowStartMessage();
};

// Builds the window, centred and of fixed size, with the focus in the text box.
// The key box starts with the user's setting "passphrase" written as one text;
// with the demonstration phrase "MY_SECRET_PHRASE_X!" when there is no settings
// file at all; and empty, with startMessage saying why and how to write the
// phrase, when the file is there but cannot be read or parsed or does not hold
// the phrase as one text.
gui::OwnedForm<CipherForm> NewCipherForm();

}  // namespace cloakpad
