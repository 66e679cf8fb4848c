// Cloakpad's window, offscreen: its layout, and each button's row checked against
// independent implementations (OpenSSL's SHA-256, libgcrypt's RC4 and GOST 28147-89
// with the GOST R 34.11-94 test S-boxes, its default).
#include <gcrypt.h>
#include <openssl/sha.h>

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolTip>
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

#include "RunProcess.h"
#include "WindowChecks.h"
#include "apps/cloakpad/CipherForm.h"
#include "gui/qt/Widgets.h"
#include "platform/Cp1251.h"
#include "platform/Hex.h"

namespace {

using cloakpad::CipherForm;
using gui::Button;
using gui::EditBox;
using gui::Label;
using gui::qt::Widget;
using Bytes = std::vector<std::uint8_t>;
using Key = std::array<std::uint8_t, 32>;

const char kInitialText[] = "Here any text to be encrypted";
const char kDefaultPassphrase[] = "MY_SECRET_PHRASE_X!";

// Turns a UTF-8 literal into one byte per character, the form in which the tests hold texts and
// pass phrases. Callers pass only characters that Windows-1251 has, since value() needs a
// conversion that succeeded.
std::string Cp1251(std::string_view utf8) {
  return platform::Utf8ToCp1251(utf8).value();
}

// --- Independent implementations ---

Key Sha256(std::string_view bytes) {
  // The digest is 32 bytes, exactly the size of Key, so it serves as the cipher key as it stands,
  // with no salt and no cutting.
  Key key;
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), key.data());
  return key;
}

Bytes Gcrypt(int algorithm, int mode, const Key& key, const Bytes& iv, std::string_view input) {
  // A function-local static runs the lambda on the first call only. libgcrypt wants this order:
  // the version check first, then its settings, and the notice that initialisation is finished
  // last.
  static const bool initialised = [] {
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)initialised;
  gcry_cipher_hd_t h;
  // These are EXPECT and not ASSERT checks because ASSERT returns without a value, which a
  // function returning Bytes does not allow.
  EXPECT_EQ(gcry_cipher_open(&h, algorithm, mode, 0), 0u);
  EXPECT_EQ(gcry_cipher_setkey(h, key.data(), key.size()), 0u);
  // An empty iv stands for none: Rc4 and GostEcb pass {}, while GostOfb passes eight bytes.
  if (!iv.empty()) {
    EXPECT_EQ(gcry_cipher_setiv(h, iv.data(), iv.size()), 0u);
  }
  // The output is as long as the input in each mode used here. In ECB mode the input must
  // therefore be whole 8-byte blocks, which the stream and OFB modes do not need. Empty input
  // skips the call, since an empty vector may have no buffer to point to.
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
// The OFB register starts as eight 0xFF bytes, so the first eight key-stream bytes are the
// encryption of all ones. GostCiphertextBeginsWithTheTextXorTheEncryptionOfOnes checks that
// relation separately, through GostEcb.
Bytes GostOfb(const Key& key, std::string_view text) {
  return Gcrypt(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_OFB, key, Bytes(8, 0xFF), text);
}
Bytes GostEcb(const Key& key, const Bytes& block) {
  return Gcrypt(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, key, {},
                {reinterpret_cast<const char*>(block.data()), block.size()});
}

// --- What the window shows ---

std::string Hex(const Bytes& bytes) {
  return platform::ToHex(bytes);
}

// The ciphertext's start, from the hexadecimal lines of the box's tooltip: all
// of it up to 256 bytes.
std::string ToolTipHex(const EditBox& box) {
  std::string hex;
  // A full line holds 32 bytes as 64 digits, so a long ciphertext gives 8 * 64 = 512 digits here.
  // An empty tooltip splits into one empty line and gives an empty string.
  for (const QString& line : Widget(box)->toolTip().split('\n')) {
    if (!line.startsWith(QChar(0x2026))) hex += line.toStdString();  // not "… N байт"
  }
  return hex;
}

// The box's context menu, opened as a right click opens it.
QMenu* OpenContextMenu(const EditBox& box) {
  QLineEdit* edit = Widget(box);
  // The event carries both the position inside the box and the same point on the screen. sendEvent
  // delivers it before returning, so the menu has to be open by the time the search below runs.
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit, &click);
  for (QMenu* menu : edit->findChildren<QMenu*>()) {
    // Visibility picks out the menu just opened; one that was closed earlier may still be a child
    // of the box.
    if (menu->isVisible()) return menu;
  }
  return nullptr;
}

const QString kCopyAsHex = QString::fromUtf8("Копировать как hex");

