// The round of SHA-256 and SHA-512 (FIPS 180-4, sections 6.2.2 and 6.4.2): the
// same on 32-bit and on 64-bit words but for the Σ functions, which each
// algorithm brings.
#pragma once

#include "hashes/BitFunctions.h"

namespace hashes::sha2 {

// One round with the roles of the eight working variables passed in rotated
// order: d and h are the two that change (h becomes the new a, d the new e).
// Maj(a, b, c) is taken as b ^ ((a ^ b) & (b ^ c)), three operations and not
// four: this round's a ^ b is the next round's b ^ c and is handed on in `ab`.
template <class Word, Word (*BigSigma0)(Word), Word (*BigSigma1)(Word)>
[[gnu::always_inline]] inline void Round(Word a, Word b, Word /*c, in bc*/, Word& d, Word e, Word f,
                                         Word g, Word& h, Word w, Word k, Word& ab, Word bc) {
  h += BigSigma1(e) + bits::Ch(e, f, g) + k + w;
  d += h;
  ab = a ^ b;
  h += BigSigma0(a) + (b ^ (ab & bc));
}

// The end of a block: the working variables added into the state.
template <class Word>
[[gnu::always_inline]] inline void AddToState(Word* state, Word a, Word b, Word c, Word d, Word e,
                                              Word f, Word g, Word h) {
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
}

}  // namespace hashes::sha2
