// The Keccak-f[1600] permutation of FIPS 202 (sections 3.2 and 3.3): 24 rounds
// of theta, rho, pi, chi and iota over 25 lanes of 64 bits, lane (x, y) at
// index x + 5y. Inline, for the portable SHA3.cpp and for the files that build
// it with CPU extensions (x86/SHA3_bmi.cpp: chi's and-not is one andn there).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Endian.h"
#include "platform/SecureWipe.h"

namespace hashes::keccak {

inline constexpr std::uint64_t kRoundConstants[24] = {
    0x0000000000000001, 0x0000000000008082, 0x800000000000808A, 0x8000000080008000,
    0x000000000000808B, 0x0000000080000001, 0x8000000080008081, 0x8000000000008009,
    0x000000000000008A, 0x0000000000000088, 0x0000000080008009, 0x000000008000000A,
    0x000000008000808B, 0x800000000000008B, 0x8000000000008089, 0x8000000000008003,
    0x8000000000008002, 0x8000000000000080, 0x000000000000800A, 0x800000008000000A,
    0x8000000080008081, 0x8000000000008080, 0x0000000080000001, 0x8000000080008008,
};

// rho's rotation of lane x + 5y (FIPS 202 table 2).
inline constexpr int kRho[25] = {
    0,  1,  62, 28, 27,  // y = 0
    36, 44, 6,  55, 20,  // y = 1
    3,  10, 43, 25, 39,  // y = 2
    41, 45, 15, 21, 8,   // y = 3
    18, 2,  61, 56, 14,  // y = 4
};

// pi: lane (x, y) moves to (y, 2x + 3y mod 5).
constexpr int PiTarget(int i) {
  const int x = i % 5, y = i / 5;
  return y + 5 * ((2 * x + 3 * y) % 5);
}

// One round on the lanes in `a` (an array the compiler keeps in registers once
// every loop here is unrolled).
inline void Round(std::uint64_t (&a)[25], std::uint64_t roundConstant) {
  std::uint64_t c[5], b[25];
#pragma GCC unroll 5
  for (int x = 0; x < 5; ++x) c[x] = a[x] ^ a[x + 5] ^ a[x + 10] ^ a[x + 15] ^ a[x + 20];
#pragma GCC unroll 25
  for (int i = 0; i < 25; ++i) {
    const int x = i % 5;
    const std::uint64_t d = c[(x + 4) % 5] ^ std::rotl(c[(x + 1) % 5], 1);
    b[PiTarget(i)] = std::rotl(a[i] ^ d, kRho[i]);
  }
#pragma GCC unroll 25
  for (int i = 0; i < 25; ++i) {
    const int x = i % 5, row = i - x;
    a[i] = b[i] ^ (~b[row + (x + 1) % 5] & b[row + (x + 2) % 5]);
  }
  a[0] ^= roundConstant;
}

inline void Permute(std::uint64_t (&a)[25]) {
#pragma GCC unroll 2
  for (int round = 0; round < 24; ++round) Round(a, kRoundConstants[round]);
}

// Absorbs `count` blocks of kRate bytes: each block's lanes, read
// little-endian, XORed into the state, then the permutation. With `buffer`,
// each block is also copied through it as the engine's other loops do, and the
// buffer is zero at the end.
template <std::size_t kRate>
inline void AbsorbBlocks(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                         std::size_t count) {
  static_assert(kRate % 8 == 0 && kRate < 200);
  std::uint64_t a[25];
  std::memcpy(a, state, sizeof a);
  for (; count > 0; --count, data += kRate) {
    if (buffer) std::memcpy(buffer, data, kRate);
#pragma GCC unroll 25
    for (std::size_t i = 0; i < kRate / 8; ++i) a[i] ^= platform::LoadLe64(data + 8 * i);
    Permute(a);
  }
  std::memcpy(state, a, sizeof a);
  platform::SecureWipe(a, sizeof a);
  if (buffer) platform::SecureWipe(buffer, kRate);
}

}  // namespace hashes::keccak
