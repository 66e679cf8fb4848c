// Cloakpad's window through the toolkit's handles alone (gui/Probe.h): the
// null backend in every build, Qt and Win32 as their conformance suites. The
// layout, both rows against cloakcrypt's known bytes (and, where the build has
// them, libgcrypt and OpenSSL as independent implementations), every byte shown
// and copied as hex, the keyboard, the refusals, and the pass phrase taken
// from the settings file or refused with a message and an empty key.
#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "RunProcess.h"
#include "apps/cloakpad/CipherForm.h"
#include "gui/Probe.h"
#include "gui/Toolkit.h"
#include "platform/Cp1251.h"
#include "platform/Hex.h"

#ifdef DIGESTPAD_TEST_ORACLES
#include <gcrypt.h>
#include <openssl/sha.h>
#endif
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;
namespace probe = gui::probe;
using cloakpad::CipherForm;
using gui::Button;
using gui::EditBox;
using gui::Label;
using Bytes = std::vector<std::uint8_t>;

constexpr char kInitialText[] = "Here any text to be encrypted";
constexpr char kDefaultPassphrase[] = "MY_SECRET_PHRASE_X!";
// cloakcrypt rc4|gost --text "Here any text to be encrypted" --hex, with the
// pass phrase MY_SECRET_PHRASE_X!.
constexpr char kRc4[] = "AC6DB6588731E7037B032A80F89AD479DF14468873B3E9C0B4A0AF377D";
constexpr char kGost[] = "98347F3B5653909493E8E3854881B570C48AEA17A9D05926E4E05F3B01";

std::string Cp1251(std::string_view utf8) {
  return platform::Utf8ToCp1251(utf8).value();
}

std::string Hex(const Bytes& bytes) {
  return platform::ToHex(bytes);
}

Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// What the box draws of a ciphertext: every byte, as UTF-8.
std::string Drawn(const Bytes& cipherText) {
  std::string text;
  for (std::uint8_t b : cipherText) platform::AppendUtf8(text, platform::VisibleCharacter(b));
  return text;
}

std::string TextOf(const EditBox& box) {
  return box.Text().value();
}

// The box's text as the user types it, from Windows-1251 bytes.
void Type(EditBox& box, std::string_view cp1251) {
  probe::Type(box, platform::Cp1251ToUtf8(cp1251));
}

// The ciphertext's start, from the hexadecimal lines of the box's tooltip: all
// of it up to 256 bytes.
std::string ToolTipHex(const EditBox& box) {
  std::string hex;
  const std::string tip = probe::ToolTip(box);
  for (std::size_t at = 0; at < tip.size();) {
    std::size_t end = tip.find('\n', at);
    if (end == std::string::npos) end = tip.size();
    const std::string line = tip.substr(at, end - at);
    if (line.rfind("\u2026", 0) != 0) hex += line;  // not "… N байт"
    at = end + 1;
  }
  return hex;
}

