// The Tiger S-boxes in their published orientation and byte order, checked at
// the first entry of each table and the last of t4; the known answers and the
// libgcrypt differential test check every other entry through the digests.
#include <gtest/gtest.h>

#include "hashes/TIGER.h"

namespace {

TEST(TigerSboxes, TellingEntries) {
  const auto& t = hashes::kTigerSboxes;
  EXPECT_EQ(t[0][0], 0x02AAB17CF7E90C5Eu);    // t1[0]
  EXPECT_EQ(t[1][0], 0xE6A6BE5A05A12138u);    // t2[0]
  EXPECT_EQ(t[2][0], 0xF49FCC2FF1DAF39Bu);    // t3[0]
  EXPECT_EQ(t[3][0], 0x5B0E608526323C55u);    // t4[0]
  EXPECT_EQ(t[3][255], 0xC3A0396F7363A51Fu);  // t4[255]
}

}  // namespace
