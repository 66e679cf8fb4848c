// Tiger's compression (TigerRounds.h) with the bytes of c that index a's
// lookups, the chain from one round to the next, taken by BMI1's bextr: one
// instruction each in place of a shift or two and a zero extension. Compiled
// with -mbmi.
#include <immintrin.h>

#include "hashes/TIGER.h"
#include "hashes/x86/Compressions.h"

namespace hashes::x86 {
namespace {

using tiger::Sboxes;
using tiger::Word;

struct BextrRounds {
  template <Word Mul>
  [[gnu::always_inline]] static void Round(const Sboxes& t, Word& a, Word& b, Word& c, Word x) {
    c ^= x;
    a -= (t[0][c & 0xFF] ^ t[1][_bextr_u64(c, 16, 8)]) ^
         (t[2][_bextr_u64(c, 32, 8)] ^ t[3][_bextr_u64(c, 48, 8)]);
    b +=
        (t[3][(c >> 8) & 0xFF] ^ t[2][(c >> 24) & 0xFF]) ^ (t[1][(c >> 40) & 0xFF] ^ t[0][c >> 56]);
    b *= Mul;
  }
};

}  // namespace

void TigerCompressBmi(std::uint64_t* state, const std::uint8_t* block) {
  Word x[8];
  for (int i = 0; i < 8; ++i) x[i] = platform::LoadLe64(block + 8 * i);
  tiger::Compress<BextrRounds>(kTigerSboxes, state, x);
  platform::SecureWipe(x, sizeof x);
}

}  // namespace hashes::x86
