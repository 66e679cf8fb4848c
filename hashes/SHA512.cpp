// SHA-512 compression, FIPS 180-4 section 6.4.2: the 80-word schedule first, two
// words at a time, then the 80 rounds unrolled with the round constants as
// immediates.
#include "hashes/SHA512.h"

#include <bit>
#include <cstring>

#include "hashes/Sha2Round.h"

namespace hashes {
namespace {

using std::rotr;

// Rotations by 28, 34 and 39, nested: an x86-64 rotate overwrites its operand,
// and the nested form needs fewer copies of x. The rounds are limited by their
// number of instructions more than by this longer chain.
inline std::uint64_t BigSigma0(std::uint64_t x) {
  return rotr(rotr(rotr(x, 5) ^ x, 6) ^ x, 28);
}
inline std::uint64_t BigSigma1(std::uint64_t x) {
  return rotr(x, 14) ^ rotr(x, 18) ^ rotr(x, 41);
}

constexpr auto& Round = sha2::Round<std::uint64_t, BigSigma0, BigSigma1>;

// The schedule goes two words at a time: W[t] and W[t + 1] need W[t - 2] and
// W[t - 1] but not each other. A pair is a GCC/Clang vector of two words (an
// SSE2 register on x86-64; the compiler lowers it to what the target has); lane
// i lies at byte 8i in memory on any host, so a pair stored writes W[t], W[t + 1].
using Pair = std::uint64_t __attribute__((vector_size(16)));

// Two big-endian words of the block, W[t] and W[t + 1].
inline Pair LoadPair(const std::uint8_t* bytes) {
  return Pair{platform::LoadBe64(bytes), platform::LoadBe64(bytes + 8)};
}
inline void StorePair(std::uint64_t* words, Pair pair) {
  std::memcpy(words, &pair, sizeof pair);
}

template <int kBits>
inline Pair Rotr(Pair x) {
  return (x >> kBits) | (x << (64 - kBits));
}
inline Pair SmallSigma0(Pair x) {
  return Rotr<1>(x) ^ Rotr<8>(x) ^ (x >> 7);
}
inline Pair SmallSigma1(Pair x) {
  return Rotr<19>(x) ^ Rotr<61>(x) ^ (x >> 6);
}

}  // namespace

void Sha512Traits::Compress(std::uint64_t* state, const std::uint8_t* block) {
  // The last sixteen words stay in registers as eight pairs, from q0 = (W[t - 16],
  // W[t - 15]) to q7 = (W[t - 2], W[t - 1]): reading them back from w would put a
  // store-to-load delay on the chain from each pair to the next.
  std::uint64_t w[80];
  Pair q0 = LoadPair(block), q1 = LoadPair(block + 16), q2 = LoadPair(block + 32),
       q3 = LoadPair(block + 48), q4 = LoadPair(block + 64), q5 = LoadPair(block + 80),
       q6 = LoadPair(block + 96), q7 = LoadPair(block + 112);
  StorePair(w, q0);
  StorePair(w + 2, q1);
  StorePair(w + 4, q2);
  StorePair(w + 6, q3);
  StorePair(w + 8, q4);
  StorePair(w + 10, q5);
  StorePair(w + 12, q6);
  StorePair(w + 14, q7);
  for (int t = 16; t < 80; t += 2) {
    const Pair w15 = {q0[1], q1[0]};  // W[t - 15], W[t - 14]
    const Pair w7 = {q4[1], q5[0]};   // W[t - 7], W[t - 6]
    const Pair next = SmallSigma1(q7) + w7 + SmallSigma0(w15) + q0;
    StorePair(w + t, next);
    q0 = q1, q1 = q2, q2 = q3, q3 = q4, q4 = q5, q5 = q6, q6 = q7, q7 = next;
  }

  std::uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
  std::uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
  std::uint64_t x, y = b ^ c;  // a ^ b of the round before, in turns

  // clang-format off
  Round(a, b, c, d, e, f, g, h, w[ 0], 0x428A2F98D728AE22, x, y);
  Round(h, a, b, c, d, e, f, g, w[ 1], 0x7137449123EF65CD, y, x);
  Round(g, h, a, b, c, d, e, f, w[ 2], 0xB5C0FBCFEC4D3B2F, x, y);
  Round(f, g, h, a, b, c, d, e, w[ 3], 0xE9B5DBA58189DBBC, y, x);
  Round(e, f, g, h, a, b, c, d, w[ 4], 0x3956C25BF348B538, x, y);
  Round(d, e, f, g, h, a, b, c, w[ 5], 0x59F111F1B605D019, y, x);
  Round(c, d, e, f, g, h, a, b, w[ 6], 0x923F82A4AF194F9B, x, y);
  Round(b, c, d, e, f, g, h, a, w[ 7], 0xAB1C5ED5DA6D8118, y, x);
  Round(a, b, c, d, e, f, g, h, w[ 8], 0xD807AA98A3030242, x, y);
  Round(h, a, b, c, d, e, f, g, w[ 9], 0x12835B0145706FBE, y, x);
  Round(g, h, a, b, c, d, e, f, w[10], 0x243185BE4EE4B28C, x, y);
  Round(f, g, h, a, b, c, d, e, w[11], 0x550C7DC3D5FFB4E2, y, x);
  Round(e, f, g, h, a, b, c, d, w[12], 0x72BE5D74F27B896F, x, y);
  Round(d, e, f, g, h, a, b, c, w[13], 0x80DEB1FE3B1696B1, y, x);
  Round(c, d, e, f, g, h, a, b, w[14], 0x9BDC06A725C71235, x, y);
  Round(b, c, d, e, f, g, h, a, w[15], 0xC19BF174CF692694, y, x);
  Round(a, b, c, d, e, f, g, h, w[16], 0xE49B69C19EF14AD2, x, y);
  Round(h, a, b, c, d, e, f, g, w[17], 0xEFBE4786384F25E3, y, x);
  Round(g, h, a, b, c, d, e, f, w[18], 0x0FC19DC68B8CD5B5, x, y);
  Round(f, g, h, a, b, c, d, e, w[19], 0x240CA1CC77AC9C65, y, x);
  Round(e, f, g, h, a, b, c, d, w[20], 0x2DE92C6F592B0275, x, y);
  Round(d, e, f, g, h, a, b, c, w[21], 0x4A7484AA6EA6E483, y, x);
  Round(c, d, e, f, g, h, a, b, w[22], 0x5CB0A9DCBD41FBD4, x, y);
  Round(b, c, d, e, f, g, h, a, w[23], 0x76F988DA831153B5, y, x);
  Round(a, b, c, d, e, f, g, h, w[24], 0x983E5152EE66DFAB, x, y);
  Round(h, a, b, c, d, e, f, g, w[25], 0xA831C66D2DB43210, y, x);
  Round(g, h, a, b, c, d, e, f, w[26], 0xB00327C898FB213F, x, y);
  Round(f, g, h, a, b, c, d, e, w[27], 0xBF597FC7BEEF0EE4, y, x);
  Round(e, f, g, h, a, b, c, d, w[28], 0xC6E00BF33DA88FC2, x, y);
  Round(d, e, f, g, h, a, b, c, w[29], 0xD5A79147930AA725, y, x);
  Round(c, d, e, f, g, h, a, b, w[30], 0x06CA6351E003826F, x, y);
  Round(b, c, d, e, f, g, h, a, w[31], 0x142929670A0E6E70, y, x);
  Round(a, b, c, d, e, f, g, h, w[32], 0x27B70A8546D22FFC, x, y);
  Round(h, a, b, c, d, e, f, g, w[33], 0x2E1B21385C26C926, y, x);
  Round(g, h, a, b, c, d, e, f, w[34], 0x4D2C6DFC5AC42AED, x, y);
  Round(f, g, h, a, b, c, d, e, w[35], 0x53380D139D95B3DF, y, x);
  Round(e, f, g, h, a, b, c, d, w[36], 0x650A73548BAF63DE, x, y);
  Round(d, e, f, g, h, a, b, c, w[37], 0x766A0ABB3C77B2A8, y, x);
  Round(c, d, e, f, g, h, a, b, w[38], 0x81C2C92E47EDAEE6, x, y);
  Round(b, c, d, e, f, g, h, a, w[39], 0x92722C851482353B, y, x);
  Round(a, b, c, d, e, f, g, h, w[40], 0xA2BFE8A14CF10364, x, y);
  Round(h, a, b, c, d, e, f, g, w[41], 0xA81A664BBC423001, y, x);
  Round(g, h, a, b, c, d, e, f, w[42], 0xC24B8B70D0F89791, x, y);
  Round(f, g, h, a, b, c, d, e, w[43], 0xC76C51A30654BE30, y, x);
  Round(e, f, g, h, a, b, c, d, w[44], 0xD192E819D6EF5218, x, y);
  Round(d, e, f, g, h, a, b, c, w[45], 0xD69906245565A910, y, x);
  Round(c, d, e, f, g, h, a, b, w[46], 0xF40E35855771202A, x, y);
  Round(b, c, d, e, f, g, h, a, w[47], 0x106AA07032BBD1B8, y, x);
  Round(a, b, c, d, e, f, g, h, w[48], 0x19A4C116B8D2D0C8, x, y);
  Round(h, a, b, c, d, e, f, g, w[49], 0x1E376C085141AB53, y, x);
  Round(g, h, a, b, c, d, e, f, w[50], 0x2748774CDF8EEB99, x, y);
  Round(f, g, h, a, b, c, d, e, w[51], 0x34B0BCB5E19B48A8, y, x);
  Round(e, f, g, h, a, b, c, d, w[52], 0x391C0CB3C5C95A63, x, y);
  Round(d, e, f, g, h, a, b, c, w[53], 0x4ED8AA4AE3418ACB, y, x);
  Round(c, d, e, f, g, h, a, b, w[54], 0x5B9CCA4F7763E373, x, y);
  Round(b, c, d, e, f, g, h, a, w[55], 0x682E6FF3D6B2B8A3, y, x);
  Round(a, b, c, d, e, f, g, h, w[56], 0x748F82EE5DEFB2FC, x, y);
  Round(h, a, b, c, d, e, f, g, w[57], 0x78A5636F43172F60, y, x);
  Round(g, h, a, b, c, d, e, f, w[58], 0x84C87814A1F0AB72, x, y);
  Round(f, g, h, a, b, c, d, e, w[59], 0x8CC702081A6439EC, y, x);
  Round(e, f, g, h, a, b, c, d, w[60], 0x90BEFFFA23631E28, x, y);
  Round(d, e, f, g, h, a, b, c, w[61], 0xA4506CEBDE82BDE9, y, x);
  Round(c, d, e, f, g, h, a, b, w[62], 0xBEF9A3F7B2C67915, x, y);
  Round(b, c, d, e, f, g, h, a, w[63], 0xC67178F2E372532B, y, x);
  Round(a, b, c, d, e, f, g, h, w[64], 0xCA273ECEEA26619C, x, y);
  Round(h, a, b, c, d, e, f, g, w[65], 0xD186B8C721C0C207, y, x);
  Round(g, h, a, b, c, d, e, f, w[66], 0xEADA7DD6CDE0EB1E, x, y);
  Round(f, g, h, a, b, c, d, e, w[67], 0xF57D4F7FEE6ED178, y, x);
  Round(e, f, g, h, a, b, c, d, w[68], 0x06F067AA72176FBA, x, y);
  Round(d, e, f, g, h, a, b, c, w[69], 0x0A637DC5A2C898A6, y, x);
  Round(c, d, e, f, g, h, a, b, w[70], 0x113F9804BEF90DAE, x, y);
  Round(b, c, d, e, f, g, h, a, w[71], 0x1B710B35131C471B, y, x);
  Round(a, b, c, d, e, f, g, h, w[72], 0x28DB77F523047D84, x, y);
  Round(h, a, b, c, d, e, f, g, w[73], 0x32CAAB7B40C72493, y, x);
  Round(g, h, a, b, c, d, e, f, w[74], 0x3C9EBE0A15C9BEBC, x, y);
  Round(f, g, h, a, b, c, d, e, w[75], 0x431D67C49C100D4C, y, x);
  Round(e, f, g, h, a, b, c, d, w[76], 0x4CC5D4BECB3E42B6, x, y);
  Round(d, e, f, g, h, a, b, c, w[77], 0x597F299CFC657E2A, y, x);
  Round(c, d, e, f, g, h, a, b, w[78], 0x5FCB6FAB3AD6FAEC, x, y);
  Round(b, c, d, e, f, g, h, a, w[79], 0x6C44198C4A475817, y, x);
  // clang-format on

  sha2::AddToState(state, a, b, c, d, e, f, g, h);
  platform::SecureWipe(w, sizeof w);
}

}  // namespace hashes
