// digestsum driven as a process: its output forms, its agreement with an
// independent implementation on files, --check, and its errors.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <span>

#include <gtest/gtest.h>

#include "DigestsumFixture.h"
#include "RunProcess.h"
#include "checksums/SumFile.h"
#include "hashes/DigestSet.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using testing_process::Result;

std::string OpenSslHex(const char* name, const std::string& data, bool lower = false) {
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), out, &size, md, nullptr);
  EVP_MD_free(md);
  std::string hex = hashes::DigestToHex(out, size);
  if (lower) {
    for (char& c : hex) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return hex;
}

std::string OurHex(const hashes::DigestAlgorithm& algorithm, const std::string& data) {
  auto hash = algorithm.create();
  hash.ref.Init();
  hash.ref.Update(reinterpret_cast<const std::uint8_t*>(data.data()),
                  static_cast<std::uint32_t>(data.size()));
  hashes::Digest digest(algorithm.digestSize);
  hash.ref.Final(digest.data());
  return hashes::DigestToHex(digest);
}

using Digestsum = testing_process::DigestsumFixture;

TEST_F(Digestsum, OutputForms) {
  Write("abc", "abc");
  const std::string sha1 = "A9993E364706816ABA3E25717850C26C9CD0D89D";
  const std::string sha256 = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {{"-a", "sha256", "abc"}, "", sha256 + "  abc\n"},
      {{"--algorithm=SHA1", "abc"}, "", sha1 + "  abc\n"},
      {{"-asha1", "--tag", "abc"}, "", "SHA1 (abc) = " + sha1 + "\n"},
      {{"-a", "sha1,sha256", "abc"},
       "",
       "SHA1 (abc) = " + sha1 + "\nSHA256 (abc) = " + sha256 + "\n"},
      {{"-a", "sha256,sha1", "--lower", "abc"},
       "",
       "SHA256 (abc) = " + OpenSslHex("SHA256", "abc", true) +
           "\nSHA1 (abc) = " + OpenSslHex("SHA1", "abc", true) + "\n"},
      {{"-a", "sha1"}, "abc", sha1 + "  -\n"},
      {{"-a", "sha1", "-", "abc"}, "abc", sha1 + "  -\n" + sha1 + "  abc\n"},
      {{"-a", "sha1", "--message", "abc"}, "", sha1 + "  \"abc\"\n"},
      {{"-a", "sha1", "-mabc"}, "", sha1 + "  \"abc\"\n"},
      // -t, --text, -b, --binary as coreutils takes them: the last holds, and
      // binary mode marks the name with '*' (before, -b changed nothing).
      {{"-a", "sha1", "--text", "abc"}, "", sha1 + "  abc\n"},
      {{"-a", "sha1", "-t", "-b", "--binary", "abc"}, "", sha1 + " *abc\n"},
      {{"-a", "sha1", "-b", "-t", "abc"}, "", sha1 + "  abc\n"},
      {{"-ba", "sha1", "-"}, "abc", sha1 + " *-\n"},
      {{"-b", "--tag", "-asha1", "abc"}, "", "SHA1 (abc) = " + sha1 + "\n"},
      // -z: NUL-ended lines, names as they are (before, -z was refused).
      {{"-za", "sha1", "abc"}, "", sha1 + "  abc\0"s},
      {{"-a", "sha1,md5", "-z", "--message", "a\nb\\"},
       "",
       "SHA1 (\"a\nb\\\") = " + OpenSslHex("SHA1", "a\nb\\") + "\0MD5 (\"a\nb\\\") = "s +
           OpenSslHex("MD5", "a\nb\\") + "\0"s},
      {{"-a", "sha1", "--", "-a"}, "", ""},  // after "--" every word is a file name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const Result r = Run(c.args, c.input);
    if (c.out.empty()) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("-a: No such file"), std::string::npos);
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
  }
}