// What "Копировать как hex" in the box's context menu puts on the clipboard.
std::string CopiedHex(const EditBox& box) {
  QMenu* menu = OpenContextMenu(box);
  if (menu == nullptr) {
    ADD_FAILURE() << "no context menu";
    return {};
  }
  QAction* copyAsHex = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text() == kCopyAsHex) copyAsHex = action;
  }
  // A marker that is neither hexadecimal nor empty. If the item were missing or left the clipboard
  // alone, the result would be this text and not something left from an earlier copy.
  QGuiApplication::clipboard()->setText("not copied");
  if (copyAsHex != nullptr) {
    copyAsHex->trigger();
  } else {
    ADD_FAILURE() << "no item " << kCopyAsHex.toStdString();
  }
  // The menu is closed before returning so that the next OpenContextMenu finds only its own menu
  // visible. The action found above must not be used after this.
  menu->close();
  return QGuiApplication::clipboard()->text().toStdString();
}

// What the box draws of a ciphertext: every byte.
QString Drawn(const Bytes& cipherText) {
  QString text;
  for (std::uint8_t b : cipherText) {
    // Each byte becomes exactly one QChar, so the drawn text has as many characters as the
    // ciphertext has bytes. The tests compare those sizes directly.
    text.append(QChar(static_cast<char16_t>(platform::VisibleCharacter(b))));
  }
  return text;
}

std::string TextOf(const EditBox& box) {
  // Gives the text in Windows-1251, one byte per character, so it compares directly with what
  // Cp1251 and LongText return.
  return box.Text().value();
}

// A text of `size` bytes, Cyrillic, Latin and digits.
std::string LongText(std::size_t size) {
  // The pattern is converted before it is repeated and cut. In Windows-1251 each character is one
  // byte, so resize can stop anywhere; in UTF-8 it could cut a Cyrillic letter in half.
  const std::string pattern = Cp1251("Съешь же ещё этих мягких булок 0123456789 ");
  std::string text;
  while (text.size() < size) text += pattern;
  text.resize(size);
  return text;
}

// GoogleTest makes a new fixture object for each test, so each one starts with a newly built form,
// and nothing typed or encrypted in one test's boxes reaches the next.
class CloakpadTest : public ::testing::Test {
 protected:
  void SetUp() override { Widget(*form->form)->show(); }

  // Replaces the whole text of the box at once, without key events. It takes Windows-1251, so a
  // text that this code page cannot hold has to be set on the widget directly, as
  // CharactersOutsideWindows1251AreReportedAndChangeNothing does.
  void Type(EditBox& box, std::string_view cp1251) {
    Widget(box)->setText(QString::fromStdString(platform::Cp1251ToUtf8(cp1251)));
  }

  gui::OwnedForm<CipherForm> form = cloakpad::NewCipherForm();
};

TEST_F(CloakpadTest, StartsWithItsTextsAndEmptyResultBoxes) {
  EXPECT_EQ(Widget(*form->form)->windowTitle(), "Cloakpad");
  EXPECT_EQ(TextOf(form->textEdit), kInitialText);
  EXPECT_EQ(TextOf(form->keyEdit), kDefaultPassphrase);
  // displayText is what the box draws, not what it holds. Nineteen equal characters for a phrase
  // of 19, none of them its first letter, show that the phrase is masked.
  const QString masked = Widget(form->keyEdit)->displayText();
  EXPECT_EQ(masked.size(), 19);
  EXPECT_EQ(masked.count(masked.front()), 19);
  EXPECT_NE(masked.front(), QChar('M'));
  for (EditBox* box : {&form->rc4CipherEdit, &form->rc4DecryptedEdit, &form->gostCipherEdit,
                       &form->gostDecryptedEdit}) {
    EXPECT_TRUE(Widget(*box)->text().isEmpty());
  }
}

