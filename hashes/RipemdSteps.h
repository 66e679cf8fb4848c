// The compression of RIPEMD-128 and RIPEMD-160 ("RIPEMD-160: A Strengthened
// Version of RIPEMD", Dobbertin, Bosselaers, Preneel, 1996; ISO/IEC 10118-3):
// the Boolean functions, the message word and rotation of every step of both
// lines, one step of either line, and the whole compression over N registers.
// RIPEMD-128 takes the first 64 steps of each table.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "hashes/BitFunctions.h"
#include "platform/Endian.h"
#include "platform/SecureWipe.h"

namespace hashes::ripemd {

// f(j, x, y, z) for rounds 1 to 5 of the left line; the right line takes them
// in reverse order (RIPEMD-128 from f4, RIPEMD-160 from f5).
template <int N>
[[gnu::always_inline]] inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if constexpr (N == 1) return bits::Parity(x, y, z);
  if constexpr (N == 2) return bits::Ch(x, y, z);
  if constexpr (N == 3) return (x | ~y) ^ z;
  if constexpr (N == 4) return bits::Mux(x, y, z);
  if constexpr (N == 5) return x ^ (y | ~z);
}

// How a step adds f(B, C, D) into A + X + K: the portable form. A CPU's own
// form (x86/RipemdBmi.h) may take `kBias<F>` off the constant beforehand.
struct PortableFunctions {
  template <int Fn>
  static constexpr std::uint32_t kBias = 0;
  template <int Fn>
  [[gnu::always_inline]] static std::uint32_t AddF(std::uint32_t sum, std::uint32_t b,
                                                   std::uint32_t c, std::uint32_t d) {
    return sum + F<Fn>(b, c, d);
  }
};

// The word indices r(j), r'(j) and the rotations s(j), s'(j) of the paper.
// clang-format off
inline constexpr std::uint8_t kWordLeft[80] = {
     0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,
     7,  4, 13,  1, 10,  6, 15,  3, 12,  0,  9,  5,  2, 14, 11,  8,
     3, 10, 14,  4,  9, 15,  8,  1,  2,  7,  0,  6, 13, 11,  5, 12,
     1,  9, 11, 10,  0,  8, 12,  4, 13,  3,  7, 15, 14,  5,  6,  2,
     4,  0,  5,  9,  7, 12,  2, 10, 14,  1,  3,  8, 11,  6, 15, 13,
};
inline constexpr std::uint8_t kWordRight[80] = {
     5, 14,  7,  0,  9,  2, 11,  4, 13,  6, 15,  8,  1, 10,  3, 12,
     6, 11,  3,  7,  0, 13,  5, 10, 14, 15,  8, 12,  4,  9,  1,  2,
    15,  5,  1,  3,  7, 14,  6,  9, 11,  8, 12,  2, 10,  0,  4, 13,
     8,  6,  4,  1,  3, 11, 15,  0,  5, 12,  2, 13,  9,  7, 10, 14,
    12, 15, 10,  4,  1,  5,  8,  7,  6,  2, 13, 14,  0,  3,  9, 11,
};
inline constexpr std::uint8_t kShiftLeft[80] = {
    11, 14, 15, 12,  5,  8,  7,  9, 11, 13, 14, 15,  6,  7,  9,  8,
     7,  6,  8, 13, 11,  9,  7, 15,  7, 12, 15,  9, 11,  7, 13, 12,
    11, 13,  6,  7, 14,  9, 13, 15, 14,  8, 13,  6,  5, 12,  7,  5,
    11, 12, 14, 15, 14, 15,  9,  8,  9, 14,  5,  6,  8,  6,  5, 12,
     9, 15,  5, 11,  6,  8, 13, 12,  5, 12, 13, 14, 11,  8,  5,  6,
};
inline constexpr std::uint8_t kShiftRight[80] = {
     8,  9,  9, 11, 13, 15, 15,  5,  7,  7,  8, 11, 14, 14, 12,  6,
     9, 13, 15,  7, 12,  8,  9, 11,  7,  7, 12,  7,  6, 15, 13, 11,
     9,  7, 15, 11,  8,  6,  6, 14, 12, 13,  5, 14, 13, 13,  7,  5,
    15,  5,  8, 11, 14, 14,  6, 14,  6,  9, 12,  9, 12,  5, 15,  8,
     8,  5, 12,  9, 12,  5, 14,  6,  8, 13,  6,  5, 15, 13, 11, 11,
};
// clang-format on

