// digestsum.exe and cloakcrypt.exe as Windows programs: raw bytes through
// pipes and files (no CR LF or Ctrl-Z translation), names in any script,
// drive letters and backslashes, and files that another process holds locked.
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RunProcess.h"
#include "checksums/SumFile.h"
#include "ciphers/Cloak.h"
#include "hashes/DigestSet.h"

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
  Result Digestsum(const std::vector<std::string>& args, const std::string& input = "") {
    return testing_process::Run(testing_process::Program("apps/digestsum/digestsum"), args, input,
                                Utf8(dir_));
  }
  Result Cloakcrypt(const std::vector<std::string>& args, const std::string& input = "") {
    return testing_process::Run(testing_process::Program("apps/cloakcrypt/cloakcrypt"), args, input,
                                Utf8(dir_));
  }

  fs::path dir_;
};

// digestsum's lines for `data` named `name`, computed here by the library: all
// ten tagged, or one algorithm's in the GNU form.
std::string DigestLines(const std::string& data, const std::string& name,
                        const std::string& only = "") {
  std::string lines;
  for (const auto& algorithm : only.empty() ? hashes::DefaultSet() : hashes::DisplayOrder()) {
    if (!only.empty() && algorithm.name != only) continue;
    auto hash = algorithm.create();
    hash.ref.Init();
    hash.ref.Update(reinterpret_cast<const std::uint8_t*>(data.data()),
                    static_cast<std::uint32_t>(data.size()));
    hashes::Digest digest(algorithm.digestSize);
    hash.ref.Final(digest.data());
    lines += checksums::FormatLine(algorithm, hashes::DigestToHex(digest), name, only.empty());
    lines += '\n';
  }
  return lines;
}

TEST_F(WindowsTools, DigestsumReadsEveryByteOfFilesAndStandardInput) {
  // Text mode would end the input at Ctrl-Z and drop the CR of each CR LF.
  const std::string data = TextModeTrap(300'000);
  Write("data.bin", data);
  const Result file = Digestsum({"data.bin"});
  ASSERT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, DigestLines(data, "data.bin"));  // LF line ends, as on Linux
  const Result piped = Digestsum({}, data);
  EXPECT_EQ(piped.out, DigestLines(data, "-"));
  const Result empty = Digestsum({"-a", "md5"});
  EXPECT_EQ(empty.out, "D41D8CD98F00B204E9800998ECF8427E  -\n");
}