TEST_F(CloakpadTest, WindowIsCentredOfFixedSizeWithoutMaximiseButton) {
  testing_windows::ExpectCentredOfFixedSizeWithoutMaximiseButton(*Widget(*form->form),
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
    {&CipherForm::gostDecryptedEdit, "", 288, 80, 177, true},
    {&CipherForm::rc4DecryptedEdit, "", 288, 56, 177, true},
    {&CipherForm::gostCipherEdit, "", 48, 80, 161, true},
    {&CipherForm::rc4CipherEdit, "", 48, 56, 161, true},
    {&CipherForm::textEdit, kInitialText, 48, 8, 161},
    {&CipherForm::keyEdit, kDefaultPassphrase, 288, 8, 177},
    {&CipherForm::rc4Button, "Encrypt", 216, 56, 64},
    {&CipherForm::gostButton, "Encrypt", 216, 80, 64},
};

TEST_F(CloakpadTest, ControlsStandWhereTheLayoutSays) {
  testing_windows::ExpectLayout<CipherForm>(*Widget(*form->form), *form, kLayout);
  EXPECT_EQ(Widget(form->keyEdit)->echoMode(), QLineEdit::Password);
}

// --- One row ---

struct Row {
  // Also becomes the suffix of the test's name, so it may hold only letters, digits and
  // underscores.
  const char* name;
  // Pointers to members let the table exist before any form does; RowTest::Box applies them to the
  // form of the running test.
  Button CipherForm::*button;
  EditBox CipherForm::*cipherBox;
  EditBox CipherForm::*checkBox;
  // The boxes of the other row, which a click on this row's button must leave as they were.
  EditBox CipherForm::*otherCipherBox;
  EditBox CipherForm::*otherCheckBox;
  Bytes (*cipher)(const Key&, std::string_view);
  const char* cipherName;  // cloakcrypt's
};

// The two entries mirror each other: what is the row's own box in one is the other row's box in
// the other. Every TEST_P below runs once for each entry.
const Row kRows[] = {
    {"Rc4", &CipherForm::rc4Button, &CipherForm::rc4CipherEdit, &CipherForm::rc4DecryptedEdit,
     &CipherForm::gostCipherEdit, &CipherForm::gostDecryptedEdit, Rc4, "rc4"},
    {"Gost", &CipherForm::gostButton, &CipherForm::gostCipherEdit, &CipherForm::gostDecryptedEdit,
     &CipherForm::rc4CipherEdit, &CipherForm::rc4DecryptedEdit, GostOfb, "gost"},
};

class RowTest : public CloakpadTest, public ::testing::WithParamInterface<Row> {
 protected:
  void Click() { QTest::mouseClick(Widget(Box(GetParam().button)), Qt::LeftButton); }
  template <class Control>
  Control& Box(Control CipherForm::*member) {
    return (*form).*member;
  }
  EditBox& CipherBox() { return Box(GetParam().cipherBox); }
  EditBox& CheckBox() { return Box(GetParam().checkBox); }
  Bytes Expected(std::string_view passphrase, std::string_view text) {
    // The key is the SHA-256 of the pass phrase's bytes in Windows-1251. Passing it in UTF-8 would
    // give another key as soon as it held a Cyrillic letter.
    return GetParam().cipher(Sha256(passphrase), text);
  }
};

TEST_P(RowTest, ClickFillsItsOwnRowAlikeEveryTime) {
  const Bytes expected = Expected(kDefaultPassphrase, kInitialText);
  // The second click catches state carried over from the first. Had the RC4 permutation or the
  // GOST register gone on from where it stopped, the key stream and so the ciphertext would
  // differ.
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    Click();
    EXPECT_EQ(TextOf(CheckBox()), kInitialText);
    EXPECT_EQ(ToolTipHex(CipherBox()), Hex(expected));
    EXPECT_EQ(CopiedHex(CipherBox()), Hex(expected));
    EXPECT_EQ(Widget(CipherBox())->text(), Drawn(expected));
    EXPECT_TRUE(Widget(Box(GetParam().otherCipherBox))->text().isEmpty());
    EXPECT_TRUE(Widget(Box(GetParam().otherCheckBox))->text().isEmpty());
  }
}

TEST_P(RowTest, ZeroBytesAreShownAndCopiedAsTheyAreShown) {
  // A pass phrase and a text whose ciphertext starts with a zero byte, by search:
  // the text's first byte must equal the first key-stream byte, and be one that
  // the text box can hold.
  std::string phrase;
  std::string text;
  for (int n = 0; n < 1000 && text.empty(); ++n) {
    phrase = "phrase " + std::to_string(n);
    // Both ciphers XOR the text with a key stream, so encrypting a single zero byte yields the
    // first key-stream byte itself. A text that starts with the same byte then encrypts to zero
    // there, as x ^ x = 0.
    const auto first = Expected(phrase, std::string(1, '\0'))[0];
    // Control characters and 0x7F do not suit a line edit, and 0x98 is unassigned in Windows-1251.
    // That leaves 222 of 256 values, so a fitting phrase usually turns up within the first few
    // tries.
    if (first < 0x20 || first == 0x7F || first == 0x98) continue;
    text = static_cast<char>(first) + std::string(" and a text behind it");
  }
  ASSERT_FALSE(text.empty()) << "no pass phrase found";
  const Bytes expected = Expected(phrase, text);
  ASSERT_EQ(expected[0], 0);
  Type(form->keyEdit, phrase);
  Type(form->textEdit, text);

  Click();
  const QString shown = Widget(CipherBox())->text();
  EXPECT_EQ(shown.size(), text.size());
  // The zero byte has to appear as the visible sign U+2400. A real NUL in the text could end it
  // early or vanish when copied.
  EXPECT_EQ(shown.front(), QChar(0x2400));  // ␀
  EXPECT_EQ(shown, Drawn(expected));
  EXPECT_EQ(ToolTipHex(CipherBox()), Hex(expected));
  EXPECT_EQ(CopiedHex(CipherBox()), Hex(expected));
  EXPECT_EQ(TextOf(CheckBox()), text);

  // Select all and copy, from the keyboard: the clipboard holds what the box shows.
  QLineEdit* box = Widget(CipherBox());
  box->setFocus();
  // Cleared first, so that the text found afterwards can only come from the key sequences and not
  // from CopiedHex above.
  QGuiApplication::clipboard()->clear();
  QTest::keySequence(box, QKeySequence::SelectAll);
  QTest::keySequence(box, QKeySequence::Copy);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
}

