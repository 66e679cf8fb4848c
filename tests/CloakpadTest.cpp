// Cloakpad's window, offscreen: its layout, and each button's row checked against
// independent implementations (OpenSSL's SHA-256, libgcrypt's RC4 and GOST 28147-89
// with the GOST R 34.11-94 test S-boxes, its default).
#include <gcrypt.h>
#include <openssl/sha.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest/QTest>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "WindowChecks.h"
#include "apps/cloakpad/CipherForm.h"
#include "platform/Cp1251.h"

namespace {

using cloakpad::CipherForm;
using gui::Button;
using gui::EditBox;
using gui::Label;
using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 32>;

const char kInitialText[] = "Here any text to be encrypted";
const char kDefaultPassphrase[] = "MY_SECRET_PHRASE_X!";

std::string Cp1251(std::string_view utf8) {
  return platform::Utf8ToCp1251(utf8).value();
}

// --- Independent implementations ---

Key Sha256(std::string_view bytes) {
  Key key;
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), key.data());
  return key;
}

Bytes Gcrypt(int algorithm, int mode, const Key& key, const Bytes& iv, std::string_view input) {
  static const bool initialised = [] {
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)initialised;
  gcry_cipher_hd_t h;
  EXPECT_EQ(gcry_cipher_open(&h, algorithm, mode, 0), 0u);
  EXPECT_EQ(gcry_cipher_setkey(h, key.data(), key.size()), 0u);
  if (!iv.empty()) {
    EXPECT_EQ(gcry_cipher_setiv(h, iv.data(), iv.size()), 0u);
  }
  Bytes out(input.size());
  if (!input.empty()) {
    EXPECT_EQ(gcry_cipher_encrypt(h, out.data(), out.size(), input.data(), input.size()), 0u);
  }
  gcry_cipher_close(h);
  return out;
}

Bytes Rc4(const Key& key, std::string_view text) {
  return Gcrypt(GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, key, {}, text);
}
Bytes GostOfb(const Key& key, std::string_view text) {
  return Gcrypt(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_OFB, key, Bytes(8, 0xFF), text);
}
Bytes GostEcb(const Key& key, const Bytes& block) {
  return Gcrypt(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, key, {},
                {reinterpret_cast<const char*>(block.data()), block.size()});
}

// --- What the window shows ---

std::string Hex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t b : bytes) {
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0xF]);
  }
  return hex;
}

// The whole ciphertext, from the box's tooltip.
std::string ToolTipHex(const EditBox& box) {
  std::string hex = box.Widget()->toolTip().toStdString();
  std::erase(hex, '\n');
  return hex;
}

// What the box draws of a ciphertext: up to the first zero byte.
QString Drawn(const Bytes& cipherText) {
  QString text;
  for (std::uint8_t b : cipherText) {
    if (b == 0) break;
    text.append(QChar(static_cast<char16_t>(gui::VisibleCharacter(b))));
  }
  return text;
}

std::string TextOf(const EditBox& box) {
  return box.Text().value();
}

// A text of `size` bytes, Cyrillic, Latin and digits.
std::string LongText(std::size_t size) {
  const std::string pattern = Cp1251("Съешь же ещё этих мягких булок 0123456789 ");
  std::string text;
  while (text.size() < size) text += pattern;
  text.resize(size);
  return text;
}

class CloakpadTest : public ::testing::Test {
 protected:
  void SetUp() override { form->form->Widget()->show(); }

  void Type(EditBox& box, std::string_view cp1251) {
    box.Widget()->setText(QString::fromStdString(platform::Cp1251ToUtf8(cp1251)));
  }

  gui::OwnedForm<CipherForm> form = cloakpad::NewCipherForm();
};

TEST_F(CloakpadTest, StartsWithItsTextsAndEmptyResultBoxes) {
  EXPECT_EQ(form->form->Widget()->windowTitle(), "Cloakpad");
  EXPECT_EQ(TextOf(form->textEdit), kInitialText);
  EXPECT_EQ(TextOf(form->keyEdit), kDefaultPassphrase);
  const QString masked = form->keyEdit.Widget()->displayText();
  EXPECT_EQ(masked.size(), 19);
  EXPECT_EQ(masked.count(masked.front()), 19);
  EXPECT_NE(masked.front(), QChar('M'));
  for (EditBox* box : {&form->rc4CipherEdit, &form->rc4DecryptedEdit, &form->gostCipherEdit,
                       &form->gostDecryptedEdit}) {
    EXPECT_TRUE(box->Widget()->text().isEmpty());
  }
}

