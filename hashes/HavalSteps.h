// HAVAL-256/5 compression, from the HAVAL paper (Zheng, Pieprzyk, Seberry,
// AUSCRYPT 1992): five passes of 32 steps over the eight working words. Every
// step's permutation, message word and constant is a template argument, so the
// 160 unrolled steps read no table: the words stay in registers and the
// constants are immediates. Held in a header for HAVAL.cpp and for the same
// steps compiled for more instructions (x86/HAVAL_avx2.cpp).
#pragma once

#include <bit>
#include <cstdint>
#include <utility>

#include "platform/Endian.h"
#include "platform/SecureWipe.h"

namespace hashes::haval {
namespace {

using Word = std::uint32_t;

// The five Boolean functions, arguments in the paper's order (x6, ..., x0).
// Common factors are taken out of the paper's sums of products (the truth
// tables are unchanged) so that the argument fed by the word that the step
// before wrote (x3, x3, x4, x2, x4 in passes 1 to 5) enters last: the rest is
// computed while that word is still being made.
inline Word F1(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0) {
  return ((x1 & (x0 ^ x4)) ^ (x2 & x5) ^ x0) ^ (x3 & x6);
}
inline Word F2(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0) {
  return ((x2 & ((x4 & x5) ^ x1 ^ x6 ^ x0)) ^ (x4 & (x1 ^ x5)) ^ x0) ^ (x3 & ((x1 & x2) ^ x5));
}
inline Word F3(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0) {
  return ((x3 & ((x1 & x2) ^ x6 ^ x0)) ^ (x2 & x5) ^ x0) ^ (x4 & x1);
}
inline Word F4(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0) {
  return ((x3 & ((x4 & x6) ^ x4 ^ x5 ^ x6)) ^ (x4 & (x1 ^ x5 ^ x6 ^ x0)) ^ x0) ^
         (x2 & ((x1 & x3) ^ (x4 & x5) ^ x6));
}
inline Word F5(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0) {
  return ((x0 & ~((x1 & x2 & x3) ^ x5)) ^ (x2 & x5) ^ (x3 & x6)) ^ (x4 & x1);
}

// phi_{5,p}: the step word (by its index j of x_j) that feeds each argument
// x6, ..., x0 of f_p in pass p.
constexpr int kPhi[5][7] = {
    {3, 4, 1, 0, 5, 2, 6}, {6, 2, 1, 0, 3, 4, 5}, {2, 6, 0, 4, 3, 1, 5},
    {1, 5, 3, 2, 0, 4, 6}, {2, 5, 0, 6, 4, 3, 1},
};

// The order in which each pass takes the 32 message words.
// clang-format off
constexpr int kOrder[5][32] = {
    { 0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,
     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31},
    { 5, 14, 26, 18, 11, 28,  7, 16,  0, 23, 20, 22,  1, 10,  4,  8,
     30,  3, 21,  9, 17, 24, 29,  6, 19, 12, 15, 13,  2, 25, 31, 27},
    {19,  9,  4, 20, 28, 17,  8, 22, 29, 14, 25, 12, 24, 30, 16, 26,
     31, 15,  7,  3,  1,  0, 18, 27, 13,  6, 21, 10, 23, 11,  5,  2},
    {24,  4,  0, 14,  2,  7, 28, 23, 26,  6, 30, 20, 18, 25, 19,  3,
     22, 11, 31, 21,  8, 27, 12,  9,  1, 29,  5, 15, 17, 10, 16, 13},
    {27,  3, 21, 26, 17, 11, 20, 29, 19,  0, 12,  7, 13,  8, 31, 10,
      5,  9, 14, 30, 18,  6, 28, 24,  2, 23, 16, 22,  4,  1, 25, 15},
};

// Pass p adds the 32-bit words 8 + 32(p - 2) to 39 + 32(p - 2) of the fraction
// of pi (counting from 0; words 0 to 7 are the initial state). Pass 1 adds none.
constexpr Word kConstant[5][32] = {
    {},
    // pass 2: words 8 to 39
    0x452821E6, 0x38D01377, 0xBE5466CF, 0x34E90C6C, 0xC0AC29B7, 0xC97C50DD, 0x3F84D5B5, 0xB5470917,
    0x9216D5D9, 0x8979FB1B, 0xD1310BA6, 0x98DFB5AC, 0x2FFD72DB, 0xD01ADFB7, 0xB8E1AFED, 0x6A267E96,
    0xBA7C9045, 0xF12C7F99, 0x24A19947, 0xB3916CF7, 0x0801F2E2, 0x858EFC16, 0x636920D8, 0x71574E69,
    0xA458FEA3, 0xF4933D7E, 0x0D95748F, 0x728EB658, 0x718BCD58, 0x82154AEE, 0x7B54A41D, 0xC25A59B5,
    // pass 3: words 40 to 71
    0x9C30D539, 0x2AF26013, 0xC5D1B023, 0x286085F0, 0xCA417918, 0xB8DB38EF, 0x8E79DCB0, 0x603A180E,
    0x6C9E0E8B, 0xB01E8A3E, 0xD71577C1, 0xBD314B27, 0x78AF2FDA, 0x55605C60, 0xE65525F3, 0xAA55AB94,
    0x57489862, 0x63E81440, 0x55CA396A, 0x2AAB10B6, 0xB4CC5C34, 0x1141E8CE, 0xA15486AF, 0x7C72E993,
    0xB3EE1411, 0x636FBC2A, 0x2BA9C55D, 0x741831F6, 0xCE5C3E16, 0x9B87931E, 0xAFD6BA33, 0x6C24CF5C,
    // pass 4: words 72 to 103
    0x7A325381, 0x28958677, 0x3B8F4898, 0x6B4BB9AF, 0xC4BFE81B, 0x66282193, 0x61D809CC, 0xFB21A991,
    0x487CAC60, 0x5DEC8032, 0xEF845D5D, 0xE98575B1, 0xDC262302, 0xEB651B88, 0x23893E81, 0xD396ACC5,
    0x0F6D6FF3, 0x83F44239, 0x2E0B4482, 0xA4842004, 0x69C8F04A, 0x9E1F9B5E, 0x21C66842, 0xF6E96C9A,
    0x670C9C61, 0xABD388F0, 0x6A51A0D2, 0xD8542F68, 0x960FA728, 0xAB5133A3, 0x6EEF0B6C, 0x137A3BE4,
    // pass 5: words 104 to 135
    0xBA3BF050, 0x7EFB2A98, 0xA1F1651D, 0x39AF0176, 0x66CA593E, 0x82430E88, 0x8CEE8619, 0x456F9FB4,
    0x7D84A5C3, 0x3B8B5EBE, 0xE06F75D8, 0x85C12073, 0x401A449F, 0x56C16AA6, 0x4ED3AA62, 0x363F7706,
    0x1BFEDF72, 0x429B023D, 0x37D0D724, 0xD00A1248, 0xDB0FEAD3, 0x49F1C09B, 0x075372C9, 0x80991B7B,
    0x25D479D8, 0xF6E8DEF7, 0xE3FE501A, 0xB6794C3B, 0x976CE0BD, 0x04C006BA, 0xC1A94FB6, 0x409F60C4,
};
// clang-format on

constexpr bool EveryWordOnce(const int (&order)[32]) {
  bool seen[32] = {};
  for (int word : order) {
    if (word < 0 || word >= 32 || seen[word]) return false;
    seen[word] = true;
  }
  return true;
}
static_assert(EveryWordOnce(kOrder[0]) && EveryWordOnce(kOrder[1]) && EveryWordOnce(kOrder[2]) &&
              EveryWordOnce(kOrder[3]) && EveryWordOnce(kOrder[4]));

template <int Pass>
inline Word F(Word x6, Word x5, Word x4, Word x3, Word x2, Word x1, Word x0) {
  if constexpr (Pass == 1) return F1(x6, x5, x4, x3, x2, x1, x0);
  if constexpr (Pass == 2) return F2(x6, x5, x4, x3, x2, x1, x0);
  if constexpr (Pass == 3) return F3(x6, x5, x4, x3, x2, x1, x0);
  if constexpr (Pass == 4) return F4(x6, x5, x4, x3, x2, x1, x0);
  if constexpr (Pass == 5) return F5(x6, x5, x4, x3, x2, x1, x0);
}

// Step i of pass p. Its word x_j is t[(j - i) mod 8]: step 0 replaces t7, step
// 1 t6, and so on round the eight words.
template <int Pass, int I>
[[gnu::always_inline]] inline void Step(Word (&t)[8], const Word (&w)[32]) {
  constexpr auto x = [](int j) { return (j - I % 8 + 8) % 8; };
  constexpr const int* phi = kPhi[Pass - 1];
  const Word f = F<Pass>(t[x(phi[0])], t[x(phi[1])], t[x(phi[2])], t[x(phi[3])], t[x(phi[4])],
                         t[x(phi[5])], t[x(phi[6])]);
  Word& x7 = t[x(7)];
  x7 = std::rotr(f, 7) + std::rotr(x7, 11) + w[kOrder[Pass - 1][I]] + kConstant[Pass - 1][I];
}

template <int Pass, int... I>
[[gnu::always_inline]] inline void RunPass(Word (&t)[8], const Word (&w)[32],
                                           std::integer_sequence<int, I...>) {
  (Step<Pass, I>(t, w), ...);
}

// One block into the eight state words.
[[gnu::always_inline]] inline void Compress(std::uint32_t* state, const std::uint8_t* block) {
  Word w[32];
  for (int i = 0; i < 32; ++i) w[i] = platform::LoadLe32(block + 4 * i);
  Word t[8];
  for (int j = 0; j < 8; ++j) t[j] = state[j];

  constexpr auto kSteps = std::make_integer_sequence<int, 32>{};
  RunPass<1>(t, w, kSteps);
  RunPass<2>(t, w, kSteps);
  RunPass<3>(t, w, kSteps);
  RunPass<4>(t, w, kSteps);
  RunPass<5>(t, w, kSteps);

  for (int j = 0; j < 8; ++j) state[j] += t[j];
  platform::SecureWipe(w, sizeof w);
}

}  // namespace
}  // namespace hashes::haval
