// GOST R 34.11-94's step function f(H, M) (RFC 5831 6): the four keys from H
// and M, the four 64-bit words of H encrypted with GOST 28147-89, then the
// shuffle ψ^61(H ⊕ ψ(M ⊕ ψ^12(S))). The four encryptions do not depend on one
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

// ψ on four words of 16-bit words η1 (least significant) .. η16 shifts them
// down one place and puts η1 ⊕ η2 ⊕ η3 ⊕ η4 ⊕ η13 ⊕ η16 on top: a sequence
// x(k+16) = x(k) ⊕ x(k+1) ⊕ x(k+2) ⊕ x(k+3) ⊕ x(k+12) ⊕ x(k+15), of which
// ψ^n is the window x(n) .. x(n+15). Next4 extends it by one word (four x's),
// from the four words before: the first five terms lane by lane, then the
// last one, which for three lanes is the new word's own lane below, as a
// running XOR.
inline std::uint64_t Next4(std::uint64_t x0, std::uint64_t x1, std::uint64_t x3) {
  std::uint64_t t = x0 ^ (x0 >> 16 | x1 << 48) ^ (x0 >> 32 | x1 << 32) ^ (x0 >> 48 | x1 << 16) ^ x3;
  t ^= x3 >> 48;
  t ^= t << 16;
  t ^= t << 32;
  return t;
}

// y := ψ^n(y).
template <int n>
inline void Psi(Words& y) {
  constexpr int kWords = n / 4 + 5;
  std::uint64_t x[kWords];
  for (int i = 0; i < 4; ++i) x[i] = y[i];
  for (int j = 4; j < kWords; ++j) x[j] = Next4(x[j - 4], x[j - 3], x[j - 1]);
  constexpr int word = n / 4, shift = 16 * (n % 4);
  for (int i = 0; i < 4; ++i) {
    if constexpr (shift == 0)
      y[i] = x[word + i];
    else
      y[i] = x[word + i] >> shift | x[word + i + 1] << (64 - shift);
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
  EncryptFour<T>(h, keys, s);
  Psi<12>(s);
  for (int i = 0; i < 4; ++i) s[i] ^= m[i];
  Psi<1>(s);
  for (int i = 0; i < 4; ++i) s[i] ^= h[i];
  Psi<61>(s);
  for (int i = 0; i < 4; ++i) state[i] = s[i];
  platform::SecureWipe(keys, sizeof keys);
  platform::SecureWipe(u, sizeof u);
  platform::SecureWipe(v, sizeof v);
  platform::SecureWipe(w, sizeof w);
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
