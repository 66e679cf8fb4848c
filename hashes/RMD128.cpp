// RIPEMD-128 compression, after "RIPEMD-160: A Strengthened Version of RIPEMD"
// (Dobbertin, Bosselaers, Preneel, 1996) and ISO/IEC 10118-3: two lines of four
// rounds of 16 steps, unrolled and interleaved step by step, since the lines
// share nothing but the message words.
#include "hashes/RMD128.h"

#include <bit>

namespace hashes {
namespace {

using std::rotl;

// The first four Boolean functions of the paper, f(j, x, y, z) for rounds 1 to 4
// of the left line; the right line takes them in reverse order. f2 and f4 are
// the multiplexers, in forms with fewer operations on the path of x.
template <int N>
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if constexpr (N == 1) return x ^ y ^ z;
  if constexpr (N == 2) return z ^ (x & (y ^ z));
  if constexpr (N == 3) return (x | ~y) ^ z;
  if constexpr (N == 4) return (x & z) + (y & ~z);  // the two terms share no bit
}

// Additive constants of rounds 1 to 4, those of RIPEMD-160 but for the right
// line's last round, which has none.
constexpr std::uint32_t kLeft[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
constexpr std::uint32_t kRight[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x00000000};

// One step, A := (A + f(B, C, D) + X + K) <<< s, with the four registers passed
// in rotated order (D A B C for the next step), so that no values move.
template <int Round, int S>
inline void Left(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t x) {
  a = rotl(a + x + kLeft[Round - 1] + F<Round>(b, c, d), S);
}
template <int Round, int S>
inline void Right(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                  std::uint32_t x) {
  a = rotl(a + x + kRight[Round - 1] + F<5 - Round>(b, c, d), S);
}

}  // namespace

void Ripemd128Traits::CompressPortable(std::uint32_t* state, const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int j = 0; j < 16; ++j) x[j] = platform::LoadLe32(block + 4 * j);

  // 1: the left line A..D; 2: the right line A'..D'.
  std::uint32_t a1 = state[0], b1 = state[1], c1 = state[2], d1 = state[3];
  std::uint32_t a2 = a1, b2 = b1, c2 = c1, d2 = d1;

  // The word indices r(j), r'(j) and the rotations s(j), s'(j) of the paper,
  // the first 64 of RIPEMD-160's.
  // clang-format off
  Left<1, 11>(a1, b1, c1, d1, x[ 0]); Right<1,  8>(a2, b2, c2, d2, x[ 5]);
  Left<1, 14>(d1, a1, b1, c1, x[ 1]); Right<1,  9>(d2, a2, b2, c2, x[14]);
  Left<1, 15>(c1, d1, a1, b1, x[ 2]); Right<1,  9>(c2, d2, a2, b2, x[ 7]);
  Left<1, 12>(b1, c1, d1, a1, x[ 3]); Right<1, 11>(b2, c2, d2, a2, x[ 0]);
  Left<1,  5>(a1, b1, c1, d1, x[ 4]); Right<1, 13>(a2, b2, c2, d2, x[ 9]);
  Left<1,  8>(d1, a1, b1, c1, x[ 5]); Right<1, 15>(d2, a2, b2, c2, x[ 2]);
  Left<1,  7>(c1, d1, a1, b1, x[ 6]); Right<1, 15>(c2, d2, a2, b2, x[11]);
  Left<1,  9>(b1, c1, d1, a1, x[ 7]); Right<1,  5>(b2, c2, d2, a2, x[ 4]);
  Left<1, 11>(a1, b1, c1, d1, x[ 8]); Right<1,  7>(a2, b2, c2, d2, x[13]);
  Left<1, 13>(d1, a1, b1, c1, x[ 9]); Right<1,  7>(d2, a2, b2, c2, x[ 6]);
  Left<1, 14>(c1, d1, a1, b1, x[10]); Right<1,  8>(c2, d2, a2, b2, x[15]);
  Left<1, 15>(b1, c1, d1, a1, x[11]); Right<1, 11>(b2, c2, d2, a2, x[ 8]);
  Left<1,  6>(a1, b1, c1, d1, x[12]); Right<1, 14>(a2, b2, c2, d2, x[ 1]);
  Left<1,  7>(d1, a1, b1, c1, x[13]); Right<1, 14>(d2, a2, b2, c2, x[10]);
  Left<1,  9>(c1, d1, a1, b1, x[14]); Right<1, 12>(c2, d2, a2, b2, x[ 3]);
  Left<1,  8>(b1, c1, d1, a1, x[15]); Right<1,  6>(b2, c2, d2, a2, x[12]);

