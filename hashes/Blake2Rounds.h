// BLAKE2's message schedule SIGMA (RFC 7693 section 2.7) and its compression F
// on scalar words (section 3.2), for BLAKE2b and BLAKE2s alike.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Endian.h"
#include "platform/SecureWipe.h"

namespace hashes::blake2 {

inline constexpr std::uint8_t kSigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
};

// The word size's rounds and G's rotations (RFC 7693 section 2.1).
template <class Word>
struct Parameters;
template <>
struct Parameters<std::uint64_t> {
  static constexpr int kRounds = 12, kR1 = 32, kR2 = 24, kR3 = 16, kR4 = 63;
};
template <>
struct Parameters<std::uint32_t> {
  static constexpr int kRounds = 10, kR1 = 16, kR2 = 12, kR3 = 8, kR4 = 7;
};

template <class Word>
inline void G(Word& a, Word& b, Word& c, Word& d, Word x, Word y) {
  using P = Parameters<Word>;
  // The message word first: a + x does not wait for b.
  a = (a + x) + b;
  d = std::rotr(d ^ a, P::kR1);
  c = c + d;
  b = std::rotr(b ^ c, P::kR2);
  a = (a + y) + b;
  d = std::rotr(d ^ a, P::kR3);
  c = c + d;
  b = std::rotr(b ^ c, P::kR4);
}

// F over `count` blocks (one when `buffer` is null): before each, the block
// size is added to the counter state[8..9]; then the block is compressed into
// h = state[0..7] with the flags state[10..11]. With `buffer`, each block is
// also copied through it, as the engine's other loops do, and it is zero at the end.
template <class Word, const Word (&kIv)[8]>
inline void Blocks(Word* state, std::uint8_t* buffer, const std::uint8_t* data, std::size_t count) {
  constexpr Word kBlockBytes = 16 * sizeof(Word);
  Word h[8], v[16];
  Word t0 = state[8], t1 = state[9];
  for (int i = 0; i < 8; ++i) h[i] = state[i];
  for (; count > 0; --count, data += kBlockBytes) {
    if (buffer) std::memcpy(buffer, data, kBlockBytes);
    t0 += kBlockBytes;
    if (t0 < kBlockBytes) ++t1;
    // The message words straight from the block: on a little-endian machine each
    // is an operand of its add, with no copy to wipe.
    const auto m = [data](int i) { return platform::LoadLe<Word>(data + sizeof(Word) * i); };
    for (int i = 0; i < 8; ++i) {
      v[i] = h[i];
      v[i + 8] = kIv[i];
    }
    v[12] ^= t0;
    v[13] ^= t1;
    v[14] ^= state[10];
    v[15] ^= state[11];
#pragma GCC unroll 12
    for (int r = 0; r < Parameters<Word>::kRounds; ++r) {
      const std::uint8_t* s = kSigma[r % 10];
      G(v[0], v[4], v[8], v[12], m(s[0]), m(s[1]));
      G(v[1], v[5], v[9], v[13], m(s[2]), m(s[3]));
      G(v[2], v[6], v[10], v[14], m(s[4]), m(s[5]));
      G(v[3], v[7], v[11], v[15], m(s[6]), m(s[7]));
      G(v[0], v[5], v[10], v[15], m(s[8]), m(s[9]));
      G(v[1], v[6], v[11], v[12], m(s[10]), m(s[11]));
      G(v[2], v[7], v[8], v[13], m(s[12]), m(s[13]));
      G(v[3], v[4], v[9], v[14], m(s[14]), m(s[15]));
    }
    for (int i = 0; i < 8; ++i) h[i] ^= v[i] ^ v[i + 8];
  }
  for (int i = 0; i < 8; ++i) state[i] = h[i];
  state[8] = t0;
  state[9] = t1;
  platform::SecureWipe(h, sizeof h);
  platform::SecureWipe(v, sizeof v);
  if (buffer) platform::SecureWipe(buffer, kBlockBytes);
}

}  // namespace hashes::blake2
