// Cloakpad's computation (key derivation and the keyed passes), and cloakcrypt
// run as a process: its forms, its errors, and the pass phrase prompt on a
// terminal. libgcrypt computes every expected result independently.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "GcryptOracle.h"
#include "PseudoTerminal.h"
#include "RunProcess.h"
#include "apps/cloakcrypt/Arguments.h"
#include "ciphers/Cloak.h"
#include "platform/Hex.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::ToHex;

Bytes AsBytes(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// What Cloakpad computes, by libgcrypt: the key is SHA-256 of the pass phrase's
// Windows-1251 bytes; RC4 from a fresh key, or GOST OFB from eight 0xFF bytes.
Bytes Expected(std::string_view cipher, std::string_view passphraseCp1251, Bytes data) {
  const Bytes key = oracle::Sha256(passphraseCp1251.data(), passphraseCp1251.size());
  if (cipher == "rc4") {
    oracle::Cipher(GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, key.data(), 32)
        .Encrypt(data.data(), data.size());
  } else {
    oracle::GostOfb(key.data()).Encrypt(data.data(), data.size());
  }
  return data;
}

constexpr std::string_view kPhrase = "MY_SECRET_PHRASE_X!";
constexpr std::string_view kText = "Here any text to be encrypted";

// ---------------------------------------------------------------------------
// The shared computation.

TEST(Cloak, DeriveKeyIsSha256OfThePassPhraseAndBurnsTheHash) {
  auto sha256 = hashes::NewSha256Hash();
  const std::string_view phrases[] = {kPhrase, "", "\xCF\xE0\xF0\xEE\xEB\xFC"};  // "Пароль"
  for (auto phrase : phrases) {
    std::uint8_t key[ciphers::kKeySize];
    ciphers::DeriveKey(*sha256, phrase, key);
    EXPECT_EQ(Bytes(key, key + 32), oracle::Sha256(phrase.data(), phrase.size()));
    EXPECT_FALSE(sha256->initialized);
    for (auto w : sha256->state) EXPECT_EQ(w, 0u);
  }
}

// One click of a row, as the window runs it, for both ciphers: the ciphertext of
// the text under the pass phrase's key, the text back from it, every algorithm
// object burnt afterwards, and an empty pass phrase refused.
TEST(Cloak, EncryptAndCheckGivesTheCiphertextAndTheTextBack) {
  std::mt19937 rng(22);
  auto sha256 = hashes::NewSha256Hash();
  auto rc4 = ciphers::NewRc4Cipher();
  auto gost = ciphers::NewGostCipher();
  const std::string_view phrases[] = {kPhrase, "\xCF\xE0\xF0\xEE\xEB\xFC"};  // "Пароль"
  for (auto phrase : phrases) {
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 29u, 1023u, 1024u, 40000u}) {
      SCOPED_TRACE(std::to_string(length) + " " + std::string(phrase));
      std::string text(length, '\0');
      for (auto& c : text) c = static_cast<char>(rng());
      for (std::string_view cipher : {"rc4", "gost"}) {
        SCOPED_TRACE(cipher);
        const auto run = [&](std::string_view passphrase, Bytes& cipherText, Bytes& decrypted) {
          return cipher == "rc4" ? ciphers::EncryptAndCheck(*sha256, *rc4, passphrase, text,
                                                            cipherText, decrypted)
                                 : ciphers::EncryptAndCheck(*sha256, *gost, passphrase, text,
                                                            cipherText, decrypted);
        };
        Bytes cipherText(length, 0x55), decrypted(length, 0x55);
        EXPECT_TRUE(run(phrase, cipherText, decrypted));
        EXPECT_EQ(cipherText, Expected(cipher, phrase, AsBytes(text)));
        EXPECT_EQ(decrypted, AsBytes(text));

        // No key from an empty pass phrase: refused, and nothing written.
        Bytes untouched(length, 0x55), alsoUntouched(length, 0x55);
        EXPECT_FALSE(run("", untouched, alsoUntouched));
        EXPECT_EQ(untouched, Bytes(length, 0x55));
        EXPECT_EQ(alsoUntouched, Bytes(length, 0x55));
      }
      EXPECT_FALSE(sha256->initialized);
      for (auto w : sha256->state) EXPECT_EQ(w, 0u);
      EXPECT_EQ(Bytes(rc4->perm, rc4->perm + 256), Bytes(256, 0xFF));
      for (auto k : gost->subkeys) EXPECT_EQ(k, 0u);
      EXPECT_EQ(Bytes(gost->cv, gost->cv + 8), Bytes(8, 0xFF));
    }
  }
}

