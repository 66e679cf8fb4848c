// SHA-1 compression, FIPS 180-4 section 6.1.2: the 80-word schedule first, then
// four stages of 20 rounds, unrolled, each with its function and constant.
#include "hashes/SHA1.h"

#include <bit>

#include "hashes/BitFunctions.h"

namespace hashes {
namespace {

using std::rotl;

// The functions of the four stages, as template arguments.
struct Ch {
  static std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return bits::Ch(x, y, z);
  }
};
struct Parity {
  static std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return bits::Parity(x, y, z);
  }
};
struct Maj {
  static std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    return bits::Maj(x, y, z);
  }
};

// One round with the five variables passed in rotated order: e takes the new
// a and b is rotated, which spares the four moves of the standard's form.
template <class Fn, std::uint32_t K>
inline void Round(std::uint32_t a, std::uint32_t& b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t& e, std::uint32_t w) {
  e += rotl(a, 5) + Fn::F(b, c, d) + K + w;
  b = rotl(b, 30);
}

// Twenty rounds of one stage, starting at schedule word `w`.
template <class Fn, std::uint32_t K>
inline void Stage(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c, std::uint32_t& d,
                  std::uint32_t& e, const std::uint32_t* w) {
#pragma GCC unroll 4
  for (int i = 0; i < 20; i += 5) {
    Round<Fn, K>(a, b, c, d, e, w[i]);
    Round<Fn, K>(e, a, b, c, d, w[i + 1]);
    Round<Fn, K>(d, e, a, b, c, w[i + 2]);
    Round<Fn, K>(c, d, e, a, b, w[i + 3]);
    Round<Fn, K>(b, c, d, e, a, w[i + 4]);
  }
}

}  // namespace

void Sha1Traits::Compress(std::uint32_t* state, const std::uint8_t* block) {
  std::uint32_t w[80];
  for (int t = 0; t < 16; ++t) w[t] = platform::LoadBe32(block + 4 * t);
#pragma GCC unroll 64
  for (int t = 16; t < 80; ++t) w[t] = rotl(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
  Stage<Ch, 0x5A827999>(a, b, c, d, e, w);
  Stage<Parity, 0x6ED9EBA1>(a, b, c, d, e, w + 20);
  Stage<Maj, 0x8F1BBCDC>(a, b, c, d, e, w + 40);
  Stage<Parity, 0xCA62C1D6>(a, b, c, d, e, w + 60);

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  platform::SecureWipe(w, sizeof w);
}

}  // namespace hashes