  Left<2,  7>(a1, b1, c1, d1, x[ 7]); Right<2,  9>(a2, b2, c2, d2, x[ 6]);
  Left<2,  6>(d1, a1, b1, c1, x[ 4]); Right<2, 13>(d2, a2, b2, c2, x[11]);
  Left<2,  8>(c1, d1, a1, b1, x[13]); Right<2, 15>(c2, d2, a2, b2, x[ 3]);
  Left<2, 13>(b1, c1, d1, a1, x[ 1]); Right<2,  7>(b2, c2, d2, a2, x[ 7]);
  Left<2, 11>(a1, b1, c1, d1, x[10]); Right<2, 12>(a2, b2, c2, d2, x[ 0]);
  Left<2,  9>(d1, a1, b1, c1, x[ 6]); Right<2,  8>(d2, a2, b2, c2, x[13]);
  Left<2,  7>(c1, d1, a1, b1, x[15]); Right<2,  9>(c2, d2, a2, b2, x[ 5]);
  Left<2, 15>(b1, c1, d1, a1, x[ 3]); Right<2, 11>(b2, c2, d2, a2, x[10]);
  Left<2,  7>(a1, b1, c1, d1, x[12]); Right<2,  7>(a2, b2, c2, d2, x[14]);
  Left<2, 12>(d1, a1, b1, c1, x[ 0]); Right<2,  7>(d2, a2, b2, c2, x[15]);
  Left<2, 15>(c1, d1, a1, b1, x[ 9]); Right<2, 12>(c2, d2, a2, b2, x[ 8]);
  Left<2,  9>(b1, c1, d1, a1, x[ 5]); Right<2,  7>(b2, c2, d2, a2, x[12]);
  Left<2, 11>(a1, b1, c1, d1, x[ 2]); Right<2,  6>(a2, b2, c2, d2, x[ 4]);
  Left<2,  7>(d1, a1, b1, c1, x[14]); Right<2, 15>(d2, a2, b2, c2, x[ 9]);
  Left<2, 13>(c1, d1, a1, b1, x[11]); Right<2, 13>(c2, d2, a2, b2, x[ 1]);
  Left<2, 12>(b1, c1, d1, a1, x[ 8]); Right<2, 11>(b2, c2, d2, a2, x[ 2]);

  Left<3, 11>(a1, b1, c1, d1, x[ 3]); Right<3,  9>(a2, b2, c2, d2, x[15]);
  Left<3, 13>(d1, a1, b1, c1, x[10]); Right<3,  7>(d2, a2, b2, c2, x[ 5]);
  Left<3,  6>(c1, d1, a1, b1, x[14]); Right<3, 15>(c2, d2, a2, b2, x[ 1]);
  Left<3,  7>(b1, c1, d1, a1, x[ 4]); Right<3, 11>(b2, c2, d2, a2, x[ 3]);
  Left<3, 14>(a1, b1, c1, d1, x[ 9]); Right<3,  8>(a2, b2, c2, d2, x[ 7]);
  Left<3,  9>(d1, a1, b1, c1, x[15]); Right<3,  6>(d2, a2, b2, c2, x[14]);
  Left<3, 13>(c1, d1, a1, b1, x[ 8]); Right<3,  6>(c2, d2, a2, b2, x[ 6]);
  Left<3, 15>(b1, c1, d1, a1, x[ 1]); Right<3, 14>(b2, c2, d2, a2, x[ 9]);
  Left<3, 14>(a1, b1, c1, d1, x[ 2]); Right<3, 12>(a2, b2, c2, d2, x[11]);
  Left<3,  8>(d1, a1, b1, c1, x[ 7]); Right<3, 13>(d2, a2, b2, c2, x[ 8]);
  Left<3, 13>(c1, d1, a1, b1, x[ 0]); Right<3,  5>(c2, d2, a2, b2, x[12]);
  Left<3,  6>(b1, c1, d1, a1, x[ 6]); Right<3, 14>(b2, c2, d2, a2, x[ 2]);
  Left<3,  5>(a1, b1, c1, d1, x[13]); Right<3, 13>(a2, b2, c2, d2, x[10]);
  Left<3, 12>(d1, a1, b1, c1, x[11]); Right<3, 13>(d2, a2, b2, c2, x[ 0]);
  Left<3,  7>(c1, d1, a1, b1, x[ 5]); Right<3,  7>(c2, d2, a2, b2, x[ 4]);
  Left<3,  5>(b1, c1, d1, a1, x[12]); Right<3,  5>(b2, c2, d2, a2, x[13]);

