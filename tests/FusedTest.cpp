// The fused compressions (hashes/Fused.h), each tested as a path of its two
// digests: the known answers of both, every length in random pieces against
// the oracles, and agreement block by block with the portable compressions.
// The road's plan of them is tested with the road (DigestRoadTest.cpp).
#include <algorithm>
#include <random>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "VecFile.h"
#include "hashes/Family.h"
#include "hashes/Fused.h"

// The oracles are Linux libraries; the Windows build checks the known answers
// and the agreement with the portable code.
#if !defined(_WIN32)
#include "Oracles.h"
#endif

namespace {

const hashes::DigestAlgorithm& RowOf(const hashes::CompressionChoice* choice) {
  for (const auto& algorithm : hashes::DisplayOrder()) {
    if (algorithm.choice == choice) return algorithm;
  }
  throw std::logic_error("a fused compression of a digest outside the family");
}

// The two digests of a fused compression over one message fed in pieces
// (whole when `rng` is null), each as hex.
struct Both {
  std::string first, second;
};
Both DigestBoth(const hashes::FusedCompression& fused, const std::uint8_t* message,
                std::size_t size, std::uint64_t repeat, std::mt19937* rng) {
  const auto& a = RowOf(fused.first);
  const auto& b = RowOf(fused.second);
  auto first = a.create();
  auto second = b.create();
  first.ref.Init();
  second.ref.Init();
  for (std::uint64_t r = 0; r < repeat; ++r) {
    for (std::size_t at = 0; at < size || (at == 0 && size == 0);) {
      const std::size_t piece = rng ? std::min<std::size_t>(size - at, (*rng)() % 300) : size;
      hashes::UpdateFused(fused, first.ref, second.ref, message + at,
                          static_cast<std::uint32_t>(piece));
      at += piece;
      if (size == 0) break;
    }
  }
  hashes::Digest da(a.digestSize), db(b.digestSize);
  first.ref.Final(da.data());
  second.ref.Final(db.data());
  return {hashes::DigestToHex(da), hashes::DigestToHex(db)};
}

class Fused : public ::testing::TestWithParam<std::size_t> {
 protected:
  const hashes::FusedCompression& Compression() const {
    return hashes::FusedCompressions()[GetParam()];
  }
};

TEST_P(Fused, GivesTheKnownAnswersOfBoth) {
  const auto& fused = Compression();
  std::mt19937 rng(33);
  for (const auto* choice : {fused.first, fused.second}) {
    const auto& row = RowOf(choice);
    const auto answers = testing_hashes::ReadVecFile(std::string(DIGESTPAD_TEST_DATA) + "/" +
                                                     std::string(row.name) + ".vec");
    ASSERT_FALSE(answers.empty()) << row.name;
    for (const auto& answer : answers) {
      if (answer.repeat * answer.message.size() > (std::uint64_t{1} << 24)) continue;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(answer.message.data());
      for (std::mt19937* pieces : {static_cast<std::mt19937*>(nullptr), &rng}) {
        const Both both = DigestBoth(fused, bytes, answer.message.size(), answer.repeat, pieces);
        EXPECT_EQ(choice == fused.first ? both.first : both.second, answer.digestHex)
            << fused.name << ": " << row.name << " of a message of " << answer.message.size()
            << " bytes x " << answer.repeat;
      }
    }
  }
}

#if !defined(_WIN32)
TEST_P(Fused, EveryLengthInRandomPiecesMatchesTheOracles) {
  const auto& fused = Compression();
  const auto a = testing_hashes::Oracles().find(std::string(RowOf(fused.first).name));
  const auto b = testing_hashes::Oracles().find(std::string(RowOf(fused.second).name));
  ASSERT_NE(a, testing_hashes::Oracles().end());
  ASSERT_NE(b, testing_hashes::Oracles().end());
  std::mt19937 rng(2033);
  std::vector<std::uint8_t> message;
  for (std::size_t size = 0; size <= 3000; ++size) {
    message.resize(size);
    for (auto& byte : message) byte = static_cast<std::uint8_t>(rng());
    const Both both = DigestBoth(fused, message.data(), size, 1, &rng);
    ASSERT_EQ(both.first, hashes::DigestToHex(a->second(message))) << "size " << size;
    ASSERT_EQ(both.second, hashes::DigestToHex(b->second(message))) << "size " << size;
  }
}

#endif

// Each block leaves both states as the two portable compressions do, and both
// buffers zero.
TEST_P(Fused, AgreesBlockByBlockWithThePortableCompressions) {
  const auto& fused = Compression();
  const auto portableA = RowOf(fused.first).choice->List()[0].compress;
  const auto portableB = RowOf(fused.second).choice->List()[0].compress;
  std::uint32_t a[8] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::uint32_t b[8] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210, 0xF0E1D2C3};
  std::uint32_t wantA[8], wantB[8];
  std::copy(a, a + 8, wantA);
  std::copy(b, b + 8, wantB);
  std::mt19937 rng(7);
  std::uint8_t block[64], bufferA[64], bufferB[64];
  for (int i = 0; i < 2000; ++i) {
    for (auto& byte : block) byte = static_cast<std::uint8_t>(rng());
    if (i % 100 == 0) std::fill(block, block + 64, std::uint8_t(i % 200 == 0 ? 0 : 0xFF));
    fused.blocks(a, b, bufferA, bufferB, block, 1);
    portableA(wantA, block);
    portableB(wantB, block);
    ASSERT_TRUE(std::equal(a, a + 8, wantA)) << fused.name << ", block " << i;
    ASSERT_TRUE(std::equal(b, b + 8, wantB)) << fused.name << ", block " << i;
    ASSERT_TRUE(std::all_of(bufferA, bufferA + 64, [](std::uint8_t x) { return x == 0; }));
    ASSERT_TRUE(std::all_of(bufferB, bufferB + 64, [](std::uint8_t x) { return x == 0; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Compressions, Fused,
                         ::testing::Range(std::size_t{0}, hashes::FusedCompressions().size()),
                         [](const auto& p) {
                           std::string name(hashes::FusedCompressions()[p.param].name);
                           std::replace(name.begin(), name.end(), '+', '_');
                           return name;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Fused);

}  // namespace
