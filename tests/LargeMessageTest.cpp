// A message of more than 2^32 bits (512 MiB and 777 bytes), made in pieces and
// never held whole, given in one pass to every digest that has an oracle
// (tests/Oracles.h), fed piece by piece too, and compared with the oracle's digest, once on the
// portable compressions and once more for each further compression the CPU runs. The length field
// of each digest then carries a bit count past 32 bits: in the 32-bit halves its low half has
// wrapped into the high half.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CompressionPathCases.h"
#include "Oracles.h"
#include "hashes/DigestSet.h"
#include "hashes/Fused.h"
#include "platform/Endian.h"

namespace {

// A cheap pseudo-random pattern (xorshift64), written little-endian so that the
// bytes are the same on any host.
class Pattern {
 public:
  void Fill(std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      platform::StoreLe64(bytes.data() + i, state_);
    }
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15;
};

struct Pair {
  const hashes::DigestAlgorithm* algorithm;
  hashes::OwnedHash ours;
  std::unique_ptr<testing_hashes::Oracle> oracle;
};

// The highest number of compressions any digest has.
std::size_t MostPaths() {
  std::size_t most = 0;
  for (const auto& entry : hashes::DisplayOrder()) most = std::max(most, entry.choice->Count());
  return most;
}

// Parameter i: every digest whose list has an i-th compression that this CPU
// runs goes through that one (i = 0: all of them, on the portable code).
class LargeMessage : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LargeMessage, MoreThanTwoToThe32BitsMatchesTheOracles) {
  ASSERT_TRUE(testing_hashes::LoadOpenSslProviders());

  std::vector<Pair> pairs;
  std::vector<std::unique_ptr<testing_hashes::ForcedPath>> forced;
  std::string skipped;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    const std::string name(algorithm.name);
    forced.push_back(std::make_unique<testing_hashes::ForcedPath>(name, GetParam()));
    if (!forced.back()->Used()) continue;
    auto oracle = testing_hashes::NewOracle(name);
    if (!oracle) {
      skipped.append(" ").append(name);
      continue;
    }
    oracle->Init();
    pairs.push_back(Pair{&algorithm, algorithm.create(), std::move(oracle)});
    pairs.back().ours.ref.Init();
  }
  if (pairs.empty()) GTEST_SKIP() << "no digest has a compression " << GetParam() << " here";
  if (!skipped.empty()) std::cout << "no streaming oracle for:" << skipped << "\n";

  // 777 bytes first, so that every later piece starts in a part-filled buffer.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  constexpr std::size_t kPieces = 512;
  constexpr std::uint64_t kTotal = kPieces * kPiece + 777;
  static_assert(kTotal * 8 > (std::uint64_t{1} << 32));
  Pattern pattern;
  std::vector<std::uint8_t> piece(kPiece);
  for (std::size_t i = 0; i <= kPieces; ++i) {
    pattern.Fill(piece);
    const std::size_t size = i == 0 ? 777 : kPiece;
    for (auto& pair : pairs) {
      pair.ours.ref.Update(piece.data(), static_cast<std::uint32_t>(size));
      pair.oracle->Update(piece.data(), size);
    }
  }

  for (auto& pair : pairs) {
    hashes::Digest ours(pair.algorithm->digestSize);
    pair.ours.ref.Final(ours.data());
    hashes::Digest theirs(pair.oracle->DigestSize());
    pair.oracle->Final(theirs.data());
    EXPECT_EQ(hashes::DigestToHex(ours), hashes::DigestToHex(theirs)) << pair.algorithm->name;
  }
}

// The same message through each fused compression (hashes/Fused.h), both of
// its digests against their oracles.
TEST(LargeMessageFused, MoreThanTwoToThe32BitsMatchesTheOracles) {
  ASSERT_TRUE(testing_hashes::LoadOpenSslProviders());
  struct Fused {
    const hashes::FusedCompression* fused;
    Pair first, second;
  };
  const auto pairOf = [](const hashes::CompressionChoice* choice) {
    for (const auto& algorithm : hashes::DisplayOrder()) {
      if (algorithm.choice != choice) continue;
      auto oracle = testing_hashes::NewOracle(algorithm.name);
      if (oracle) oracle->Init();
      Pair pair{&algorithm, algorithm.create(), std::move(oracle)};
      pair.ours.ref.Init();
      return pair;
    }
    throw std::logic_error("a fused compression of a digest outside the family");
  };
  std::vector<Fused> all;
  for (const auto& fused : hashes::FusedCompressions()) {
    Fused f{&fused, pairOf(fused.first), pairOf(fused.second)};
    if (f.first.oracle && f.second.oracle) all.push_back(std::move(f));
  }
  if (all.empty()) GTEST_SKIP() << "no fused compression with oracles here";

  constexpr std::size_t kPiece = std::size_t{1} << 20;
  constexpr std::size_t kPieces = 512;
  Pattern pattern;
  std::vector<std::uint8_t> piece(kPiece);
  for (std::size_t i = 0; i <= kPieces; ++i) {
    pattern.Fill(piece);
    const std::size_t size = i == 0 ? 777 : kPiece;
    for (auto& f : all) {
      hashes::UpdateFused(*f.fused, f.first.ours.ref, f.second.ours.ref, piece.data(),
                          static_cast<std::uint32_t>(size));
      f.first.oracle->Update(piece.data(), size);
      f.second.oracle->Update(piece.data(), size);
    }
  }
  for (auto& f : all) {
    for (Pair* pair : {&f.first, &f.second}) {
      hashes::Digest ours(pair->algorithm->digestSize);
      pair->ours.ref.Final(ours.data());
      hashes::Digest theirs(pair->oracle->DigestSize());
      pair->oracle->Final(theirs.data());
      EXPECT_EQ(hashes::DigestToHex(ours), hashes::DigestToHex(theirs))
          << f.fused->name << ": " << pair->algorithm->name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, LargeMessage, ::testing::Range(std::size_t{0}, MostPaths()),
                         [](const auto& p) { return "path" + std::to_string(p.param); });

}  // namespace