TEST_F(CloakpadTest, WindowIsCentredOfFixedSizeWithoutMaximiseButton) {
  testing_windows::ExpectCentredOfFixedSizeWithoutMaximiseButton(*form->form->Widget(),
                                                                 QSize(474, 118));
}

// The layout as the window's description gives it, in creation order.
const testing_windows::Placed<CipherForm> kLayout[] = {
    {&CipherForm::keyLabel, "Ключ:", 248, 16, 0},
    {&CipherForm::cipherTextLabel, "Шифрованный текст", 48, 40, 0},
    {&CipherForm::rc4Label, "RC4", 8, 64, 0},
    {&CipherForm::decryptedTextLabel, "Расшифрованный текст (проверка)", 288, 40, 0},
    {&CipherForm::lineLabel, "Строка", 8, 16, 0},
    {&CipherForm::gostLabel, "GOST", 8, 88, 0},
    {&CipherForm::gostDecryptedEdit, "", 288, 80, 177},
    {&CipherForm::rc4DecryptedEdit, "", 288, 56, 177},
    {&CipherForm::gostCipherEdit, "", 48, 80, 161},
    {&CipherForm::rc4CipherEdit, "", 48, 56, 161},
    {&CipherForm::textEdit, kInitialText, 48, 8, 161},
    {&CipherForm::keyEdit, kDefaultPassphrase, 288, 8, 177},
    {&CipherForm::rc4Button, "Encrypt", 216, 56, 64},
    {&CipherForm::gostButton, "Encrypt", 216, 80, 64},
};

TEST_F(CloakpadTest, ControlsStandWhereTheLayoutSays) {
  testing_windows::ExpectLayout<CipherForm>(*form->form->Widget(), *form, kLayout);
  EXPECT_EQ(form->keyEdit.Widget()->echoMode(), QLineEdit::Password);
}

// --- One row ---

struct Row {
  const char* name;
  Button CipherForm::*button;
  EditBox CipherForm::*cipherBox;
  EditBox CipherForm::*checkBox;
  EditBox CipherForm::*otherCipherBox;
  EditBox CipherForm::*otherCheckBox;
  Bytes (*cipher)(const Key&, std::string_view);
};

const Row kRows[] = {
    {"Rc4", &CipherForm::rc4Button, &CipherForm::rc4CipherEdit, &CipherForm::rc4DecryptedEdit,
     &CipherForm::gostCipherEdit, &CipherForm::gostDecryptedEdit, Rc4},
    {"Gost", &CipherForm::gostButton, &CipherForm::gostCipherEdit, &CipherForm::gostDecryptedEdit,
     &CipherForm::rc4CipherEdit, &CipherForm::rc4DecryptedEdit, GostOfb},
};

class RowTest : public CloakpadTest, public ::testing::WithParamInterface<Row> {
 protected:
  void Click() { QTest::mouseClick(Box(GetParam().button).Widget(), Qt::LeftButton); }
  template <class Control>
  Control& Box(Control CipherForm::*member) {
    return (*form).*member;
  }
  EditBox& CipherBox() { return Box(GetParam().cipherBox); }
  EditBox& CheckBox() { return Box(GetParam().checkBox); }
  Bytes Expected(std::string_view passphrase, std::string_view text) {
    return GetParam().cipher(Sha256(passphrase), text);
  }
};

TEST_P(RowTest, ClickFillsItsOwnRowAlikeEveryTime) {
  const Bytes expected = Expected(kDefaultPassphrase, kInitialText);
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    Click();
    EXPECT_EQ(TextOf(CheckBox()), kInitialText);
    EXPECT_EQ(ToolTipHex(CipherBox()), Hex(expected));
    EXPECT_EQ(CipherBox().Widget()->text(), Drawn(expected));
    EXPECT_TRUE(Box(GetParam().otherCipherBox).Widget()->text().isEmpty());
    EXPECT_TRUE(Box(GetParam().otherCheckBox).Widget()->text().isEmpty());
  }
}