TEST_P(RowTest, EmptyTextEmptiesItsRowOnly) {
  // Both rows are filled first. Otherwise the row under test would be empty anyway, and the other
  // row would have nothing to lose.
  QTest::mouseClick(Widget(form->rc4Button), Qt::LeftButton);
  QTest::mouseClick(Widget(form->gostButton), Qt::LeftButton);
  const QString otherCipher = Widget(Box(GetParam().otherCipherBox))->text();
  const QString otherCheck = Widget(Box(GetParam().otherCheckBox))->text();
  ASSERT_FALSE(otherCipher.isEmpty());

  // An empty text is a valid input and not an error: the click has to remove the old result and
  // its tooltip instead of leaving them beside a text they do not belong to.
  Type(form->textEdit, "");
  Click();
  EXPECT_TRUE(Widget(CipherBox())->text().isEmpty());
  EXPECT_TRUE(Widget(CipherBox())->toolTip().isEmpty());
  EXPECT_TRUE(Widget(CheckBox())->text().isEmpty());
  EXPECT_EQ(Widget(Box(GetParam().otherCipherBox))->text(), otherCipher);
  EXPECT_EQ(Widget(Box(GetParam().otherCheckBox))->text(), otherCheck);
  EXPECT_EQ(TextOf(form->keyEdit), kDefaultPassphrase);
}

TEST_P(RowTest, TextsOfAnyLengthGoThroughWhole) {
  // 1023 filled the old fixed buffers; 40000 is past a line edit's default limit.
  for (std::size_t size : {1u, 7u, 8u, 9u, 1023u, 1024u, 5000u, 40000u}) {
    SCOPED_TRACE(size);
    // Sizes 7, 8 and 9 lie around GOST's 8-byte block: a last block cut short, one exactly full,
    // and one byte into the second. The ciphertext must keep the text's length in each case, with
    // no padding.
    const std::string text = LongText(size);
    Type(form->textEdit, text);
    Click();
    const Bytes expected = Expected(kDefaultPassphrase, text);
    EXPECT_EQ(TextOf(CheckBox()), text);
    EXPECT_EQ(Widget(CipherBox())->text(), Drawn(expected));
    EXPECT_EQ(CopiedHex(CipherBox()), Hex(expected));
    // The tooltip stops at 256 bytes while the box and the copied text go on. For size 9 all 9
    // bytes are expected here, for 1023 only the first 256.
    EXPECT_EQ(ToolTipHex(CipherBox()),
              Hex(Bytes(expected.begin(), expected.begin() + std::min<std::size_t>(size, 256))));
  }
}

// At most 8 lines of 32 bytes, then the size; shown at once, and on the screen.
TEST_P(RowTest, ToolTipOfALongCiphertextFitsTheScreen) {
  // 256 bytes fill 8 * 32 exactly and need no size line; one byte more adds the ninth line. The
  // larger cases check that the line gives the full size, grouped by thousands, and not the number
  // of bytes left out.
  const struct {
    std::size_t size;
    const char* lastLine;
  } kCases[] = {{256, nullptr},
                {257, "… 257 байт"},
                {10'000, "… 10 000 байт"},
                {1'000'000, "… 1 000 000 байт"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.size);
    const std::string text = LongText(c.size);
    Type(form->textEdit, text);
    Click();
    const Bytes expected = Expected(kDefaultPassphrase, text);
    const QStringList lines = Widget(CipherBox())->toolTip().split('\n');
    // An ASSERT, because the loop below indexes eight lines and would run past the end of a
    // shorter list.
    ASSERT_EQ(lines.size(), c.lastLine != nullptr ? 9 : 8);
    for (int i = 0; i < 8; ++i) {
      // Line i covers bytes 32 * i up to 32 * i + 31, so the last one, i = 7, covers 224 to 255.
      EXPECT_EQ(lines[i].toStdString(),
                Hex(Bytes(expected.begin() + 32 * i, expected.begin() + 32 * (i + 1))));
    }
    if (c.lastLine != nullptr) {
      EXPECT_EQ(lines[8], QString::fromUtf8(c.lastLine));
    }
    EXPECT_EQ(Widget(CipherBox())->text().size(), c.size);

    // Hovering: the box's tooltip event shows it.
    QLineEdit* box = Widget(CipherBox());
    QHelpEvent hover(QEvent::ToolTip, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(box, &hover);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), box->toolTip());
    const QRect screen = box->screen()->availableGeometry();
    int shown = 0;
    // Qt shows a tooltip in a top-level label of this object name, and the real widget is measured
    // here. The count matters: without it, a label that was never found would pass both size
    // checks unseen.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == "qtooltip_label" && widget->isVisible()) {
        ++shown;
        EXPECT_LE(widget->height(), screen.height() / 2);
        EXPECT_LE(widget->width(), screen.width());
      }
    }
    EXPECT_EQ(shown, 1);
    QToolTip::hideText();
  }
}