// Without -a the ten, as they always were; "-a all" the whole family.
TEST_F(Digestsum, WithoutAlgorithmTheTenInDisplayOrderAndAllTheWholeFamily) {
  Write("data", "The quick brown fox");
  const auto lines = [&](std::span<const hashes::DigestAlgorithm> algorithms) {
    std::string expected;
    for (const auto& algorithm : algorithms) {
      expected += std::string(algorithm.label) +
                  " (data) = " + OurHex(algorithm, "The quick brown fox") + "\n";
    }
    return expected;
  };
  const Result r = Run({"data"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& algorithm : hashes::DefaultSet()) EXPECT_FALSE(algorithm.extra);
  EXPECT_EQ(r.out, lines(hashes::DefaultSet()));
  const Result all = Run({"-a", "all", "data"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.out, lines(hashes::DisplayOrder()));
}

TEST_F(Digestsum, AgreesWithOpenSslOnFilesOfAnyLength) {
  std::mt19937 rng(5);
  std::vector<std::string> args = {"-a", "sha256"};
  std::string expected;
  for (std::size_t size : {0, 1, 63, 64, 4095, 4096, 65535, 65536, 65537, 300001}) {
    std::string content(size, '\0');
    for (char& c : content) c = static_cast<char>(rng());
    args.push_back(Write("f" + std::to_string(size), content));
    expected += OpenSslHex("SHA256", content) + "  " + args.back() + "\n";
  }
  const Result r = Run(args);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, expected);
  args[1] = "sha1";
  EXPECT_EQ(Run(args).out.substr(0, 42), OpenSslHex("SHA1", "") + "  ");
}

TEST_F(Digestsum, TextIsHashedAsItsWindows1251Bytes) {
  // "Тест" in Windows-1251
  const std::string bytes = "\xD2\xE5\xF1\xF2";
  const Result r = Run({"-a", "sha256", "--message", "Тест"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, OpenSslHex("SHA256", bytes) + "  \"Тест\"\n");
  EXPECT_EQ(Run({"-a", "sha256", "--encoding=cp1251", "-m", "Тест"}).out, r.out);

  const Result bad = Run({"-a", "sha256", "-m", "日本", "--message", "ok"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "digestsum: --message: character U+65E5 at byte 0 has no Windows-1251 code\n");
  EXPECT_EQ(bad.out, OpenSslHex("SHA256", "ok") + "  \"ok\"\n");  // the others are still done
}

TEST_F(Digestsum, Utf8MessagesAreHashedAsGiven) {
  for (std::vector<std::string> args : {std::vector<std::string>{"--encoding", "utf-8"},
                                        std::vector<std::string>{"--encoding=UTF8"}}) {
    args.insert(args.end(), {"-a", "sha256", "-m", "Тест", "-m", "日本"});
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, OpenSslHex("SHA256", "Тест") + "  \"Тест\"\n" + OpenSslHex("SHA256", "日本") +
                         "  \"日本\"\n");
  }
  const Result bad = Run({"--encoding", "koi8-r", "-m", "x"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("unknown encoding 'koi8-r' (cp1251 or utf-8)"), std::string::npos);
}

TEST_F(Digestsum, UnreadableInputsAreReportedAndTheRestDone) {
  Write("good", "abc");
  fs::create_directory(dir_ / "folder");
  const Result r = Run({"-a", "sha1", "missing", "folder", "good"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "digestsum: missing: No such file or directory\n"
            "digestsum: folder: Is a directory\n");
  EXPECT_EQ(r.out, OpenSslHex("SHA1", "abc") + "  good\n");
}

TEST_F(Digestsum, PseudoFilesAreReadToTheirEnd) {
  // Their sizes are no promise: /proc shows 0, /sys 4096. Before, both were
  // "file changed while it was read".
  std::vector<std::string> files;
  std::string list;
  for (const char* path :
       {"/proc/version", "/proc/sys/kernel/ostype", "/sys/devices/system/cpu/online"}) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    const std::string content{std::istreambuf_iterator<char>(in), {}};
    files.push_back(path);
    list += OpenSslHex("SHA256", content) + "  " + path + "\n";
  }
  if (files.empty()) GTEST_SKIP() << "no /proc or /sys here";
  std::vector<std::string> args = {"-a", "sha256"};
  args.insert(args.end(), files.begin(), files.end());
  const Result r = Run(args);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, list);
  Write("list", list);
  const Result check = Run({"-c", "--quiet", "list"});
  EXPECT_EQ(check.status, 0) << check.err << check.out;
  EXPECT_EQ(check.out, "");
}

TEST_F(Digestsum, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {{"-a", "crc32"},  {"--bogus"},
                                                       {"-a"},           {"-c", "--message", "x"},
                                                       {"--quiet", "x"}, {"-c", "--tag"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args[0]);
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("Try 'digestsum --help'"), std::string::npos) << r.err;
  }
  EXPECT_NE(Run({"-a", "crc32"}).err.find("unknown algorithm 'crc32' (known: "), std::string::npos);
  const Result help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: digestsum"), std::string::npos);
  const Result version = Run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("digestsum (Digestpad) ", 0), 0u);
}

// --version names the compression chosen for each digest; DIGESTPAD_CPU=portable
// (inherited by the child) makes every one the portable code.
TEST_F(Digestsum, VersionNamesTheCompressionOfEveryDigest) {
  const Result chosen = Run({"--version"});
  EXPECT_EQ(chosen.status, 0);
  std::string allPortable = "compressions:";
  for (const auto& algorithm : hashes::DisplayOrder()) {
    const std::string name(algorithm.name);
    EXPECT_NE(chosen.out.find(" " + name + "="), std::string::npos) << chosen.out;
    allPortable += " " + name + "=portable";
  }
  ASSERT_EQ(setenv("DIGESTPAD_CPU", "portable", 1), 0);
  const Result portable = Run({"--version"});
  unsetenv("DIGESTPAD_CPU");
  EXPECT_NE(portable.out.find(allPortable + "\n"), std::string::npos) << portable.out;
  // The fused compressions the road may take: none with the portable code.
  EXPECT_NE(chosen.out.find("\nfused: "), std::string::npos) << chosen.out;
  EXPECT_NE(portable.out.find("\nfused: none\n"), std::string::npos) << portable.out;
}

