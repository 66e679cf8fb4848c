// SHA-512 compression with a vectorised message schedule (FIPS 180-4 section
// 6.4.2): the schedule in vector registers, each word with its round constant
// added, four words before each four of the 80 scalar rounds on BMI2's
// rotates. Held in this header so that one file compiles it for AVX2 (two
// words a step) and another for AVX-512 VL (four words a step, on its 64-bit
// rotates).
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "hashes/Sha2Round.h"
#include "platform/SecureWipe.h"

namespace hashes::x86 {
namespace {

alignas(32) constexpr std::uint64_t kK512[80] = {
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

#if defined(__AVX512VL__)
// Four words to a 256-bit register. AVX-512 VL's rotates, three-way XOR and
// word-granular alignment make a step of four words cheaper than two steps of
// two, and the rounds are limited by the number of instructions they share
// the core with, more than by the schedule's chain.
using Words = __m256i;
constexpr int kStepWords = 4;

inline __m256i SmallSigma0(__m256i x) {
  return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 1), _mm256_ror_epi64(x, 8),
                                   _mm256_srli_epi64(x, 7), 0x96);
}
inline __m256i SmallSigma1(__m256i x) {
  return _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, 19), _mm256_ror_epi64(x, 61),
                                   _mm256_srli_epi64(x, 6), 0x96);
}
inline __m256i LoadWords(const std::uint8_t* bytes) {
  const __m256i swap = _mm256_set_epi64x(0x08090A0B0C0D0E0F, 0x0001020304050607, 0x08090A0B0C0D0E0F,
                                         0x0001020304050607);
  return _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)), swap);
}
inline __m256i Add(__m256i x, __m256i y) {
  return _mm256_add_epi64(x, y);
}
inline __m256i LoadK(int t) {
  return _mm256_load_si256(reinterpret_cast<const __m256i*>(kK512 + t));
}
// (lo[1], lo[2], lo[3], hi[0]): the four words one place on from lo.
inline __m256i NextWord(__m256i lo, __m256i hi) {
  return _mm256_alignr_epi64(hi, lo, 1);
}
// W[t..t+3] from q = W[t-16..t-1]. σ1 needs W[t-2] and W[t-1] for the first two
// and the step's own W[t] and W[t+1] for the last two: the first half is done
// with the upper words of q[3] moved down, the second with the new lower half
// moved up.
inline __m256i NextWords(const __m256i* q) {
  __m256i next = Add(Add(q[0], NextWord(q[2], q[3])), SmallSigma0(NextWord(q[0], q[1])));
  next = Add(next, _mm256_permute2x128_si256(SmallSigma1(q[3]), q[3], 0x81));
  return Add(next, _mm256_permute2x128_si256(SmallSigma1(next), next, 0x08));
}
#else
// Two words to a 128-bit register: W[t] and W[t+1] need W[t-2] and W[t-1] but
// not each other. With AVX2's shifts alone a four-word step costs more
// instructions than two steps of two.
using Words = __m128i;
constexpr int kStepWords = 2;

template <int kBits>
inline __m128i Rotr(__m128i x) {
  return _mm_or_si128(_mm_srli_epi64(x, kBits), _mm_slli_epi64(x, 64 - kBits));
}
// A rotation by 8 moves whole bytes: one byte shuffle in place of two shifts
// and an or.
inline __m128i Rotr8(__m128i x) {
  return _mm_shuffle_epi8(x, _mm_set_epi64x(0x080F0E0D0C0B0A09, 0x0007060504030201));
}
inline __m128i SmallSigma0(__m128i x) {
  return _mm_xor_si128(_mm_xor_si128(Rotr<1>(x), Rotr8(x)), _mm_srli_epi64(x, 7));
}
inline __m128i SmallSigma1(__m128i x) {
  return _mm_xor_si128(_mm_xor_si128(Rotr<19>(x), Rotr<61>(x)), _mm_srli_epi64(x, 6));
}
inline __m128i LoadWords(const std::uint8_t* bytes) {
  const __m128i swap = _mm_set_epi64x(0x08090A0B0C0D0E0F, 0x0001020304050607);
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), swap);
}
inline __m128i Add(__m128i x, __m128i y) {
  return _mm_add_epi64(x, y);
}
inline __m128i LoadK(int t) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(kK512 + t));
}
// W[t], W[t+1] = σ1(W[t-2..t-1]) + W[t-7..t-6] + σ0(W[t-15..t-14]) + W[t-16..t-15]
// from q = W[t-16..t-1].
inline __m128i NextWords(const __m128i* q) {
  const __m128i w15 = _mm_alignr_epi8(q[1], q[0], 8);
  const __m128i w7 = _mm_alignr_epi8(q[5], q[4], 8);
  return Add(Add(SmallSigma1(q[7]), w7), Add(SmallSigma0(w15), q[0]));
}
#endif

