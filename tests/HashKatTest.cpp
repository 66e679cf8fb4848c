// Known answers from the standards and from independent implementations, read
// from tests/data/*.vec and checked for every digest of the family, one whole
// message at a time and in random pieces.
#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "CompressionPathCases.h"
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
  if (answer.key.empty()) {
    hash.ref.Init();
  } else {
    if (!hash.ref.HasKeyedMode() || answer.key.size() != algorithm->keySize) return "no such key";
    hash.ref.InitKeyed(reinterpret_cast<const std::uint8_t*>(answer.key.data()));
  }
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

// Every known answer of every file, read once.
const std::vector<std::pair<std::string, KnownAnswer>>& AllAnswers() {
  static const auto answers = [] {
    std::vector<std::pair<std::string, KnownAnswer>> all;
    for (const auto& file : VecFiles()) {
      for (auto& answer :
           testing_hashes::ReadVecFile(std::string(DIGESTPAD_TEST_DATA) + "/" + file + ".vec")) {
        all.emplace_back(file, std::move(answer));
      }
    }
    return all;
  }();
  return answers;
}

// One digest through one of its compressions, every path the machine can run.
class KnownAnswers : public ::testing::TestWithParam<testing_hashes::PathCase> {};

TEST_P(KnownAnswers, MatchWholeAndInPieces) {
  const auto& path = GetParam();
  testing_hashes::ForcedPath forced(path.algorithm, path.path);
  if (!forced.Used()) GTEST_SKIP() << path.pathName << " does not run on this CPU";
  std::mt19937 rng(12345);
  int checked = 0;
  for (const auto& [file, answer] : AllAnswers()) {
    if (answer.algorithm != path.algorithm) continue;
    SCOPED_TRACE(file + ".vec:" + std::to_string(answer.line));
    ++checked;
    EXPECT_EQ(Digest(answer, nullptr), answer.digestHex);
    if (answer.repeat * answer.message.size() <= 100000) {
      EXPECT_EQ(Digest(answer, &rng), answer.digestHex);
    }
  }
  EXPECT_GT(checked, 0) << "no known answers for " << path.algorithm;
}

INSTANTIATE_TEST_SUITE_P(Paths, KnownAnswers, ::testing::ValuesIn(testing_hashes::EveryPath()),
                         [](const auto& p) { return testing_hashes::PathCaseName(p.param); });

TEST(KnownAnswers, EveryFileHasAnswersOfKnownAlgorithms) {
  for (const auto& file : VecFiles()) {
    EXPECT_FALSE(
        testing_hashes::ReadVecFile(std::string(DIGESTPAD_TEST_DATA) + "/" + file + ".vec").empty())
        << file;
  }
  for (const auto& [file, answer] : AllAnswers()) {
    EXPECT_NE(hashes::FindAlgorithm(answer.algorithm), nullptr)
        << file << ".vec:" << answer.line << ": " << answer.algorithm;
  }
}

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
