// RIPEMD-160 compression, after "RIPEMD-160: A Strengthened Version of RIPEMD"
// (Dobbertin, Bosselaers, Preneel, 1996) and ISO/IEC 10118-3: two lines of five
// rounds of 16 steps, unrolled and interleaved step by step, since the lines
// share nothing but the message words.
#include "hashes/RMD160.h"

#include <bit>

namespace hashes {
namespace {

using std::rotl;

// The five Boolean functions of the paper, f(j, x, y, z) for rounds 1 to 5 of
// the left line; the right line takes them in reverse order. f2 and f4 are the
// multiplexers, in forms with fewer operations on the path of x.
template <int N>
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  if constexpr (N == 1) return x ^ y ^ z;
  if constexpr (N == 2) return z ^ (x & (y ^ z));
  if constexpr (N == 3) return (x | ~y) ^ z;
  if constexpr (N == 4) return (x & z) + (y & ~z);  // the two terms share no bit
  if constexpr (N == 5) return x ^ (y | ~z);
}

// Additive constants of rounds 1 to 5: K(j) = floor(2^30 * sqrt(2, 3, 5, 7)) on
// the left, K'(j) = floor(2^30 * cbrt(2, 3, 5, 7)) on the right.
constexpr std::uint32_t kLeft[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
constexpr std::uint32_t kRight[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9, 0x00000000};

// One step, A := (A + f(B, C, D) + X + K) <<< s + E, C := C <<< 10, with the
// five registers passed in rotated order (E A B C D for the next step), so
// that no values move between steps.
template <int Round, int S>
inline void Left(std::uint32_t& a, std::uint32_t b, std::uint32_t& c, std::uint32_t d,
                 std::uint32_t e, std::uint32_t x) {
  a = rotl(a + x + kLeft[Round - 1] + F<Round>(b, c, d), S) + e;
  c = rotl(c, 10);
}
template <int Round, int S>
inline void Right(std::uint32_t& a, std::uint32_t b, std::uint32_t& c, std::uint32_t d,
                  std::uint32_t e, std::uint32_t x) {
  a = rotl(a + x + kRight[Round - 1] + F<6 - Round>(b, c, d), S) + e;
  c = rotl(c, 10);
}

}  // namespace

void Ripemd160Traits::CompressPortable(std::uint32_t* state, const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int j = 0; j < 16; ++j) x[j] = platform::LoadLe32(block + 4 * j);

  // 1: the left line A..E; 2: the right line A'..E'.
  std::uint32_t a1 = state[0], b1 = state[1], c1 = state[2], d1 = state[3], e1 = state[4];
  std::uint32_t a2 = a1, b2 = b1, c2 = c1, d2 = d1, e2 = e1;

  // The word indices r(j), r'(j) and the rotations s(j), s'(j) of the paper.
  // clang-format off
  Left<1, 11>(a1, b1, c1, d1, e1, x[ 0]); Right<1,  8>(a2, b2, c2, d2, e2, x[ 5]);
  Left<1, 14>(e1, a1, b1, c1, d1, x[ 1]); Right<1,  9>(e2, a2, b2, c2, d2, x[14]);
  Left<1, 15>(d1, e1, a1, b1, c1, x[ 2]); Right<1,  9>(d2, e2, a2, b2, c2, x[ 7]);
  Left<1, 12>(c1, d1, e1, a1, b1, x[ 3]); Right<1, 11>(c2, d2, e2, a2, b2, x[ 0]);
  Left<1,  5>(b1, c1, d1, e1, a1, x[ 4]); Right<1, 13>(b2, c2, d2, e2, a2, x[ 9]);
  Left<1,  8>(a1, b1, c1, d1, e1, x[ 5]); Right<1, 15>(a2, b2, c2, d2, e2, x[ 2]);
  Left<1,  7>(e1, a1, b1, c1, d1, x[ 6]); Right<1, 15>(e2, a2, b2, c2, d2, x[11]);
  Left<1,  9>(d1, e1, a1, b1, c1, x[ 7]); Right<1,  5>(d2, e2, a2, b2, c2, x[ 4]);
  Left<1, 11>(c1, d1, e1, a1, b1, x[ 8]); Right<1,  7>(c2, d2, e2, a2, b2, x[13]);
  Left<1, 13>(b1, c1, d1, e1, a1, x[ 9]); Right<1,  7>(b2, c2, d2, e2, a2, x[ 6]);
  Left<1, 14>(a1, b1, c1, d1, e1, x[10]); Right<1,  8>(a2, b2, c2, d2, e2, x[15]);
  Left<1, 15>(e1, a1, b1, c1, d1, x[11]); Right<1, 11>(e2, a2, b2, c2, d2, x[ 8]);
  Left<1,  6>(d1, e1, a1, b1, c1, x[12]); Right<1, 14>(d2, e2, a2, b2, c2, x[ 1]);
  Left<1,  7>(c1, d1, e1, a1, b1, x[13]); Right<1, 14>(c2, d2, e2, a2, b2, x[10]);
  Left<1,  9>(b1, c1, d1, e1, a1, x[14]); Right<1, 12>(b2, c2, d2, e2, a2, x[ 3]);
  Left<1,  8>(a1, b1, c1, d1, e1, x[15]); Right<1,  6>(a2, b2, c2, d2, e2, x[12]);