// The words of the rounds. On x86-64 they are plain 64-bit integers, with
// BMI2's rotates. 32-bit x86 has no 64-bit general registers (a word would
// take two of its seven, and the rounds need ten words): there each word is
// the low lane of a vector register (RoundWord below).
inline std::uint64_t Ch(std::uint64_t e, std::uint64_t f, std::uint64_t g) {
  return g ^ (e & (f ^ g));
}
// Maj(a, b, c) from b, ab = a ^ b and bc = b ^ c (handed on from the round
// before): one operation fewer than from a, b and c.
inline std::uint64_t Maj(std::uint64_t /*a*/, std::uint64_t b, std::uint64_t /*c*/,
                         std::uint64_t ab, std::uint64_t bc) {
  return b ^ (ab & bc);
}
// Plain rotates: with BMI2 each is one rorx that keeps its source.
inline std::uint64_t BigSigma0(std::uint64_t x) {
  return ((x >> 28) | (x << 36)) ^ ((x >> 34) | (x << 30)) ^ ((x >> 39) | (x << 25));
}
inline std::uint64_t BigSigma1(std::uint64_t x) {
  return ((x >> 14) | (x << 50)) ^ ((x >> 18) | (x << 46)) ^ ((x >> 41) | (x << 23));
}

// One 64-bit word in the low lane of an SSE register, for 32-bit x86.
struct VectorWord {
  __m128i v;
  static VectorWord Load(const std::uint64_t* p) {
    return {_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))};
  }
  // Reads the word after it too, into the upper lane, which nothing uses: a
  // load that the add it feeds can take as its operand.
  static VectorWord LoadPair(const std::uint64_t* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
  }
  std::uint64_t Value() const {
    std::uint64_t out;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), v);
    return out;
  }
  VectorWord& operator+=(VectorWord x) {
    v = _mm_add_epi64(v, x.v);
    return *this;
  }
  friend VectorWord operator^(VectorWord x, VectorWord y) { return {_mm_xor_si128(x.v, y.v)}; }
};

#if defined(__AVX512VL__)
// AVX-512 VL: rotates, and any function of three words in one instruction.
inline VectorWord Ch(VectorWord e, VectorWord f, VectorWord g) {
  return {_mm_ternarylogic_epi64(e.v, f.v, g.v, 0xCA)};  // e ? f : g
}
// From a, b and c: a ^ b and b ^ c would hold two more of the eight registers.
inline VectorWord Maj(VectorWord a, VectorWord b, VectorWord c, VectorWord, VectorWord) {
  return {_mm_ternarylogic_epi64(a.v, b.v, c.v, 0xE8)};
}
template <int k1, int k2, int k3>
inline VectorWord ThreeRotates(VectorWord x) {
  return {_mm_ternarylogic_epi64(_mm_ror_epi64(x.v, k1), _mm_ror_epi64(x.v, k2),
                                 _mm_ror_epi64(x.v, k3), 0x96)};
}
#else
inline VectorWord Ch(VectorWord e, VectorWord f, VectorWord g) {
  return {_mm_xor_si128(g.v, _mm_and_si128(e.v, _mm_xor_si128(f.v, g.v)))};
}
inline VectorWord Maj(VectorWord, VectorWord b, VectorWord, VectorWord ab, VectorWord bc) {
  return {_mm_xor_si128(b.v, _mm_and_si128(ab.v, bc.v))};
}
template <int k1, int k2, int k3>
inline VectorWord ThreeRotates(VectorWord x) {
  const auto rotr = [](__m128i y, int k) {
    return _mm_or_si128(_mm_srli_epi64(y, k), _mm_slli_epi64(y, 64 - k));
  };
  return {_mm_xor_si128(_mm_xor_si128(rotr(x.v, k1), rotr(x.v, k2)), rotr(x.v, k3))};
}
#endif
inline VectorWord BigSigma0(VectorWord x) {
  return ThreeRotates<28, 34, 39>(x);
}
inline VectorWord BigSigma1(VectorWord x) {
  return ThreeRotates<14, 18, 41>(x);
}

