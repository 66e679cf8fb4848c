// b3sum's lists and digestsum's BLAKE3 lists read by each other: b3sum writes
// untagged lines of 64 hex digits, which a list named B3SUMS or *.b3 gives to
// BLAKE3 (SHA-256 elsewhere), and reads lowercase digits only.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "DigestsumFixture.h"

namespace {

std::string B3sum() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const auto path = std::filesystem::path(dir) / "b3sum";
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return path.string();
  }
  return {};
}

class Blake3Lists : public testing_process::DigestsumFixture {};

TEST_F(Blake3Lists, EachChecksTheOthersList) {
  const std::string b3sum = B3sum();
  if (b3sum.empty()) GTEST_SKIP() << "b3sum is not installed (scripts/install-deps.sh)";
  Write("a", "The quick brown fox");
  Write("b", std::string(5000, 'x'));
  const auto theirs = testing_process::Run(b3sum, {"a", "b"}, "", dir_.string());
  ASSERT_EQ(theirs.status, 0) << theirs.err;
  for (const std::string name : {"B3SUMS", "sums.b3"}) {
    Write(name, theirs.out);
    const testing_process::Result check = Run({"-c", name});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_EQ(check.out, "a: OK\nb: OK\n") << name;
  }
  // Elsewhere 64 digits are SHA-256 first.
  Write("list", theirs.out);
  EXPECT_NE(Run({"-c", "list"}).out, "a: OK\nb: OK\n");
  EXPECT_EQ(Run({"-c", "-a", "blake3", "list"}).out, "a: OK\nb: OK\n");

  const testing_process::Result ours = Run({"-a", "blake3", "--lower", "a", "b"});
  ASSERT_EQ(ours.status, 0);
  EXPECT_EQ(ours.out, theirs.out);
  Write("ours.b3", ours.out);
  const auto check = testing_process::Run(b3sum, {"-c", "ours.b3"}, "", dir_.string());
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(check.out, "a: OK\nb: OK\n");
}

// --hmac-key-file with blake3 is BLAKE3's keyed mode, as b3sum --keyed computes
// it (the key's 32 bytes on its standard input), on the road's every path: a
// small file, a big one spread over the pool, and beside another digest. A key
// of another length is refused.
TEST_F(Blake3Lists, AKeyFileGivesTheKeyedModeThatB3sumComputes) {
  const std::string b3sum = B3sum();
  if (b3sum.empty()) GTEST_SKIP() << "b3sum is not installed (scripts/install-deps.sh)";
  std::string key;
  for (int i = 0; i < 32; ++i) key += static_cast<char>(i * 37 + 11);
  Write("key", key);
  std::string big;
  for (std::size_t i = 0; i < (9u << 20); ++i) big += static_cast<char>(i % 251);
  Write("small", "The quick brown fox");
  Write("big", big);
  for (const std::string file : {"small", "big"}) {
    const auto theirs = testing_process::Run(b3sum, {"--keyed", file}, key, dir_.string());
    ASSERT_EQ(theirs.status, 0) << theirs.err;
    const auto ours = Run({"-a", "blake3", "--lower", "--hmac-key-file", "key", file});
    EXPECT_EQ(ours.status, 0) << ours.err;
    EXPECT_EQ(ours.out, theirs.out) << file;
    const auto beside = Run({"-a", "sha256,blake3", "--lower", "--hmac-key-file", "key", file});
    EXPECT_NE(beside.out.find(theirs.out.substr(0, 64)), std::string::npos) << file;
  }
  Write("short", key.substr(0, 20));
  const auto refused = Run({"-a", "blake3", "--hmac-key-file", "short", "small"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("exactly 32 bytes"), std::string::npos) << refused.err;
  EXPECT_EQ(refused.out, "");
}

}  // namespace
