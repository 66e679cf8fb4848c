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

#include <cstdint>

#include "hashes/RipemdSteps.h"

namespace hashes::ripemd::bmi {

// f of B, C, D added into sum (A + X + K, or A + X + K - 1 for f3 and f5),
// with the term that does not need B first in f4.
struct Functions {
  template <int F>
  static constexpr std::uint32_t kBias = F == 3 || F == 5 ? 1 : 0;
  template <int F>
  [[gnu::always_inline]] static std::uint32_t AddF(std::uint32_t sum, std::uint32_t b,
                                                   std::uint32_t c, std::uint32_t d) {
    if constexpr (F == 1) return sum + bits::Parity(b, c, d);
    if constexpr (F == 2) return sum + bits::Ch(b, c, d);
    if constexpr (F == 3) return sum - (_andn_u32(b, c) ^ d);
    if constexpr (F == 4) return sum + _andn_u32(d, c) + (b & d);
    if constexpr (F == 5) return sum - (b ^ _andn_u32(c, d));
  }
};

// ripemd::Compress with these functions.
template <int N, const std::uint32_t (&KLeft)[N], const std::uint32_t (&KRight)[N]>
[[gnu::always_inline]] inline void Compress(std::uint32_t* state, const std::uint8_t* block) {
  ripemd::Compress<N, KLeft, KRight, Functions>(state, block);
}

}  // namespace hashes::ripemd::bmi
