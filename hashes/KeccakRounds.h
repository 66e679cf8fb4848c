// The Keccak-f[1600] permutation of FIPS 202 (sections 3.2 and 3.3): 24 rounds
// of theta, rho, pi, chi and iota over 25 lanes of 64 bits, lane (x, y) at
// index x + 5y. Inline, for the portable SHA3.cpp and for the files that build
// it with CPU extensions (x86/SHA3_bmi.cpp: chi's and-not is one andn there).
#pragma once

#include <array>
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

// pi: lane (x, y) moves to (y, 2x + 3y mod 5); kPiSource[j] is the lane that lands on j.
constexpr int PiTarget(int i) {
  const int x = i % 5, y = i / 5;
  return y + 5 * ((2 * x + 3 * y) % 5);
}
inline constexpr auto kPiSource = [] {
  std::array<int, 25> source{};
  for (int i = 0; i < 25; ++i) source[PiTarget(i)] = i;
  return source;
}();

// One round from the lanes `in` to the lanes `out`, one output row at a time:
// its five lanes gathered through theta, rho and pi, then chi and iota. `c`
// holds the parities of in's columns and returns those of out's, summed as
// chi writes each lane. The lanes stay in memory (two arrays that the rounds
// pass between them) and only a row and the parities in registers: with 25
// lanes in 16 registers the compiler's own spills cost more (this ran at 0.92
// of the time of the rounds on local lanes, bench/table.py).
inline void Round(const std::uint64_t* __restrict in, std::uint64_t* __restrict out,
                  std::uint64_t (&c)[5], std::uint64_t roundConstant) {
  std::uint64_t d[5];
#pragma GCC unroll 5
  for (int x = 0; x < 5; ++x) d[x] = c[(x + 4) % 5] ^ std::rotl(c[(x + 1) % 5], 1);
#pragma GCC unroll 5
  for (int x = 0; x < 5; ++x) c[x] = 0;
#pragma GCC unroll 5
  for (int y = 0; y < 5; ++y) {
    std::uint64_t b[5];
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x) {
      const int source = kPiSource[x + 5 * y];
      b[x] = std::rotl(in[source] ^ d[source % 5], kRho[source]);
    }
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x) {
      std::uint64_t lane = b[x] ^ (~b[(x + 1) % 5] & b[(x + 2) % 5]);
      if (y == 0 && x == 0) lane ^= roundConstant;
      out[x + 5 * y] = lane;
      c[x] ^= lane;
    }
  }
}

// Absorbs `count` blocks of kRate bytes into the 25 lanes at `state`: each
// block's lanes, read little-endian, XORed in, then the permutation. With
// `buffer`, each block is also copied through it as the engine's other loops
// do, and the buffer is zero at the end.
template <std::size_t kRate>
inline void AbsorbBlocks(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                         std::size_t count) {
  static_assert(kRate % 8 == 0 && kRate < 200);
  std::uint64_t other[25], c[5];
  for (; count > 0; --count, data += kRate) {
    if (buffer) std::memcpy(buffer, data, kRate);
#pragma GCC unroll 25
    for (std::size_t i = 0; i < kRate / 8; ++i) state[i] ^= platform::LoadLe64(data + 8 * i);
#pragma GCC unroll 5
    for (int x = 0; x < 5; ++x) {
      c[x] = state[x] ^ state[x + 5] ^ state[x + 10] ^ state[x + 15] ^ state[x + 20];
    }
#pragma GCC unroll 1
    for (int round = 0; round < 24; round += 2) {
      Round(state, other, c, kRoundConstants[round]);
      Round(other, state, c, kRoundConstants[round + 1]);
    }
  }
  platform::SecureWipe(other, sizeof other);
  platform::SecureWipe(c, sizeof c);
  if (buffer) platform::SecureWipe(buffer, kRate);
}

}  // namespace hashes::keccak
