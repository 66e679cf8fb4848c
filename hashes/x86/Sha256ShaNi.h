// SHA-256 compression on the x86 SHA extensions (Intel SHA Extensions,
// instruction set reference: SHA256RNDS2, SHA256MSG1, SHA256MSG2), FIPS 180-4
// section 6.2.2. Held in a header for its own file and the fused one
// (SHA_shani_fused.cpp), each compiled with -msha -mssse3 -msse4.1.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <utility>

#include "hashes/x86/ShaNiBlocks.h"

namespace hashes::x86::sha256ni {
namespace {

alignas(16) constexpr std::uint32_t kK[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2,
};

// Four rounds: W[4j..4j+3] + K, two rounds of SHA256RNDS2 on the low pair and
// two on the high pair. `abef` and `cdgh` trade places after each pair, as the
// instruction's result is the new A, B, E, F and the old ones become C, D, G, H.
inline void FourRounds(__m128i& abef, __m128i& cdgh, __m128i w, int j) {
  __m128i wk = _mm_add_epi32(w, _mm_load_si128(reinterpret_cast<const __m128i*>(kK + 4 * j)));
  cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
  wk = _mm_shuffle_epi32(wk, 0x0E);
  abef = _mm_sha256rnds2_epu32(abef, cdgh, wk);
}

// W[t] for the group after w3: σ0 terms and W[t-16] by SHA256MSG1, W[t-7] as
// the words 9 to 12 taken across w2 and w3, the σ1 terms by SHA256MSG2.
inline __m128i NextWords(__m128i w0, __m128i w1, __m128i w2, __m128i w3) {
  const __m128i x = _mm_add_epi32(_mm_sha256msg1_epu32(w0, w1), _mm_alignr_epi8(w3, w2, 4));
  return _mm_sha256msg2_epu32(x, w3);
}

}  // namespace

namespace {

// The state words A..H in memory as the two registers the instruction takes:
// ABEF and CDGH, with A and C in the highest lane.
inline void LoadState(const std::uint32_t* state, __m128i& abef, __m128i& cdgh) {
  const __m128i abcd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  const __m128i efgh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  const __m128i badc = _mm_shuffle_epi32(abcd, 0xB1);
  const __m128i hgfe = _mm_shuffle_epi32(efgh, 0x1B);
  abef = _mm_alignr_epi8(badc, hgfe, 8);
  cdgh = _mm_blend_epi16(hgfe, badc, 0xF0);
}

inline void StoreState(std::uint32_t* state, __m128i abef, __m128i cdgh) {
  const __m128i abfe = _mm_shuffle_epi32(abef, 0x1B);  // lanes A B E F from the lowest up
  const __m128i ghcd = _mm_shuffle_epi32(cdgh, 0xB1);  // lanes G H C D
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(abfe, ghcd, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(ghcd, abfe, 8));
}

inline void Block(__m128i& abef, __m128i& cdgh, const Message& m) {
  const __m128i abefSaved = abef, cdghSaved = cdgh;

  // Big-endian message words: reverse the bytes within each 32-bit lane.
  const __m128i swap = _mm_set_epi64x(0x0C0D0E0F08090A0B, 0x0405060700010203);
  __m128i w0 = _mm_shuffle_epi8(m.piece[0], swap);
  __m128i w1 = _mm_shuffle_epi8(m.piece[1], swap);
  __m128i w2 = _mm_shuffle_epi8(m.piece[2], swap);
  __m128i w3 = _mm_shuffle_epi8(m.piece[3], swap);

  FourRounds(abef, cdgh, w0, 0);
  FourRounds(abef, cdgh, w1, 1);
  FourRounds(abef, cdgh, w2, 2);
  FourRounds(abef, cdgh, w3, 3);
  for (int j = 4; j < 16; j += 4) {
    w0 = NextWords(w0, w1, w2, w3);
    FourRounds(abef, cdgh, w0, j);
    w1 = NextWords(w1, w2, w3, w0);
    FourRounds(abef, cdgh, w1, j + 1);
    w2 = NextWords(w2, w3, w0, w1);
    FourRounds(abef, cdgh, w2, j + 2);
    w3 = NextWords(w3, w0, w1, w2);
    FourRounds(abef, cdgh, w3, j + 3);
  }

  abef = _mm_add_epi32(abef, abefSaved);
  cdgh = _mm_add_epi32(cdgh, cdghSaved);
}

}  // namespace

}  // namespace hashes::x86::sha256ni
