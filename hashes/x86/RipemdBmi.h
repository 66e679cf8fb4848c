// The RIPEMD-128 and RIPEMD-160 compression of RipemdSteps.h on BMI1's andn
// (~x & y), which x86 otherwise spends a copy and a not on, in f3, f4 and f5.
// f3 and f5 are complements of andn forms,
//   f3 = (x | ~y) ^ z = ~(andn(x, y) ^ z),  f5 = x ^ (y | ~z) = ~(x ^ andn(y, z)),
// and since ~w = -w - 1 the step subtracts the inner form from A + X + K - 1,
// the - 1 taken into the constant. Each step waits as many operations on its
// predecessor as the portable one; it has fewer of them, which counts where
// another hardware thread shares the core. f2 keeps Ch's form: its andn form
// puts two operations on B, the register computed last. Held in a header for
// the two algorithms' files, each compiled with -mbmi.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <utility>

#include "hashes/RipemdSteps.h"
#include "platform/Endian.h"
#include "platform/SecureWipe.h"

namespace hashes::ripemd::bmi {

// f of B, C, D added into sum (A + X + K, or A + X + K - 1 for f3 and f5),
// with the term that does not need B first in f4.
template <int F>
[[gnu::always_inline]] inline std::uint32_t AddF(std::uint32_t sum, std::uint32_t b,
                                                 std::uint32_t c, std::uint32_t d) {
  if constexpr (F == 1) return sum + bits::Parity(b, c, d);
  if constexpr (F == 2) return sum + bits::Ch(b, c, d);
  if constexpr (F == 3) return sum - (_andn_u32(b, c) ^ d);
  if constexpr (F == 4) return sum + _andn_u32(d, c) + (b & d);
  if constexpr (F == 5) return sum - (b ^ _andn_u32(c, d));
}

// Step j of one line, as ripemd::Step (the registers read in rotated order).
template <int N, int J, bool Right, const std::uint32_t (&K)[N]>
[[gnu::always_inline]] inline void Step(std::uint32_t (&v)[N], const std::uint32_t (&x)[16]) {
  constexpr int kA = (N - J % N) % N;
  constexpr int kB = (kA + 1) % N, kC = (kA + 2) % N, kD = (kA + 3) % N;
  constexpr int kRound = J / 16;
  constexpr int kFunction = Right ? N - kRound : kRound + 1;
  constexpr int kWord = Right ? kWordRight[J] : kWordLeft[J];
  constexpr int kShift = Right ? kShiftRight[J] : kShiftLeft[J];
  constexpr std::uint32_t kConstant = K[kRound] - (kFunction == 3 || kFunction == 5 ? 1 : 0);
  const std::uint32_t sum = AddF<kFunction>(v[kA] + x[kWord] + kConstant, v[kB], v[kC], v[kD]);
  if constexpr (N == 4) {
    v[kA] = std::rotl(sum, kShift);
  } else {
    v[kA] = std::rotl(sum, kShift) + v[(kA + 4) % N];
    v[kC] = std::rotl(v[kC], 10);
  }
}

template <int N, const std::uint32_t (&KLeft)[N], const std::uint32_t (&KRight)[N], int... J>
[[gnu::always_inline]] inline void Steps(std::uint32_t (&left)[N], std::uint32_t (&right)[N],
                                         const std::uint32_t (&x)[16],
                                         std::integer_sequence<int, J...>) {
  ((Step<N, J, false, KLeft>(left, x), Step<N, J, true, KRight>(right, x)), ...);
}

// As ripemd::Compress.
template <int N, const std::uint32_t (&KLeft)[N], const std::uint32_t (&KRight)[N]>
[[gnu::always_inline]] inline void Compress(std::uint32_t* state, const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int j = 0; j < 16; ++j) x[j] = platform::LoadLe32(block + 4 * j);
  std::uint32_t left[N], right[N];
  constexpr auto kEach = std::make_integer_sequence<int, N>{};
  StartLines(state, left, right, kEach);
  Steps<N, KLeft, KRight>(left, right, x, std::make_integer_sequence<int, 16 * N>{});
  CombineLines(state, left, right, kEach);
  platform::SecureWipe(x, sizeof x);
}

}  // namespace hashes::ripemd::bmi
