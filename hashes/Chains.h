// The compressions of MD4 (RFC 1320), MD5 (RFC 1321) and RIPEMD-128/160
// (RipemdSteps.h) as chains of steps that a fused compression runs side by
// side: each chain holds its working registers, starts from the state, takes
// step J on the block's sixteen little-endian words, and adds itself into the
// state at the end. Interleaving two chains step by step gives the core two
// independent dependency chains in one instruction stream, where each alone
// leaves most of its ALUs idle waiting on its own step's latency.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "hashes/BitFunctions.h"
#include "hashes/RipemdSteps.h"

namespace hashes::chains {

// The word index, the rotation and the additive constant of each step, in the
// RFCs' order (RFC 1320 and 1321, section 3.4).
// clang-format off
inline constexpr std::uint8_t kMd4Word[48] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15,
    0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
inline constexpr std::uint8_t kMd4Shift[12] = {3, 7, 11, 19, 3, 5, 9, 13, 3, 9, 11, 15};
inline constexpr std::uint32_t kMd4Constant[3] = {0, 0x5A827999, 0x6ED9EBA1};

inline constexpr std::uint8_t kMd5Word[64] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
    1, 6, 11, 0, 5, 10, 15, 4, 9, 14, 3, 8, 13, 2, 7, 12,
    5, 8, 11, 14, 1, 4, 7, 10, 13, 0, 3, 6, 9, 12, 15, 2,
    0, 7, 14, 5, 12, 3, 10, 1, 8, 15, 6, 13, 4, 11, 2, 9};
inline constexpr std::uint8_t kMd5Shift[16] = {7, 12, 17, 22, 5, 9, 14, 20,
                                               4, 11, 16, 23, 6, 10, 15, 21};
// T[i] = floor(2^32 * |sin i|), i = 1 .. 64.
inline constexpr std::uint32_t kMd5Constant[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};
// clang-format on

// MD4 and MD5: four registers, step J taking the role of a from v[-J mod 4]
// as the RFCs rotate them, so that no value moves between steps.
struct Md4Chain {
  static constexpr int kSteps = 48;
  std::uint32_t v[4];

  [[gnu::always_inline]] void Start(const std::uint32_t* state) {
    v[0] = state[0], v[1] = state[1], v[2] = state[2], v[3] = state[3];
  }
  template <int J>
  [[gnu::always_inline]] void Step(const std::uint32_t (&x)[16]) {
    constexpr int kA = (4 - J % 4) % 4, kB = (kA + 1) % 4, kC = (kA + 2) % 4, kD = (kA + 3) % 4;
    constexpr int kRound = J / 16;
    std::uint32_t f;
    if constexpr (kRound == 0) f = bits::Ch(v[kB], v[kC], v[kD]);
    if constexpr (kRound == 1) f = bits::Maj(v[kB], v[kC], v[kD]);
    if constexpr (kRound == 2) f = bits::Parity(v[kB], v[kC], v[kD]);
    v[kA] =
        std::rotl(v[kA] + x[kMd4Word[J]] + kMd4Constant[kRound] + f, kMd4Shift[4 * kRound + J % 4]);
  }
  [[gnu::always_inline]] void Finish(std::uint32_t* state) const {
    state[0] += v[0], state[1] += v[1], state[2] += v[2], state[3] += v[3];
  }
};

struct Md5Chain {
  static constexpr int kSteps = 64;
  std::uint32_t v[4];

  [[gnu::always_inline]] void Start(const std::uint32_t* state) {
    v[0] = state[0], v[1] = state[1], v[2] = state[2], v[3] = state[3];
  }
  template <int J>
  [[gnu::always_inline]] void Step(const std::uint32_t (&x)[16]) {
    constexpr int kA = (4 - J % 4) % 4, kB = (kA + 1) % 4, kC = (kA + 2) % 4, kD = (kA + 3) % 4;
    constexpr int kRound = J / 16;
    std::uint32_t f;
    if constexpr (kRound == 0) f = bits::Ch(v[kB], v[kC], v[kD]);
    if constexpr (kRound == 1) f = bits::Mux(v[kB], v[kC], v[kD]);
    if constexpr (kRound == 2) f = bits::Parity(v[kB], v[kC], v[kD]);
    if constexpr (kRound == 3) f = v[kC] ^ (v[kB] | ~v[kD]);
    v[kA] = v[kB] +
            std::rotl(v[kA] + x[kMd5Word[J]] + kMd5Constant[J] + f, kMd5Shift[4 * kRound + J % 4]);
  }
  [[gnu::always_inline]] void Finish(std::uint32_t* state) const {
    state[0] += v[0], state[1] += v[1], state[2] += v[2], state[3] += v[3];
  }
};

// RIPEMD-128 (N = 4) and RIPEMD-160 (N = 5): step J is step J of both lines.
template <int N, const std::uint32_t (&KLeft)[N], const std::uint32_t (&KRight)[N],
          class Functions = ripemd::PortableFunctions>
struct RipemdChain {
  static constexpr int kSteps = 16 * N;
  std::uint32_t left[N], right[N];

  [[gnu::always_inline]] void Start(const std::uint32_t* state) {
    ripemd::StartLines(state, left, right, std::make_integer_sequence<int, N>{});
  }
  template <int J>
  [[gnu::always_inline]] void Step(const std::uint32_t (&x)[16]) {
    ripemd::Step<N, J, false, KLeft, Functions>(left, x);
    ripemd::Step<N, J, true, KRight, Functions>(right, x);
  }
  [[gnu::always_inline]] void Finish(std::uint32_t* state) const {
    ripemd::CombineLines(state, left, right, std::make_integer_sequence<int, N>{});
  }
};

namespace detail {
// Step I of the longer chain, and of the shorter one each step whose share of
// its length it reaches (so both end together).
template <class Long, class Short, int I>
[[gnu::always_inline]] inline void StepBoth(Long& a, Short& b, const std::uint32_t (&x)[16]) {
  a.template Step<I>(x);
  constexpr int kThis = I * Short::kSteps / Long::kSteps;
  constexpr int kNext = (I + 1) * Short::kSteps / Long::kSteps;
  if constexpr (kNext > kThis) b.template Step<kThis>(x);
}
template <class Long, class Short, int... I>
[[gnu::always_inline]] inline void StepsBoth(Long& a, Short& b, const std::uint32_t (&x)[16],
                                             std::integer_sequence<int, I...>) {
  (StepBoth<Long, Short, I>(a, b, x), ...);
}
}  // namespace detail

// One 64-byte block into two states at once, chain A's steps interleaved with
// chain B's in proportion to their lengths.
template <class A, class B>
[[gnu::always_inline]] inline void CompressBoth(std::uint32_t* stateA, std::uint32_t* stateB,
                                                const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int j = 0; j < 16; ++j) x[j] = platform::LoadLe32(block + 4 * j);
  A a;
  B b;
  a.Start(stateA);
  b.Start(stateB);
  if constexpr (A::kSteps >= B::kSteps)
    detail::StepsBoth(a, b, x, std::make_integer_sequence<int, A::kSteps>{});
  else
    detail::StepsBoth(b, a, x, std::make_integer_sequence<int, B::kSteps>{});
  a.Finish(stateA);
  b.Finish(stateB);
  platform::SecureWipe(x, sizeof x);
}

}  // namespace hashes::chains
