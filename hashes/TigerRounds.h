// Tiger's compression on words, written once for two users: the hash, over the
// finished S-boxes, and the generation of those S-boxes, which runs the same
// compression over the tables it is still building.
#pragma once

#include <array>
#include <cstdint>

namespace hashes::tiger {

using Word = std::uint64_t;
using Sboxes = std::array<std::array<Word, 256>, 4>;  // t1 to t4

// round(a, b, c, x, mul) of the paper; the pass hands in the words in rotated
// roles. The bytes of c come from its two 32-bit halves, which spares some
// 64-bit shifts, and the lookups are XORed in pairs, which shortens the chain
// from the last load to a. A compression on a CPU extension brings a Rounds of
// its own (x86/).
struct Rounds {
  template <Word Mul>
  [[gnu::always_inline]] static constexpr void Round(const Sboxes& t, Word& a, Word& b, Word& c,
                                                     Word x) {
    c ^= x;
    const auto lo = static_cast<std::uint32_t>(c);
    const auto hi = static_cast<std::uint32_t>(c >> 32);
    a -= (t[0][lo & 0xFF] ^ t[1][(lo >> 16) & 0xFF]) ^ (t[2][hi & 0xFF] ^ t[3][(hi >> 16) & 0xFF]);
    b += (t[3][(lo >> 8) & 0xFF] ^ t[2][lo >> 24]) ^ (t[1][(hi >> 8) & 0xFF] ^ t[0][hi >> 24]);
    b *= Mul;
  }
};

template <class R, Word Mul>
[[gnu::always_inline]] constexpr void Pass(const Sboxes& t, Word& a, Word& b, Word& c,
                                           const Word (&x)[8]) {
  R::template Round<Mul>(t, a, b, c, x[0]);
  R::template Round<Mul>(t, b, c, a, x[1]);
  R::template Round<Mul>(t, c, a, b, x[2]);
  R::template Round<Mul>(t, a, b, c, x[3]);
  R::template Round<Mul>(t, b, c, a, x[4]);
  R::template Round<Mul>(t, c, a, b, x[5]);
  R::template Round<Mul>(t, a, b, c, x[6]);
  R::template Round<Mul>(t, b, c, a, x[7]);
}

[[gnu::always_inline]] constexpr void KeySchedule(Word (&x)[8]) {
  x[0] -= x[7] ^ 0xA5A5A5A5A5A5A5A5;
  x[1] ^= x[0];
  x[2] += x[1];
  x[3] -= x[2] ^ (~x[1] << 19);
  x[4] ^= x[3];
  x[5] += x[4];
  x[6] -= x[5] ^ (~x[4] >> 23);
  x[7] ^= x[6];
  x[0] += x[7];
  x[1] -= x[0] ^ (~x[7] << 19);
  x[2] ^= x[1];
  x[3] += x[2];
  x[4] -= x[3] ^ (~x[2] >> 23);
  x[5] ^= x[4];
  x[6] += x[5];
  x[7] -= x[6] ^ 0x0123456789ABCDEF;
}

// Three passes with the multipliers 5, 7 and 9, a key schedule between them,
// and the feed-forward into `state` (a, b, c). `x` is the block's eight words;
// it is left scheduled.
template <class R = Rounds>
[[gnu::always_inline]] constexpr void Compress(const Sboxes& t, Word* state, Word (&x)[8]) {
  Word a = state[0], b = state[1], c = state[2];
  Pass<R, 5>(t, a, b, c, x);
  KeySchedule(x);
  Pass<R, 7>(t, c, a, b, x);
  KeySchedule(x);
  Pass<R, 9>(t, b, c, a, x);
  state[0] ^= a;
  state[1] = b - state[1];
  state[2] += c;
}

}  // namespace hashes::tiger
