// Cloakpad's form on the Win32 backend: the initial line encrypted under the
// demonstration phrase to cloakcrypt's bytes, every byte shown, and a settings
// file that gives no pass phrase refused with a message and an empty key.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "apps/cloakpad/CipherForm.h"
#include "gui/Settings.h"
#include "gui/win32/Windows.h"
#include "platform/Cp1251.h"
#include "platform/Hex.h"
#include "tests/Win32Support.h"

namespace {

using gui::win32::Handle;
using testing_win32::Text;

// cloakcrypt rc4|gost --text "Here any text to be encrypted" --hex, with the
// pass phrase MY_SECRET_PHRASE_X!.
constexpr char kRc4[] = "AC6DB6588731E7037B032A80F89AD479DF14468873B3E9C0B4A0AF377D";
constexpr char kGost[] = "98347F3B5653909493E8E3854881B570C48AEA17A9D05926E4E05F3B01";

std::wstring Shown(const std::string& hex) {
  std::wstring text;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const auto byte = static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    text.push_back(static_cast<wchar_t>(platform::VisibleCharacter(byte)));
  }
  return text;
}

std::filesystem::path SettingsFile() {
  const std::string name = gui::SettingsFileName();
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

class Win32CloakpadTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(SettingsFile()); }
  void TearDown() override { std::filesystem::remove(SettingsFile()); }
};

TEST_F(Win32CloakpadTest, EncryptsTheInitialLineToCloakcryptsBytes) {
  const auto form = cloakpad::NewCipherForm();
  RECT client{};
  ::GetClientRect(Handle(*form->form), &client);
  EXPECT_EQ(client.right, 474);
  EXPECT_EQ(client.bottom, 118);
  EXPECT_EQ(form->keyEdit.Utf8Text(), "MY_SECRET_PHRASE_X!");
  EXPECT_TRUE(form->startMessage.empty());
  EXPECT_NE(::GetWindowLongPtrW(Handle(form->keyEdit), GWL_STYLE) & ES_PASSWORD, 0);
  form->EncryptRc4Click();
  form->EncryptGostClick();
  EXPECT_EQ(Text(Handle(form->rc4CipherEdit)), Shown(kRc4));
  EXPECT_EQ(Text(Handle(form->gostCipherEdit)), Shown(kGost));
  EXPECT_EQ(form->rc4CipherHex, kRc4);
  EXPECT_EQ(form->gostCipherHex, kGost);
  EXPECT_EQ(Text(Handle(form->rc4DecryptedEdit)), L"Here any text to be encrypted");
  EXPECT_EQ(Text(Handle(form->gostDecryptedEdit)), L"Here any text to be encrypted");
}

TEST_F(Win32CloakpadTest, ShowsALeadingZeroByteAsThePictureOfNul) {
  const auto form = cloakpad::NewCipherForm();
  // The initial line's 'H' (0x48) encrypts to 0xAC: the key stream starts with
  // 0xE4, which the byte 0xE4 ("д") cancels.
  form->textEdit.SetCodePageText(
      "\xE4"
      "bc");
  form->EncryptRc4Click();
  EXPECT_EQ(Text(Handle(form->rc4CipherEdit)).substr(0, 1), L"\u2400");
  EXPECT_EQ(form->rc4CipherHex.substr(0, 2), "00");
  EXPECT_EQ(Text(Handle(form->rc4DecryptedEdit)), L"дbc");
}

TEST_F(Win32CloakpadTest, TakesThePassPhraseFromTheSettingsFile) {
  std::filesystem::create_directories(SettingsFile().parent_path());
  std::ofstream(SettingsFile(), std::ios::binary)
      << "[General]\r\npassphrase=\"red, green; blue\"\r\n";
  const auto form = cloakpad::NewCipherForm();
  EXPECT_EQ(form->keyEdit.Utf8Text(), "red, green; blue");
  EXPECT_TRUE(form->startMessage.empty());
}

TEST_F(Win32CloakpadTest, RefusesAMalformedSettingsFileWithAMessageAndAnEmptyKey) {
  std::filesystem::create_directories(SettingsFile().parent_path());
  for (const char* content : {"[General\npassphrase=x\n", "[General]\npassphrase=red, green\n",
                              "[General]\nno equals sign\n"}) {
    SCOPED_TRACE(content);
    std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << content;
    const auto form = cloakpad::NewCipherForm();
    EXPECT_EQ(form->keyEdit.Utf8Text(), "");
    EXPECT_NE(form->startMessage.find("Cloakpad.ini"), std::string::npos) << form->startMessage;
  }
  // A folder where the file should be: unreadable, reported too.
  std::filesystem::remove(SettingsFile());
  std::filesystem::create_directory(SettingsFile());
  const auto form = cloakpad::NewCipherForm();
  EXPECT_EQ(form->keyEdit.Utf8Text(), "");
  EXPECT_NE(form->startMessage.find("не удаётся прочитать"), std::string::npos);
  std::filesystem::remove(SettingsFile());
}

TEST_F(Win32CloakpadTest, SaysASettingsFileInWindows1251IsNotUtf8AndNamesIt) {
  std::filesystem::create_directories(SettingsFile().parent_path());
  // "Ёлка", as Notepad on a Russian Windows saved it for years.
  std::ofstream(SettingsFile(), std::ios::binary) << "[General]\r\npassphrase=\xA8\xEB\xEA\xE0\r\n";
  const auto form = cloakpad::NewCipherForm();
  EXPECT_EQ(form->keyEdit.Utf8Text(), "");  // no pass phrase made of U+FFFD
  EXPECT_NE(form->startMessage.find("не в кодировке UTF-8"), std::string::npos)
      << form->startMessage;
  EXPECT_NE(form->startMessage.find(gui::SettingsFileName()), std::string::npos);
}

TEST_F(Win32CloakpadTest, SettingsLiveInAppData) {
  wchar_t appData[MAX_PATH] = {};
  ::GetEnvironmentVariableW(L"APPDATA", appData, MAX_PATH);
  EXPECT_EQ(SettingsFile(), std::filesystem::path(appData) / L"Cloakpad" / L"Cloakpad.ini");
}

}  // namespace
