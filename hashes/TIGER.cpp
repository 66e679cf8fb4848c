// Tiger's compression for the engine: the block's eight little-endian words
// through the rounds of TigerRounds.h over the finished S-boxes
// (TigerSboxes.cpp), then the words wiped.
#include "hashes/TIGER.h"

namespace hashes {

void TigerTraits::Compress(std::uint64_t* state, const std::uint8_t* block) {
  tiger::Word x[8];
  for (int i = 0; i < 8; ++i) x[i] = platform::LoadLe64(block + 8 * i);
  tiger::Compress(kTigerSboxes, state, x);
  platform::SecureWipe(x, sizeof x);
}

}  // namespace hashes
