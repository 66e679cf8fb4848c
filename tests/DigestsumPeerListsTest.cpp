// The lists of the tools that users of the family past the ten keep beside
// digestsum, written by those tools here and checked by digestsum -c, and
// digestsum's own lists checked by them: b2sum, sha224sum, cksum -a, rhash
// --bsd and openssl dgst. A tool that is not installed skips its part.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DigestsumFixture.h"

namespace {

using testing_process::DigestsumFixture;
using testing_process::Result;

// The path of an installed tool, or empty.
std::string Tool(const std::string& name) {
  for (const char* dir : {"/usr/bin/", "/bin/", "/usr/local/bin/"}) {
    if (std::filesystem::exists(dir + name)) return dir + name;
  }
  return {};
}

class PeerLists : public DigestsumFixture {
 protected:
  void SetUp() override {
    DigestsumFixture::SetUp();
    Write("a", "abc");
    Write("empty", "");
    Write(kWide, "жёлтый");
  }
  // What `tool args` printed, or empty (and a skip note) when it is missing.
  std::string Peer(const std::string& tool, const std::vector<std::string>& args) {
    const std::string path = Tool(tool);
    if (path.empty()) return {};
    const Result r = testing_process::Run(path, args, "", dir_.string());
    EXPECT_EQ(r.status, 0) << tool << ": " << r.err;
    return r.out;
  }
  // Every line of `list` (written as `name`) checks OK with digestsum -c.
  void ExpectChecks(const std::string& name, const std::string& list, std::size_t lines,
                    const std::string& okSuffix = "") {
    SCOPED_TRACE(name);
    if (list.empty()) GTEST_SKIP() << "the tool is not installed";
    Write(name, list);
    const Result r = Run({"-c", name});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    std::size_t ok = 0;
    for (std::size_t at = r.out.find(": OK" + okSuffix + "\n"); at != std::string::npos;
         at = r.out.find(": OK" + okSuffix + "\n", at + 1))
      ++ok;
    EXPECT_EQ(ok, lines) << r.out;
  }
  static constexpr const char* kWide = "ф файл 😀";
};

TEST_F(PeerLists, DigestsumChecksTheListsThePeersWrite) {
  const std::vector<std::string> files = {"a", "empty", kWide};
  std::vector<std::string> withFiles(files);
  const auto b2 = Peer("b2sum", files);
  ExpectChecks("B2SUMS", b2, 3);              // the list's name says BLAKE2b
  ExpectChecks("list", b2, 3, " (BLAKE2b)");  // 128 digits: SHA-512 first, then BLAKE2b
  withFiles.insert(withFiles.begin(), "--tag");
  ExpectChecks("b2tags", Peer("b2sum", withFiles), 3);
  ExpectChecks("SHA224SUMS", Peer("sha224sum", files), 3);
  ExpectChecks("s224", Peer("sha224sum", files), 3);  // 56 digits: SHA-224 first
  ExpectChecks(
      "cksum",
      Peer("cksum", {"-a", "sha224", "a", kWide}) + Peer("cksum", {"-a", "blake2b", "a", kWide}),
      4);
  ExpectChecks("rhash",
               Peer("rhash", {"--bsd", "--sha224", "--sha3-224", "--sha3-256", "--sha3-384",
                              "--sha3-512", "--blake2b", "--blake2s", "a", "empty", kWide}),
               21);
  std::string openssl;
  for (const char* digest : {"-sha224", "-sha3-224", "-sha3-256", "-sha3-384", "-sha3-512",
                             "-blake2b512", "-blake2s256"})
    openssl += Peer("openssl", {"dgst", digest, "a", kWide});
  ExpectChecks("openssl", openssl, 14);
  // An untagged SHA3-256 list named as rhash names it.
  ExpectChecks("sums.sha3-256", Peer("rhash", {"--sha3-256", "a", kWide}), 2);
}

TEST_F(PeerLists, ThePeersCheckDigestsumsLists) {
  const auto ours = [&](const std::vector<std::string>& args) {
    std::vector<std::string> all(args);
    all.insert(all.end(), {"a", "empty", kWide});
    const Result r = Run(all);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  struct Case {
    std::string tool;
    std::vector<std::string> checkArgs;
    std::vector<std::string> ourArgs;
  };
  const Case cases[] = {
      {"b2sum", {"-c", "--strict"}, {"-a", "blake2b"}},
      {"b2sum", {"-c", "--strict"}, {"-a", "blake2b", "--tag"}},
      {"sha224sum", {"-c", "--strict"}, {"-a", "sha224"}},
      {"cksum", {"-c", "--strict"}, {"-a", "sha224", "--tag"}},
      {"cksum", {"-c", "--strict"}, {"-a", "blake2b", "--tag"}},
      {"rhash", {"-c"}, {"-a", "sha224,sha3-224,sha3-256,sha3-384,sha3-512,blake2b,blake2s"}},
      {"rhash", {"-c"}, {"--lower", "-a", "sha3-512,blake2s", "--tag"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = Tool(c.tool);
    if (path.empty()) continue;
    SCOPED_TRACE(c.tool + " " + c.ourArgs.back());
    const std::string name = "ours" + std::to_string(n++);
    Write(name, ours(c.ourArgs));
    std::vector<std::string> args(c.checkArgs);
    args.push_back(name);
    const Result r = testing_process::Run(path, args, "", dir_.string());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
}

}  // namespace

namespace {

// --hmac-key-file: OpenSSL's HMACs, lists of them checked both ways, and the
// key file's faults.
TEST_F(PeerLists, HmacWithAKeyFileMatchesOpenSslAndChecksItsLists) {
  Write("ключ", std::string("Jefe\0\n\xff", 7));  // any bytes, a NUL and a line end too
  const std::vector<std::string> digests = {"sha256", "sha1", "md5", "sha3-256", "blake2b"};
  const std::vector<std::string> openssl = {"-sha256", "-sha1", "-md5", "-sha3-256", "-blake2b512"};
  std::string list;
  for (std::size_t i = 0; i < digests.size(); ++i) {
    const Result ours = Run({"--hmac-key-file", "ключ", "-a", digests[i], "--lower", "a", kWide});
    ASSERT_EQ(ours.status, 0) << ours.err;
    // OpenSSL takes the key in hex, as no file holds it there.
    const std::string theirs = Peer("openssl", {"dgst", openssl[i], "-mac", "HMAC", "-macopt",
                                                "hexkey:4a656665000aff", "a", kWide});
    if (theirs.empty()) GTEST_SKIP() << "no openssl";
    // "HMAC-SHA2-256(a)= hex": the hex digests in the same order as ours.
    std::size_t at = 0;
    for (std::size_t from = 0; (from = theirs.find("= ", from)) != std::string::npos; from += 2) {
      const std::string hex = theirs.substr(from + 2, theirs.find('\n', from) - from - 2);
      at = ours.out.find(hex, at);
      EXPECT_NE(at, std::string::npos) << digests[i] << ": " << hex << "\n" << ours.out;
    }
    list += theirs;
  }
  Write("hmacs", list);
  const Result check = Run({"-c", "--hmac-key-file", "ключ", "hmacs"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_EQ(check.out.find("FAILED"), std::string::npos) << check.out;
  // Our own tagged list of HMACs, and the same list under another key.
  Write("ours", Run({"--hmac-key-file", "ключ", "-a", "sha224,blake2s", "a", kWide}).out);
  EXPECT_EQ(Run({"-c", "--hmac-key-file", "ключ", "ours"}).out,
            "a: OK\na: OK\n" + std::string(kWide) + ": OK\n" + kWide + ": OK\n");
  Write("other", "Jefe");
  const Result wrong = Run({"-c", "--hmac-key-file", "other", "ours"});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.out.find("a: FAILED"), std::string::npos) << wrong.out;
  // Without the key the HMAC- lines are not digests of ours.
  EXPECT_NE(Run({"-c", "hmacs"}).status, 0);

  Write("empty key", "");
  const Result empty = Run({"--hmac-key-file", "empty key", "a"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "digestsum: key file 'empty key' is empty\n");
  const Result missing = Run({"--hmac-key-file", "nokey", "a"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "digestsum: key file nokey: No such file or directory\n");
}

}  // namespace
