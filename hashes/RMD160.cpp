// RIPEMD-160 compression, after "RIPEMD-160: A Strengthened Version of RIPEMD"
// (Dobbertin, Bosselaers, Preneel, 1996) and ISO/IEC 10118-3: two lines of five
// rounds of 16 steps, unrolled from the step tables of RipemdSteps.h.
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
  std::uint32_t x[16];
  for (int j = 0; j < 16; ++j) x[j] = platform::LoadLe32(block + 4 * j);

  // The left line A..E and the right line A'..E'.
  std::uint32_t l[5], r[5];
  for (int i = 0; i < 5; ++i) l[i] = r[i] = state[i];
  ripemd::Lines<5, kLeft, kRight>(l, r, x);

  const std::uint32_t t = state[1] + l[2] + r[3];
  state[1] = state[2] + l[3] + r[4];
  state[2] = state[3] + l[4] + r[0];
  state[3] = state[4] + l[0] + r[1];
  state[4] = state[0] + l[1] + r[2];
  state[0] = t;
  platform::SecureWipe(x, sizeof x);
}

template class HashEngine<Ripemd160Traits>;

std::unique_ptr<Ripemd160Hash> NewRipemd160Hash() {
  return std::make_unique<Ripemd160Hash>();
}

}  // namespace hashes