TEST_P(RowTest, ZeroByteEndsTheCiphertextBoxButNotTheCheck) {
  // Make byte k of the ciphertext zero: text byte k = key-stream byte k.
  std::string text = "A text with a zero in its ciphertext";
  const Bytes keyStream = Expected(kDefaultPassphrase, std::string(text.size(), '\0'));
  std::size_t k = 4;
  while (k < text.size() && (keyStream[k] < 0x20 || keyStream[k] > 0x7E)) ++k;
  ASSERT_LT(k, text.size()) << "no printable key-stream byte to aim at";
  text[k] = static_cast<char>(keyStream[k]);
  Type(form->textEdit, text);

  Click();
  const Bytes expected = Expected(kDefaultPassphrase, text);
  ASSERT_EQ(expected[k], 0);
  ASSERT_EQ(std::find(expected.begin(), expected.begin() + k, 0), expected.begin() + k);
  EXPECT_EQ(CipherBox().Widget()->text().size(), k);
  EXPECT_EQ(CipherBox().Widget()->text(), Drawn(expected));
  EXPECT_EQ(ToolTipHex(CipherBox()), Hex(expected));
  EXPECT_EQ(TextOf(CheckBox()), text);
}

TEST_P(RowTest, EmptyTextEmptiesItsRowOnly) {
  QTest::mouseClick(form->rc4Button.Widget(), Qt::LeftButton);
  QTest::mouseClick(form->gostButton.Widget(), Qt::LeftButton);
  const QString otherCipher = Box(GetParam().otherCipherBox).Widget()->text();
  const QString otherCheck = Box(GetParam().otherCheckBox).Widget()->text();
  ASSERT_FALSE(otherCipher.isEmpty());

  Type(form->textEdit, "");
  Click();
  EXPECT_TRUE(CipherBox().Widget()->text().isEmpty());
  EXPECT_TRUE(CipherBox().Widget()->toolTip().isEmpty());
  EXPECT_TRUE(CheckBox().Widget()->text().isEmpty());
  EXPECT_EQ(Box(GetParam().otherCipherBox).Widget()->text(), otherCipher);
  EXPECT_EQ(Box(GetParam().otherCheckBox).Widget()->text(), otherCheck);
  EXPECT_EQ(TextOf(form->keyEdit), kDefaultPassphrase);
}

TEST_P(RowTest, TextsOfAnyLengthGoThroughWhole) {
  // 1023 filled the old fixed buffers; 40000 is past a line edit's default limit.
  for (std::size_t size : {1u, 7u, 8u, 9u, 1023u, 1024u, 5000u, 40000u}) {
    SCOPED_TRACE(size);
    const std::string text = LongText(size);
    Type(form->textEdit, text);
    Click();
    EXPECT_EQ(TextOf(CheckBox()), text);
    EXPECT_EQ(ToolTipHex(CipherBox()), Hex(Expected(kDefaultPassphrase, text)));
  }
}

TEST_P(RowTest, ChangedPassphraseGivesAnUnrelatedCiphertext) {
  Click();
  const std::string before = ToolTipHex(CipherBox());

  // As the user would: the last character of the masked phrase retyped.
  QLineEdit* key = form->keyEdit.Widget();
  key->setFocus();
  QTest::keyClick(key, Qt::Key_End);
  QTest::keyClick(key, Qt::Key_Backspace);
  QTest::keyClicks(key, "?");
  ASSERT_EQ(TextOf(form->keyEdit), "MY_SECRET_PHRASE_X?");

  Click();
  const std::string after = ToolTipHex(CipherBox());
  EXPECT_EQ(after, Hex(Expected("MY_SECRET_PHRASE_X?", kInitialText)));
  EXPECT_EQ(TextOf(CheckBox()), kInitialText);
  ASSERT_EQ(after.size(), before.size());
  int sameBytes = 0;
  for (std::size_t i = 0; i < after.size(); i += 2) {
    sameBytes += after.compare(i, 2, before, i, 2) == 0;
  }
  EXPECT_LE(sameBytes, 3);  // of 29, about 0.1 by chance
}

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

