// MD4 compression, RFC 1320 section 3.4: three rounds of 16 steps, unrolled in
// the RFC's order of steps, registers, message words and shifts.
#include "hashes/MD4.h"

#include <bit>

#include "hashes/BitFunctions.h"

namespace hashes {
namespace {

using std::rotl;

// The RFC's auxiliary functions: F is Ch, G the majority, H the parity.

// One step, a = (a + f(b, c, d) + X[k] + K) <<< s, with the registers passed in
// the RFC's rotated order, so that no values move between steps.
template <int S>
inline void Round1(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                   std::uint32_t x) {
  a = rotl(a + x + bits::Ch(b, c, d), S);
}
template <int S>
inline void Round2(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                   std::uint32_t x) {
  a = rotl(a + x + 0x5A827999 + bits::Maj(b, c, d), S);
}
template <int S>
inline void Round3(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                   std::uint32_t x) {
  a = rotl(a + x + 0x6ED9EBA1 + bits::Parity(b, c, d), S);
}

}  // namespace

void Md4Traits::Compress(std::uint32_t* state, const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int j = 0; j < 16; ++j) x[j] = platform::LoadLe32(block + 4 * j);

  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  // clang-format off
  Round1< 3>(a, b, c, d, x[ 0]); Round1< 7>(d, a, b, c, x[ 1]);
  Round1<11>(c, d, a, b, x[ 2]); Round1<19>(b, c, d, a, x[ 3]);
  Round1< 3>(a, b, c, d, x[ 4]); Round1< 7>(d, a, b, c, x[ 5]);
  Round1<11>(c, d, a, b, x[ 6]); Round1<19>(b, c, d, a, x[ 7]);
  Round1< 3>(a, b, c, d, x[ 8]); Round1< 7>(d, a, b, c, x[ 9]);
  Round1<11>(c, d, a, b, x[10]); Round1<19>(b, c, d, a, x[11]);
  Round1< 3>(a, b, c, d, x[12]); Round1< 7>(d, a, b, c, x[13]);
  Round1<11>(c, d, a, b, x[14]); Round1<19>(b, c, d, a, x[15]);

  Round2< 3>(a, b, c, d, x[ 0]); Round2< 5>(d, a, b, c, x[ 4]);
  Round2< 9>(c, d, a, b, x[ 8]); Round2<13>(b, c, d, a, x[12]);
  Round2< 3>(a, b, c, d, x[ 1]); Round2< 5>(d, a, b, c, x[ 5]);
  Round2< 9>(c, d, a, b, x[ 9]); Round2<13>(b, c, d, a, x[13]);
  Round2< 3>(a, b, c, d, x[ 2]); Round2< 5>(d, a, b, c, x[ 6]);
  Round2< 9>(c, d, a, b, x[10]); Round2<13>(b, c, d, a, x[14]);
  Round2< 3>(a, b, c, d, x[ 3]); Round2< 5>(d, a, b, c, x[ 7]);
  Round2< 9>(c, d, a, b, x[11]); Round2<13>(b, c, d, a, x[15]);

  Round3< 3>(a, b, c, d, x[ 0]); Round3< 9>(d, a, b, c, x[ 8]);
  Round3<11>(c, d, a, b, x[ 4]); Round3<15>(b, c, d, a, x[12]);
  Round3< 3>(a, b, c, d, x[ 2]); Round3< 9>(d, a, b, c, x[10]);
  Round3<11>(c, d, a, b, x[ 6]); Round3<15>(b, c, d, a, x[14]);
  Round3< 3>(a, b, c, d, x[ 1]); Round3< 9>(d, a, b, c, x[ 9]);
  Round3<11>(c, d, a, b, x[ 5]); Round3<15>(b, c, d, a, x[13]);
  Round3< 3>(a, b, c, d, x[ 3]); Round3< 9>(d, a, b, c, x[11]);
  Round3<11>(c, d, a, b, x[ 7]); Round3<15>(b, c, d, a, x[15]);
  // clang-format on

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  platform::SecureWipe(x, sizeof x);
}

}  // namespace hashes
