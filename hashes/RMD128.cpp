// RIPEMD-128 compression, after "RIPEMD-160: A Strengthened Version of RIPEMD"
// (Dobbertin, Bosselaers, Preneel, 1996) and ISO/IEC 10118-3: two lines of four
// rounds of 16 steps (RipemdSteps.h) with the constants below.
#include "hashes/RMD128.h"
#include "hashes/RipemdSteps.h"

namespace hashes {
namespace {

// Additive constants of rounds 1 to 4, those of RIPEMD-160 but for the right
// line's last round, which has none.
constexpr std::uint32_t kLeft[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
constexpr std::uint32_t kRight[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};

}  // namespace

void Ripemd128Traits::Compress(std::uint32_t* state, const std::uint8_t* block) {
  ripemd::Compress<4, kLeft, kRight>(state, block);
}

}  // namespace hashes