  Left<2,  7>(e1, a1, b1, c1, d1, x[ 7]); Right<2,  9>(e2, a2, b2, c2, d2, x[ 6]);
  Left<2,  6>(d1, e1, a1, b1, c1, x[ 4]); Right<2, 13>(d2, e2, a2, b2, c2, x[11]);
  Left<2,  8>(c1, d1, e1, a1, b1, x[13]); Right<2, 15>(c2, d2, e2, a2, b2, x[ 3]);
  Left<2, 13>(b1, c1, d1, e1, a1, x[ 1]); Right<2,  7>(b2, c2, d2, e2, a2, x[ 7]);
  Left<2, 11>(a1, b1, c1, d1, e1, x[10]); Right<2, 12>(a2, b2, c2, d2, e2, x[ 0]);
  Left<2,  9>(e1, a1, b1, c1, d1, x[ 6]); Right<2,  8>(e2, a2, b2, c2, d2, x[13]);
  Left<2,  7>(d1, e1, a1, b1, c1, x[15]); Right<2,  9>(d2, e2, a2, b2, c2, x[ 5]);
  Left<2, 15>(c1, d1, e1, a1, b1, x[ 3]); Right<2, 11>(c2, d2, e2, a2, b2, x[10]);
  Left<2,  7>(b1, c1, d1, e1, a1, x[12]); Right<2,  7>(b2, c2, d2, e2, a2, x[14]);
  Left<2, 12>(a1, b1, c1, d1, e1, x[ 0]); Right<2,  7>(a2, b2, c2, d2, e2, x[15]);
  Left<2, 15>(e1, a1, b1, c1, d1, x[ 9]); Right<2, 12>(e2, a2, b2, c2, d2, x[ 8]);
  Left<2,  9>(d1, e1, a1, b1, c1, x[ 5]); Right<2,  7>(d2, e2, a2, b2, c2, x[12]);
  Left<2, 11>(c1, d1, e1, a1, b1, x[ 2]); Right<2,  6>(c2, d2, e2, a2, b2, x[ 4]);
  Left<2,  7>(b1, c1, d1, e1, a1, x[14]); Right<2, 15>(b2, c2, d2, e2, a2, x[ 9]);
  Left<2, 13>(a1, b1, c1, d1, e1, x[11]); Right<2, 13>(a2, b2, c2, d2, e2, x[ 1]);
  Left<2, 12>(e1, a1, b1, c1, d1, x[ 8]); Right<2, 11>(e2, a2, b2, c2, d2, x[ 2]);