TEST(Cloak, PassesMatchLibgcryptFromAFreshKeyEveryTime) {
  std::mt19937 rng(20);
  auto sha256 = hashes::NewSha256Hash();
  auto rc4 = ciphers::NewRc4Cipher();
  auto gost = ciphers::NewGostCipher();
  std::uint8_t key[ciphers::kKeySize];
  ciphers::DeriveKey(*sha256, kPhrase, key);
  for (std::uint32_t length : {0u, 1u, 8u, 13u, 29u, 1023u, 5000u}) {
    SCOPED_TRACE(length);
    Bytes data(length);
    for (auto& b : data) b = static_cast<std::uint8_t>(rng());
    for (int round = 0; round < 2; ++round) {  // the same result on a second click
      Bytes out(length);
      ciphers::Rc4Pass(*rc4, key, data.data(), out.data(), length);
      EXPECT_EQ(out, Expected("rc4", kPhrase, data));
      EXPECT_EQ(Bytes(rc4->perm, rc4->perm + 256), Bytes(256, 0xFF));
      ciphers::Rc4Pass(*rc4, key, out.data(), out.data(), length);  // in place, back
      EXPECT_EQ(out, data);

      ciphers::GostPass(*gost, key, data.data(), out.data(), length);
      EXPECT_EQ(out, Expected("gost", kPhrase, data));
      for (auto k : gost->subkeys) EXPECT_EQ(k, 0u);
      EXPECT_EQ(Bytes(gost->cv, gost->cv + 8), Bytes(8, 0xFF));
      ciphers::GostPass(*gost, key, out.data(), out.data(), length);
      EXPECT_EQ(out, data);
    }
  }
}

// ---------------------------------------------------------------------------
// cloakcrypt's parsing, without a process.

TEST(CloakcryptArguments, FormsAndRefusals) {
  using cloakcrypt::Parsed;
  struct Case {
    std::vector<std::string_view> args;
    Parsed::Action action;
    const char* file;  // for kRun: the FILE, or "" for none
  };
  const Case cases[] = {
      {{"rc4"}, Parsed::kRun, ""},
      {{"gost", "-d", "--hex", "--pass-file", "p", "f"}, Parsed::kRun, "f"},
      {{"--pass-file=p", "gost", "--", "-f"}, Parsed::kRun, "-f"},
      {{"gost", "-"}, Parsed::kRun, "-"},
      {{"gost", "--help", "--bogus"}, Parsed::kHelp, ""},
      {{"--version"}, Parsed::kVersion, ""},
      {{}, Parsed::kUsage, ""},
      {{"gost", "--pass-file"}, Parsed::kUsage, ""},
      {{"gost", "--text", "a", "f"}, Parsed::kUsage, ""},
      {{"gost", "--pass-file", "a", "--pass-file=b"}, Parsed::kUsage, ""},
  };
  for (const auto& c : cases) {
    cloakcrypt::Options options;
    const Parsed parsed = cloakcrypt::ParseArguments(c.args, options);
    EXPECT_EQ(parsed.action, c.action) << parsed.message;
    if (c.action != Parsed::kRun) continue;
    EXPECT_EQ(options.file.value_or(""), c.file);
  }
  cloakcrypt::Options options;
  cloakcrypt::ParseArguments(std::vector<std::string_view>{"gost", "-d", "--pass-file", "p"},
                             options);
  EXPECT_EQ(options.cipher, cloakcrypt::Cipher::kGost);
  EXPECT_TRUE(options.decrypt);
  EXPECT_EQ(options.passFile, "p");
}