std::vector<std::string> ToolTipLines(const EditBox& box) {
  std::vector<std::string> lines;
  const std::string tip = probe::ToolTip(box);
  for (std::size_t at = 0;;) {
    const std::size_t end = tip.find('\n', at);
    lines.push_back(tip.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

constexpr char kCopyAsHex[] = "Копировать как hex";

// What "Копировать как hex" in the box's context menu puts on the clipboard.
std::string CopiedHex(const EditBox& box) {
  gui::SetClipboardText("not copied");
  EXPECT_TRUE(probe::ChooseMenuItem(box, kCopyAsHex));
  return probe::ClipboardText();
}

// A text of `size` bytes, Cyrillic, Latin and digits.
std::string LongText(std::size_t size) {
  const std::string pattern = Cp1251("Съешь же ещё этих мягких булок 0123456789 ");
  std::string text;
  while (text.size() < size) text += pattern;
  text.resize(size);
  return text;
}

#ifdef DIGESTPAD_TEST_ORACLES
// --- Independent implementations ---
using Key = std::array<std::uint8_t, 32>;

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
#endif

fs::path SettingsFile() {
  const std::string name = gui::SettingsFileName();
  return fs::path(std::u8string(name.begin(), name.end()));
}

void RemoveSettings() {
  std::error_code ignored;
  fs::permissions(SettingsFile(), fs::perms::owner_read | fs::perms::owner_write, ignored);
  fs::remove_all(SettingsFile(), ignored);
}

class CloakpadFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveSettings();
    form = std::make_unique<gui::OwnedForm<CipherForm>>(cloakpad::NewCipherForm());
    (*form)->form->Show();
  }
  void TearDown() override {
    form.reset();
    RemoveSettings();
  }
  CipherForm& Form() { return **form; }

  std::unique_ptr<gui::OwnedForm<CipherForm>> form;
};

TEST_F(CloakpadFormTest, StartsWithItsTextsAndEmptyResultBoxesInAWindowOfFixedSize) {
  EXPECT_EQ(probe::Caption(*Form().form), "Cloakpad");
  EXPECT_EQ(TextOf(Form().textEdit), kInitialText);
  EXPECT_EQ(TextOf(Form().keyEdit), kDefaultPassphrase);
  EXPECT_TRUE(probe::IsMasked(Form().keyEdit));
  EXPECT_FALSE(probe::IsMasked(Form().textEdit));
  EXPECT_TRUE(Form().startMessage.empty());
  for (EditBox* box : {&Form().rc4CipherEdit, &Form().rc4DecryptedEdit, &Form().gostCipherEdit,
                       &Form().gostDecryptedEdit}) {
    EXPECT_EQ(probe::Text(*box), "");
  }
  EXPECT_EQ(probe::ClientArea(*Form().form), (probe::Rect{0, 0, 474, 118}));
  EXPECT_TRUE(probe::IsSizeLocked(*Form().form));
  EXPECT_TRUE(probe::IsCentred(*Form().form));
}

// One control as the window's description places it, written out again here
// so that the window's own table is checked against it.
struct Placed {
  std::variant<Label CipherForm::*, EditBox CipherForm::*, Button CipherForm::*> member;
  const char* text;
  int left, top, width;   // width 0: the label's own
  bool readOnly = false;  // edit boxes
};

// The layout as the window's description gives it, in creation order.
const Placed kLayout[] = {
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

// Every control was created in table order, has its text, place and width,
// the font "Tahoma" 11 pixels high, and stays inside the window, apart from
// the others; edit boxes are read-only as the row says.
TEST_F(CloakpadFormTest, ControlsStandWhereTheLayoutSays) {
  const auto created = probe::Controls(*Form().form);
  ASSERT_EQ(created.size(), std::size(kLayout));
  const probe::Rect client = probe::ClientArea(*Form().form);
  std::vector<probe::Rect> places;
  for (std::size_t i = 0; i < std::size(kLayout); ++i) {
    const Placed& row = kLayout[i];
    SCOPED_TRACE(row.text);
    const gui::Control control = std::visit(
        [&](auto member) -> gui::Control {
          const auto& handle = Form().*member;
          if constexpr (std::is_same_v<std::decay_t<decltype(handle)>, EditBox>) {
            EXPECT_EQ(probe::IsReadOnly(handle), row.readOnly);
            EXPECT_EQ(handle.Utf8Text(), row.text);
          } else {
            EXPECT_EQ(probe::Text(handle), row.text);
          }
          return handle;
        },
        row.member);
    EXPECT_EQ(control.Peer(), created[i]);  // created in table order
    const probe::Rect at = probe::Geometry(control);
    EXPECT_EQ(at.left, row.left);
    EXPECT_EQ(at.top, row.top);
    if (row.width != 0) {
      EXPECT_EQ(at.width, row.width);
      EXPECT_EQ(at.height, 22);
    }
    EXPECT_EQ(probe::FontFace(control), "Tahoma");
    EXPECT_EQ(probe::FontPixelHeight(control), 11);
    // Whatever face stands in for Tahoma, no text runs off the window.
    EXPECT_TRUE(client.Contains(at));
    for (const probe::Rect& other : places) EXPECT_FALSE(at.Intersects(other));
    places.push_back(at);
  }
}

// --- One row ---

struct Row {
  const char* name;
  Button CipherForm::*button;
  EditBox CipherForm::*cipherBox;
  EditBox CipherForm::*checkBox;
  EditBox CipherForm::*otherCipherBox;
  EditBox CipherForm::*otherCheckBox;
  const char* initialHex;  // cloakcrypt's, of the initial line under the demonstration phrase
  const char* cipherName;  // cloakcrypt's
#ifdef DIGESTPAD_TEST_ORACLES
  Bytes (*cipher)(const Key&, std::string_view);
#endif
};

const Row kRows[] = {
    {"Rc4", &CipherForm::rc4Button, &CipherForm::rc4CipherEdit, &CipherForm::rc4DecryptedEdit,
     &CipherForm::gostCipherEdit, &CipherForm::gostDecryptedEdit, kRc4, "rc4",
#ifdef DIGESTPAD_TEST_ORACLES
     Rc4
#endif
    },
    {"Gost", &CipherForm::gostButton, &CipherForm::gostCipherEdit, &CipherForm::gostDecryptedEdit,
     &CipherForm::rc4CipherEdit, &CipherForm::rc4DecryptedEdit, kGost, "gost",
#ifdef DIGESTPAD_TEST_ORACLES
     GostOfb
#endif
    },
};

void PrintTo(const Row& row, std::ostream* out) {
  *out << row.name;
}

class RowTest : public CloakpadFormTest, public ::testing::WithParamInterface<Row> {
 protected:
  void Click() { probe::Click(Form().*GetParam().button); }
  EditBox& Box(EditBox CipherForm::*member) { return Form().*member; }
  EditBox& CipherBox() { return Box(GetParam().cipherBox); }
  EditBox& CheckBox() { return Box(GetParam().checkBox); }
  // The row's ciphertext of `text` under `passphrase`, as cloakcrypt makes it.
  Bytes Expected(std::string_view passphrase, std::string_view text) {
    const std::string pass = Utf8Temp("pass", platform::Cp1251ToUtf8(passphrase) + "\n");
    const std::string data = Utf8Temp("data", std::string(text));
    const auto run =
        testing_process::Run(testing_process::Program("apps/cloakcrypt/cloakcrypt"),
                             {GetParam().cipherName, "--hex", "--pass-file", pass, data});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string hex = run.out;
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
    const Bytes bytes = FromHex(hex);
#ifdef DIGESTPAD_TEST_ORACLES
    EXPECT_EQ(bytes, GetParam().cipher(Sha256(passphrase), text));
#endif
    return bytes;
  }
  // A file of `content` in a fresh folder of the test's; its path.
  std::string Utf8Temp(const std::string& name, const std::string& content) {
    if (dir_.empty()) {
      dir_ = fs::temp_directory_path() / ("cloakpad-" + std::to_string(std::random_device{}()));
      fs::create_directories(dir_);
    }
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
    CloakpadFormTest::TearDown();
  }

  fs::path dir_;
};

TEST_P(RowTest, ClickFillsItsOwnRowAlikeEveryTime) {
  const Bytes expected = FromHex(GetParam().initialHex);
  for (int click = 1; click <= 2; ++click) {
    SCOPED_TRACE(click);
    Click();
    EXPECT_EQ(TextOf(CheckBox()), kInitialText);
    EXPECT_EQ(ToolTipHex(CipherBox()), Hex(expected));
    EXPECT_EQ(CopiedHex(CipherBox()), Hex(expected));
    EXPECT_EQ(probe::Text(CipherBox()), Drawn(expected));
    EXPECT_EQ(probe::Text(Box(GetParam().otherCipherBox)), "");
    EXPECT_EQ(probe::Text(Box(GetParam().otherCheckBox)), "");
  }
  EXPECT_EQ(Expected(kDefaultPassphrase, kInitialText), expected);
}

TEST_P(RowTest, ZeroBytesAreShownAndCopiedAsTheyAreShown) {
  // The initial line's first byte, 'H' (0x48), encrypts to 0xAC under RC4
  // and to 0x98 under GOST: the first key-stream bytes are 0xE4 ("д") and
  // 0xD0 ("Р"), which a text starting with them cancels.
  const std::uint8_t stream = FromHex(GetParam().initialHex)[0] ^ 0x48;
  const std::string text = static_cast<char>(stream) + std::string(" and a text behind it");
  Type(Form().textEdit, text);
  Click();
  const Bytes expected = Expected(kDefaultPassphrase, text);
  ASSERT_EQ(expected[0], 0);
  const std::string shown = probe::Text(CipherBox());
  EXPECT_EQ(shown.rfind("\u2400", 0), 0u);  // ␀
  EXPECT_EQ(shown, Drawn(expected));
  EXPECT_EQ(ToolTipHex(CipherBox()), Hex(expected));
  EXPECT_EQ(CopiedHex(CipherBox()), Hex(expected));
  EXPECT_EQ(TextOf(CheckBox()), text);
}

TEST_P(RowTest, EmptyTextEmptiesItsRowOnly) {
  probe::Click(Form().rc4Button);
  probe::Click(Form().gostButton);
  const std::string otherCipher = probe::Text(Box(GetParam().otherCipherBox));
  const std::string otherCheck = probe::Text(Box(GetParam().otherCheckBox));
  ASSERT_FALSE(otherCipher.empty());

  Type(Form().textEdit, "");
  Click();
  EXPECT_EQ(probe::Text(CipherBox()), "");
  EXPECT_EQ(probe::ToolTip(CipherBox()), "");
  EXPECT_EQ(probe::Text(CheckBox()), "");
  EXPECT_EQ(probe::Text(Box(GetParam().otherCipherBox)), otherCipher);
  EXPECT_EQ(probe::Text(Box(GetParam().otherCheckBox)), otherCheck);
  EXPECT_EQ(TextOf(Form().keyEdit), kDefaultPassphrase);
}

TEST_P(RowTest, TextsOfAnyLengthGoThroughWhole) {
  // 1023 filled the old fixed buffers; 40000 is past a line edit's default limit.
  for (std::size_t size : {1u, 7u, 8u, 9u, 1023u, 1024u, 5000u, 40000u}) {
    SCOPED_TRACE(size);
    const std::string text = LongText(size);
    Type(Form().textEdit, text);
    Click();
    const Bytes expected = Expected(kDefaultPassphrase, text);
    EXPECT_EQ(TextOf(CheckBox()), text);
    EXPECT_EQ(probe::Text(CipherBox()), Drawn(expected));
    EXPECT_EQ(CopiedHex(CipherBox()), Hex(expected));
    EXPECT_EQ(ToolTipHex(CipherBox()),
              Hex(Bytes(expected.begin(), expected.begin() + std::min<std::size_t>(size, 256))));
  }
}

// At most 8 lines of 32 bytes, then the size.
TEST_P(RowTest, ToolTipOfALongCiphertextFitsTheScreen) {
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
    Type(Form().textEdit, text);
    Click();
    const std::string hex = CopiedHex(CipherBox());
    const auto lines = ToolTipLines(CipherBox());
    ASSERT_EQ(lines.size(), c.lastLine != nullptr ? 9u : 8u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(lines[i], hex.substr(64 * i, 64));
    if (c.lastLine != nullptr) {
      EXPECT_EQ(lines[8], c.lastLine);
    }
    EXPECT_EQ(hex.size(), 2 * c.size);
  }
}

// The item copies exactly what cloakcrypt --hex prints, without its newline,
// whatever the pass phrase holds.
TEST_P(RowTest, CopyAsHexIsWhatCloakcryptPrints) {
  const std::string text = Cp1251("Съешь же ещё этих мягких булок");
  Type(Form().keyEdit, Cp1251("Пароль, с запятой"));
  Type(Form().textEdit, text);
  Click();
  EXPECT_EQ(CopiedHex(CipherBox()), Hex(Expected(Cp1251("Пароль, с запятой"), text)));
}

TEST_P(RowTest, ChangedPassphraseGivesAnUnrelatedCiphertext) {
  Click();
  const std::string before = ToolTipHex(CipherBox());
  probe::Type(Form().keyEdit, "MY_SECRET_PHRASE_X?");
  ASSERT_EQ(TextOf(Form().keyEdit), "MY_SECRET_PHRASE_X?");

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

INSTANTIATE_TEST_SUITE_P(Cloakpad, RowTest, ::testing::ValuesIn(kRows),
                         [](const auto& row) { return std::string(row.param.name); });

#ifdef DIGESTPAD_TEST_ORACLES
TEST_F(CloakpadFormTest, GostCiphertextBeginsWithTheTextXorTheEncryptionOfOnes) {
  probe::Click(Form().gostButton);
  const Bytes block = GostEcb(Sha256(kDefaultPassphrase), Bytes(8, 0xFF));
  Bytes first8(8);
  for (int i = 0; i < 8; ++i) first8[i] = static_cast<std::uint8_t>(kInitialText[i] ^ block[i]);
  EXPECT_EQ(ToolTipHex(Form().gostCipherEdit).substr(0, 16), Hex(first8));
}
#endif

TEST_F(CloakpadFormTest, AlgorithmObjectsHoldNoKeyBetweenClicks) {
  probe::Click(Form().rc4Button);
  probe::Click(Form().gostButton);
  EXPECT_TRUE(std::all_of(std::begin(Form().rc4->perm), std::end(Form().rc4->perm),
                          [](std::uint8_t b) { return b == 0xFF; }));
  EXPECT_TRUE(std::all_of(std::begin(Form().gost->subkeys), std::end(Form().gost->subkeys),
                          [](std::uint32_t k) { return k == 0; }));
  EXPECT_TRUE(std::all_of(std::begin(Form().gost->cv), std::end(Form().gost->cv),
                          [](std::uint8_t b) { return b == 0xFF; }));
  const hashes::Sha256Hash& sha = *Form().sha256;
  EXPECT_FALSE(sha.initialized);
  EXPECT_EQ(sha.bitCountLo | sha.bitCountHi | sha.bufferIndex, 0u);
  EXPECT_TRUE(std::all_of(std::begin(sha.state), std::end(sha.state),
                          [](std::uint32_t w) { return w == 0; }));
}

// Answers the error boxes for as long as it lives, keeping their texts.
class ErrorBoxes {
 public:
  ErrorBoxes() {
    gui::ModalSeam seam;
    seam.error = [this](std::string_view text) { texts.emplace_back(text); };
    gui::SetModalSeam(std::move(seam));
  }
  ~ErrorBoxes() { gui::SetModalSeam({}); }
  ErrorBoxes(const ErrorBoxes&) = delete;
  ErrorBoxes& operator=(const ErrorBoxes&) = delete;

  std::vector<std::string> texts;
};

TEST_F(CloakpadFormTest, CharactersOutsideWindows1251AreReportedAndChangeNothing) {
  ErrorBoxes errors;
  const struct {
    EditBox CipherForm::*box;
    const char* mentions;
  } kCases[] = {{&CipherForm::keyEdit, "Ключ"}, {&CipherForm::textEdit, "Строка"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.mentions);
    const std::string before = (Form().*c.box).Utf8Text();
    probe::Type(Form().*c.box, "日本");
    errors.texts.clear();
    probe::Click(Form().rc4Button);
    probe::Click(Form().gostButton);
    ASSERT_EQ(errors.texts.size(), 2u);
    EXPECT_EQ(errors.texts[0], errors.texts[1]);
    EXPECT_EQ(errors.texts[0].rfind(c.mentions, 0), 0u);
    EXPECT_NE(errors.texts[0].find("Windows-1251"), std::string::npos);
    for (EditBox* box : {&Form().rc4CipherEdit, &Form().rc4DecryptedEdit, &Form().gostCipherEdit,
                         &Form().gostDecryptedEdit}) {
      EXPECT_EQ(probe::Text(*box), "");
    }
    probe::Type(Form().*c.box, before);
  }
}

TEST_F(CloakpadFormTest, EmptyPassphraseIsRefusedAndChangesNothing) {
  probe::Click(Form().rc4Button);
  probe::Click(Form().gostButton);
  const auto shown = [this] {
    std::vector<std::string> texts;
    for (EditBox* box : {&Form().rc4CipherEdit, &Form().rc4DecryptedEdit, &Form().gostCipherEdit,
                         &Form().gostDecryptedEdit}) {
      texts.push_back(probe::Text(*box) + probe::ToolTip(*box));
    }
    return texts;
  };
  const auto before = shown();
  const std::string rc4Hex = CopiedHex(Form().rc4CipherEdit);

  ErrorBoxes errors;
  Type(Form().keyEdit, "");
  Type(Form().textEdit, "another text");
  probe::Click(Form().rc4Button);
  probe::Click(Form().gostButton);
  ASSERT_EQ(errors.texts.size(), 2u);
  EXPECT_EQ(errors.texts[0], errors.texts[1]);
  EXPECT_EQ(errors.texts[0].rfind("Ключ не задан", 0), 0u) << errors.texts[0];
  EXPECT_EQ(shown(), before);
  EXPECT_EQ(CopiedHex(Form().rc4CipherEdit), rc4Hex);
}

TEST_F(CloakpadFormTest, CiphertextMenusAddCopyAsHexToTheUsualItems) {
  probe::Click(Form().rc4Button);
  for (EditBox* box : {&Form().rc4CipherEdit, &Form().gostCipherEdit}) {
    EXPECT_EQ(probe::MenuItems(*box), std::vector<std::string>{kCopyAsHex});
  }
  // Before its row's first click the item copies nothing.
  EXPECT_EQ(CopiedHex(Form().gostCipherEdit), "");
}

TEST_F(CloakpadFormTest, KeyboardStartsInTheTextAndTabsThroughInputsThenButtons) {
  EXPECT_TRUE(probe::HasFocus(Form().textEdit));
  const gui::Control order[] = {Form().keyEdit,           Form().rc4Button,
                                Form().gostButton,        Form().rc4CipherEdit,
                                Form().rc4DecryptedEdit,  Form().gostCipherEdit,
                                Form().gostDecryptedEdit, Form().textEdit};
  Form().textEdit.SetFocus();
  for (const gui::Control& next : order) {
    probe::PressKey(*Form().form, "Tab");
    EXPECT_TRUE(probe::HasFocus(next)) << probe::Text(next);
  }
  probe::PressKey(*Form().form, "Shift+Tab");
  EXPECT_TRUE(probe::HasFocus(Form().gostDecryptedEdit));

  // Enter, wherever the focus is, encrypts nothing; keys do not change the
  // result boxes.
  for (gui::Control control : {gui::Control(Form().textEdit), gui::Control(Form().keyEdit),
                               gui::Control(Form().rc4Button), gui::Control(Form().gostButton)}) {
    control.SetFocus();
    probe::PressKey(*Form().form, "Enter");
  }
  for (EditBox* box : {&Form().rc4CipherEdit, &Form().rc4DecryptedEdit, &Form().gostCipherEdit,
                       &Form().gostDecryptedEdit}) {
    probe::Type(*box, "typed");
    box->SetFocus();
    probe::PressKey(*Form().form, "Enter");
    EXPECT_EQ(probe::Text(*box), "");
  }
}

// The settings file in each of the forms that the key box may meet at start.
class CloakpadSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { RemoveSettings(); }
  void TearDown() override { RemoveSettings(); }

  void Write(const std::string& content) {
    fs::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << content;
  }

  struct Start {
    std::string key;      // the key box's text, Windows-1251
    std::string message;  // what the window says on showing, if anything
  };
  Start Open() {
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
    EXPECT_NE(start.message.find(gui::SettingsFileName()), std::string::npos) << start.message;
    EXPECT_NE(start.message.find(problem), std::string::npos) << start.message;
    EXPECT_NE(start.message.find("passphrase=\"red, green; blue\""), std::string::npos)
        << start.message;
  }
};

TEST_F(CloakpadSettingsTest, DemonstrationPhraseOnlyWithoutAFile) {
  ASSERT_FALSE(fs::exists(SettingsFile()));
  const Start start = Open();
  EXPECT_EQ(start.key, kDefaultPassphrase);
  EXPECT_EQ(start.message, "");

  // A file without the setting: nothing to tell, and no phrase either.
  Write("[General]\nother=1\n");
  EXPECT_EQ(Open().key, "");
  EXPECT_EQ(Open().message, "");
}

TEST_F(CloakpadSettingsTest, PhraseInQuotesKeepsCommasSemicolonsAndSpaces) {
  Write("[General]\r\npassphrase=\"  red, green; blue \"\r\n");
  const Start start = Open();
  EXPECT_EQ(start.key, "  red, green; blue ");
  EXPECT_EQ(start.message, "");
}

TEST_F(CloakpadSettingsTest, FileThatIsNotOneTextIsRefused) {
  const struct {
    const char* content;
    const char* problem;
  } kCases[] = {
      {"[General\npassphrase=red\n", "ошибка формата"},
      {"[General]\npassphrase\n", "ошибка формата"},
      {"[General]\nno equals sign\n", "ошибка формата"},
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

TEST_F(CloakpadSettingsTest, AFileInWindows1251IsSaidNotToBeUtf8AndNamed) {
  // "Ёлка", as Notepad on a Russian Windows saved it for years.
  Write("[General]\r\npassphrase=\xA8\xEB\xEA\xE0\r\n");
  const Start start = Open();
  EXPECT_EQ(start.key, "");  // no pass phrase made of U+FFFD
  EXPECT_NE(start.message.find("не в кодировке UTF-8"), std::string::npos) << start.message;
  EXPECT_NE(start.message.find(gui::SettingsFileName()), std::string::npos) << start.message;
}

TEST_F(CloakpadSettingsTest, FolderOrBrokenLinkInPlaceOfTheFileIsUnreadable) {
  fs::create_directories(SettingsFile());
  ExpectRefused(Open(), "не удаётся прочитать");
#ifndef _WIN32
  fs::remove_all(SettingsFile());
  fs::create_symlink(SettingsFile().string() + ".nowhere", SettingsFile());
  ExpectRefused(Open(), "не удаётся прочитать");
#endif
}

#ifndef _WIN32
TEST_F(CloakpadSettingsTest, FileWithoutReadPermissionIsUnreadable) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads a file of mode 000";
  Write("[General]\npassphrase=\"a phrase that must not be used\"\n");
  EXPECT_EQ(Open().key, "a phrase that must not be used");
  fs::permissions(SettingsFile(), fs::perms::none);
  ExpectRefused(Open(), "не удаётся прочитать");
}
#endif

TEST_F(CloakpadSettingsTest, PassphraseComesFromTheUsersSettingFile) {
  Write("[General]\npassphrase=\"Пароль, с запятой; и пробелом \"\n");
  const std::string passphrase = Cp1251("Пароль, с запятой; и пробелом ");
  {
    const auto form = cloakpad::NewCipherForm();
    EXPECT_EQ(TextOf(form->keyEdit), passphrase);
    EXPECT_TRUE(form->startMessage.empty());
    probe::Click(form->rc4Button);
    EXPECT_FALSE(ToolTipHex(form->rc4CipherEdit).empty());
#ifdef DIGESTPAD_TEST_ORACLES
    EXPECT_EQ(ToolTipHex(form->rc4CipherEdit), Hex(Rc4(Sha256(passphrase), kInitialText)));
#endif
  }
  RemoveSettings();
  EXPECT_EQ(TextOf(cloakpad::NewCipherForm()->keyEdit), kDefaultPassphrase);
}

// Where the real backends keep the settings: the folder and file named by the
// program, in the user's place for them.
TEST_F(CloakpadSettingsTest, SettingsLiveInTheUsersFolderForThem) {
#ifdef _WIN32
  const char* appData = std::getenv("APPDATA");
  ASSERT_NE(appData, nullptr);
  EXPECT_EQ(SettingsFile(), fs::path(appData) / "Cloakpad" / "Cloakpad.ini");
#else
  EXPECT_EQ(SettingsFile().filename(), "Cloakpad.conf");
  EXPECT_EQ(SettingsFile().parent_path().filename(), "Cloakpad");
#endif
}

}  // namespace
