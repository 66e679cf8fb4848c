// RIPEMD-160 compression, after "RIPEMD-160: A Strengthened Version of RIPEMD"
// (Dobbertin, Bosselaers, Preneel, 1996) and ISO/IEC 10118-3: two lines of five
// rounds of 16 steps (RipemdSteps.h) with the constants below.
#include "hashes/RMD160.h"
#include "hashes/RipemdSteps.h"

namespace hashes {
namespace {

// Additive constants of rounds 1 to 5: K(j) = floor(2^30 * sqrt(2, 3, 5, 7)) on
// the left, K'(j) = floor(2^30 * cbrt(2, 3, 5, 7)) on the right.
constexpr std::uint32_t kLeft[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr std::uint32_t kRight[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

}  // namespace

void Ripemd160Traits::Compress(std::uint32_t* state, const std::uint8_t* block) {
  ripemd::Compress<5, kLeft, kRight>(state, block);
}

}  // namespace hashes