#if defined(__x86_64__)
using RoundWord = std::uint64_t;
inline RoundWord LoadWord(const std::uint64_t* p) {
  return *p;
}
// A word of W + K (wk has a word to spare after the last).
inline RoundWord LoadWk(const std::uint64_t* p) {
  return *p;
}
inline std::uint64_t ValueOf(RoundWord w) {
  return w;
}
#else
using RoundWord = VectorWord;
inline RoundWord LoadWord(const std::uint64_t* p) {
  return VectorWord::Load(p);
}
inline RoundWord LoadWk(const std::uint64_t* p) {
  return VectorWord::LoadPair(p);
}
inline std::uint64_t ValueOf(RoundWord w) {
  return w.Value();
}
#endif

// The round of Sha2Round.h. On 64-bit integers it is arranged for two chains
// of four operations a round in place of five:
//  - the new e, d + T1, sums d + h + W + K and Ch before Σ1(e), the longest
//    term, so that it is ready four operations after e; T1 itself is then
//    the new e less d, off that chain;
//  - Maj(a, b, c) = (a & (b ^ c)) + (b & c) (the terms share no bit), whose
//    part in a is one operation, with b ^ c handed on from the round before,
//    so that the new a is ready four operations after a, with Σ0(a) last.
// Two operations more than the plain order (h += W + K, Ch and Σ1; d += h;
// h += Maj and Σ0): on a core to itself this ran 5 % faster than that, on a
// core whose other hardware thread was busy 9 % slower, the rounds then
// being limited by their number of operations.
// The words in vector registers (32-bit x86) keep the plain order, with its
// additions in the order of the chain from e to the next e: W + K and Ch
// first, Σ1(e) last, so that the new e is ready five operations after e.
template <class W>
[[gnu::always_inline]] inline void Round(W a, W b, W c, W& d, W e, W f, W g, W& h, W wk, W& ab,
                                         W bc) {
  if constexpr (std::is_same_v<W, std::uint64_t>) {
    h += wk;
    const std::uint64_t nextE = h + d + Ch(e, f, g) + BigSigma1(e);
    const std::uint64_t t1 = nextE - d;
    ab = a ^ b;
    h = t1 + (b & c) + (a & bc) + BigSigma0(a);
    d = nextE;
  } else {
    h += wk;
    h += Ch(e, f, g);
    h += BigSigma1(e);
    d += h;
    ab = a ^ b;
    h += Maj(a, b, c, ab, bc);
    h += BigSigma0(a);
  }
}

// The message schedule, kStepWords words a step; q_ holds W[t-16..t-1]. Each
// step stores W + K of its words into wk, with a store the compiler cannot see
// through: it would otherwise hand each word from the vector register to the
// rounds by an extract, an instruction more per round where the round's add
// can read it from memory.
class Schedule {
 public:
  static constexpr int kHeld = 16 / kStepWords;

  // W[0..15] from the block (big-endian words: the bytes of each lane
  // reversed), and W + K of them into wk.
  Schedule(const std::uint8_t* block, std::uint64_t* wk) {
    for (int i = 0; i < kHeld; ++i) {
      q_[i] = LoadWords(block + 8 * kStepWords * i);
      Store(wk, q_[i], kStepWords * i);
    }
  }

  // W[t..t+3] and W + K of them into wk; t is a multiple of four from 16 on.
  void NextFour(std::uint64_t* wk, int t) {
    for (int i = 0; i < 4; i += kStepWords) {
      const Words next = NextWords(q_);
      Store(wk, next, t + i);
      for (int j = 0; j < kHeld - 1; ++j) q_[j] = q_[j + 1];
      q_[kHeld - 1] = next;
    }
  }

 private:
  static void Store(std::uint64_t* wk, Words w, int t) {
    const Words sum = Add(w, LoadK(t));
    __asm__("vmovdqa %1, %0" : "=m"(*reinterpret_cast<Words*>(wk + t)) : "x"(sum));
  }

  Words q_[kHeld];
};