TEST_F(Digestsum, CheckAcceptsTheFormsOfOtherTools) {
  Write("a", "abc");
  Write("b c", "");
  const std::string a256 = OpenSslHex("SHA256", "abc");
  const std::string a1 = OpenSslHex("SHA1", "abc", true);
  const std::string e256 = OpenSslHex("SHA256", "", true);
  Write("sums",
        a256 + "  a\n" +                     // GNU, uppercase
            e256 + " *b c\n" +               // GNU binary flag, name with a blank
            "  " + a1 + "  a\n" +            // leading blanks
            "SHA256 (a) = " + a256 + "\n" +  // BSD
            "SHA2-256(a)= " + a256 + "\n" +  // OpenSSL 3
            "SHA-256 (b c) = " + e256 + "\n" + "SHA1(a)=" + a1 +
            "\r\n");  // no blanks, DOS line end
  const Result r = Run({"-c", "sums"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "a: OK\nb c: OK\na: OK\na: OK\na: OK\nb c: OK\na: OK\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Digestsum, CheckReportsFailuresAsCoreutilsDoes) {
  Write("good", "abc");
  Write("bad", "abd");
  const std::string sums = OpenSslHex("SHA1", "abc") + "  good\n" + OpenSslHex("SHA1", "abc") +
                           "  bad\n" + OpenSslHex("SHA1", "abc") + "  gone\n" + "not a line\n";
  Write("sums", sums);
  const Result r = Run({"-c", "sums"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "good: OK\nbad: FAILED\ngone: FAILED open or read\n");
  EXPECT_EQ(r.err,
            "digestsum: gone: No such file or directory\n"
            "digestsum: WARNING: 1 line is improperly formatted\n"
            "digestsum: WARNING: 1 listed file could not be read\n"
            "digestsum: WARNING: 1 computed checksum did NOT match\n");

  const Result quiet = Run({"-c", "--quiet", "-"}, sums);  // the list from standard input
  EXPECT_EQ(quiet.out, "bad: FAILED\ngone: FAILED open or read\n");

  const Result status = Run({"-c", "--status", "sums"});
  EXPECT_EQ(status.status, 1);
  EXPECT_EQ(status.out, "");

  const std::string fine = OpenSslHex("SHA1", "abc") + "  good\n" + "junk\n";
  Write("fine", fine);
  EXPECT_EQ(Run({"-c", "fine"}).status, 0);
  EXPECT_EQ(Run({"-c", "--strict", "fine"}).status, 1);
  const Result warn = Run({"-c", "-w", "fine"});
  EXPECT_NE(warn.err.find("digestsum: fine: 2: improperly formatted checksum line\n"),
            std::string::npos);

  Write("missing", OpenSslHex("SHA1", "abc") + "  gone\n" + OpenSslHex("SHA1", "abc") + "  good\n");
  const Result ignore = Run({"-c", "--ignore-missing", "missing"});
  EXPECT_EQ(ignore.status, 0);
  EXPECT_EQ(ignore.out, "good: OK\n");
  Write("onlymissing", OpenSslHex("SHA1", "abc") + "  gone\n");
  const Result none = Run({"-c", "--ignore-missing", "onlymissing"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.err, "digestsum: onlymissing: no file was verified\n");
  // --status says nothing of it, as sha256sum (before, the message came all the same).
  const Result silent = Run({"-c", "--status", "--ignore-missing", "onlymissing"});
  EXPECT_EQ(silent.status, 1);
  EXPECT_EQ(silent.out + silent.err, "");

  Write("empty", "no digest here\n");
  const Result empty = Run({"-c", "empty"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "digestsum: empty: no properly formatted checksum lines found\n");
  EXPECT_EQ(Run({"-c", "nosuchlist"}).err, "digestsum: nosuchlist: No such file or directory\n");
}

TEST_F(Digestsum, NamesWithBackslashOrNewlineAreEscapedBothWays) {
  Write("back\\slash", "1");
  Write("new\nline", "2");
  const Result r = Run({"-a", "sha1", "back\\slash", "new\nline"});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\\" + OpenSslHex("SHA1", "1") + "  back\\\\slash\n\\" +
                       OpenSslHex("SHA1", "2") + "  new\\nline\n");
  const Result tagged = Run({"-a", "sha1", "--tag", "new\nline"});
  EXPECT_EQ(tagged.out, "\\SHA1 (new\\nline) = " + OpenSslHex("SHA1", "2") + "\n");

  Write("sums", r.out + tagged.out);
  const Result check = Run({"-c", "sums"});
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "back\\slash: OK\n\\new\\nline: OK\n\\new\\nline: OK\n");

  // A carriage return is escaped in a digest line, and a check result shows it
  // as coreutils 9.1 does: as it is (before, "\\cr\\rx: OK").
  Write("cr\rx", "3");
  const Result cr = Run({"-a", "sha1", "cr\rx", "back\\slash"});
  EXPECT_EQ(cr.out, "\\" + OpenSslHex("SHA1", "3") + "  cr\\rx\n\\" + OpenSslHex("SHA1", "1") +
                        "  back\\\\slash\n");
  Write("sums", cr.out);
  const Result crCheck = Run({"-c", "sums"});
  EXPECT_EQ(crCheck.status, 0) << crCheck.err;
  EXPECT_EQ(crCheck.out, "cr\rx: OK\nback\\slash: OK\n");
  // -z writes every name as it is.
  EXPECT_EQ(Run({"-z", "-a", "sha1", "cr\rx", "new\nline"}).out,
            OpenSslHex("SHA1", "3") + "  cr\rx\0"s + OpenSslHex("SHA1", "2") + "  new\nline\0"s);
}

TEST_F(Digestsum, AListOnAClosedStandardInputSaysWhy) {
  // Before: "'standard input': read error", and no reason.
  const Result r = testing_process::Run("/bin/sh", {"-c", "\"$0\" -c - <&-", Program()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "digestsum: 'standard input': read error: Bad file descriptor\n");
}

TEST_F(Digestsum, AListOnStandardInputCannotHashStandardInput) {
  Write("good", "abc");
  // Before, the "-" entry took the rest of standard input as its data.
  const std::string list =
      OpenSslHex("SHA256", "") + "  -\n" + OpenSslHex("SHA256", "abc") + "  good\n";
  const Result r = Run({"-c", "-"}, list);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "good: OK\n");
  EXPECT_EQ(r.err, "digestsum: WARNING: 1 line is improperly formatted\n");
  const Result warn = Run({"-c", "-w", "--strict"}, list);
  EXPECT_EQ(warn.status, 1);
  EXPECT_NE(warn.err.find("'standard input': 1: improperly formatted checksum line"),
            std::string::npos)
      << warn.err;
  // From a list in a file, "-" is standard input, as in coreutils.
  Write("list", OpenSslHex("SHA256", "data") + "  -\n");
  EXPECT_EQ(Run({"-c", "list"}, "data").out, "-: OK\n");
}

TEST_F(Digestsum, OurOwnUntaggedListsOfEveryAlgorithmCheck) {
  Write("f", "The quick brown fox");
  Write("g", "jumps");
  for (const auto& algorithm : hashes::DisplayOrder()) {
    const std::string name(algorithm.name);
    SCOPED_TRACE(name);
    const Result sums = Run({"-a", name, "f", "g"});
    ASSERT_EQ(sums.status, 0);
    Write("list", sums.out);
    const Result check = Run({"-c", "list"});
    EXPECT_EQ(check.status, 0) << check.err;
    // The algorithm is named where the length alone would have said another: the
    // default of its length (md4, ripemd128: md5; ripemd160: sha1; haval: sha256),
    // or the first in display order (sha3-384: sha384; blake2b: sha512).
    const auto byLength =
        checksums::ParseCheckLine(std::string(2 * algorithm.digestSize, 'a') + "  x", {});
    ASSERT_TRUE(byLength);
    const bool shared = byLength->algorithm != &algorithm;
    const std::string ok = shared ? ": OK (" + std::string(algorithm.label) + ")\n" : ": OK\n";
    EXPECT_EQ(check.out, "f" + ok + "g" + ok);
    // As rhash reads them, a list's name tells its algorithm.
    Write("sums." + name, sums.out);
    EXPECT_EQ(Run({"-c", "sums." + name}).out, "f: OK\ng: OK\n");
  }
  Write("SHA256SUMS", OpenSslHex("SHA256", "jumps") + "  g\n" + OpenSslHex("SHA1", "jumps") +
                          "  g\n" + "SHA1 (g) = " + OpenSslHex("SHA1", "jumps") + "\n");
  const Result named = Run({"-c", "-w", "SHA256SUMS"});
  EXPECT_EQ(named.status, 0);
  EXPECT_EQ(named.out, "g: OK\ng: OK\n");  // the tagged line names its own
  EXPECT_NE(named.err.find("SHA256SUMS: 2: improperly formatted SHA256 checksum line"),
            std::string::npos)
      << named.err;
  // A wrong digest of a shared length fails against every candidate.
  Write("wrong", std::string(32, 'A') + "  f\n");
  const Result wrong = Run({"-c", "wrong"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_EQ(wrong.out, "f: FAILED\n");
}

TEST_F(Digestsum, CheckTakesBsdReversedLinesBlanksAndComments) {
  Write("a", "abc");
  const std::string h = OpenSslHex("SHA256", "abc", true);
  // A list in one form or the other, the first untagged line telling which.
  const std::string reversed = "# made by hand\n\n" + h + " a\n" + h + "\ta\n   \n\t# indented\n";
  const std::string gnu =
      "# made by hand\n\n" + h + "  a\n\t# indented\n" + h + "  a\0ignored\n"s + h + " *a\r\n";
  for (const std::string& list : {reversed, gnu}) {
    Write("list", list);
    for (std::vector<std::string> args : {std::vector<std::string>{"-c", "list"},
                                          std::vector<std::string>{"-c", "--strict", "list"},
                                          std::vector<std::string>{"-c", "-w", "list"}}) {
      const Result r = Run(args);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, list == gnu ? "a: OK\na: OK\na: OK\n" : "a: OK\na: OK\n");
      EXPECT_EQ(r.err, "");
    }
  }
}

// As coreutils reads a list from `md5 -r`: its first untagged line tells its
// form, and the names of a reversed list may start with '*' or a space, or be
// one space. Before, each line was read alone: "HEX *c" checked c, and with
// *c tampered and a clean c beside it, the check said "c: OK", status 0.
TEST_F(Digestsum, TheFirstLineTellsTheFormOfAList) {
  const auto hex = [](const std::string& text) { return OpenSslHex("MD5", text, true); };
  Write("a", "abc");
  Write("c", "c");
  Write("*c", "tampered");
  Write(" ", "y");
  const struct {
    std::string list, out;
    int status;
    std::string err;
  } cases[] = {
      {hex("abc") + " a\n" + hex("c") + " *c\n", "a: OK\n*c: FAILED\n", 1,
       "digestsum: WARNING: 1 computed checksum did NOT match\n"},
      {hex("abc") + " a\n" + hex("y") + "  \n", "a: OK\n : OK\n", 0, ""},
      {hex("y") + "  \n", " : OK\n", 0, ""},
      // A GNU line in a reversed list names a file with a leading space...
      {"MD5 (a) = " + hex("abc") + "\n" + hex("c") + "\tc\n" + hex("abc") + "  a\n",
       "a: OK\nc: OK\n a: FAILED open or read\n", 1,
       "digestsum: ' a': No such file or directory\n"
       "digestsum: WARNING: 1 listed file could not be read\n"},
      // ...and a reversed line in a GNU list is improper.
      {"junk\n" + hex("abc") + "  a\n" + hex("c") + " c\n" + hex("c") + " *c\n", "a: OK\nc: OK\n",
       0, "digestsum: WARNING: 2 lines are improperly formatted\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    Write("list.md5", c.list);
    for (const char* jobs : {"-j1", "-j4"}) {
      const Result r = Run({"-c", jobs, "list.md5"});
      EXPECT_EQ(r.status, c.status) << r.err;
      EXPECT_EQ(r.out, c.out);
      EXPECT_EQ(r.err, c.err);
    }
  }
  // Each list tells its own form (coreutils carries the first list's on to the next).
  Write("reversed", hex("abc") + " a\n");
  Write("gnu", hex("abc") + "  a\n");
  const Result both = Run({"-a", "md5", "-c", "reversed", "gnu"});
  EXPECT_EQ(both.status, 0) << both.err;
  EXPECT_EQ(both.out, "a: OK\na: OK\n");
}

// The statuses and lines of sha256sum -c on the same lists, where coreutils is here.
TEST_F(Digestsum, CheckGivesWhatSha256sumGives) {
  if (!fs::exists("/usr/bin/sha256sum")) GTEST_SKIP() << "no coreutils sha256sum";
  Write("a", "abc");
  Write("b", "abd");
  const std::string h = OpenSslHex("SHA256", "abc", true);
  const std::string lists[] = {
      h + "  a\n",
      h + " a\n" + h + " b\n",
      h + "  a\n" + h + "  b\n" + h + "  gone\n",
      "# comment\n\n" + h + "  a\n",
      "SHA256 (a) = " + h + "\n" + "junk\n",
      h + "  a\0b\n"s,
      "junk\n",
  };
  for (const auto& list : lists) {
    SCOPED_TRACE(list);
    Write("list", list);
    for (const char* extra : {"--quiet", "--strict", "--status"}) {
      const Result theirs =
          testing_process::Run("/usr/bin/sha256sum", {"-c", extra, "list"}, "", dir_.string());
      const Result ours = Run({"-c", extra, "-a", "sha256", "list"});
      EXPECT_EQ(ours.status, theirs.status) << extra << "\n" << theirs.err << ours.err;
      EXPECT_EQ(ours.out, theirs.out) << extra;
    }
  }
}

TEST_F(Digestsum, AWriteErrorIsReportedWithItsCause) {
  Write("big", std::string(200000, 'x'));
  const std::string program = testing_process::Program("apps/digestsum/digestsum");
  for (std::string args : {"--help", "--version", "-a sha1 big", "big big big"}) {
    SCOPED_TRACE(args);
    const Result r = testing_process::Run(
        "/bin/sh", {"-c", "\"$0\" " + args + " > /dev/full", program}, "", dir_.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "digestsum: write error: No space left on device\n");
  }
}

TEST_F(Digestsum, AClosedStandardInputIsReportedAndNeverReused) {
  // Before, the list was opened as descriptor 0, and its "-" entry read the
  // list's own end: the digest of nothing, OK.
  Write("list", OpenSslHex("SHA256", "") + "  -\n");
  const Result r =
      testing_process::Run("/bin/sh", {"-c", "\"$0\" -c list <&-", Program()}, "", dir_.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "-: FAILED open or read\n");
  EXPECT_NE(r.err.find("digestsum: -: Bad file descriptor\n"), std::string::npos) << r.err;
}

TEST_F(Digestsum, NamesAreQuotedInMessagesAsCoreutilsQuotesThem) {
  // Before, only control characters were: "f " showed as "digestsum: f : ...".
  const Result r = Run({"-a", "sha1", "a\nb", "\x1b[31mred", "it's\tx", "f ", "it's", "plain"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,  // as coreutils 9.1 quotes them
            "digestsum: 'a'$'\\n''b': No such file or directory\n"
            "digestsum: ''$'\\033''[31mred': No such file or directory\n"
            "digestsum: 'it'\\''s'$'\\t''x': No such file or directory\n"
            "digestsum: 'f ': No such file or directory\n"
            "digestsum: \"it's\": No such file or directory\n"
            "digestsum: plain: No such file or directory\n");
  Write("list", "\\" + OpenSslHex("SHA1", "") + "  a\\nb\n");
  const Result check = Run({"-c", "list"});
  EXPECT_EQ(check.out, "\\a\\nb: FAILED open or read\n");  // escaped on the output
  EXPECT_NE(check.err.find("digestsum: 'a'$'\\n''b': No such file or directory\n"),
            std::string::npos)
      << check.err;
}

// The parsing details that the process tests above do not reach.
TEST(SumFile, Tags) {
  const std::pair<const char*, const char*> cases[] = {
      {"SHA256", "sha256"},
      {"sha-256", "sha256"},
      {"SHA2-256", "sha256"},
      {"SHA1", "sha1"},
      {"SHA-1", "sha1"},
      {"SHA512", "sha512"},
      {"SHA2-384", "sha384"},
      {"MD5", "md5"},
      {"MD4", "md4"},
      {"RMD160", "ripemd160"},
      {"RIPEMD-160", "ripemd160"},
      {"RipeMD128", "ripemd128"},
      {"RMD128", "ripemd128"},
      {"TIGER", "tiger"},
      {"TIGER192,3", "tiger"},
      {"HAVAL", "haval"},
      {"HAVAL-256/5", "haval"},
      {"HAVAL256,5", "haval"},
      // Past the ten: coreutils' cksum and b2sum, rhash --bsd, OpenSSL.
      {"SHA224", "sha224"},
      {"SHA-224", "sha224"},
      {"SHA2-224", "sha224"},
      {"SHA3-256", "sha3-256"},
      {"sha3-512", "sha3-512"},
      {"BLAKE2b", "blake2b"},
      {"BLAKE2B", "blake2b"},
      {"BLAKE2B-512", "blake2b"},
      {"BLAKE2s", "blake2s"},
      {"BLAKE2S-256", "blake2s"},
      {"GOST94", "gost94"},
      {"GOST", "gost94"},  // rhash before 1.4
      {"GOST94-CRYPTOPRO", "gost94-cryptopro"},
      {"GOST-CRYPTOPRO", "gost94-cryptopro"},
      {"GOST12-256", "streebog256"},
      {"STRIBOG512", "streebog512"},  // libgcrypt's name
  };
  for (const auto& [tag, name] : cases) {
    EXPECT_EQ(checksums::AlgorithmForTag(tag), hashes::FindAlgorithm(name)) << tag;
  }
  // BLAKE2b-256 is b2sum -l 256's: another digest, which the family lacks.
  for (const char* bad : {"", "SHA3-255", "BLAKE2b-256", "CRC32", "SHA 256", "SHA256("}) {
    EXPECT_EQ(checksums::AlgorithmForTag(bad), nullptr) << bad;
  }
}

// The family's own tags, labels and length defaults read back as their algorithm.
TEST(SumFile, EveryTagOfTheFamilyNamesItsAlgorithm) {
  std::map<std::size_t, int> defaults;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    EXPECT_EQ(checksums::AlgorithmForTag(algorithm.label), &algorithm) << algorithm.label;
    for (std::string_view tag : algorithm.tags) {
      EXPECT_EQ(checksums::AlgorithmForTag(tag), &algorithm) << tag;
    }
    if (algorithm.defaultForLength) ++defaults[algorithm.digestSize];
    const std::string hex(2 * algorithm.digestSize, 'a');
    const auto parsed = checksums::ParseCheckLine(hex + "  x", {});
    ASSERT_TRUE(parsed) << algorithm.name;
    if (algorithm.defaultForLength) {
      EXPECT_EQ(parsed->algorithm, &algorithm);
    }
  }
  for (const auto& [size, count] : defaults) EXPECT_EQ(count, 1) << size;
}

TEST(SumFile, MalformedLines) {
  const std::string h = OpenSslHex("SHA256", "");
  for (const std::string& line :
       {h, h + " ", h + "\t", h.substr(1) + "  x", h + "0  x", "SHA256 (x) = " + h + "0",
        "SHA256 (x) " + h, "SHA256 x) = " + h, "\\" + h + "  bad\\escape", "SHA1 (x) = " + h}) {
    EXPECT_FALSE(checksums::ParseCheckLine(line, {})) << line;
  }
  const auto* sha1 = hashes::FindAlgorithm("sha1");
  const hashes::DigestAlgorithm* const onlySha1[] = {sha1};
  EXPECT_FALSE(checksums::ParseCheckLine("SHA256 (x) = " + h, onlySha1));  // not asked for
  const auto parsed = checksums::ParseCheckLine("SHA256 (a (b) = c) = " + h, {});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, "a (b) = c");
}

TEST(SumFile, BlanksBetweenDigestAndNameAsCoreutilsReadsThem) {
  const std::string h = OpenSslHex("SHA256", "");
  const std::pair<std::string, std::string> cases[] = {
      {h + "  x", "x"},
      {h + " *x", "x"},
      {h + " x", "x"},  // BSD -r
      {h + "\tx", "x"},
      {h + "   x", " x"},
      {h + " \tx", "\tx"},
      {h + "  na\0me"s, "na"},  // a name ends at a NUL byte
      {" \t" + h + " x y", "x y"},
      // A name of one character is BSD's reversed form, as coreutils reads it.
      {h + "  ", " "},
      {h + " *", "*"},
  };
  for (const auto& [line, name] : cases) {
    const auto parsed = checksums::ParseCheckLine(line, {});
    ASSERT_TRUE(parsed) << line;
    EXPECT_EQ(parsed->name, name) << line;
    EXPECT_EQ(parsed->algorithm, hashes::FindAlgorithm("sha256"));
  }
  EXPECT_FALSE(checksums::ParseCheckLine("SHA256 (a\0b) = "s + h, {}));
  // In a list, the first untagged line tells the form of the rest.
  using Form = checksums::UntaggedForm;
  Form form = Form::kUndecided;
  EXPECT_TRUE(checksums::ParseCheckLine("SHA256 (x) = " + h, {}, nullptr, &form));
  EXPECT_EQ(form, Form::kUndecided);
  EXPECT_EQ(checksums::ParseCheckLine(h + " *x", {}, nullptr, &form)->name, "x");
  EXPECT_EQ(form, Form::kGnu);
  EXPECT_FALSE(checksums::ParseCheckLine(h + " x", {}, nullptr, &form));
  form = Form::kReversed;
  EXPECT_EQ(checksums::ParseCheckLine(h + " *x", {}, nullptr, &form)->name, "*x");
  EXPECT_EQ(checksums::ParseCheckLine(h + "  x", {}, nullptr, &form)->name, " x");
  form = Form::kUndecided;
  checksums::TellForm("# c\nSHA256 (x) = " + h + "\n" + h + "\tx\n" + h + "  y\n", {}, nullptr,
                      form);
  EXPECT_EQ(form, Form::kReversed);
  for (const char* skipped : {"", "\r", "  \t", "# comment", "  #", "#\r"}) {
    EXPECT_TRUE(checksums::IsCommentOrBlank(skipped)) << skipped;
  }
  EXPECT_FALSE(checksums::IsCommentOrBlank(h + "  #"));
}

TEST(SumFile, AnUntaggedLineMayBeEveryAlgorithmOfItsLength) {
  const auto f = [](const char* name) { return hashes::FindAlgorithm(name); };
  // Each length's candidates: the length's default first, then every other
  // digest of that length in display order.
  std::map<std::size_t, std::vector<const hashes::DigestAlgorithm*>> cases;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    auto& candidates = cases[2 * algorithm.digestSize];
    if (algorithm.defaultForLength)
      candidates.insert(candidates.begin(), &algorithm);
    else
      candidates.push_back(&algorithm);
  }
  for (const auto& [digits, expected] : cases) {
    const auto parsed = checksums::ParseCheckLine(std::string(digits, 'a') + "  x", {});
    ASSERT_TRUE(parsed) << digits;
    std::vector<const hashes::DigestAlgorithm*> got = {parsed->algorithm};
    got.insert(got.end(), parsed->alternatives.begin(), parsed->alternatives.end());
    EXPECT_EQ(got, expected) << digits;
  }
  const auto& md5s = cases.at(32);
  ASSERT_GE(md5s.size(), 3u);
  EXPECT_EQ(md5s[0], f("md5"));
  EXPECT_EQ(md5s[1], f("md4"));
  EXPECT_EQ(md5s[2], f("ripemd128"));
  EXPECT_EQ(cases.at(64).front(), f("sha256"));
  const hashes::DigestAlgorithm* const md4AndSha1[] = {f("md4"), f("sha1")};
  const auto md4 = checksums::ParseCheckLine(std::string(32, 'a') + "  x", md4AndSha1);
  ASSERT_TRUE(md4);
  EXPECT_EQ(md4->algorithm, f("md4"));
  EXPECT_TRUE(md4->alternatives.empty());
}

// rhash's BSD lists of the GOST digests are checked by digestsum, and
// digestsum's tagged lists by rhash, with a Cyrillic name among the files.
TEST_F(Digestsum, RhashReadsOurGostListsAndWeReadItsOwn) {
  const std::string rhash = "/usr/bin/rhash";
  if (!std::filesystem::exists(rhash)) GTEST_SKIP() << "no rhash here";
  Write("\xD0\xA1\xD0\xBA\xD0\xB0\xD0\xB7\xD0\xBA\xD0\xB0.txt", "abc");  // Сказка.txt
  Write("two-blocks", std::string(150, '\xFF'));
  const std::vector<std::string> files = {"\xD0\xA1\xD0\xBA\xD0\xB0\xD0\xB7\xD0\xBA\xD0\xB0.txt",
                                          "two-blocks"};
  std::vector<std::string> args = {"--bsd", "--gost94", "--gost94-cryptopro", "--gost12-256",
                                   "--gost12-512"};
  args.insert(args.end(), files.begin(), files.end());
  const Result theirs = testing_process::Run(rhash, args, "", dir_.string());
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  Write("theirs.txt", theirs.out);
  const Result checked = Run({"-c", "theirs.txt"});
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_EQ(std::count(checked.out.begin(), checked.out.end(), '\n'), 8) << checked.out;
  EXPECT_EQ(checked.out.find("FAILED"), std::string::npos) << checked.out;

  std::vector<std::string> ours = {"--tag", "-a",
                                   "gost94,gost94-cryptopro,streebog256,streebog512"};
  ours.insert(ours.end(), files.begin(), files.end());
  const Result written = Run(ours);
  ASSERT_EQ(written.status, 0) << written.err;
  Write("ours.txt", written.out);
  const Result back = testing_process::Run(rhash, {"-c", "ours.txt"}, "", dir_.string());
  EXPECT_EQ(back.status, 0) << back.out << back.err;
  EXPECT_NE(back.out.find("Everything OK"), std::string::npos) << back.out;
}

TEST(SumFile, ListNamesTellTheAlgorithm) {
  const std::pair<const char*, const char*> cases[] = {
      {"l.md4", "md4"},
      {"dir/x.MD5", "md5"},
      {"MD5SUMS", "md5"},
      {"a/SHA256SUMS", "sha256"},
      {"sums.sha256", "sha256"},
      {"f.sha512", "sha512"},
      {"f.rmd160", "ripemd160"},
      {"f.ripemd128", "ripemd128"},
      {"f.haval", "haval"},
      {"f.tiger", "tiger"},
      {"SHA1SUMS", "sha1"},
      {"f.gost94", "gost94"},
      {"f.gost94-cryptopro", "gost94-cryptopro"},
      {"f.streebog256", "streebog256"},
      {"f.gost12-256", "streebog256"},
      {"f.streebog512", "streebog512"},
  };
  for (const auto& [name, algorithm] : cases) {
    EXPECT_EQ(checksums::AlgorithmForListName(name), hashes::FindAlgorithm(algorithm)) << name;
  }
  for (const char* none : {"sums", "list.txt", ".md5", "md5", "-", "CHECKSUMS", "sha256/list"}) {
    EXPECT_EQ(checksums::AlgorithmForListName(none), nullptr) << none;
  }
  // The name's algorithm is that of untagged lines; a tagged line names its own.
  const auto* md4 = hashes::FindAlgorithm("md4");
  const auto untagged = checksums::ParseCheckLine(std::string(32, 'a') + "  x", {}, md4);
  ASSERT_TRUE(untagged);
  EXPECT_EQ(untagged->algorithm, md4);
  EXPECT_TRUE(untagged->alternatives.empty());
  EXPECT_FALSE(checksums::ParseCheckLine(std::string(40, 'a') + "  x", {}, md4));
  const auto tagged = checksums::ParseCheckLine("SHA1 (x) = " + std::string(40, 'a'), {}, md4);
  ASSERT_TRUE(tagged);
  EXPECT_EQ(tagged->algorithm, hashes::FindAlgorithm("sha1"));
  const hashes::DigestAlgorithm* const sha1[] = {hashes::FindAlgorithm("sha1")};
  EXPECT_EQ(checksums::ImproperLine(sha1), "improperly formatted SHA1 checksum line");
  EXPECT_EQ(checksums::ImproperLine({}), "improperly formatted checksum line");
}

}  // namespace
