// SHA-512 compression with a vectorised message schedule (FIPS 180-4 section
// 6.4.2): the schedule in vector registers, each word with its round constant
// added, in step with 80 scalar rounds on BMI2's rotates. Held in this header
// so that one file compiles it for AVX2 and another for AVX-512 VL, whose
// 64-bit rotates the schedule then uses.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/SecureWipe.h"

namespace hashes::x86 {
namespace {

alignas(16) constexpr std::uint64_t kK512[80] = {
    0x428A2F98D728AE22, 0x7137449123EF65CD, 0xB5C0FBCFEC4D3B2F, 0xE9B5DBA58189DBBC,
    0x3956C25BF348B538, 0x59F111F1B605D019, 0x923F82A4AF194F9B, 0xAB1C5ED5DA6D8118,
    0xD807AA98A3030242, 0x12835B0145706FBE, 0x243185BE4EE4B28C, 0x550C7DC3D5FFB4E2,
    0x72BE5D74F27B896F, 0x80DEB1FE3B1696B1, 0x9BDC06A725C71235, 0xC19BF174CF692694,
    0xE49B69C19EF14AD2, 0xEFBE4786384F25E3, 0x0FC19DC68B8CD5B5, 0x240CA1CC77AC9C65,
    0x2DE92C6F592B0275, 0x4A7484AA6EA6E483, 0x5CB0A9DCBD41FBD4, 0x76F988DA831153B5,
    0x983E5152EE66DFAB, 0xA831C66D2DB43210, 0xB00327C898FB213F, 0xBF597FC7BEEF0EE4,
    0xC6E00BF33DA88FC2, 0xD5A79147930AA725, 0x06CA6351E003826F, 0x142929670A0E6E70,
    0x27B70A8546D22FFC, 0x2E1B21385C26C926, 0x4D2C6DFC5AC42AED, 0x53380D139D95B3DF,
    0x650A73548BAF63DE, 0x766A0ABB3C77B2A8, 0x81C2C92E47EDAEE6, 0x92722C851482353B,
    0xA2BFE8A14CF10364, 0xA81A664BBC423001, 0xC24B8B70D0F89791, 0xC76C51A30654BE30,
    0xD192E819D6EF5218, 0xD69906245565A910, 0xF40E35855771202A, 0x106AA07032BBD1B8,
    0x19A4C116B8D2D0C8, 0x1E376C085141AB53, 0x2748774CDF8EEB99, 0x34B0BCB5E19B48A8,
    0x391C0CB3C5C95A63, 0x4ED8AA4AE3418ACB, 0x5B9CCA4F7763E373, 0x682E6FF3D6B2B8A3,
    0x748F82EE5DEFB2FC, 0x78A5636F43172F60, 0x84C87814A1F0AB72, 0x8CC702081A6439EC,
    0x90BEFFFA23631E28, 0xA4506CEBDE82BDE9, 0xBEF9A3F7B2C67915, 0xC67178F2E372532B,
    0xCA273ECEEA26619C, 0xD186B8C721C0C207, 0xEADA7DD6CDE0EB1E, 0xF57D4F7FEE6ED178,
    0x06F067AA72176FBA, 0x0A637DC5A2C898A6, 0x113F9804BEF90DAE, 0x1B710B35131C471B,
    0x28DB77F523047D84, 0x32CAAB7B40C72493, 0x3C9EBE0A15C9BEBC, 0x431D67C49C100D4C,
    0x4CC5D4BECB3E42B6, 0x597F299CFC657E2A, 0x5FCB6FAB3AD6FAEC, 0x6C44198C4A475817,
};

template <int kBits>
inline __m128i Rotr(__m128i x) {
#if defined(__AVX512VL__)
  return _mm_ror_epi64(x, kBits);
#else
  return _mm_or_si128(_mm_srli_epi64(x, kBits), _mm_slli_epi64(x, 64 - kBits));
#endif
}
inline __m128i SmallSigma0(__m128i x) {
  return _mm_xor_si128(_mm_xor_si128(Rotr<1>(x), Rotr<8>(x)), _mm_srli_epi64(x, 7));
}
inline __m128i SmallSigma1(__m128i x) {
  return _mm_xor_si128(_mm_xor_si128(Rotr<19>(x), Rotr<61>(x)), _mm_srli_epi64(x, 6));
}

// Plain rotates: with BMI2 each is one rorx that keeps its source.
inline std::uint64_t BigSigma0(std::uint64_t x) {
  return ((x >> 28) | (x << 36)) ^ ((x >> 34) | (x << 30)) ^ ((x >> 39) | (x << 25));
}
inline std::uint64_t BigSigma1(std::uint64_t x) {
  return ((x >> 14) | (x << 50)) ^ ((x >> 18) | (x << 46)) ^ ((x >> 41) | (x << 23));
}

// The round of Sha2Round.h with its additions in the order of the chain from
// e to the next e: W + K and Ch first, Σ1(e), the longest term, last, so that
// the new e is ready five operations after e.
[[gnu::always_inline]] inline void Round(std::uint64_t a, std::uint64_t b, std::uint64_t& d,
                                         std::uint64_t e, std::uint64_t f, std::uint64_t g,
                                         std::uint64_t& h, std::uint64_t wk, std::uint64_t& ab,
                                         std::uint64_t bc) {
  h += wk;
  h += g ^ (e & (f ^ g));  // Ch(e, f, g)
  h += BigSigma1(e);
  d += h;
  ab = a ^ b;
  h += b ^ (ab & bc);  // Maj(a, b, c), with bc = b ^ c handed on from the round before
  h += BigSigma0(a);
}

// The message schedule, two words at a time: W[t] and W[t+1] need W[t-2] and
// W[t-1] but not each other. Four words at a time would need W[t] and W[t+1]
// inside the step and lane crossings, a longer chain from step to step, and
// that chain, not the rounds, then sets the pace. q[0..7] hold W[t-16..t-1].
class Schedule {
 public:
  // W[0..15] from the block (big-endian words: the bytes of each 64-bit lane
  // reversed), and W + K of them into wk.
  Schedule(const std::uint8_t* block, std::uint64_t* wk) {
    const __m128i swap = _mm_set_epi64x(0x08090A0B0C0D0E0F, 0x0001020304050607);
    const auto* in = reinterpret_cast<const __m128i*>(block);
    for (int i = 0; i < 8; ++i) {
      q_[i] = _mm_shuffle_epi8(_mm_loadu_si128(in + i), swap);
      Store(wk, q_[i], i);
    }
  }