INSTANTIATE_TEST_SUITE_P(Cloakpad, RowTest, ::testing::ValuesIn(kRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CloakpadTest, GostCiphertextBeginsWithTheTextXorTheEncryptionOfOnes) {
  QTest::mouseClick(form->gostButton.Widget(), Qt::LeftButton);
  const Bytes block = GostEcb(Sha256(kDefaultPassphrase), Bytes(8, 0xFF));
  Bytes first8(8);
  for (int i = 0; i < 8; ++i) {
    first8[i] = static_cast<std::uint8_t>(kInitialText[i] ^ block[i]);
  }
  EXPECT_EQ(ToolTipHex(form->gostCipherEdit).substr(0, 16), Hex(first8));
}

TEST_F(CloakpadTest, AlgorithmObjectsHoldNoKeyBetweenClicks) {
  QTest::mouseClick(form->rc4Button.Widget(), Qt::LeftButton);
  QTest::mouseClick(form->gostButton.Widget(), Qt::LeftButton);
  EXPECT_TRUE(std::all_of(std::begin(form->rc4->perm), std::end(form->rc4->perm),
                          [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(std::all_of(std::begin(form->gost->subkeys), std::end(form->gost->subkeys),
                          [](std::uint32_t k) { return k == 0; }));
  EXPECT_TRUE(std::all_of(std::begin(form->gost->cv), std::end(form->gost->cv),
                          [](std::uint8_t b) { return b == 0xFF; }));
  const hashes::Sha256Hash& sha = *form->sha256;
  EXPECT_FALSE(sha.initialized);
  EXPECT_EQ(sha.bitCountLo | sha.bitCountHi | sha.bufferIndex, 0u);
  EXPECT_TRUE(std::all_of(std::begin(sha.state), std::end(sha.state),
                          [](std::uint32_t w) { return w == 0; }));
}

TEST_F(CloakpadTest, CharactersOutsideWindows1251AreReportedAndChangeNothing) {
  std::vector<std::string> errors;
  gui::ModalSeam seam;
  seam.error = [&](std::string_view text) { errors.emplace_back(text); };
  gui::SetModalSeam(std::move(seam));
  const struct {
    EditBox CipherForm::*box;
    const char* mentions;
  } kCases[] = {{&CipherForm::keyEdit, "Ключ"}, {&CipherForm::textEdit, "Строка"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mentions);
    const QString before = ((*form).*c.box).Widget()->text();
    ((*form).*c.box).Widget()->setText(QString::fromUtf8("日本"));
    errors.clear();
    QTest::mouseClick(form->rc4Button.Widget(), Qt::LeftButton);
    QTest::mouseClick(form->gostButton.Widget(), Qt::LeftButton);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], errors[1]);
    EXPECT_EQ(errors[0].rfind(c.mentions, 0), 0u);
    EXPECT_NE(errors[0].find("Windows-1251"), std::string::npos);
    for (EditBox* box : {&form->rc4CipherEdit, &form->rc4DecryptedEdit, &form->gostCipherEdit,
                         &form->gostDecryptedEdit}) {
      EXPECT_TRUE(box->Widget()->text().isEmpty());
    }
    ((*form).*c.box).Widget()->setText(before);
  }
  gui::SetModalSeam({});
}

TEST(CloakpadSettings, PassphraseComesFromTheUsersSettingFile) {
  const QString folder = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath("Cloakpad");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = QDir(folder).filePath("Cloakpad.conf");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[General]\npassphrase=\"Пароль, с запятой; и пробелом \"\n");
  }
  const std::string passphrase = Cp1251("Пароль, с запятой; и пробелом ");
  {
    const auto form = cloakpad::NewCipherForm();
    EXPECT_EQ(TextOf(form->keyEdit), passphrase);
    QTest::mouseClick(form->rc4Button.Widget(), Qt::LeftButton);
    EXPECT_EQ(ToolTipHex(form->rc4CipherEdit), Hex(Rc4(Sha256(passphrase), kInitialText)));
  }
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(TextOf(cloakpad::NewCipherForm()->keyEdit), kDefaultPassphrase);
}

}  // namespace
