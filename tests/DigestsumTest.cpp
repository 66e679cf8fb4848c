// digestsum driven as a process: its output forms, its agreement with an
// independent implementation on files, --check, and its errors.
#include <openssl/evp.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

#include <gtest/gtest.h>

#include "DigestsumFixture.h"
#include "RunProcess.h"
#include "apps/digestsum/SumFile.h"
#include "hashes/DigestSet.h"

namespace {

namespace fs = std::filesystem;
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
      {{"-a", "sha1", "--text", "abc"}, "", sha1 + "  \"abc\"\n"},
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

TEST_F(Digestsum, WithoutAlgorithmEveryDigestInDisplayOrder) {
  Write("data", "The quick brown fox");
  const Result r = Run({"data"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string expected;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    expected += std::string(algorithm.label) +
                " (data) = " + OurHex(algorithm, "The quick brown fox") + "\n";
  }
  EXPECT_EQ(r.out, expected);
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
  const Result r = Run({"-a", "sha256", "--text", "Тест"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, OpenSslHex("SHA256", bytes) + "  \"Тест\"\n");

  const Result bad = Run({"-a", "sha256", "--text", "日本", "--text", "ok"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "digestsum: --text: character U+65E5 at byte 0 has no Windows-1251 code\n");
  EXPECT_EQ(bad.out, OpenSslHex("SHA256", "ok") + "  \"ok\"\n");  // the others are still done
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

TEST_F(Digestsum, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {{"-a", "crc32"},  {"--bogus"},
                                                       {"-a"},           {"-c", "--text", "x"},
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
  for (const char* name : {"haval", "md4", "md5", "ripemd128", "ripemd160", "sha1", "sha256",
                           "sha384", "sha512", "tiger"}) {
    EXPECT_NE(chosen.out.find(std::string(" ") + name + "="), std::string::npos) << chosen.out;
  }
  ASSERT_EQ(setenv("DIGESTPAD_CPU", "portable", 1), 0);
  const Result portable = Run({"--version"});
  unsetenv("DIGESTPAD_CPU");
  EXPECT_NE(portable.out.find("compressions: haval=portable md4=portable md5=portable "
                              "ripemd128=portable ripemd160=portable sha1=portable "
                              "sha256=portable sha384=portable sha512=portable tiger=portable\n"),
            std::string::npos)
      << portable.out;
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
  };
  for (const auto& [tag, name] : cases) {
    EXPECT_EQ(digestsum::AlgorithmForTag(tag), hashes::FindAlgorithm(name)) << tag;
  }
  for (const char* bad : {"", "SHA3-256", "CRC32", "SHA 256", "SHA256("}) {
    EXPECT_EQ(digestsum::AlgorithmForTag(bad), nullptr) << bad;
  }
}

// The family's own tags, labels and length defaults read back as their algorithm.
TEST(SumFile, EveryTagOfTheFamilyNamesItsAlgorithm) {
  std::map<std::size_t, int> defaults;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    EXPECT_EQ(digestsum::AlgorithmForTag(algorithm.label), &algorithm) << algorithm.label;
    for (std::string_view tag : algorithm.tags) {
      EXPECT_EQ(digestsum::AlgorithmForTag(tag), &algorithm) << tag;
    }
    if (algorithm.defaultForLength) ++defaults[algorithm.digestSize];
    const std::string hex(2 * algorithm.digestSize, 'a');
    const auto parsed = digestsum::ParseCheckLine(hex + "  x", {});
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
       {h, h + " ", h + "  ", h + " x", h.substr(1) + "  x", h + "0  x", "SHA256 (x) = " + h + "0",
        "SHA256 (x) " + h, "SHA256 x) = " + h, "\\" + h + "  bad\\escape", "SHA1 (x) = " + h}) {
    EXPECT_FALSE(digestsum::ParseCheckLine(line, {})) << line;
  }
  const auto* sha1 = hashes::FindAlgorithm("sha1");
  const hashes::DigestAlgorithm* const onlySha1[] = {sha1};
  EXPECT_FALSE(digestsum::ParseCheckLine("SHA256 (x) = " + h, onlySha1));  // not asked for
  const auto parsed = digestsum::ParseCheckLine("SHA256 (a (b) = c) = " + h, {});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->name, "a (b) = c");
}

}  // namespace
