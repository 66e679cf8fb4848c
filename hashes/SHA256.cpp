// SHA-256 compression, FIPS 180-4 section 6.2.2: the schedule first, then the
// 64 rounds unrolled with the round constants as immediates.
#include "hashes/SHA256.h"

#include <bit>

#include "hashes/Sha2Round.h"

namespace hashes {
namespace {

using std::rotr;

inline std::uint32_t BigSigma0(std::uint32_t x) {
  return rotr(x, 2) ^ rotr(x, 13) ^ rotr(x, 22);
}
inline std::uint32_t BigSigma1(std::uint32_t x) {
  return rotr(x, 6) ^ rotr(x, 11) ^ rotr(x, 25);
}
inline std::uint32_t SmallSigma0(std::uint32_t x) {
  return rotr(x, 7) ^ rotr(x, 18) ^ (x >> 3);
}
inline std::uint32_t SmallSigma1(std::uint32_t x) {
  return rotr(x, 17) ^ rotr(x, 19) ^ (x >> 10);
}

constexpr auto& Round = sha2::Round<std::uint32_t, BigSigma0, BigSigma1>;

}  // namespace

void Sha256Traits::Compress(std::uint32_t* state, const std::uint8_t* block) {
  std::uint32_t w[64];
  for (int t = 0; t < 16; ++t) w[t] = platform::LoadBe32(block + 4 * t);
#pragma GCC unroll 4
  for (int t = 16; t < 64; ++t) {
    w[t] = SmallSigma1(w[t - 2]) + w[t - 7] + SmallSigma0(w[t - 15]) + w[t - 16];
  }

  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
  std::uint32_t x, y = b ^ c;  // a ^ b of the round before, in turns

  // clang-format off
  Round(a, b, c, d, e, f, g, h, w[ 0], 0x428A2F98, x, y); Round(h, a, b, c, d, e, f, g, w[ 1], 0x71374491, y, x);
  Round(g, h, a, b, c, d, e, f, w[ 2], 0xB5C0FBCF, x, y); Round(f, g, h, a, b, c, d, e, w[ 3], 0xE9B5DBA5, y, x);
  Round(e, f, g, h, a, b, c, d, w[ 4], 0x3956C25B, x, y); Round(d, e, f, g, h, a, b, c, w[ 5], 0x59F111F1, y, x);
  Round(c, d, e, f, g, h, a, b, w[ 6], 0x923F82A4, x, y); Round(b, c, d, e, f, g, h, a, w[ 7], 0xAB1C5ED5, y, x);
  Round(a, b, c, d, e, f, g, h, w[ 8], 0xD807AA98, x, y); Round(h, a, b, c, d, e, f, g, w[ 9], 0x12835B01, y, x);
  Round(g, h, a, b, c, d, e, f, w[10], 0x243185BE, x, y); Round(f, g, h, a, b, c, d, e, w[11], 0x550C7DC3, y, x);
  Round(e, f, g, h, a, b, c, d, w[12], 0x72BE5D74, x, y); Round(d, e, f, g, h, a, b, c, w[13], 0x80DEB1FE, y, x);
  Round(c, d, e, f, g, h, a, b, w[14], 0x9BDC06A7, x, y); Round(b, c, d, e, f, g, h, a, w[15], 0xC19BF174, y, x);
  Round(a, b, c, d, e, f, g, h, w[16], 0xE49B69C1, x, y); Round(h, a, b, c, d, e, f, g, w[17], 0xEFBE4786, y, x);
  Round(g, h, a, b, c, d, e, f, w[18], 0x0FC19DC6, x, y); Round(f, g, h, a, b, c, d, e, w[19], 0x240CA1CC, y, x);
  Round(e, f, g, h, a, b, c, d, w[20], 0x2DE92C6F, x, y); Round(d, e, f, g, h, a, b, c, w[21], 0x4A7484AA, y, x);
  Round(c, d, e, f, g, h, a, b, w[22], 0x5CB0A9DC, x, y); Round(b, c, d, e, f, g, h, a, w[23], 0x76F988DA, y, x);
  Round(a, b, c, d, e, f, g, h, w[24], 0x983E5152, x, y); Round(h, a, b, c, d, e, f, g, w[25], 0xA831C66D, y, x);
  Round(g, h, a, b, c, d, e, f, w[26], 0xB00327C8, x, y); Round(f, g, h, a, b, c, d, e, w[27], 0xBF597FC7, y, x);
  Round(e, f, g, h, a, b, c, d, w[28], 0xC6E00BF3, x, y); Round(d, e, f, g, h, a, b, c, w[29], 0xD5A79147, y, x);
  Round(c, d, e, f, g, h, a, b, w[30], 0x06CA6351, x, y); Round(b, c, d, e, f, g, h, a, w[31], 0x14292967, y, x);
  Round(a, b, c, d, e, f, g, h, w[32], 0x27B70A85, x, y); Round(h, a, b, c, d, e, f, g, w[33], 0x2E1B2138, y, x);
  Round(g, h, a, b, c, d, e, f, w[34], 0x4D2C6DFC, x, y); Round(f, g, h, a, b, c, d, e, w[35], 0x53380D13, y, x);
  Round(e, f, g, h, a, b, c, d, w[36], 0x650A7354, x, y); Round(d, e, f, g, h, a, b, c, w[37], 0x766A0ABB, y, x);
  Round(c, d, e, f, g, h, a, b, w[38], 0x81C2C92E, x, y); Round(b, c, d, e, f, g, h, a, w[39], 0x92722C85, y, x);
  Round(a, b, c, d, e, f, g, h, w[40], 0xA2BFE8A1, x, y); Round(h, a, b, c, d, e, f, g, w[41], 0xA81A664B, y, x);
  Round(g, h, a, b, c, d, e, f, w[42], 0xC24B8B70, x, y); Round(f, g, h, a, b, c, d, e, w[43], 0xC76C51A3, y, x);
  Round(e, f, g, h, a, b, c, d, w[44], 0xD192E819, x, y); Round(d, e, f, g, h, a, b, c, w[45], 0xD6990624, y, x);
  Round(c, d, e, f, g, h, a, b, w[46], 0xF40E3585, x, y); Round(b, c, d, e, f, g, h, a, w[47], 0x106AA070, y, x);
  Round(a, b, c, d, e, f, g, h, w[48], 0x19A4C116, x, y); Round(h, a, b, c, d, e, f, g, w[49], 0x1E376C08, y, x);
  Round(g, h, a, b, c, d, e, f, w[50], 0x2748774C, x, y); Round(f, g, h, a, b, c, d, e, w[51], 0x34B0BCB5, y, x);
  Round(e, f, g, h, a, b, c, d, w[52], 0x391C0CB3, x, y); Round(d, e, f, g, h, a, b, c, w[53], 0x4ED8AA4A, y, x);
  Round(c, d, e, f, g, h, a, b, w[54], 0x5B9CCA4F, x, y); Round(b, c, d, e, f, g, h, a, w[55], 0x682E6FF3, y, x);
  Round(a, b, c, d, e, f, g, h, w[56], 0x748F82EE, x, y); Round(h, a, b, c, d, e, f, g, w[57], 0x78A5636F, y, x);
  Round(g, h, a, b, c, d, e, f, w[58], 0x84C87814, x, y); Round(f, g, h, a, b, c, d, e, w[59], 0x8CC70208, y, x);
  Round(e, f, g, h, a, b, c, d, w[60], 0x90BEFFFA, x, y); Round(d, e, f, g, h, a, b, c, w[61], 0xA4506CEB, y, x);
  Round(c, d, e, f, g, h, a, b, w[62], 0xBEF9A3F7, x, y); Round(b, c, d, e, f, g, h, a, w[63], 0xC67178F2, y, x);
  // clang-format on

  sha2::AddToState(state, a, b, c, d, e, f, g, h);
  platform::SecureWipe(w, sizeof w);
}

}  // namespace hashes
