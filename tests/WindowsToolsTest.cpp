// digestsum.exe and cloakcrypt.exe as Windows programs: raw bytes through
// pipes and files (no CR LF or Ctrl-Z translation), names in any script,
// drive letters and backslashes, and files that another process holds locked.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunProcess.h"
#include "ciphers/Cloak.h"

namespace {

namespace fs = std::filesystem;
using testing_process::Result;

// Cyrillic, an emoji and Greek: a name that no ANSI code page holds whole.
const std::string kWideName = "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB-\xF0\x9F\x98\x80-\xCE\xB1";

std::string Utf8(const fs::path& path) {
  const auto u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}

fs::path FromUtf8(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Bytes that a text-mode stream would change: LF, CR, Ctrl-Z, and the rest.
std::string TextModeTrap(std::size_t size) {
  std::mt19937 rng(7);
  std::string data(size, '\0');
  for (auto& c : data) {
    const unsigned r = rng() % 8;
    c = static_cast<char>(r < 2 ? '\n' : r < 4 ? '\r' : r < 5 ? '\x1A' : rng());
  }
  return data;
}

class WindowsTools : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tools-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes `content` to `name` (UTF-8) in the test's folder; returns the name.
  std::string Write(const std::string& name, const std::string& content) {
    std::ofstream(dir_ / FromUtf8(name), std::ios::binary) << content;
    return name;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / FromUtf8(name), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The absolute path of `name`, with its drive letter and backslashes.
  std::string Absolute(const std::string& name) const { return Utf8(dir_ / FromUtf8(name)); }
  Result Cloakcrypt(const std::vector<std::string>& args, const std::string& input = "") {
    return testing_process::Run(testing_process::Program("apps/cloakcrypt/cloakcrypt"), args, input,
                                Utf8(dir_));
  }

  fs::path dir_;
};

// cloakcrypt's ciphertext computed here, by the library.
std::string Encrypt(const std::string& cipher, const std::string& passphrase,
                    const std::string& data) {
  std::uint8_t key[ciphers::kKeySize];
  auto sha256 = hashes::NewSha256Hash();
  ciphers::DeriveKey(*sha256, passphrase, key);
  std::string out(data.size(), '\0');
  const auto* in = reinterpret_cast<const std::uint8_t*>(data.data());
  auto* to = reinterpret_cast<std::uint8_t*>(out.data());
  const auto size = static_cast<std::uint32_t>(data.size());
  if (cipher == "rc4") {
    ciphers::Rc4Pass(*ciphers::NewRc4Cipher(), key, in, to, size);
  } else {
    ciphers::GostPass(*ciphers::NewGostCipher(), key, in, to, size);
  }
  return out;
}

TEST_F(WindowsTools, CloakcryptPassesBinaryDataThroughUnchanged) {
  Write("pass", "MY_SECRET_PHRASE_X!\r\n");
  const std::string data = TextModeTrap(150'000);
  Write("data.bin", data);
  for (const std::string cipher : {"rc4", "gost"}) {
    SCOPED_TRACE(cipher);
    const std::string expected = Encrypt(cipher, "MY_SECRET_PHRASE_X!", data);
    const Result piped = Cloakcrypt({cipher, "--pass-file", "pass"}, data);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(piped.out.size(), data.size());
    EXPECT_TRUE(piped.out == expected);
    const Result fromFile = Cloakcrypt({cipher, "--pass-file", "pass", "data.bin"});
    EXPECT_TRUE(fromFile.out == expected);
    Write("data.enc", expected);
    const Result back = Cloakcrypt({cipher, "-d", "--pass-file", "pass", "data.enc"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_TRUE(back.out == data);
  }
  const Result hex = Cloakcrypt(
      {"gost", "--pass-file", "pass", "--hex", "--text", "Here any text to be encrypted"});
  EXPECT_EQ(hex.out, "98347F3B5653909493E8E3854881B570C48AEA17A9D05926E4E05F3B01\n");
}

TEST_F(WindowsTools, CloakcryptTakesNamesInAnyScriptDriveLettersAndBackslashes) {
  Write(kWideName + ".pass", "phrase\n");
  Write(kWideName + ".txt", "some text\r\n");
  const Result result = Cloakcrypt(
      {"rc4", "--pass-file", Absolute(kWideName + ".pass"), Absolute(kWideName + ".txt")});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.out == Encrypt("rc4", "phrase", "some text\r\n"));
  const Result missing = Cloakcrypt({"rc4", "--pass-file", kWideName + ".pass", kWideName + "-x"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "cloakcrypt: " + kWideName + "-x: No such file or directory\n");
}

TEST_F(WindowsTools, CloakcryptReportsAFileLockedByAnotherProcess) {
  Write("pass", "phrase\n");
  Write("locked", "data");
  const HANDLE holder =
      ::CreateFileW((dir_ / "locked").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const Result result = Cloakcrypt({"rc4", "--pass-file", "pass", "locked"});
  ::CloseHandle(holder);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cloakcrypt: locked: The file is in use by another process\n");
  EXPECT_EQ(result.out, "");
}

TEST_F(WindowsTools, CloakcryptAsksOnAConsoleOnly) {
  // Standard input is a pipe here, as under a script: no prompt, a usage error.
  const Result result = Cloakcrypt({"rc4", "--text", "x"});
  EXPECT_EQ(result.status, 2);
  EXPECT_NE(result.err.find("no pass phrase"), std::string::npos);
}

}  // namespace