  Left<3, 11>(d1, e1, a1, b1, c1, x[ 3]); Right<3,  9>(d2, e2, a2, b2, c2, x[15]);
  Left<3, 13>(c1, d1, e1, a1, b1, x[10]); Right<3,  7>(c2, d2, e2, a2, b2, x[ 5]);
  Left<3,  6>(b1, c1, d1, e1, a1, x[14]); Right<3, 15>(b2, c2, d2, e2, a2, x[ 1]);
  Left<3,  7>(a1, b1, c1, d1, e1, x[ 4]); Right<3, 11>(a2, b2, c2, d2, e2, x[ 3]);
  Left<3, 14>(e1, a1, b1, c1, d1, x[ 9]); Right<3,  8>(e2, a2, b2, c2, d2, x[ 7]);
  Left<3,  9>(d1, e1, a1, b1, c1, x[15]); Right<3,  6>(d2, e2, a2, b2, c2, x[14]);
  Left<3, 13>(c1, d1, e1, a1, b1, x[ 8]); Right<3,  6>(c2, d2, e2, a2, b2, x[ 6]);
  Left<3, 15>(b1, c1, d1, e1, a1, x[ 1]); Right<3, 14>(b2, c2, d2, e2, a2, x[ 9]);
  Left<3, 14>(a1, b1, c1, d1, e1, x[ 2]); Right<3, 12>(a2, b2, c2, d2, e2, x[11]);
  Left<3,  8>(e1, a1, b1, c1, d1, x[ 7]); Right<3, 13>(e2, a2, b2, c2, d2, x[ 8]);
  Left<3, 13>(d1, e1, a1, b1, c1, x[ 0]); Right<3,  5>(d2, e2, a2, b2, c2, x[12]);
  Left<3,  6>(c1, d1, e1, a1, b1, x[ 6]); Right<3, 14>(c2, d2, e2, a2, b2, x[ 2]);
  Left<3,  5>(b1, c1, d1, e1, a1, x[13]); Right<3, 13>(b2, c2, d2, e2, a2, x[10]);
  Left<3, 12>(a1, b1, c1, d1, e1, x[11]); Right<3, 13>(a2, b2, c2, d2, e2, x[ 0]);
  Left<3,  7>(e1, a1, b1, c1, d1, x[ 5]); Right<3,  7>(e2, a2, b2, c2, d2, x[ 4]);
  Left<3,  5>(d1, e1, a1, b1, c1, x[12]); Right<3,  5>(d2, e2, a2, b2, c2, x[13]);

  Left<4, 11>(c1, d1, e1, a1, b1, x[ 1]); Right<4, 15>(c2, d2, e2, a2, b2, x[ 8]);
  Left<4, 12>(b1, c1, d1, e1, a1, x[ 9]); Right<4,  5>(b2, c2, d2, e2, a2, x[ 6]);
  Left<4, 14>(a1, b1, c1, d1, e1, x[11]); Right<4,  8>(a2, b2, c2, d2, e2, x[ 4]);
  Left<4, 15>(e1, a1, b1, c1, d1, x[10]); Right<4, 11>(e2, a2, b2, c2, d2, x[ 1]);
  Left<4, 14>(d1, e1, a1, b1, c1, x[ 0]); Right<4, 14>(d2, e2, a2, b2, c2, x[ 3]);
  Left<4, 15>(c1, d1, e1, a1, b1, x[ 8]); Right<4, 14>(c2, d2, e2, a2, b2, x[11]);
  Left<4,  9>(b1, c1, d1, e1, a1, x[12]); Right<4,  6>(b2, c2, d2, e2, a2, x[15]);
  Left<4,  8>(a1, b1, c1, d1, e1, x[ 4]); Right<4, 14>(a2, b2, c2, d2, e2, x[ 0]);
  Left<4,  9>(e1, a1, b1, c1, d1, x[13]); Right<4,  6>(e2, a2, b2, c2, d2, x[ 5]);
  Left<4, 14>(d1, e1, a1, b1, c1, x[ 3]); Right<4,  9>(d2, e2, a2, b2, c2, x[12]);
  Left<4,  5>(c1, d1, e1, a1, b1, x[ 7]); Right<4, 12>(c2, d2, e2, a2, b2, x[ 2]);
  Left<4,  6>(b1, c1, d1, e1, a1, x[15]); Right<4,  9>(b2, c2, d2, e2, a2, x[13]);
  Left<4,  8>(a1, b1, c1, d1, e1, x[14]); Right<4, 12>(a2, b2, c2, d2, e2, x[ 9]);
  Left<4,  6>(e1, a1, b1, c1, d1, x[ 5]); Right<4,  5>(e2, a2, b2, c2, d2, x[ 7]);
  Left<4,  5>(d1, e1, a1, b1, c1, x[ 6]); Right<4, 15>(d2, e2, a2, b2, c2, x[10]);
  Left<4, 12>(c1, d1, e1, a1, b1, x[ 2]); Right<4,  8>(c2, d2, e2, a2, b2, x[14]);

