// RIPEMD-128 compression, after "RIPEMD-160: A Strengthened Version of RIPEMD"
// (Dobbertin, Bosselaers, Preneel, 1996) and ISO/IEC 10118-3: two lines of four
// rounds of 16 steps (RipemdSteps.h) with the constants of its traits.
#include "hashes/RMD128.h"
#include "hashes/RipemdSteps.h"

namespace hashes {

void Ripemd128Traits::Compress(std::uint32_t* state, const std::uint8_t* block) {
  ripemd::Compress<4, kLeftConstants, kRightConstants>(state, block);
}

}  // namespace hashes