// Four rounds from wk[0..3]; the constants are in wk already. The roles of
// the working variables move on by four: the next four take them as
// (e, f, g, h, a, b, c, d).
template <class W>
[[gnu::always_inline]] inline void FourRounds(W& a, W& b, W& c, W& d, W& e, W& f, W& g, W& h, W& x,
                                              W& y, const std::uint64_t* wk) {
  Round(a, b, c, d, e, f, g, h, LoadWk(wk + 0), x, y);
  Round(h, a, b, c, d, e, f, g, LoadWk(wk + 1), y, x);
  Round(g, h, a, b, c, d, e, f, LoadWk(wk + 2), x, y);
  Round(f, g, h, a, b, c, d, e, LoadWk(wk + 3), y, x);
}

// One block into the working variables s[0..7] (the state, or the many-block
// loop's copy of it, which then stays in registers between blocks on x86-64);
// wk is the schedule's scratch, with its word to spare.
[[gnu::always_inline]] inline void Sha512Rounds(std::uint64_t (&s)[8], const std::uint8_t* block,
                                                std::uint64_t* wk) {
  // The schedule runs sixteen words ahead of the rounds, four words before
  // each four rounds: its vector operations then hide among the rounds, where
  // computed all first, or eight words before eight rounds, they hold the
  // rounds up (on 32-bit x86, whose rounds are vector operations too, all
  // first runs at 0.7 times the speed).
  Schedule schedule(block, wk);
  RoundWord a = LoadWord(s + 0), b = LoadWord(s + 1), c = LoadWord(s + 2), d = LoadWord(s + 3),
            e = LoadWord(s + 4), f = LoadWord(s + 5), g = LoadWord(s + 6), h = LoadWord(s + 7);
  RoundWord x, y = b ^ c;  // a ^ b of the round before, in turns
#pragma GCC unroll 8
  for (int t = 0; t < 64; t += 8) {
    schedule.NextFour(wk, t + 16);
    FourRounds(a, b, c, d, e, f, g, h, x, y, wk + t);
    schedule.NextFour(wk, t + 20);
    FourRounds(e, f, g, h, a, b, c, d, x, y, wk + t + 4);
  }
  for (int t = 64; t < 80; t += 8) {
    FourRounds(a, b, c, d, e, f, g, h, x, y, wk + t);
    FourRounds(e, f, g, h, a, b, c, d, x, y, wk + t + 4);
  }
  sha2::AddToState(s, ValueOf(a), ValueOf(b), ValueOf(c), ValueOf(d), ValueOf(e), ValueOf(f),
                   ValueOf(g), ValueOf(h));
}

// A block's rounds into the working variables, with the schedule's scratch:
// Sha512Rounds above, or another file's on the same schedule.
using RoundsFn = void (*)(std::uint64_t (&)[8], const std::uint8_t*, std::uint64_t*);

template <RoundsFn Rounds = Sha512Rounds>
inline void Sha512Block(std::uint64_t* state, const std::uint8_t* block) {
  alignas(32) std::uint64_t wk[81];  // one word to spare for LoadWk
  wk[80] = 0;
  std::uint64_t s[8];
  std::memcpy(s, state, sizeof s);
  Rounds(s, block, wk);
  std::memcpy(state, s, sizeof s);
  platform::SecureWipe(wk, sizeof wk);
}

// `count` blocks of data: each copied into the buffer, as the engine's loop
// does, but scheduled from the caller's data, and the state kept in
// registers between blocks. The engine's loop (the copy, then the block
// loaded back from the buffer, which lies 8 bytes off a 16-byte boundary)
// made the schedule's loads wait for the copy's stores: 7 % slower.
template <RoundsFn Rounds = Sha512Rounds>
inline void Sha512Blocks(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                         std::size_t count) {
  alignas(32) std::uint64_t wk[81];  // one word to spare for LoadWk
  wk[80] = 0;
  std::uint64_t s[8];
  std::memcpy(s, state, sizeof s);
  for (; count > 0; --count, data += 128) {
    std::memcpy(buffer, data, 128);
    Rounds(s, data, wk);
  }
  std::memcpy(state, s, sizeof s);
  platform::SecureWipe(wk, sizeof wk);
  platform::SecureWipe(buffer, 128);
}

}  // namespace
}  // namespace hashes::x86
