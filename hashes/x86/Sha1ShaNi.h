// SHA-1 compression on the x86 SHA extensions (Intel SHA Extensions,
// instruction set reference: SHA1RNDS4, SHA1NEXTE, SHA1MSG1, SHA1MSG2), FIPS
// 180-4 section 6.1.2. Held in a header for its own file and the fused one
// (SHA_shani_fused.cpp), each compiled with -msha -mssse3 -msse4.1.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <utility>

#include "hashes/x86/ShaNiBlocks.h"

namespace hashes::x86::sha1ni {
namespace {

// The schedule in groups of four words, W[4j..4j+3] with W[4j] in the highest
// lane; group j (j >= 4) replaces group j - 4 in w[j % 4].
struct Schedule {
  __m128i w[4];
};

// Four rounds of group j. SHA1RNDS4 takes the stage (0 to 3: Ch, Parity, Maj,
// Parity with their constants) as an immediate, hence the template. E of the
// four rounds is A of four rounds before, rotated: SHA1NEXTE adds it to W[4j].
template <int j>
inline void Group(__m128i& abcd, __m128i (&e)[2], Schedule& s) {
  if constexpr (j >= 4) {
    // W[t] = rotl1(W[t-3] ^ W[t-8] ^ W[t-14] ^ W[t-16]): SHA1MSG1 gives
    // W[t-16] ^ W[t-14], group j - 2 adds W[t-8], SHA1MSG2 adds W[t-3] and rotates.
    __m128i x = _mm_sha1msg1_epu32(s.w[j % 4], s.w[(j + 1) % 4]);
    x = _mm_xor_si128(x, s.w[(j + 2) % 4]);
    s.w[j % 4] = _mm_sha1msg2_epu32(x, s.w[(j + 3) % 4]);
  }
  __m128i& current = e[j % 2];
  if constexpr (j == 0)
    current = _mm_add_epi32(current, s.w[0]);
  else
    current = _mm_sha1nexte_epu32(current, s.w[j % 4]);
  e[(j + 1) % 2] = abcd;
  abcd = _mm_sha1rnds4_epu32(abcd, current, j / 5);
}

template <int... j>
inline void AllGroups(__m128i& abcd, __m128i (&e)[2], Schedule& s,
                      std::integer_sequence<int, j...>) {
  (Group<j>(abcd, e, s), ...);
}

}  // namespace

namespace {

// A..D with A in the highest lane; E alone in the highest lane of its own.
inline void LoadState(const std::uint32_t* state, __m128i& abcd, __m128i& e) {
  abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state)), 0x1B);
  e = _mm_set_epi32(static_cast<int>(state[4]), 0, 0, 0);
}

inline void StoreState(std::uint32_t* state, __m128i abcd, __m128i e) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_shuffle_epi32(abcd, 0x1B));
  state[4] = static_cast<std::uint32_t>(_mm_extract_epi32(e, 3));
}

inline void Block(__m128i& abcd, __m128i& eIn, const Message& m) {
  const __m128i abcdSaved = abcd, eSaved = eIn;

  // Big-endian message words, the first in the highest lane: reverse all 16 bytes.
  const __m128i reverse = _mm_set_epi64x(0x0001020304050607, 0x08090A0B0C0D0E0F);
  Schedule s;
  for (int i = 0; i < 4; ++i) s.w[i] = _mm_shuffle_epi8(m.piece[i], reverse);

  __m128i e[2] = {eSaved, _mm_setzero_si128()};
  AllGroups(abcd, e, s, std::make_integer_sequence<int, 20>{});

  // After group 19, e[0] holds A of four rounds before: the new E.
  eIn = _mm_sha1nexte_epu32(e[0], eSaved);
  abcd = _mm_add_epi32(abcd, abcdSaved);
}

}  // namespace

}  // namespace hashes::x86::sha1ni