// Step j of one line of N registers and N rounds (4 for RIPEMD-128, 5 for
// RIPEMD-160), with the rounds' additive constants K and their Boolean functions taken in the
// order of the line (Reverse for the right line):
//   A := (A + f(B, C, D) + X[r(j)] + K) <<< s(j) (+ E and C := C <<< 10 with five).
// The registers do not move between steps: v[] is read in rotated order, step
// j taking the role of A from v[-j mod N], so that after a multiple of N steps
// each register holds its own value again. Every index is a constant, and the
// compiler keeps v in registers.
template <int N, int J, bool Right, const std::uint32_t (&K)[N], class Functions>
[[gnu::always_inline]] inline void Step(std::uint32_t (&v)[N], const std::uint32_t (&x)[16]) {
  constexpr int kA = (N - J % N) % N;
  constexpr int kB = (kA + 1) % N, kC = (kA + 2) % N, kD = (kA + 3) % N;
  constexpr int kRound = J / 16;
  constexpr int kFunction = Right ? N - kRound : kRound + 1;
  constexpr int kWord = Right ? kWordRight[J] : kWordLeft[J];
  constexpr int kShift = Right ? kShiftRight[J] : kShiftLeft[J];
  constexpr std::uint32_t kConstant = K[kRound] - Functions::template kBias<kFunction>;
  const std::uint32_t sum =
      Functions::template AddF<kFunction>(v[kA] + x[kWord] + kConstant, v[kB], v[kC], v[kD]);
  if constexpr (N == 4) {
    v[kA] = std::rotl(sum, kShift);
  } else {
    v[kA] = std::rotl(sum, kShift) + v[(kA + 4) % N];
    v[kC] = std::rotl(v[kC], 10);
  }
}

template <int N, const std::uint32_t (&KLeft)[N], const std::uint32_t (&KRight)[N], class Functions,
          int... J>
[[gnu::always_inline]] inline void Steps(std::uint32_t (&left)[N], std::uint32_t (&right)[N],
                                         const std::uint32_t (&x)[16],
                                         std::integer_sequence<int, J...>) {
  ((Step<N, J, false, KLeft, Functions>(left, x), Step<N, J, true, KRight, Functions>(right, x)),
   ...);
}

// The copies into the lines and out of them, written out and not looped: GCC
// turns such loops into vector moves, which made RIPEMD-160 some 4% slower.
template <int N, int... I>
[[gnu::always_inline]] inline void StartLines(const std::uint32_t* state, std::uint32_t (&left)[N],
                                              std::uint32_t (&right)[N],
                                              std::integer_sequence<int, I...>) {
  ((left[I] = right[I] = state[I]), ...);
}
template <int N, int... I>
[[gnu::always_inline]] inline void CombineLines(std::uint32_t* state,
                                                const std::uint32_t (&left)[N],
                                                const std::uint32_t (&right)[N],
                                                std::integer_sequence<int, I...>) {
  const std::uint32_t next[N] = {state[(I + 1) % N]...};
  ((state[I] = next[I] + left[(I + 2) % N] + right[(I + 3) % N]), ...);
}

// The compression: the block's sixteen little-endian words through the N
// rounds of both lines, interleaved step by step since the lines share nothing
// but the words, then the lines combined into the state,
//   state[i] := state[i + 1] + left[i + 2] + right[i + 3]  (indices mod N).
template <int N, const std::uint32_t (&KLeft)[N], const std::uint32_t (&KRight)[N],
          class Functions = PortableFunctions>
[[gnu::always_inline]] inline void Compress(std::uint32_t* state, const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int j = 0; j < 16; ++j) x[j] = platform::LoadLe32(block + 4 * j);
  std::uint32_t left[N], right[N];
  constexpr auto kEach = std::make_integer_sequence<int, N>{};
  StartLines(state, left, right, kEach);
  Steps<N, KLeft, KRight, Functions>(left, right, x, std::make_integer_sequence<int, 16 * N>{});
  CombineLines(state, left, right, kEach);
  platform::SecureWipe(x, sizeof x);
}

}  // namespace hashes::ripemd
