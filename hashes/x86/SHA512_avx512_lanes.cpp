// SHA-512 compression for 32-bit x86 with the rounds, too, in vector
// registers: each 64-bit working variable in the low lane of an SSE register,
// on AVX-512 VL's rotates and three-input logic, the whole schedule first
// (Sha512Vector.h). 32-bit x86 has no 64-bit general registers and eight
// vector ones: the rounds keep a, b, e and f in four of them and the older
// words (c, d, g, h) in two rings on the stack, read as memory operands
// broadcast from 64 bits; each new a and e is stored to its ring once. Left
// to itself the compiler spilled and reloaded words on the rounds' chain, so
// each round is one asm statement on eight registers: 0.73 times the time of
// Sha512Vector.h's 32-bit rounds. On x86-64 the rounds on 64-bit general
// registers take half the time of these (a vector operation waits two cycles
// where an integer one waits one on the machines measured), so it is built
// for 32-bit x86 alone. Compiled with -mavx2 -mbmi2 -mavx512f -mavx512vl.
#include <immintrin.h>

#include "hashes/x86/Compressions.h"
#include "hashes/x86/Sha512Vector.h"

namespace hashes::x86 {
namespace {

// Round t: T1 = h + W[t] + K[t] + Ch(e, f, g) + Σ1(e); the new e is d + T1,
// the new a T1 + Maj(a, b, c) + Σ0(a). a_k, the value of a before round k,
// lies in ra[k mod 4] (and e_k in re[k mod 4]) from round k on: round t reads
// c = a_{t-2} and d = a_{t-3} there, and stores a_{t+1} over d; the new a
// goes into b's register and the new e into f's (b and f are read only
// before), so that the next round has a and b, e and f swapped.
[[gnu::always_inline]] inline void Round(__m128i a, __m128i& b, __m128i e, __m128i& f,
                                         std::uint64_t* ra, std::uint64_t* re,
                                         const std::uint64_t* wk, int t) {
  __m128i s, x, y, z;
  __asm__(
      "vmovq %[wk], %[s]\n\t"
      "vpaddq %[h]%{1to2%}, %[s], %[s]\n\t"
      "vmovdqa %[e], %[x]\n\t"
      "vpternlogq $0xCA, %[g]%{1to2%}, %[f], %[x]\n\t"  // Ch(e, f, g) = e ? f : g
      "vpaddq %[x], %[s], %[s]\n\t"
      "vprorq $14, %[e], %[x]\n\t"
      "vprorq $18, %[e], %[y]\n\t"
      "vprorq $41, %[e], %[z]\n\t"
      "vpternlogq $0x96, %[z], %[y], %[x]\n\t"  // Σ1(e)
      "vpaddq %[x], %[s], %[s]\n\t"             // T1
      "vpaddq %[d]%{1to2%}, %[s], %[f]\n\t"     // the new e
      "vmovq %[f], %[h]\n\t"
      "vmovdqa %[a], %[x]\n\t"
      "vpternlogq $0xE8, %[c]%{1to2%}, %[b], %[x]\n\t"  // Maj(a, b, c)
      "vpaddq %[x], %[s], %[s]\n\t"
      "vprorq $28, %[a], %[x]\n\t"
      "vprorq $34, %[a], %[y]\n\t"
      "vprorq $39, %[a], %[z]\n\t"
      "vpternlogq $0x96, %[z], %[y], %[x]\n\t"  // Σ0(a)
      "vpaddq %[x], %[s], %[b]\n\t"             // the new a
      "vmovq %[b], %[d]"
      : [b] "+x"(b), [f] "+x"(f), [d] "+m"(ra[(t + 1) & 3]), [h] "+m"(re[(t + 1) & 3]),
        [s] "=&x"(s), [x] "=&x"(x), [y] "=&x"(y), [z] "=&x"(z)
      :
      [a] "x"(a), [e] "x"(e), [c] "m"(ra[(t + 2) & 3]), [g] "m"(re[(t + 2) & 3]), [wk] "m"(wk[t]));
}

__m128i Load(const std::uint64_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}
std::uint64_t Value(__m128i v) {
  std::uint64_t out;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), v);
  return out;
}

// One block into the state s[0..7]; wk is the schedule's scratch.
[[gnu::always_inline]] inline void LaneRounds(std::uint64_t (&s)[8], const std::uint8_t* block,
                                              std::uint64_t* wk) {
  Schedule schedule(block, wk);
  for (int t = 16; t < 80; t += 4) schedule.NextFour(wk, t);
  std::uint64_t ra[4] = {s[0], s[3], s[2], s[1]};
  std::uint64_t re[4] = {s[4], s[7], s[6], s[5]};
  __m128i a = Load(s + 0), b = Load(s + 1), e = Load(s + 4), f = Load(s + 5);
#pragma GCC unroll 80
  for (int t = 0; t < 80; t += 2) {
    Round(a, b, e, f, ra, re, wk, t);
    Round(b, a, f, e, ra, re, wk, t + 1);
  }
  // After 80 rounds a = a_80, b = a_79, c = a_78 in ra[2], d = a_77 in ra[1].
  sha2::AddToState(s, Value(a), Value(b), ra[2], ra[1], Value(e), Value(f), re[2], re[1]);
  platform::SecureWipe(ra, sizeof ra);
  platform::SecureWipe(re, sizeof re);
}

}  // namespace

void Sha512CompressAvx512Lanes(std::uint64_t* state, const std::uint8_t* block) {
  Sha512Block<LaneRounds>(state, block);
}

void Sha512BlocksAvx512Lanes(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                             std::size_t count) {
  Sha512Blocks<LaneRounds>(state, buffer, data, count);
}

}  // namespace hashes::x86