TEST_F(WindowsTools, DigestsumNamesFilesAsGivenAndChecksItsOwnLists) {
  fs::create_directories(dir_ / "sub");
  Write("sub/f.txt", "text\r\n");
  Write(kWideName + ".txt", "wide");
  const std::string absolute = Absolute("sub/f.txt");  // Z:\...\sub\f.txt
  const Result result = Digestsum({"-a", "sha256", absolute, "sub/f.txt", kWideName + ".txt"});
  ASSERT_EQ(result.status, 0) << result.err;
  // A backslash in a name is escaped as sha256sum (GNU coreutils, as in Git for
  // Windows and MSYS2) writes it: the line starts with a backslash.
  const std::string expected = DigestLines("text\r\n", absolute, "sha256") +
                               DigestLines("text\r\n", "sub/f.txt", "sha256") +
                               DigestLines("wide", kWideName + ".txt", "sha256");
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.out[0], '\\');
  // Our own list back, with CR LF line ends as a Windows editor saves it.
  std::string crlf;
  for (char c : result.out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  Write("list.sha256", crlf);
  const Result check = Digestsum({"-c", "list.sha256"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out,
            checksums::ShownName(absolute) + ": OK\nsub/f.txt: OK\n" + kWideName + ".txt: OK\n");
}

TEST_F(WindowsTools, DigestsumChecksListsWithEitherSeparatorAndSha256sumsEscapes) {
  fs::create_directories(dir_ / "sub");
  Write("sub/f.txt", "text");
  const std::string hex = DigestLines("text", "", "sha256").substr(0, 64);
  // "sub/f.txt" and "sub\f.txt" as written by hand or by Windows tools, and
  // "\\HEX  sub\\\\f.txt" as sha256sum escapes a backslash; CR LF or LF.
  Write("SHA256SUMS",
        hex + "  sub/f.txt\r\n" + hex + " *sub\\f.txt\r\n\\" + hex + "  sub\\\\f.txt\n");
  const Result check = Digestsum({"-c", "SHA256SUMS"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  // The results name the files unescaped, as sha256sum -c does.
  EXPECT_EQ(check.out, "sub/f.txt: OK\nsub\\f.txt: OK\nsub\\f.txt: OK\n");
  Write("sub/f.txt", "changed");
  EXPECT_EQ(Digestsum({"-c", "--quiet", "SHA256SUMS"}).status, 1);
}

TEST_F(WindowsTools, DigestsumWalksTreesAsOnLinux) {
  fs::create_directories(dir_ / "t" / "b");
  Write("t/a.txt", "a");
  Write("t/b/" + kWideName, "c");
  const Result result = Digestsum({"-r", "-a", "md5", "t"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The same lines as on Linux: names joined with '/' below a root without backslashes.
  EXPECT_EQ(result.out,
            DigestLines("a", "t/a.txt", "md5") + DigestLines("c", "t/b/" + kWideName, "md5"));
  const Result backslashes = Digestsum({"-r", "-a", "md5", "t\\b"});
  EXPECT_EQ(backslashes.out, DigestLines("c", "t\\b\\" + kWideName, "md5"));
}

// Arguments that the command line must quote (spaces; a backslash before the
// closing quote, which the quoting doubles) arrive as given, split by the C
// run-time's rules, the ones its argv follows.
TEST_F(WindowsTools, ArgumentsThatNeedQuotingArriveAsGiven) {
  fs::create_directories(dir_ / "sub dir");
  Write("two words", "a");
  Write("sub dir/f", "b");
  const Result named = Digestsum({"-a", "md5", "two words", "sub dir\\f"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(named.out,
            DigestLines("a", "two words", "md5") + DigestLines("b", "sub dir\\f", "md5"));
  const Result walked = Digestsum({"-r", "-a", "md5", "sub dir\\"});
  EXPECT_EQ(walked.status, 0) << walked.err;
  EXPECT_EQ(walked.out, DigestLines("b", "sub dir\\f", "md5"));
}

TEST_F(WindowsTools, DigestsumReportsLockedFilesAndReadsFilesBeingWritten) {
  Write("locked", "data");
  const HANDLE holder =
      ::CreateFileW((dir_ / "locked").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const Result locked = Digestsum({"-a", "md5", "locked"});
  ::CloseHandle(holder);
  EXPECT_EQ(locked.status, 1);
  EXPECT_EQ(locked.err, "digestsum: locked: The file is in use by another process\n");
  // A log that another program is writing, sharing reading, is read as it stands.
  const HANDLE writer = ::CreateFileW((dir_ / "log").c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(writer, "line\n", 5, &written, nullptr);
  const Result log = Digestsum({"-a", "md5", "log"});
  ::CloseHandle(writer);
  EXPECT_EQ(log.status, 0) << log.err;
  EXPECT_EQ(log.out, DigestLines("line\n", "log", "md5"));
  const Result missing = Digestsum({"-a", "md5", kWideName});
  EXPECT_EQ(missing.err, "digestsum: " + kWideName + ": No such file or directory\n");
}

BOOL WINAPI IgnoreInterrupt(DWORD) {
  return TRUE;
}

TEST_F(WindowsTools, CtrlCStopsDigestsumWhileItWaitsOnAPipe) {
  // A console of the test's own, which the child shares; the test itself lets
  // the event pass (a handler, not the ignore flag, which children inherit).
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole());
  ::SetConsoleCtrlHandler(IgnoreInterrupt, TRUE);
  Write("small", "abc");
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  ASSERT_TRUE(::CreatePipe(&inRead, &inWrite, &inherit, 4096));
  ASSERT_TRUE(::CreatePipe(&outRead, &outWrite, &inherit, 0));
  ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = outWrite;
  std::wstring command =
      (L"\"" + fs::path(testing_process::Program("apps/digestsum/digestsum")).wstring() +
       L"\" -j 1 -a md5 small -");
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               dir_.c_str(), &startup, &child));
  ::CloseHandle(inRead);
  ::CloseHandle(outWrite);
  // The pipe holds little: the write ends once the program has read most of
  // a megabyte, so its watcher is in place and its road reads standard input,
  // and then waits on the pipe, which stays open.
  const std::string data(1 << 20, 'x');
  auto written = std::async(std::launch::async, [&] {
    DWORD count = 0;
    return ::WriteFile(inWrite, data.data(), static_cast<DWORD>(data.size()), &count, nullptr);
  });
  if (written.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ::TerminateProcess(child.hProcess, 9);  // the program never read: the write fails
    FAIL() << "digestsum did not read its standard input";
  }
  ASSERT_TRUE(written.get());
  ASSERT_TRUE(::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
  const DWORD waited = ::WaitForSingleObject(child.hProcess, 60'000);
  if (waited != WAIT_OBJECT_0) ::TerminateProcess(child.hProcess, 9);
  ASSERT_EQ(waited, WAIT_OBJECT_0);
  DWORD status = 0;
  ::GetExitCodeProcess(child.hProcess, &status);
  EXPECT_EQ(status, 130u);
  // The file before, and nothing after the interrupt: no digest of the input it cut short.
  std::string out;
  char buffer[256];
  DWORD n = 0;
  while (::ReadFile(outRead, buffer, sizeof buffer, &n, nullptr) && n > 0) out.append(buffer, n);
  EXPECT_EQ(out, "900150983CD24FB0D6963F7D28E17F72  small\n");
  ::CloseHandle(inWrite);
  ::CloseHandle(outRead);
  ::CloseHandle(child.hProcess);
  ::CloseHandle(child.hThread);
}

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

TEST_F(WindowsTools, DigestsumWalksFoldersNamedInAnyScript) {
  const std::string folder = "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 " + kWideName;
  fs::create_directories(dir_ / FromUtf8(folder + "/caf\xC3\xA9"));
  Write(folder + "/a.txt", "a");
  Write(folder + "/caf\xC3\xA9/" + kWideName + ".txt", "wide");
  const std::string expected =
      DigestLines("a", folder + "/a.txt", "sha256") +
      DigestLines("wide", folder + "/caf\xC3\xA9/" + kWideName + ".txt", "sha256");
  const Result relative = Digestsum({"-r", "-a", "sha256", folder});
  EXPECT_EQ(relative.status, 0) << relative.err;
  EXPECT_EQ(relative.out, expected);
  // The same folder by its drive letter and backslashes.
  const std::string absolute = Absolute(folder + "/caf\xC3\xA9");
  const Result byDrive = Digestsum({"-r", "-a", "sha256", absolute});
  EXPECT_EQ(byDrive.status, 0) << byDrive.err;
  EXPECT_EQ(byDrive.out, DigestLines("wide", absolute + "\\" + kWideName + ".txt", "sha256"));
}

TEST_F(WindowsTools, DigestsumExpandsWildcardsThatWereNotQuoted) {
  const std::string file = "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB";            // файл
  const std::string File = "\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB";            // Файл
  const std::string folder = "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";  // папка
  Write(file + "1.txt", "1");
  Write(File + "2.txt", "2");
  Write(file + "3.dat", "3");
  Write(file + "\xF0\x9F\x98\x80.txt", "4");
  fs::create_directories(dir_ / FromUtf8(folder + "1"));
  fs::create_directories(dir_ / FromUtf8(folder + "2"));
  Write(folder + "1/a.txt", "a");
  Write(folder + "2/b.txt", "b");
  const std::string program = testing_process::Program("apps/digestsum/digestsum");
  // As cmd.exe hands it over: sorted ignoring case, as the folder lists them;
  // a quoted pattern, and one that matches nothing, stay as typed.
  const Result typed = testing_process::RunCommandLine(
      program, "-a sha256 " + file + "*.txt \"" + file + "*.txt\" none*.bin", "", Utf8(dir_));
  EXPECT_EQ(typed.status, 1);
  EXPECT_EQ(typed.out, DigestLines("1", file + "1.txt", "sha256") +
                           DigestLines("2", File + "2.txt", "sha256") +
                           DigestLines("4", file + "\xF0\x9F\x98\x80.txt", "sha256"));
  EXPECT_EQ(typed.err, "digestsum: '" + file +
                           "*.txt': No such file or directory\n"
                           "digestsum: 'none*.bin': No such file or directory\n");
  // Roots of a walk, and ? for one character.
  const Result walked =
      testing_process::RunCommandLine(program, "-r -a sha256 " + folder + "?", "", Utf8(dir_));
  EXPECT_EQ(walked.status, 0) << walked.err;
  EXPECT_EQ(walked.out, DigestLines("a", folder + "1/a.txt", "sha256") +
                            DigestLines("b", folder + "2/b.txt", "sha256"));
}

// A folder made on Linux (tests/make-device-names.sh) holding files whose names
// Win32 takes for devices, or cuts: each holds its own name.
TEST_F(WindowsTools, DigestsumWalkReadsFilesNamedLikeDevicesAndChecksThemBack) {
  const std::string binary = DIGESTPAD_BINARY_DIR;
  ASSERT_TRUE(fs::exists(FromUtf8(binary + "/device-names")))
      << "tests/make-device-names.sh has not run";
  const std::vector<std::string> names = {
      "CON",
      "aux.txt",
      "c:d",
      "nul",
      "trail ",
      "trail.",
      "\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0 \xF0\x9F\x98\x80/nul"};
  std::string expected;
  for (const auto& name : names) {
    expected += DigestLines(name.substr(name.rfind('/') + 1), "device-names/" + name, "sha256");
  }
  const Result walked = testing_process::Run(testing_process::Program("apps/digestsum/digestsum"),
                                             {"-r", "-a", "sha256", "device-names"}, "", binary);
  EXPECT_EQ(walked.status, 0) << walked.err;
  EXPECT_EQ(walked.out, expected);
  // Its list back: each name is the file, not the device that it also spells.
  Write("names.sha256", expected);
  const Result checked = testing_process::Run(testing_process::Program("apps/digestsum/digestsum"),
                                              {"-c", Absolute("names.sha256")}, "", binary);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  std::string oks;
  for (const auto& name : names) oks += "device-names/" + name + ": OK\n";
  EXPECT_EQ(checked.out, oks);
}

}  // namespace