// The item copies exactly what cloakcrypt --hex prints, without its newline.
TEST_P(RowTest, CopyAsHexIsWhatCloakcryptPrints) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString passFile = dir.filePath("pass");
  {
    // The inner scope closes the file, and so writes out its buffer, before the other program
    // reads it. The file ends in a newline that the key box is not given, so equal output also
    // shows that the newline is not part of the phrase.
    QFile file(passFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Пароль, с запятой\n");
  }
  const std::string text = Cp1251("Съешь же ещё этих мягких булок");
  Type(form->keyEdit, Cp1251("Пароль, с запятой"));
  Type(form->textEdit, text);
  Click();
  const auto run =
      testing_process::Run(testing_process::Program("apps/cloakcrypt/cloakcrypt"),
                           {GetParam().cipherName, "--hex", "--pass-file", passFile.toStdString(),
                            "--text", platform::Cp1251ToUtf8(text)});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(CopiedHex(CipherBox()) + "\n", run.out);
}

TEST_P(RowTest, ChangedPassphraseGivesAnUnrelatedCiphertext) {
  Click();
  const std::string before = ToolTipHex(CipherBox());

  // As the user would: the last character of the masked phrase retyped.
  QLineEdit* key = Widget(form->keyEdit);
  key->setFocus();
  // End, Backspace and "?" turn the final "!" into "?". Real key events are used here instead of
  // Type, to show that the masked box can be edited blind.
  QTest::keyClick(key, Qt::Key_End);
  QTest::keyClick(key, Qt::Key_Backspace);
  QTest::keyClicks(key, "?");
  ASSERT_EQ(TextOf(form->keyEdit), "MY_SECRET_PHRASE_X?");

  Click();
  const std::string after = ToolTipHex(CipherBox());
  EXPECT_EQ(after, Hex(Expected("MY_SECRET_PHRASE_X?", kInitialText)));
  EXPECT_EQ(TextOf(CheckBox()), kInitialText);
  // Equal lengths are required before comparing position by position. The 29-byte text gives 58
  // digits, so the loop makes 29 comparisons of two digits each.
  ASSERT_EQ(after.size(), before.size());
  int sameBytes = 0;
  for (std::size_t i = 0; i < after.size(); i += 2) {
    sameBytes += after.compare(i, 2, before, i, 2) == 0;
  }
  EXPECT_LE(sameBytes, 3);  // of 29, about 0.1 by chance
}

// GoogleTest finds this through the namespace of Row and prints the row's name in its messages;
// without it, it would print the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