// ---------------------------------------------------------------------------
// cloakcrypt as a process.

const std::string kBinary = testing_process::Program("apps/cloakcrypt/cloakcrypt");

using Outcome = testing_process::Result;

Outcome Cloakcrypt(const std::vector<std::string>& args, const std::string& input = "") {
  return testing_process::Run(kBinary, args, input);
}

int Status(int wstatus) {
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

class CloakcryptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/cloakcrypt-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    passFile_ = File("pass", std::string(kPhrase) + "\n");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string File(const std::string& name, std::string_view content) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  std::string dir_;
  std::string passFile_;
};

TEST_F(CloakcryptTest, HexOfTheDefaultTextEqualsLibgcrypt) {
  for (std::string cipher : {"rc4", "gost"}) {
    SCOPED_TRACE(cipher);
    const std::string expected = ToHex(Expected(cipher, kPhrase, AsBytes(kText))) + "\n";
    for (bool decrypt : {false, true}) {
      std::vector<std::string> args = {cipher,  "--pass-file", passFile_,
                                       "--hex", "--text",      std::string(kText)};
      if (decrypt) args.insert(args.begin() + 1, "-d");
      const Outcome run = Cloakcrypt(args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.out, expected);
      EXPECT_EQ(run.err, "");
    }
  }
}

TEST_F(CloakcryptTest, PassFileFirstLineAsUtf8) {
  struct Case {
    const char* content;
    std::string_view phraseCp1251;
  };
  const Case cases[] = {
      {"MY_SECRET_PHRASE_X!", kPhrase},
      {"MY_SECRET_PHRASE_X!\r\n", kPhrase},
      {"MY_SECRET_PHRASE_X!\nsecond line\n", kPhrase},
      {"MY_SECRET_PHRASE_X!\r", kPhrase},  // a lone CR ends the line as CRLF does
      {"MY_SECRET_PHRASE_X!\rsecond line", kPhrase},
      {" spaced \n", " spaced "},
      {"Пароль\n", "\xCF\xE0\xF0\xEE\xEB\xFC"},
      // A byte-order mark first is skipped; before, it was "not in Windows-1251".
      {"\xEF\xBB\xBFПароль\r\n", "\xCF\xE0\xF0\xEE\xEB\xFC"},
      {"\xEF\xBB\xBF"
       "MY_SECRET_PHRASE_X!",
       kPhrase},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string pass = File("p", c.content);
    const Outcome run = Cloakcrypt({"gost", "--hex", "--pass-file=" + pass, "--text", "data"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, ToHex(Expected("gost", c.phraseCp1251, AsBytes("data"))) + "\n");
  }
}

TEST_F(CloakcryptTest, DataOfAnyLengthRoundTripsThroughFilesAndPipes) {
  std::mt19937 rng(21);
  for (std::string cipher : {"rc4", "gost"}) {
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 13u, 1000u, (1u << 20) + 3}) {
      SCOPED_TRACE(cipher + " " + std::to_string(length));
      std::string data(length, '\0');
      for (auto& c : data) c = static_cast<char>(rng());
      const Outcome encrypted = Cloakcrypt({cipher, "--pass-file", passFile_}, data);
      ASSERT_EQ(encrypted.status, 0) << encrypted.err;
      ASSERT_EQ(AsBytes(encrypted.out), Expected(cipher, kPhrase, AsBytes(data)));
      const Outcome hex = Cloakcrypt({cipher, "--hex", "--pass-file", passFile_}, data);
      ASSERT_EQ(hex.out, ToHex(AsBytes(encrypted.out)) + "\n");

      const std::string file = File("cipher", encrypted.out);
      const Outcome decrypted = Cloakcrypt({cipher, "-d", "--pass-file", passFile_, file});
      ASSERT_EQ(decrypted.status, 0) << decrypted.err;
      ASSERT_EQ(decrypted.out, data);
      const Outcome dash =
          Cloakcrypt({cipher, "--decrypt", "--pass-file", passFile_, "-"}, encrypted.out);
      ASSERT_EQ(dash.out, data);
    }
  }
}

