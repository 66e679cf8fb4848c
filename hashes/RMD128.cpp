// RIPEMD-128 compression, after "RIPEMD-160: A Strengthened Version of RIPEMD"
// (Dobbertin, Bosselaers, Preneel, 1996) and ISO/IEC 10118-3: two lines of four
// rounds of 16 steps, unrolled from the step tables of RipemdSteps.h.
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
  std::uint32_t x[16];
  for (int j = 0; j < 16; ++j) x[j] = platform::LoadLe32(block + 4 * j);

  // The left line A..D and the right line A'..D'.
  std::uint32_t l[4], r[4];
  for (int i = 0; i < 4; ++i) l[i] = r[i] = state[i];
  ripemd::Lines<4, kLeft, kRight>(l, r, x);

  const std::uint32_t t = state[1] + l[2] + r[3];
  state[1] = state[2] + l[3] + r[0];
  state[2] = state[3] + l[0] + r[1];
  state[3] = state[0] + l[1] + r[2];
  state[0] = t;
  platform::SecureWipe(x, sizeof x);
}

template class HashEngine<Ripemd128Traits>;

std::unique_ptr<Ripemd128Hash> NewRipemd128Hash() {
  return std::make_unique<Ripemd128Hash>();
}

}  // namespace hashes