INSTANTIATE_TEST_SUITE_P(Cloakpad, RowTest, ::testing::ValuesIn(kRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(CloakpadTest, GostCiphertextBeginsWithTheTextXorTheEncryptionOfOnes) {
  QTest::mouseClick(Widget(form->gostButton), Qt::LeftButton);
  // In OFB the first key-stream block is the encryption of the start register, so one ECB block of
  // eight 0xFF bytes is enough to predict the start of the ciphertext. This does not rely on
  // libgcrypt's own OFB mode.
  const Bytes block = GostEcb(Sha256(kDefaultPassphrase), Bytes(8, 0xFF));
  Bytes first8(8);
  for (int i = 0; i < 8; ++i) {
    // The first eight characters are "Here any", one for each byte of the block. They come back as
    // the first 16 digits of the tooltip.
    first8[i] = static_cast<std::uint8_t>(kInitialText[i] ^ block[i]);
  }
  EXPECT_EQ(ToolTipHex(form->gostCipherEdit).substr(0, 16), Hex(first8));
}

TEST_F(CloakpadTest, AlgorithmObjectsHoldNoKeyBetweenClicks) {
  QTest::mouseClick(Widget(form->rc4Button), Qt::LeftButton);
  QTest::mouseClick(Widget(form->gostButton), Qt::LeftButton);
  // The objects live as long as the form, so what a click leaves in them stays in memory. Each
  // field below has to hold its fixed fill value after use: 0xFF for perm and cv, zero for the
  // subkeys.
  EXPECT_TRUE(std::all_of(std::begin(form->rc4->perm), std::end(form->rc4->perm),
                          [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(std::all_of(std::begin(form->gost->subkeys), std::end(form->gost->subkeys),
                          [](std::uint32_t k) { return k == 0; }));
  EXPECT_TRUE(std::all_of(std::begin(form->gost->cv), std::end(form->gost->cv),
                          [](std::uint8_t b) { return b == 0xFF; }));
  const hashes::Sha256Hash& sha = *form->sha256;
  EXPECT_FALSE(sha.initialized);
  // The OR is zero only if all three fields are zero, so one check covers the message length and
  // the buffer position.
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
    const QString before = Widget((*form).*c.box)->text();
    // These characters have no code in Windows-1251. They are set on the widget directly, because
    // Type accepts only text already in that code page.
    Widget((*form).*c.box)->setText(QString::fromUtf8("日本"));
    errors.clear();
    QTest::mouseClick(Widget(form->rc4Button), Qt::LeftButton);
    QTest::mouseClick(Widget(form->gostButton), Qt::LeftButton);
    // One message for each of the two clicks. It is an ASSERT because the lines below index both.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], errors[1]);
    // rfind with position 0 matches only at the very start, so the message has to begin with the
    // label of the offending box.
    EXPECT_EQ(errors[0].rfind(c.mentions, 0), 0u);
    EXPECT_NE(errors[0].find("Windows-1251"), std::string::npos);
    for (EditBox* box : {&form->rc4CipherEdit, &form->rc4DecryptedEdit, &form->gostCipherEdit,
                         &form->gostDecryptedEdit}) {
      EXPECT_TRUE(Widget(*box)->text().isEmpty());
    }
    // Restored so that the next case has exactly one bad box and its message can only be about
    // that one.
    Widget((*form).*c.box)->setText(before);
  }
  gui::SetModalSeam({});
}

// Answers the error boxes for as long as it lives, keeping their texts.
class ErrorBoxes {
 public:
  ErrorBoxes() {
    gui::ModalSeam seam;
    // The handler stores the address of this object, so the object must stay where it is while the
    // handler is installed. That is why copying is deleted below: a copy would also clear the
    // handler when it went away.
    seam.error = [this](std::string_view text) { texts.emplace_back(text); };
    gui::SetModalSeam(std::move(seam));
  }
  ~ErrorBoxes() { gui::SetModalSeam({}); }
  ErrorBoxes(const ErrorBoxes&) = delete;
  ErrorBoxes& operator=(const ErrorBoxes&) = delete;

  std::vector<std::string> texts;
};

TEST_F(CloakpadTest, EmptyPassphraseIsRefusedAndChangesNothing) {
  // Both rows are filled with the valid phrase first, so that a refused click that cleared or
  // rewrote a box would show.
  QTest::mouseClick(Widget(form->rc4Button), Qt::LeftButton);
  QTest::mouseClick(Widget(form->gostButton), Qt::LeftButton);
  std::vector<QString> before;
  for (EditBox* box : {&form->rc4CipherEdit, &form->rc4DecryptedEdit, &form->gostCipherEdit,
                       &form->gostDecryptedEdit}) {
    before.push_back(Widget(*box)->text() + Widget(*box)->toolTip());
  }
  const std::string rc4Hex = CopiedHex(form->rc4CipherEdit);

  ErrorBoxes errors;
  Type(form->keyEdit, "");
  // The text is changed as well. If the refused click still encrypted, or only refreshed the check
  // box, the result would differ from the one kept.
  Type(form->textEdit, "another text");
  QTest::mouseClick(Widget(form->rc4Button), Qt::LeftButton);
  QTest::mouseClick(Widget(form->gostButton), Qt::LeftButton);
  ASSERT_EQ(errors.texts.size(), 2u);
  EXPECT_EQ(errors.texts[0], errors.texts[1]);
  EXPECT_EQ(errors.texts[0].rfind("Ключ не задан", 0), 0u) << errors.texts[0];
  std::vector<QString> after;
  for (EditBox* box : {&form->rc4CipherEdit, &form->rc4DecryptedEdit, &form->gostCipherEdit,
                       &form->gostDecryptedEdit}) {
    after.push_back(Widget(*box)->text() + Widget(*box)->toolTip());
  }
  EXPECT_EQ(after, before);
  EXPECT_EQ(CopiedHex(form->rc4CipherEdit), rc4Hex);
}

TEST_F(CloakpadTest, CiphertextMenusAddCopyAsHexToTheUsualItems) {
  QTest::mouseClick(Widget(form->rc4Button), Qt::LeftButton);
  for (EditBox* box : {&form->rc4CipherEdit, &form->gostCipherEdit}) {
    QMenu* menu = OpenContextMenu(*box);
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions()) {
      if (!action->isSeparator()) items.append(action->text());
    }
    menu->close();
    // Read-only: copy and select all (named with their keys), and the new item last.
    ASSERT_EQ(items.size(), 3) << items.join(", ").toStdString();
    // The items are recognised by the shortcut at the end of their text, not by their wording,
    // which depends on the language of Qt's translations.
    EXPECT_TRUE(items[0].endsWith(QKeySequence(QKeySequence::Copy).toString()))
        << items[0].toStdString();
    EXPECT_TRUE(items[1].endsWith(QKeySequence(QKeySequence::SelectAll).toString()))
        << items[1].toStdString();
    EXPECT_EQ(items[2], kCopyAsHex);
  }
  // Before its row's first click the item copies nothing.
  EXPECT_EQ(CopiedHex(form->gostCipherEdit), "");
}

TEST_F(CloakpadTest, KeyboardStartsInTheTextAndTabsThroughInputsThenButtons) {
  QWidget* window = Widget(*form->form);
  window->activateWindow();
  // focusWidget is null until the window is active, so the test has to wait before asking where
  // the focus is.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_EQ(QApplication::focusWidget(), Widget(form->textEdit));

  const QWidget* const order[] = {Widget(form->keyEdit),           Widget(form->rc4Button),
                                  Widget(form->gostButton),        Widget(form->rc4CipherEdit),
                                  Widget(form->rc4DecryptedEdit),  Widget(form->gostCipherEdit),
                                  Widget(form->gostDecryptedEdit), Widget(form->textEdit)};
  for (const QWidget* next : order) {
    // Each Tab goes to whichever widget has the focus now, so the list is one full round: it
    // starts after the text box and ends there again. Backtab then steps to the entry before it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->metaObject()->className();
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget(), Widget(form->gostDecryptedEdit));

  // Enter, wherever the focus is, encrypts nothing; keys do not change the
  // result boxes.
  for (QWidget* widget :
       {static_cast<QWidget*>(Widget(form->textEdit)), static_cast<QWidget*>(Widget(form->keyEdit)),
        static_cast<QWidget*>(Widget(form->rc4Button)),
        static_cast<QWidget*>(Widget(form->gostButton))}) {
    widget->setFocus();
    // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them as different
    // keys, so both are tried.
    QTest::keyClick(widget, Qt::Key_Return);
    QTest::keyClick(widget, Qt::Key_Enter);
  }
  for (EditBox* box : {&form->rc4CipherEdit, &form->rc4DecryptedEdit, &form->gostCipherEdit,
                       &form->gostDecryptedEdit}) {
    Widget(*box)->setFocus();
    QTest::keyClicks(Widget(*box), "typed");
    QTest::keyClick(Widget(*box), Qt::Key_Return);
    // No button is clicked with the mouse in this test, so an empty box shows two things at once:
    // Enter started no encryption above, and typing does not get into a result box.
    EXPECT_TRUE(Widget(*box)->text().isEmpty());
  }
}

// The settings file in each of the forms that the key box may meet at start.
class SettingsFileTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The tests leave a file, a broken link or a folder at this path. Permissions come back first,
    // and then both removals are tried, since QFile::remove does not delete a folder and
    // removeRecursively has nothing to do when none is there.
    QFile(path_).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(path_);
    QDir(path_).removeRecursively();
  }

  void Write(const char* content) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path_).path()));
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Each file gets a time of its own: QSettings takes a file of the same size
    // and time for the one it has read before.
    static int age = 0;
    // The counter is static, so it goes on across tests in the same process: the first write asks
    // for a time 60 seconds back, the second for 120, and no two ask for the same age.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * ++age),
                                 QFileDevice::FileModificationTime));
  }

  struct Start {
    std::string key;      // the key box's text, Windows-1251
    std::string message;  // what the window says on showing, if anything
  };
  Start Open() {
    // The form is built anew on each call, so the settings are read again. The error handler goes
    // in before ShowStartMessage, so its text is kept in errors and not shown in a box that would
    // wait for an answer.
    const auto form = cloakpad::NewCipherForm();
    ErrorBoxes errors;
    form->ShowStartMessage();
    EXPECT_LE(errors.texts.size(), 1u);
    return {TextOf(form->keyEdit), errors.texts.empty() ? "" : errors.texts.front()};
  }

  // A start that refuses the file: an empty key box, and a message that names
  // the file and the problem and shows how to write the phrase.
  void ExpectRefused(const Start& start, std::string_view problem) {
    EXPECT_EQ(start.key, "");
    EXPECT_NE(start.message.find(path_.toStdString()), std::string::npos) << start.message;
    EXPECT_NE(start.message.find(problem), std::string::npos) << start.message;
    EXPECT_NE(start.message.find("passphrase=\"red, green; blue\""), std::string::npos)
        << start.message;
  }

  const QString path_ = QString::fromStdString(gui::SettingsFileName());
};