  Left<4, 11>(a1, b1, c1, d1, x[ 1]); Right<4, 15>(a2, b2, c2, d2, x[ 8]);
  Left<4, 12>(d1, a1, b1, c1, x[ 9]); Right<4,  5>(d2, a2, b2, c2, x[ 6]);
  Left<4, 14>(c1, d1, a1, b1, x[11]); Right<4,  8>(c2, d2, a2, b2, x[ 4]);
  Left<4, 15>(b1, c1, d1, a1, x[10]); Right<4, 11>(b2, c2, d2, a2, x[ 1]);
  Left<4, 14>(a1, b1, c1, d1, x[ 0]); Right<4, 14>(a2, b2, c2, d2, x[ 3]);
  Left<4, 15>(d1, a1, b1, c1, x[ 8]); Right<4, 14>(d2, a2, b2, c2, x[11]);
  Left<4,  9>(c1, d1, a1, b1, x[12]); Right<4,  6>(c2, d2, a2, b2, x[15]);
  Left<4,  8>(b1, c1, d1, a1, x[ 4]); Right<4, 14>(b2, c2, d2, a2, x[ 0]);
  Left<4,  9>(a1, b1, c1, d1, x[13]); Right<4,  6>(a2, b2, c2, d2, x[ 5]);
  Left<4, 14>(d1, a1, b1, c1, x[ 3]); Right<4,  9>(d2, a2, b2, c2, x[12]);
  Left<4,  5>(c1, d1, a1, b1, x[ 7]); Right<4, 12>(c2, d2, a2, b2, x[ 2]);
  Left<4,  6>(b1, c1, d1, a1, x[15]); Right<4,  9>(b2, c2, d2, a2, x[13]);
  Left<4,  8>(a1, b1, c1, d1, x[14]); Right<4, 12>(a2, b2, c2, d2, x[ 9]);
  Left<4,  6>(d1, a1, b1, c1, x[ 5]); Right<4,  5>(d2, a2, b2, c2, x[ 7]);
  Left<4,  5>(c1, d1, a1, b1, x[ 6]); Right<4, 15>(c2, d2, a2, b2, x[10]);
  Left<4, 12>(b1, c1, d1, a1, x[ 2]); Right<4,  8>(b2, c2, d2, a2, x[14]);
  // clang-format on

  const std::uint32_t t = state[1] + c1 + d2;
  state[1] = state[2] + d1 + a2;
  state[2] = state[3] + a1 + b2;
  state[3] = state[0] + b1 + c2;
  state[0] = t;
  platform::SecureWipe(x, sizeof x);
}

namespace {
constexpr Compression<std::uint32_t> kRipemd128Compressions[] = {
    {"portable", AlwaysSupported, Ripemd128Traits::CompressPortable},
};
}  // namespace

constinit CompressionChoice<std::uint32_t> Ripemd128Traits::compressions{kRipemd128Compressions};
[[maybe_unused]] const bool kRipemd128Chosen = Ripemd128Traits::compressions.Choose();

template class HashEngine<Ripemd128Traits>;

std::unique_ptr<Ripemd128Hash> NewRipemd128Hash() {
  return std::make_unique<Ripemd128Hash>();
}

}  // namespace hashes
