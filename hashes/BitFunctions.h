// The bitwise functions of three words that several digests share (FIPS 180-4
// section 4.1, RFC 1320/1321 section 3.4, the RIPEMD papers), each in the form
// with the fewest operations on the path of its first argument, which the
// callers give the word computed last.
#pragma once

namespace hashes::bits {

// y where x has a 1 bit, z where it has a 0: FIPS 180-4's Ch, MD4's and MD5's
// F, RIPEMD's f2.
template <class Word>
[[gnu::always_inline]] constexpr Word Ch(Word x, Word y, Word z) {
  return z ^ (x & (y ^ z));
}

// x where z has a 1 bit, y where it has a 0, that is Ch(z, x, y): MD5's G,
// RIPEMD's f4. The two terms share no bit, so they may be added instead of or-ed.
template <class Word>
[[gnu::always_inline]] constexpr Word Mux(Word x, Word y, Word z) {
  return (x & z) + (y & ~z);
}

// The majority of each bit: FIPS 180-4's Maj, MD4's G. The two terms share no
// bit, so they may be added instead of or-ed.
template <class Word>
[[gnu::always_inline]] constexpr Word Maj(Word x, Word y, Word z) {
  return (y & z) + (x & (y ^ z));
}

// FIPS 180-4's Parity, MD4's and MD5's H, RIPEMD's f1.
template <class Word>
[[gnu::always_inline]] constexpr Word Parity(Word x, Word y, Word z) {
  return x ^ y ^ z;
}

}  // namespace hashes::bits
