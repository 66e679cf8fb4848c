// Known answers from the standards and from independent implementations, read
// from tests/data/*.vec and checked for every digest of the family, one whole
// message at a time and in random pieces.
#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "VecFile.h"
#include "hashes/DigestSet.h"

namespace {

using testing_hashes::KnownAnswer;

std::vector<std::string> VecFiles() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(DIGESTPAD_TEST_DATA)) {
    if (entry.path().extension() == ".vec") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Feeds the message (repeated) in pieces of random sizes, zero included, or
// whole when `rng` is null.
std::string Digest(const KnownAnswer& answer, std::mt19937* rng) {
  const auto* algorithm = hashes::FindAlgorithm(answer.algorithm);
  auto hash = algorithm->create();
  hash.ref.Init();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.message.data());
  for (std::uint64_t r = 0; r < answer.repeat; ++r) {
    std::size_t offset = 0;
    const std::size_t size = answer.message.size();
    if (!rng) {
      hash.ref.Update(bytes, static_cast<std::uint32_t>(size));
      continue;
    }
    while (offset < size) {
      const std::size_t piece = std::min<std::size_t>(size - offset, (*rng)() % 150);
      hash.ref.Update(bytes + offset, static_cast<std::uint32_t>(piece));
      offset += piece;
    }
  }
  hashes::Digest digest(algorithm->digestSize);
  hash.ref.Final(digest.data());
  return hashes::DigestToHex(digest);
}

class KnownAnswers : public ::testing::TestWithParam<std::string> {};

TEST_P(KnownAnswers, MatchWholeAndInPieces) {
  const auto answers =
      testing_hashes::ReadVecFile(std::string(DIGESTPAD_TEST_DATA) + "/" + GetParam() + ".vec");
  ASSERT_FALSE(answers.empty());
  std::mt19937 rng(12345);
  for (const auto& answer : answers) {
    SCOPED_TRACE(GetParam() + ".vec:" + std::to_string(answer.line));
    ASSERT_NE(hashes::FindAlgorithm(answer.algorithm), nullptr) << answer.algorithm;
    EXPECT_EQ(Digest(answer, nullptr), answer.digestHex);
    if (answer.repeat * answer.message.size() <= 100000) {
      EXPECT_EQ(Digest(answer, &rng), answer.digestHex);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, KnownAnswers, ::testing::ValuesIn(VecFiles()), [](const auto& p) {
  std::string name = p.param;
  std::replace_if(
      name.begin(), name.end(), [](char c) { return !std::isalnum(c); }, '_');
  return name;
});

TEST(KnownAnswers, EveryAlgorithmHasAFile) {
  std::set<std::string> covered;
  for (const auto& file : VecFiles()) {
    for (const auto& answer :
         testing_hashes::ReadVecFile(std::string(DIGESTPAD_TEST_DATA) + "/" + file + ".vec")) {
      covered.insert(answer.algorithm);
    }
  }
  for (const auto& algorithm : hashes::DisplayOrder()) {
    EXPECT_TRUE(covered.count(std::string(algorithm.name))) << algorithm.name;
  }
}

}  // namespace
