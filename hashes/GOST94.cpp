// GOST R 34.11-94's step function f(H, M) (RFC 5831 6): the four keys from H
// and M, the four 64-bit words of H encrypted with GOST 28147-89 into S, then
// the shuffle ψ^61(H ⊕ ψ(M ⊕ ψ^12(S))). The four encryptions do not depend on one
// another, so they run side by side, round for round: each round is a chain
// of four table lookups, and four chains keep the core busy where one waits.
#include "hashes/GOST94.h"

#include <array>

#include "platform/Endian.h"
#include "platform/SecureWipe.h"

namespace hashes {
namespace {

using Words = std::uint64_t[4];
using gost94::RoundTables;

template <const gost94::SBoxes& kSBoxes>
inline constexpr RoundTables kRoundTables = gost94::MakeRoundTables(kSBoxes);

// The test set's tables are the cipher's (its telling values T0[0], T1[0],
// T2[0], T3[0], T0[1], T3[1]; tests/GostSboxTest.cpp compares them whole).
static_assert(kRoundTables<gost94::kTestSBoxes>[0][0] == 0x00072000 &&
              kRoundTables<gost94::kTestSBoxes>[1][0] == 0x03A80000 &&
              kRoundTables<gost94::kTestSBoxes>[2][0] == 0x30000002 &&
              kRoundTables<gost94::kTestSBoxes>[3][0] == 0x000000E8 &&
              kRoundTables<gost94::kTestSBoxes>[0][1] == 0x00075000 &&
              kRoundTables<gost94::kTestSBoxes>[3][1] == 0x000000D8);

// C3 of the key generation (C2 and C4 are zero), the standard's number
// ff00ffff000000ffff0000ff00ffff0000ff00ff00ff00ffff00ff00ff00ff00 as four
// words, least significant first.
constexpr std::uint64_t kC3[4] = {0xFF00FF00FF00FF00, 0x00FF00FF00FF00FF, 0xFF0000FF00FFFF00,
                                  0xFF00FFFF000000FF};

// A(y4 || y3 || y2 || y1) = (y1 ⊕ y2) || y4 || y3 || y2, on words y1 first.
inline void A(Words& y) {
  const std::uint64_t top = y[0] ^ y[1];
  y[0] = y[1];
  y[1] = y[2];
  y[2] = y[3];
  y[3] = top;
}

// P: byte i + 4k of the key is byte 8i + k of W (0-based, i < 4, k < 8), so
// subkey k, little-endian bytes 4k..4k+3, gathers byte k of each word of W: a
// transpose of the 4 x 8 bytes, done as two rounds of masked interleaving, of
// bytes and then of byte pairs (a third of the work of gathering the 32 bytes
// one by one).
inline void P(const Words& w, std::uint32_t* subkeys) {
  constexpr std::uint64_t kBytes = 0x00FF00FF00FF00FF, kPairs = 0x0000FFFF0000FFFF;
  // Byte k of w[i] and of w[i + 1] side by side: even k in `even`, odd k in `odd`.
  const std::uint64_t even01 = (w[0] & kBytes) | (w[1] & kBytes) << 8;
  const std::uint64_t odd01 = (w[0] >> 8 & kBytes) | (w[1] & ~kBytes);
  const std::uint64_t even23 = (w[2] & kBytes) | (w[3] & kBytes) << 8;
  const std::uint64_t odd23 = (w[2] >> 8 & kBytes) | (w[3] & ~kBytes);
  // Then the pairs of w[0], w[1] and of w[2], w[3]: subkeys k and k + 4.
  const std::uint64_t k04 = (even01 & kPairs) | (even23 & kPairs) << 16;
  const std::uint64_t k26 = (even01 >> 16 & kPairs) | (even23 & ~kPairs);
  const std::uint64_t k15 = (odd01 & kPairs) | (odd23 & kPairs) << 16;
  const std::uint64_t k37 = (odd01 >> 16 & kPairs) | (odd23 & ~kPairs);
  subkeys[0] = static_cast<std::uint32_t>(k04);
  subkeys[4] = static_cast<std::uint32_t>(k04 >> 32);
  subkeys[1] = static_cast<std::uint32_t>(k15);
  subkeys[5] = static_cast<std::uint32_t>(k15 >> 32);
  subkeys[2] = static_cast<std::uint32_t>(k26);
  subkeys[6] = static_cast<std::uint32_t>(k26 >> 32);
  subkeys[3] = static_cast<std::uint32_t>(k37);
  subkeys[7] = static_cast<std::uint32_t>(k37 >> 32);
}

template <const RoundTables& T>
inline std::uint32_t F(std::uint32_t x) {
  return (T[0][x & 0xFF] ^ T[3][x >> 24]) ^ (T[1][x >> 8 & 0xFF] ^ T[2][x >> 16 & 0xFF]);
}

// The subkey of each of the 32 rounds: K0..K7 three times, then K7..K0.
constexpr std::array<int, 32> kRoundKey = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7,
                                           0, 1, 2, 3, 4, 5, 6, 7, 7, 6, 5, 4, 3, 2, 1, 0};

// s_i = E_{K_i}(h_i) for the four words of H, as the cipher encrypts a block
// whose bytes are the word's, little-endian: N1 the low half, N2 the high;
// the result is the block (b, a) of the cipher's last round.
template <const RoundTables& T>
inline void EncryptFour(const Words& h, const std::uint32_t (&keys)[4][8], Words& s) {
  std::uint32_t a[4], b[4];
  for (int i = 0; i < 4; ++i) {
    a[i] = static_cast<std::uint32_t>(h[i]);
    b[i] = static_cast<std::uint32_t>(h[i] >> 32);
  }
#pragma GCC unroll 32
  for (int r = 0; r < 32; r += 2) {
    for (int i = 0; i < 4; ++i) b[i] ^= F<T>(a[i] + keys[i][kRoundKey[r]]);
    for (int i = 0; i < 4; ++i) a[i] ^= F<T>(b[i] + keys[i][kRoundKey[r + 1]]);
  }
  for (int i = 0; i < 4; ++i) s[i] = std::uint64_t{b[i]} | std::uint64_t{a[i]} << 32;
}

// ψ on the 16-bit words η1 (least significant) .. η16 of a value shifts them
// down one place and puts η1 ⊕ η2 ⊕ η3 ⊕ η4 ⊕ η13 ⊕ η16 on top. ψ is linear,
// so ψ^n is a matrix over the words: row i says which input words XOR into
// output word i. The compiler works the rows out; each output word is then a
// XOR of its terms, 16 short independent chains in place of n steps one after
// another (the shuffle took a third of the step as a sequence).
using PsiRows = std::array<std::uint16_t, 16>;
constexpr PsiRows PsiPower(int n) {
  PsiRows row{};
  for (int i = 0; i < 16; ++i) row[i] = static_cast<std::uint16_t>(1u << i);
  for (int step = 0; step < n; ++step) {
    const auto top =
        static_cast<std::uint16_t>(row[0] ^ row[1] ^ row[2] ^ row[3] ^ row[12] ^ row[15]);
    for (int i = 0; i < 15; ++i) row[i] = row[i + 1];
    row[15] = top;
  }
  return row;
}

// ψ^61(H ⊕ ψ(M ⊕ ψ^12(S))) = ψ^61(H ⊕ ψ(M)) ⊕ ψ^74(S): the first part does not
// wait for the encryptions, the second is all that follows them.
constexpr PsiRows kPsi1 = PsiPower(1), kPsi61 = PsiPower(61), kPsi74 = PsiPower(74);

// out := ψ^n(y), R being ψ^n's rows.
template <const PsiRows& R>
inline void Psi(const Words& y, Words& out) {
  std::uint16_t e[16];
  for (int i = 0; i < 16; ++i) e[i] = static_cast<std::uint16_t>(y[i / 4] >> (16 * (i % 4)));
#pragma GCC unroll 4
  for (int w = 0; w < 4; ++w) {
    std::uint64_t word = 0;
#pragma GCC unroll 4
    for (int lane = 0; lane < 4; ++lane) {
      unsigned sum = 0;
#pragma GCC unroll 16
      for (int j = 0; j < 16; ++j) {
        if (R[4 * w + lane] >> j & 1) sum ^= e[j];
      }
      word |= std::uint64_t{sum} << (16 * lane);
    }
    out[w] = word;
  }
}

// H := f(H, M) (RFC 5831 6.1 to 6.3).
template <const RoundTables& T>
void Step(std::uint64_t* state, const Words& m) {
  Words h, u, v, w, s;
  std::uint32_t keys[4][8];
  for (int i = 0; i < 4; ++i) {
    h[i] = u[i] = state[i];
    v[i] = m[i];
    w[i] = u[i] ^ v[i];
  }
  P(w, keys[0]);
  for (int j = 1; j < 4; ++j) {
    A(u);
    if (j == 2) {
      for (int i = 0; i < 4; ++i) u[i] ^= kC3[i];
    }
    A(v);
    A(v);
    for (int i = 0; i < 4; ++i) w[i] = u[i] ^ v[i];
    P(w, keys[j]);
  }
  Words hm, mixed, shuffled;
  Psi<kPsi1>(m, hm);
  for (int i = 0; i < 4; ++i) hm[i] ^= h[i];
  Psi<kPsi61>(hm, mixed);
  EncryptFour<T>(h, keys, s);
  Psi<kPsi74>(s, shuffled);
  for (int i = 0; i < 4; ++i) state[i] = mixed[i] ^ shuffled[i];
  platform::SecureWipe(keys, sizeof keys);
  platform::SecureWipe(u, sizeof u);
  platform::SecureWipe(v, sizeof v);
  platform::SecureWipe(w, sizeof w);
  platform::SecureWipe(hm, sizeof hm);
  platform::SecureWipe(mixed, sizeof mixed);
}

// Σ := Σ + M modulo 2^256.
inline void AddToChecksum(std::uint64_t* sum, const Words& m) {
  unsigned carry = 0;
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t s = sum[i] + m[i];
    const unsigned c = s < m[i];
    sum[i] = s + carry;
    carry = c | (sum[i] < s);
  }
}