  // W[2j], W[2j+1] = σ1(W[t-2], W[t-1]) + W[t-7..t-6] + σ0(W[t-15..t-14]) + W[t-16..t-15],
  // t = 2j, and W + K of them into wk.
  void Next(std::uint64_t* wk, int j) {
    const __m128i w15 = _mm_alignr_epi8(q_[1], q_[0], 8);
    const __m128i w7 = _mm_alignr_epi8(q_[5], q_[4], 8);
    const __m128i next = _mm_add_epi64(_mm_add_epi64(SmallSigma1(q_[7]), w7),
                                       _mm_add_epi64(SmallSigma0(w15), q_[0]));
    Store(wk, next, j);
    for (int i = 0; i < 7; ++i) q_[i] = q_[i + 1];
    q_[7] = next;
  }

 private:
  static void Store(std::uint64_t* wk, __m128i w, int j) {
    const __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kK512 + 2 * j));
    _mm_store_si128(reinterpret_cast<__m128i*>(wk + 2 * j), _mm_add_epi64(w, k));
  }

  __m128i q_[8];
};

// Eight rounds from wk[0..7]; the constants are in wk already.
inline void EightRounds(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d,
                        std::uint64_t& e, std::uint64_t& f, std::uint64_t& g, std::uint64_t& h,
                        std::uint64_t& x, std::uint64_t& y, const std::uint64_t* wk) {
  Round(a, b, d, e, f, g, h, wk[0], x, y);
  Round(h, a, c, d, e, f, g, wk[1], y, x);
  Round(g, h, b, c, d, e, f, wk[2], x, y);
  Round(f, g, a, b, c, d, e, wk[3], y, x);
  Round(e, f, h, a, b, c, d, wk[4], x, y);
  Round(d, e, g, h, a, b, c, wk[5], y, x);
  Round(c, d, f, g, h, a, b, wk[6], x, y);
  Round(b, c, e, f, g, h, a, wk[7], y, x);
}

inline void Sha512Block(std::uint64_t* state, const std::uint8_t* block) {
  // The schedule runs sixteen words ahead of the rounds and in step with them:
  // its chain of vector operations then hides behind the scalar rounds, where
  // computed all first it would hold them up.
  alignas(16) std::uint64_t wk[80];
  Schedule schedule(block, wk);
  std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
  std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
  std::uint64_t x, y = b ^ c;  // a ^ b of the round before, in turns
#pragma GCC unroll 8
  for (int t = 0; t < 64; t += 8) {
    for (int j = t / 2 + 8; j < t / 2 + 12; ++j) schedule.Next(wk, j);
    EightRounds(a, b, c, d, e, f, g, h, x, y, wk + t);
  }
  EightRounds(a, b, c, d, e, f, g, h, x, y, wk + 64);
  EightRounds(a, b, c, d, e, f, g, h, x, y, wk + 72);
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  state[4] += e;
  state[5] += f;
  state[6] += g;
  state[7] += h;
  platform::SecureWipe(wk, sizeof wk);
}

}  // namespace
}  // namespace hashes::x86