TEST_F(CloakcryptTest, TextIsTakenInWindows1251) {
  const Outcome run =
      Cloakcrypt({"rc4", "--hex", "--pass-file", passFile_, "--text", "Привет, мир"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(
      run.out,
      ToHex(Expected("rc4", kPhrase, AsBytes("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0"))) + "\n");
  EXPECT_EQ(Cloakcrypt({"rc4", "--hex", "--pass-file", passFile_, "--text="}).out, "\n");
}

// Runs a shell command line, with $C the program and $P the pass file.
Outcome Shell(const std::string& command, const std::string& passFile) {
  return testing_process::Run("/bin/sh",
                              {"-c", "C=\"$1\"; P=\"$2\"; " + command, "sh", kBinary, passFile});
}

TEST_F(CloakcryptTest, PassFileOnStandardInputIsReadThroughItsDescriptor) {
  const std::string data = File("data", "DATA\n");
  // A regular file on standard input: /dev/stdin must not start it again from
  // its beginning, and - is the same.
  for (std::string name : {"/dev/stdin", "-"}) {
    SCOPED_TRACE(name);
    const Outcome file =
        Shell("$C gost --hex --pass-file " + name + " " + data + " < \"$P\"", passFile_);
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(file.out, ToHex(Expected("gost", kPhrase, AsBytes("DATA\n"))) + "\n");
    const Outcome text = Cloakcrypt({"rc4", "--hex", "--pass-file", name, "--text", "x"},
                                    std::string(kPhrase) + "\n");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, ToHex(Expected("rc4", kPhrase, AsBytes("x"))) + "\n");
  }
}

TEST_F(CloakcryptTest, APassFileThatIsTheDataIsRefused) {
  // Before, the pass phrase's line was encrypted with the data, and decrypting
  // wrote it out in the clear.
  const std::string both = File("both", std::string(kPhrase) + "\nDATA\n");
  const std::string link = dir_ + "/link";
  std::filesystem::create_hard_link(both, link);
  struct Case {
    std::string command;
    std::string input;  // for the pipe cases
  };
  const Case cases[] = {
      {"$C gost -d --pass-file /dev/stdin < \"$P\"", ""},
      {"$C gost -d --pass-file - < \"$P\"", ""},
      {"$C gost -d --pass-file - - < \"$P\"", ""},
      {"$C gost -d --pass-file - /dev/stdin < \"$P\"", ""},
      {"$C gost -d --pass-file /dev/fd/0 < \"$P\"", ""},
      {"$C gost -d --pass-file \"$P\" \"$P\"", ""},
      {"$C gost -d --pass-file \"$P\" " + link, ""},
      {"printf '%s\\nDATA\\n' MY_SECRET_PHRASE_X! | $C rc4 -d --pass-file /dev/stdin", ""},
      {"printf '%s\\nDATA\\n' MY_SECRET_PHRASE_X! | $C rc4 -d --pass-file -", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Outcome run = Shell(c.command, both);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("is the data too"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("SECRET"), std::string::npos) << run.err;
  }
}

TEST_F(CloakcryptTest, APassFileOnStandardInputIsNamedAsGiven) {
  // Before, both said "standard input" in the place of the name that was given,
  // and the second read backwards: "the pass file standard input is the data too".
  const Outcome empty = Shell("$C rc4 --pass-file /dev/null --text x < /dev/null", "");
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "cloakcrypt: pass file /dev/null is empty\n");
  const Outcome both = Shell("$C rc4 --pass-file \"$P\" < \"$P\"", passFile_);
  EXPECT_EQ(both.status, 2);
  EXPECT_EQ(both.err, "cloakcrypt: pass file " + passFile_ +
                          " is the data too (standard input): give the data another way\n");
  EXPECT_EQ(both.out, "");
}

TEST_F(CloakcryptTest, DataStreamsThroughInConstantMemory) {
  // The largest resident size of a run over 64 MiB, next to one over nothing:
  // the data is never held whole.
  const std::string big = File("big", "");
  std::filesystem::resize_file(big, std::uintmax_t{64} << 20);
  const std::string none = File("none", "");
  const auto peakKiB = [&](const std::string& cipher, const std::string& input) {
    const pid_t pid = fork();
    if (pid == 0) {
      const int in = open(input.c_str(), O_RDONLY);
      const int out = open("/dev/null", O_WRONLY);
      dup2(in, 0);
      dup2(out, 1);
      execl(kBinary.c_str(), "cloakcrypt", cipher.c_str(), "--pass-file", passFile_.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    int wstatus = 0;
    rusage usage{};
    wait4(pid, &wstatus, 0, &usage);
    EXPECT_EQ(Status(wstatus), 0);
    return usage.ru_maxrss;
  };
  for (std::string cipher : {"rc4", "gost"}) {
    SCOPED_TRACE(cipher);
    EXPECT_LT(peakKiB(cipher, big) - peakKiB(cipher, none), 16 * 1024);
  }
}

TEST_F(CloakcryptTest, ErrorsSayWhatAndWriteNothing) {
  const std::string missing = dir_ + "/missing";
  const std::string empty = File("empty", "");
  const std::string badPhrase = File("bad", "密码-secret\n");
  const std::string emptyLine = File("emptyline", "\nsecret\n");
  const std::string bomOnly = File("bomonly", "\xEF\xBB\xBF\nsecret\n");
  const std::string nul = File("nul", std::string("sec\0ret\n", 8));
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
    bool usage;  // the usage line follows the message
  };
  const Case cases[] = {
      {{}, 2, "no cipher given", true},
      {{"des"}, 2, "unknown cipher 'des'", true},
      {{"gost", "--bogus"}, 2, "unknown option --bogus", true},
      {{"gost", "--pass-file", passFile_, "--text"}, 2, "--text needs a value", true},
      {{"gost", "--pass-file", passFile_, "--text", "a", "--text", "b"}, 2, "given twice", true},
      {{"gost", "--pass-file", passFile_, "--text", "x", "file"}, 2, "either --text or FILE", true},
      {{"gost", "--pass-file", passFile_, "a", "b"}, 2, "only one FILE", true},
      {{"gost", "--text", "x"}, 2, "no pass phrase", false},
      {{"gost", "--pass-file", missing, "--text", "x"}, 1, "missing: No such file", false},
      {{"gost", "--pass-file", empty, "--text", "x"}, 1, "is empty", false},
      {{"gost", "--pass-file", badPhrase, "--text", "x"}, 1, "Windows-1251", false},
      {{"gost", "--pass-file", passFile_, "--text", "中"}, 1, "U+4E2D", false},
      {{"gost", "--pass-file", passFile_, missing}, 1, "missing: No such file", false},
      {{"gost", "--pass-file", passFile_, dir_}, 1, "Is a directory", false},
      {{"rc4", "--pass-file", emptyLine, "--text", "x"}, 2, "the pass phrase is empty", false},
      {{"rc4", "--pass-file", bomOnly, "--text", "x"}, 2, "the pass phrase is empty", false},
      // Before, the NUL byte went into the key.
      {{"rc4", "--pass-file", nul, "--text", "x"}, 2, "holds a NUL byte", false},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const auto& a : c.args) line += a + " ";
    SCOPED_TRACE(line);
    const Outcome run = Cloakcrypt(c.args, "stdin data");
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Usage:") != std::string::npos, c.usage) << run.err;
    EXPECT_EQ(run.out, "");
    // No pass phrase in a message.
    EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("SECRET"), std::string::npos) << run.err;
  }
}