inline void LoadBlock(const std::uint8_t* block, Words& m) {
  for (int i = 0; i < 4; ++i) m[i] = platform::LoadLe64(block + 8 * i);
}

}  // namespace

template <const gost94::SBoxes& kSBoxes>
void Gost94TraitsOf<kSBoxes>::Compress(std::uint64_t* state, const std::uint8_t* block) {
  Words m;
  LoadBlock(block, m);
  Step<kRoundTables<kSBoxes>>(state, m);
  AddToChecksum(state + 4, m);
  platform::SecureWipe(m, sizeof m);
}

template <const gost94::SBoxes& kSBoxes>
void Gost94TraitsOf<kSBoxes>::Finish(std::uint64_t* state, std::uint8_t* buffer, std::uint32_t used,
                                     std::uint64_t bits, std::uint8_t* digest) {
  // A message that ends inside a block: the block with zeros behind its bytes
  // (the buffer holds them already). An empty one adds no block: the digests
  // of libgcrypt and rhash for "", and no tail at all after whole blocks.
  if (used > 0) Compress(state, buffer);
  const Words length = {bits, 0, 0, 0};
  Step<kRoundTables<kSBoxes>>(state, length);
  Words sum;
  for (int i = 0; i < 4; ++i) sum[i] = state[4 + i];
  Step<kRoundTables<kSBoxes>>(state, sum);
  for (int i = 0; i < 4; ++i) platform::StoreLe64(digest + 8 * i, state[i]);
  platform::SecureWipe(sum, sizeof sum);
}

template struct Gost94TraitsOf<gost94::kTestSBoxes>;
template struct Gost94TraitsOf<gost94::kCryptoProSBoxes>;

}  // namespace hashes