  Left<5,  9>(b1, c1, d1, e1, a1, x[ 4]); Right<5,  8>(b2, c2, d2, e2, a2, x[12]);
  Left<5, 15>(a1, b1, c1, d1, e1, x[ 0]); Right<5,  5>(a2, b2, c2, d2, e2, x[15]);
  Left<5,  5>(e1, a1, b1, c1, d1, x[ 5]); Right<5, 12>(e2, a2, b2, c2, d2, x[10]);
  Left<5, 11>(d1, e1, a1, b1, c1, x[ 9]); Right<5,  9>(d2, e2, a2, b2, c2, x[ 4]);
  Left<5,  6>(c1, d1, e1, a1, b1, x[ 7]); Right<5, 12>(c2, d2, e2, a2, b2, x[ 1]);
  Left<5,  8>(b1, c1, d1, e1, a1, x[12]); Right<5,  5>(b2, c2, d2, e2, a2, x[ 5]);
  Left<5, 13>(a1, b1, c1, d1, e1, x[ 2]); Right<5, 14>(a2, b2, c2, d2, e2, x[ 8]);
  Left<5, 12>(e1, a1, b1, c1, d1, x[10]); Right<5,  6>(e2, a2, b2, c2, d2, x[ 7]);
  Left<5,  5>(d1, e1, a1, b1, c1, x[14]); Right<5,  8>(d2, e2, a2, b2, c2, x[ 6]);
  Left<5, 12>(c1, d1, e1, a1, b1, x[ 1]); Right<5, 13>(c2, d2, e2, a2, b2, x[ 2]);
  Left<5, 13>(b1, c1, d1, e1, a1, x[ 3]); Right<5,  6>(b2, c2, d2, e2, a2, x[13]);
  Left<5, 14>(a1, b1, c1, d1, e1, x[ 8]); Right<5,  5>(a2, b2, c2, d2, e2, x[14]);
  Left<5, 11>(e1, a1, b1, c1, d1, x[11]); Right<5, 15>(e2, a2, b2, c2, d2, x[ 0]);
  Left<5,  8>(d1, e1, a1, b1, c1, x[ 6]); Right<5, 13>(d2, e2, a2, b2, c2, x[ 3]);
  Left<5,  5>(c1, d1, e1, a1, b1, x[15]); Right<5, 11>(c2, d2, e2, a2, b2, x[ 9]);
  Left<5,  6>(b1, c1, d1, e1, a1, x[13]); Right<5, 11>(b2, c2, d2, e2, a2, x[11]);
  // clang-format on

  const std::uint32_t t = state[1] + c1 + d2;
  state[1] = state[2] + d1 + e2;
  state[2] = state[3] + e1 + a2;
  state[3] = state[4] + a1 + b2;
  state[4] = state[0] + b1 + c2;
  state[0] = t;
  platform::SecureWipe(x, sizeof x);
}

namespace {
constexpr Compression<std::uint32_t> kRipemd160Compressions[] = {
    {"portable", AlwaysSupported, Ripemd160Traits::CompressPortable},
};
}  // namespace

constinit CompressionChoice<std::uint32_t> Ripemd160Traits::compressions{kRipemd160Compressions};
[[maybe_unused]] const bool kRipemd160Chosen = Ripemd160Traits::compressions.Choose();

template class HashEngine<Ripemd160Traits>;

std::unique_ptr<Ripemd160Hash> NewRipemd160Hash() {
  return std::make_unique<Ripemd160Hash>();
}

}  // namespace hashes
