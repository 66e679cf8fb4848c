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

}  // namespace