TEST_F(CloakcryptTest, HelpAndVersion) {
  const Outcome help = Cloakcrypt({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("Usage: cloakcrypt rc4|gost", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--pass-file FILE"), std::string::npos);
  const Outcome version = Cloakcrypt({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "cloakcrypt " DIGESTPAD_VERSION "\n");
}

TEST_F(CloakcryptTest, AWriteErrorIsReportedWithItsCause) {
  for (std::string command :
       {"$C --help", "$C --version", "$C rc4 --hex --pass-file \"$P\" --text x",
        "$C gost --pass-file \"$P\" --text x"}) {
    SCOPED_TRACE(command);
    const Outcome run = Shell(command + " > /dev/full", passFile_);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  }
}

TEST_F(CloakcryptTest, NamesWithControlCharactersAreQuoted) {
  const Outcome run = Cloakcrypt({"rc4", "--pass-file", passFile_, dir_ + "/a\nb\x1b[2J"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("a'$'\\n''b'$'\\033''[2J': No such file"), std::string::npos) << run.err;
}

TEST_F(CloakcryptTest, ClosedStandardDescriptorsAreReportedAndNeverReused) {
  // Before, the pass file was opened as descriptor 0 and taken for the data.
  const std::string data = File("data", "DATA\n");
  const std::string hex = ToHex(Expected("rc4", kPhrase, AsBytes("DATA\n"))) + "\n";
  struct Case {
    std::string command;
    int status;
    std::string out, says;
  };
  const Case cases[] = {
      {"$C rc4 --pass-file \"$P\" <&-", 1, "", "cloakcrypt: standard input: Bad file descriptor\n"},
      {"$C rc4 --pass-file \"$P\" - <&-", 1, "",
       "cloakcrypt: standard input: Bad file descriptor\n"},
      {"$C rc4 --pass-file - --text x <&-", 1, "", "Bad file descriptor"},
      {"$C rc4 --hex --pass-file \"$P\" " + data + " <&-", 0, hex, ""},
      {"$C rc4 --hex --pass-file \"$P\" " + data + " 2>&-", 0, hex, ""},
      {"$C rc4 --pass-file \"$P\" " + data + " >&-", 1, "",
       "cloakcrypt: standard output: Bad file descriptor\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const Outcome run = Shell(c.command, passFile_);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    if (c.says.empty()) {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("is the data too"), std::string::npos) << run.err;
  }
}

TEST_F(CloakcryptTest, OutputIntoTheDataFileIsRefused) {
  // Before, `>> f` with f over one piece grew f ahead of its reader until the
  // disk was full; the file size limit ends such a run here.
  const std::string data(100 * 1024, 'd');
  const std::string file = File("f", data);
  for (std::string command : {"$C rc4 --pass-file \"$P\" \"$F\" >> \"$F\"",
                              "$C gost --pass-file \"$P\" < \"$F\" >> \"$F\"",
                              "$C gost --pass-file \"$P\" \"$F\" 1<> \"$F\""}) {
    SCOPED_TRACE(command);
    const Outcome run = Shell("ulimit -f 4096; F=" + file + "; " + command, passFile_);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("input file is output file"), std::string::npos) << run.err;
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), data);
  }
  // Another file, or a pipe, is no such case.
  const Outcome other =
      Shell("F=" + file + "; $C rc4 --pass-file \"$P\" \"$F\" > \"$F.out\"", passFile_);
  EXPECT_EQ(other.status, 0) << other.err;
}

TEST_F(CloakcryptTest, ACoreDumpHoldsNoSecret) {
  // With cores allowed, a SIGQUIT while the key is held wrote it to ./core,
  // with the plain text.
  const std::string fifo = dir_ + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    // As a shell does with `ulimit -c unlimited`, and SIGQUIT as at a terminal.
    rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CORE, &unlimited);
    signal(SIGQUIT, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (chdir(dir_.c_str()) != 0) _exit(126);
    dup2(out[1], 1);
    close(out[0]);
    execl(kBinary.c_str(), "cloakcrypt", "gost", "--pass-file", passFile_.c_str(), fifo.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  const int feed = open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(feed, 0);
  // One whole piece through, so the key is in use, and then the process waits.
  const std::string plain(64 * 1024, 'p');
  ASSERT_EQ(write(feed, plain.data(), plain.size()), static_cast<ssize_t>(plain.size()));
  std::size_t got = 0;
  char buffer[4096];
  for (ssize_t n; got < plain.size() && (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    got += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(got, plain.size());
  kill(pid, SIGQUIT);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  close(feed);
  close(out[0]);
  ASSERT_TRUE(WIFSIGNALED(wstatus));
  EXPECT_EQ(WTERMSIG(wstatus), SIGQUIT);
  EXPECT_FALSE(WCOREDUMP(wstatus));
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    EXPECT_EQ(entry.path().filename().string().rfind("core", 0), std::string::npos) << entry.path();
  }
}

// ---------------------------------------------------------------------------
// The prompt, on a pseudo-terminal that is the program's controlling terminal.

class TerminalTest : public testing_pty::PseudoTerminalTest {
 protected:
  void SetUp() override {
    PseudoTerminalTest::SetUp();
    ASSERT_EQ(pipe(out_), 0);
  }
  void TearDown() override {
    PseudoTerminalTest::TearDown();
    for (int& fd : out_) {
      if (fd >= 0) close(fd);
      fd = -1;
    }
  }

  // Starts cloakcrypt with the terminal as standard input and error, and
  // standard output on a pipe.
  pid_t Start(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
      setsid();
      const int tty = open(slaveName_.c_str(), O_RDWR);  // the controlling terminal
      dup2(tty, 0);
      dup2(out_[1], 1);
      dup2(tty, 2);
      std::vector<char*> argv = {const_cast<char*>("cloakcrypt")};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(kBinary.c_str(), argv.data());
      _exit(127);
    }
    close(out_[1]);
    out_[1] = -1;
    return pid;
  }

  std::string ReadOut() {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out_[0], buffer, sizeof buffer)) > 0) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  int out_[2] = {-1, -1};
};

TEST_F(TerminalTest, AsksForThePassPhraseWithoutEcho) {
  ASSERT_TRUE(EchoIsOn());
  const pid_t pid = Start({"gost", "--hex", "--text", std::string(kText)});
  ASSERT_NE(Screen("Pass phrase: ").find("Pass phrase: "), std::string::npos) << screen_;
  const std::string typed = std::string(kPhrase) + "\n";
  ASSERT_EQ(write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  // Encryption asks a second time.
  ASSERT_NE(Screen("Pass phrase again: ").find("Pass phrase again: "), std::string::npos)
      << screen_;
  ASSERT_EQ(write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const std::string out = ReadOut();
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  EXPECT_EQ(Status(wstatus), 0);
  EXPECT_EQ(out, ToHex(Expected("gost", kPhrase, AsBytes(kText))) + "\n");
  Screen("never", 300);
  EXPECT_EQ(screen_.find("SECRET"), std::string::npos) << screen_;
  EXPECT_TRUE(EchoIsOn());
}

TEST_F(TerminalTest, AnInterruptGivesTheEchoBack) {
  const pid_t pid = Start({"rc4", "--text", "x"});
  ASSERT_NE(Screen("Pass phrase: ").find("Pass phrase: "), std::string::npos) << screen_;
  ASSERT_FALSE(EchoIsOn());
  write(master_, "MY_SEC", 6);  // half typed
  kill(pid, SIGINT);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  EXPECT_EQ(Status(wstatus), 128 + SIGINT);
  EXPECT_TRUE(EchoIsOn());
  EXPECT_EQ(ReadOut(), "");
}

TEST_F(TerminalTest, AStopSignalAsksAgain) {
  // The program is alone in its process group here, which a stop signal does
  // not stop; it still has to give the echo back and then ask again.
  const pid_t pid = Start({"rc4", "-d", "--hex", "--text", std::string(kText)});
  ASSERT_NE(Screen("Pass phrase: ").find("Pass phrase: "), std::string::npos) << screen_;
  write(master_, "wrong", 5);
  kill(pid, SIGTSTP);
  const auto second = [this] {
    const std::size_t first = screen_.find("Pass phrase: ");
    return first != std::string::npos &&
           screen_.find("Pass phrase: ", first + 1) != std::string::npos;
  };
  for (int n = 0; n < 200 && !second(); ++n) Screen("never", 100);
  ASSERT_TRUE(second()) << screen_;
  EXPECT_FALSE(EchoIsOn());
  const std::string typed = std::string(kPhrase) + "\n";
  ASSERT_EQ(write(master_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  const std::string out = ReadOut();
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  EXPECT_EQ(Status(wstatus), 0);
  EXPECT_EQ(out, ToHex(Expected("rc4", kPhrase, AsBytes(kText))) + "\n");  // "wrong" was dropped
  EXPECT_TRUE(EchoIsOn());
}

TEST_F(TerminalTest, EndOfInputWithNothingTypedIsNoPassPhrase) {
  const pid_t pid = Start({"rc4", "--text", "x"});
  ASSERT_NE(Screen("Pass phrase: ").find("Pass phrase: "), std::string::npos) << screen_;
  write(master_, "\x04", 1);  // Ctrl-D
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  EXPECT_EQ(Status(wstatus), 2);
  EXPECT_NE(Screen("entered").find("no pass phrase was entered"), std::string::npos) << screen_;
  EXPECT_TRUE(EchoIsOn());
}

TEST_F(TerminalTest, DecryptionAsksOnceAndEncryptionStopsOnAMismatchOrAnEmptyPhrase) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> typed;  // one line per prompt
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"rc4", "-d", "--hex", "--text", "x"}, {"MY_SECRET_PHRASE_X!"}, 0, ""},
      {{"rc4", "--hex", "--text", "x"},
       {"MY_SECRET_PHRASE_X!", "MY_SECRET_PHRASE_Y!"},
       2,
       "the two pass phrases differ"},
      {{"rc4", "--hex", "--text", "x"}, {"", ""}, 2, "the pass phrase is empty"},
      {{"rc4", "-d", "--hex", "--text", "x"}, {""}, 2, "the pass phrase is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.size());
    TearDown();  // a fresh terminal for each case
    SetUp();
    const pid_t pid = Start(c.args);
    std::size_t shown = 0;
    for (const auto& line : c.typed) {
      const std::string prompt = shown == 0 ? "Pass phrase: " : "Pass phrase again: ";
      ASSERT_NE(Screen(prompt).find(prompt), std::string::npos) << screen_;
      shown = screen_.size();
      const std::string typed = line + "\n";
      write(master_, typed.data(), typed.size());
    }
    const std::string out = ReadOut();
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    EXPECT_EQ(Status(wstatus), c.status);
    if (c.status == 0) {
      EXPECT_EQ(out, ToHex(Expected("rc4", kPhrase, AsBytes("x"))) + "\n");
      Screen("never", 300);
      EXPECT_EQ(screen_.find("again"), std::string::npos) << screen_;
    } else {
      EXPECT_EQ(out, "");
      EXPECT_NE(Screen(c.says).find(c.says), std::string::npos) << screen_;
    }
    EXPECT_EQ(screen_.find("SECRET"), std::string::npos) << screen_;
    EXPECT_TRUE(EchoIsOn());
  }
}

}  // namespace
