// GOST R 34.11-94's test parameter set is the S-box table of the project's
// GOST cipher; the digests keep their own copy, so that they need nothing of
// the ciphers, and these tests keep the two the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "ciphers/BlockCipher.h"
#include "hashes/GOST94.h"

namespace {

TEST(GostSboxes, TheDigestsTestSetIsTheCiphersTable) {
  for (int j = 0; j < 8; ++j) {
    EXPECT_TRUE(std::equal(std::begin(hashes::gost94::kTestSBoxes[j]),
                           std::end(hashes::gost94::kTestSBoxes[j]),
                           std::begin(ciphers::kGostSBox[j])))
        << "S" << j + 1;
  }
}

// And so are the round tables built from it: the digests' builder is the
// cipher's rule, written once more.
TEST(GostSboxes, TheDigestsRoundTablesAreTheCiphers) {
  EXPECT_EQ(hashes::gost94::MakeRoundTables(hashes::gost94::kTestSBoxes),
            ciphers::kGostRoundTables);
}

// Each S-box of both sets is a permutation of the 16 nibbles.
TEST(GostSboxes, EveryBoxIsAPermutation) {
  for (const auto* set : {&hashes::gost94::kTestSBoxes, &hashes::gost94::kCryptoProSBoxes}) {
    for (const auto& box : *set) {
      bool seen[16] = {};
      for (auto v : box) seen[v & 0xF] = true;
      EXPECT_TRUE(std::all_of(std::begin(seen), std::end(seen), [](bool b) { return b; }));
    }
  }
}

}  // namespace
