// Cloakpad's window through the toolkit's handles alone (the null backend in
// every build, Qt and Win32 as their conformance suites): the initial line
// encrypted under the demonstration phrase to cloakcrypt's bytes, every byte
// shown, and the pass phrase taken from the settings file or refused with a
// message and an empty key.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/cloakpad/CipherForm.h"
#include "gui/Probe.h"
#include "gui/Settings.h"
#include "platform/Cp1251.h"

namespace {

namespace fs = std::filesystem;
namespace probe = gui::probe;

// cloakcrypt rc4|gost --text "Here any text to be encrypted" --hex, with the
// pass phrase MY_SECRET_PHRASE_X!.
constexpr char kRc4[] = "AC6DB6588731E7037B032A80F89AD479DF14468873B3E9C0B4A0AF377D";
constexpr char kGost[] = "98347F3B5653909493E8E3854881B570C48AEA17A9D05926E4E05F3B01";

// The text that shows the bytes of `hex`, one character each.
std::string Shown(const std::string& hex) {
  std::string text;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto byte = static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    platform::AppendUtf8(text, platform::VisibleCharacter(byte));
  }
  return text;
}

fs::path SettingsFile() {
  const std::string name = gui::SettingsFileName();
  return fs::path(std::u8string(name.begin(), name.end()));
}

class CloakpadFormTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::remove(SettingsFile()); }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(SettingsFile(), ignored);
  }
  void WriteSettings(const std::string& content) {
    fs::create_directories(SettingsFile().parent_path());
    std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << content;
  }
};

TEST_F(CloakpadFormTest, EncryptsTheInitialLineToCloakcryptsBytes) {
  const auto form = cloakpad::NewCipherForm();
  EXPECT_EQ(probe::ClientArea(*form->form), (probe::Rect{0, 0, 474, 118}));
  EXPECT_TRUE(probe::IsSizeLocked(*form->form));
  EXPECT_EQ(form->keyEdit.Utf8Text(), "MY_SECRET_PHRASE_X!");
  EXPECT_TRUE(probe::IsMasked(form->keyEdit));
  EXPECT_FALSE(probe::IsMasked(form->textEdit));
  EXPECT_TRUE(form->startMessage.empty());
  probe::Click(form->rc4Button);
  probe::Click(form->gostButton);
  EXPECT_EQ(probe::Text(form->rc4CipherEdit), Shown(kRc4));
  EXPECT_EQ(probe::Text(form->gostCipherEdit), Shown(kGost));
  EXPECT_EQ(form->rc4CipherHex, kRc4);
  EXPECT_EQ(form->gostCipherHex, kGost);
  EXPECT_EQ(probe::Text(form->rc4DecryptedEdit), "Here any text to be encrypted");
  EXPECT_EQ(probe::Text(form->gostDecryptedEdit), "Here any text to be encrypted");
  // Every control inside the window, none over another.
  const gui::Control controls[] = {
      form->lineLabel,         form->textEdit,        form->rc4Label,
      form->rc4CipherEdit,     form->gostLabel,       form->gostCipherEdit,
      form->rc4Button,         form->gostButton,      form->rc4DecryptedEdit,
      form->gostDecryptedEdit, form->cipherTextLabel, form->decryptedTextLabel,
      form->keyLabel,          form->keyEdit};
  const probe::Rect client = probe::ClientArea(*form->form);
  for (std::size_t i = 0; i < std::size(controls); ++i) {
    EXPECT_TRUE(client.Contains(probe::Geometry(controls[i]))) << i;
    for (std::size_t k = 0; k < i; ++k) {
      EXPECT_FALSE(probe::Geometry(controls[i]).Intersects(probe::Geometry(controls[k])))
          << i << " over " << k;
    }
  }
}

TEST_F(CloakpadFormTest, ShowsALeadingZeroByteAsThePictureOfNul) {
  const auto form = cloakpad::NewCipherForm();
  // The initial line's 'H' (0x48) encrypts to 0xAC: the key stream starts with
  // 0xE4, which the byte 0xE4 ("д") cancels.
  probe::Type(form->textEdit, "дbc");
  probe::Click(form->rc4Button);
  EXPECT_EQ(probe::Text(form->rc4CipherEdit).substr(0, 3), "\u2400");
  EXPECT_EQ(form->rc4CipherHex.substr(0, 2), "00");
  EXPECT_EQ(probe::Text(form->rc4DecryptedEdit), "дbc");
}

TEST_F(CloakpadFormTest, TakesThePassPhraseFromTheSettingsFile) {
  WriteSettings("[General]\r\npassphrase=\"red, green; blue\"\r\n");
  const auto form = cloakpad::NewCipherForm();
  EXPECT_EQ(form->keyEdit.Utf8Text(), "red, green; blue");
  EXPECT_TRUE(form->startMessage.empty());
}

TEST_F(CloakpadFormTest, RefusesASettingsFileThatGivesNoPassPhraseWithAMessageAndAnEmptyKey) {
  const std::string fileName = SettingsFile().filename().string();
  for (const char* content : {"[General\npassphrase=x\n", "[General]\npassphrase=red, green\n",
                              "[General]\nno equals sign\n"}) {
    SCOPED_TRACE(content);
    WriteSettings(content);
    const auto form = cloakpad::NewCipherForm();
    EXPECT_EQ(form->keyEdit.Utf8Text(), "");
    EXPECT_NE(form->startMessage.find(fileName), std::string::npos) << form->startMessage;
  }
  // A folder where the file should be: unreadable, reported too.
  fs::remove(SettingsFile());
  fs::create_directory(SettingsFile());
  const auto form = cloakpad::NewCipherForm();
  EXPECT_EQ(form->keyEdit.Utf8Text(), "");
  EXPECT_NE(form->startMessage.find("не удаётся прочитать"), std::string::npos)
      << form->startMessage;
}

}  // namespace
