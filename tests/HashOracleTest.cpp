// Differential tests: every length from 0 to a few thousand bytes, in random
// pieces, against independent implementations of each digest, each of which
// first shows that it gives the published digests.
#include <cctype>
#include <random>

#include <gtest/gtest.h>

#include "CompressionPathCases.h"
#include "Oracles.h"
#include "VecFile.h"
#include "hashes/DigestSet.h"

namespace hashes {
void PrintTo(const DigestAlgorithm& algorithm, std::ostream* os) {
  *os << algorithm.name;
}
}  // namespace hashes

namespace {

using testing_hashes::Oracles;

class AgainstOracle : public ::testing::TestWithParam<hashes::DigestAlgorithm> {};

// Each compression the machine can run, not only the chosen one.
class PathAgainstOracle : public ::testing::TestWithParam<testing_hashes::PathCase> {};

TEST_P(PathAgainstOracle, EveryLengthInRandomPieces) {
  const auto& path = GetParam();
  testing_hashes::ForcedPath forced(path.algorithm, path.path);
  if (!forced.Used()) GTEST_SKIP() << path.pathName << " does not run on this CPU";
  const auto& algorithm = *hashes::FindAlgorithm(path.algorithm);
  const auto oracle = Oracles().find(std::string(algorithm.name));
  if (oracle == Oracles().end()) GTEST_SKIP() << "no oracle here; see its .vec table";
  std::mt19937 rng(2024);
  auto hash = algorithm.create();
  std::vector<std::uint8_t> message;
  for (std::size_t size = 0; size <= 3000; ++size) {
    message.resize(size);
    for (auto& b : message) b = static_cast<std::uint8_t>(rng());
    hash.ref.Init();
    std::size_t offset = 0;
    while (offset < size) {
      const std::size_t piece = std::min<std::size_t>(size - offset, rng() % 300);
      hash.ref.Update(message.data() + offset, static_cast<std::uint32_t>(piece));
      offset += piece;
    }
    hashes::Digest digest(algorithm.digestSize);
    hash.ref.Final(digest.data());
    ASSERT_EQ(hashes::DigestToHex(digest), hashes::DigestToHex(oracle->second(message)))
        << "size " << size;
  }
}

// Each library's implementation is the variant the standards define: it gives
// their published digests.
TEST_P(AgainstOracle, OraclesGiveTheKnownAnswers) {
  const auto& algorithm = GetParam();
  const auto answers = testing_hashes::ReadVecFile(std::string(DIGESTPAD_TEST_DATA) + "/" +
                                                   std::string(algorithm.name) + ".vec");
  int libraries = 0;
  for (const auto& row : testing_hashes::kOracleRows) {
    if (row.digest != algorithm.name) continue;
    ++libraries;
    const auto oracle = row.make();
    ASSERT_NE(oracle, nullptr) << row.library;
    EXPECT_EQ(oracle->DigestSize(), algorithm.digestSize) << row.library;
    for (const auto& answer : answers) {
      std::vector<std::uint8_t> message;
      for (std::uint64_t r = 0; r < answer.repeat; ++r) {
        message.insert(message.end(), answer.message.begin(), answer.message.end());
      }
      EXPECT_EQ(hashes::DigestToHex(oracle->Of(message)), answer.digestHex)
          << row.library << ", " << algorithm.name << ".vec:" << answer.line;
    }
  }
  if (libraries == 0) GTEST_SKIP() << "no oracle here";
}

INSTANTIATE_TEST_SUITE_P(Paths, PathAgainstOracle, ::testing::ValuesIn(testing_hashes::EveryPath()),
                         [](const auto& p) { return testing_hashes::PathCaseName(p.param); });

// An oracle under a name the family lacks would leave its digest unchecked.
TEST(Oracles, EachNamesADigestOfTheFamily) {
  for (const auto& row : testing_hashes::kOracleRows)
    EXPECT_NE(hashes::FindAlgorithm(row.digest), nullptr) << row.digest;
}

INSTANTIATE_TEST_SUITE_P(All, AgainstOracle,
                         ::testing::ValuesIn(hashes::DisplayOrder().begin(),
                                             hashes::DisplayOrder().end()),
                         [](const auto& p) {
                           // "gost94-cryptopro" as a test name: "gost94_cryptopro"
                           std::string name(p.param.name);
                           for (auto& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