TEST_F(SettingsFileTest, DemonstrationPhraseOnlyWithoutAFile) {
  // The test is about a missing file, so one left at this path by something else must stop it
  // here.
  ASSERT_FALSE(QFileInfo::exists(path_));
  const Start start = Open();
  EXPECT_EQ(start.key, kDefaultPassphrase);
  EXPECT_EQ(start.message, "");

  // A file without the setting: nothing to tell, and no phrase either.
  Write("[General]\nother=1\n");
  EXPECT_EQ(Open().key, "");
  EXPECT_EQ(Open().message, "");
}

TEST_F(SettingsFileTest, PhraseInQuotesKeepsCommasSemicolonsAndSpaces) {
  // In QSettings' INI format a bare comma splits a value into a list, a semicolon starts a
  // comment, and outer spaces are trimmed. Inside quotes all three are kept, which is why the
  // refusal message shows a quoted phrase.
  Write("[General]\npassphrase=\"  red, green; blue \"\n");
  const Start start = Open();
  EXPECT_EQ(start.key, "  red, green; blue ");
  EXPECT_EQ(start.message, "");
}

TEST_F(SettingsFileTest, FileThatIsNotOneTextIsRefused) {
  // The first two contents are not valid INI: an unclosed section and a line without "=". The
  // others can be parsed, but do not give one plain text: lists, values cut by a semicolon, and
  // QSettings' own notation for other types. They are refused rather than used in part.
  const struct {
    const char* content;
    const char* problem;
  } kCases[] = {
      {"[General\npassphrase=red\n", "ошибка формата"},
      {"[General]\npassphrase\n", "ошибка формата"},
      {"[General]\npassphrase=red,green,blue\n", "не одной строкой"},
      {"[General]\npassphrase=red, green\n", "не одной строкой"},
      {"[General]\npassphrase=abc;def\n", "не одной строкой"},
      {"passphrase = abc ; a comment\n", "не одной строкой"},
      {"[General]\npassphrase=@ByteArray(abc)\n", "не одной строкой"},
      {"[General]\npassphrase=@Invalid()\n", "не одной строкой"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.content);
    Write(c.content);
    ExpectRefused(Open(), c.problem);
  }
}

TEST_F(SettingsFileTest, FolderOrBrokenLinkInPlaceOfTheFileIsUnreadable) {
  ASSERT_TRUE(QDir().mkpath(path_));
  ExpectRefused(Open(), "не удаётся прочитать");
  ASSERT_TRUE(QDir(path_).removeRecursively());
  // The link points to a name that does not exist. QFileInfo::exists follows links and reports
  // false for it, so a plain existence test would take this for a missing file and offer the
  // demonstration phrase.
  ASSERT_TRUE(QFile::link(path_ + ".nowhere", path_));
  ExpectRefused(Open(), "не удаётся прочитать");
}

TEST_F(SettingsFileTest, FileWithoutReadPermissionIsUnreadable) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
  Write("[General]\npassphrase=\"a phrase that must not be used\"\n");
  EXPECT_EQ(Open().key, "a phrase that must not be used");  // read once, and kept by QSettings
  // Removing the permissions changes neither the size nor the modification time, so QSettings may
  // still answer from what it read above. The form must notice that the file is unreadable and not
  // use the remembered phrase.
  ASSERT_TRUE(QFile(path_).setPermissions({}));
  ExpectRefused(Open(), "не удаётся прочитать");
}

TEST(CloakpadSettings, PassphraseComesFromTheUsersSettingFile) {
  // The path is spelled out from XDG_CONFIG_HOME instead of taken from gui::SettingsFileName, so
  // this test also pins where the file has to be. It needs that variable set in its environment.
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
    QTest::mouseClick(Widget(form->rc4Button), Qt::LeftButton);
    // The file holds the phrase in UTF-8, but the key comes from its Windows-1251 bytes. The
    // Cyrillic letters make the two differ, so hashing the wrong form would show here.
    EXPECT_EQ(ToolTipHex(form->rc4CipherEdit), Hex(Rc4(Sha256(passphrase), kInitialText)));
  }
  // This test has no fixture to tidy up after it, so it removes the file itself. The next form
  // then has to fall back to the demonstration phrase, which shows that nothing of the old setting
  // was kept.
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_EQ(TextOf(cloakpad::NewCipherForm()->keyEdit), kDefaultPassphrase);
}

}  // namespace
