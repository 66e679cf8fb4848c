// MD5 compression, RFC 1321 section 3.4: four rounds of 16 steps, unrolled in
// the RFC's order, with the table T[i] = floor(2^32 * |sin i|) as immediates.
#include "hashes/MD5.h"

#include <bit>

#include "hashes/BitFunctions.h"

namespace hashes {
namespace {

using std::rotl;

// The RFC's auxiliary functions: F is Ch, G is Mux (Ch with the selector last),
// H the parity; I is MD5's own.
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
  return y ^ (x | ~z);
}

// One step, a = b + ((a + f(b, c, d) + X[k] + T[i]) <<< s), with the registers
// passed in the RFC's rotated order, so that no values move between steps.
template <int S>
inline void Round1(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                   std::uint32_t x, std::uint32_t t) {
  a = b + rotl(a + x + t + bits::Ch(b, c, d), S);
}
template <int S>
inline void Round2(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                   std::uint32_t x, std::uint32_t t) {
  a = b + rotl(a + x + t + bits::Mux(b, c, d), S);
}
template <int S>
inline void Round3(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                   std::uint32_t x, std::uint32_t t) {
  a = b + rotl(a + x + t + bits::Parity(b, c, d), S);
}
template <int S>
inline void Round4(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                   std::uint32_t x, std::uint32_t t) {
  a = b + rotl(a + x + t + I(b, c, d), S);
}

}  // namespace

void Md5Traits::Compress(std::uint32_t* state, const std::uint8_t* block) {
  std::uint32_t x[16];
  for (int j = 0; j < 16; ++j) x[j] = platform::LoadLe32(block + 4 * j);

  std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

  // clang-format off
  Round1< 7>(a, b, c, d, x[ 0], 0xD76AA478); Round1<12>(d, a, b, c, x[ 1], 0xE8C7B756);
  Round1<17>(c, d, a, b, x[ 2], 0x242070DB); Round1<22>(b, c, d, a, x[ 3], 0xC1BDCEEE);
  Round1< 7>(a, b, c, d, x[ 4], 0xF57C0FAF); Round1<12>(d, a, b, c, x[ 5], 0x4787C62A);
  Round1<17>(c, d, a, b, x[ 6], 0xA8304613); Round1<22>(b, c, d, a, x[ 7], 0xFD469501);
  Round1< 7>(a, b, c, d, x[ 8], 0x698098D8); Round1<12>(d, a, b, c, x[ 9], 0x8B44F7AF);
  Round1<17>(c, d, a, b, x[10], 0xFFFF5BB1); Round1<22>(b, c, d, a, x[11], 0x895CD7BE);
  Round1< 7>(a, b, c, d, x[12], 0x6B901122); Round1<12>(d, a, b, c, x[13], 0xFD987193);
  Round1<17>(c, d, a, b, x[14], 0xA679438E); Round1<22>(b, c, d, a, x[15], 0x49B40821);

  Round2< 5>(a, b, c, d, x[ 1], 0xF61E2562); Round2< 9>(d, a, b, c, x[ 6], 0xC040B340);
  Round2<14>(c, d, a, b, x[11], 0x265E5A51); Round2<20>(b, c, d, a, x[ 0], 0xE9B6C7AA);
  Round2< 5>(a, b, c, d, x[ 5], 0xD62F105D); Round2< 9>(d, a, b, c, x[10], 0x02441453);
  Round2<14>(c, d, a, b, x[15], 0xD8A1E681); Round2<20>(b, c, d, a, x[ 4], 0xE7D3FBC8);
  Round2< 5>(a, b, c, d, x[ 9], 0x21E1CDE6); Round2< 9>(d, a, b, c, x[14], 0xC33707D6);
  Round2<14>(c, d, a, b, x[ 3], 0xF4D50D87); Round2<20>(b, c, d, a, x[ 8], 0x455A14ED);
  Round2< 5>(a, b, c, d, x[13], 0xA9E3E905); Round2< 9>(d, a, b, c, x[ 2], 0xFCEFA3F8);
  Round2<14>(c, d, a, b, x[ 7], 0x676F02D9); Round2<20>(b, c, d, a, x[12], 0x8D2A4C8A);

  Round3< 4>(a, b, c, d, x[ 5], 0xFFFA3942); Round3<11>(d, a, b, c, x[ 8], 0x8771F681);
  Round3<16>(c, d, a, b, x[11], 0x6D9D6122); Round3<23>(b, c, d, a, x[14], 0xFDE5380C);
  Round3< 4>(a, b, c, d, x[ 1], 0xA4BEEA44); Round3<11>(d, a, b, c, x[ 4], 0x4BDECFA9);
  Round3<16>(c, d, a, b, x[ 7], 0xF6BB4B60); Round3<23>(b, c, d, a, x[10], 0xBEBFBC70);
  Round3< 4>(a, b, c, d, x[13], 0x289B7EC6); Round3<11>(d, a, b, c, x[ 0], 0xEAA127FA);
  Round3<16>(c, d, a, b, x[ 3], 0xD4EF3085); Round3<23>(b, c, d, a, x[ 6], 0x04881D05);
  Round3< 4>(a, b, c, d, x[ 9], 0xD9D4D039); Round3<11>(d, a, b, c, x[12], 0xE6DB99E5);
  Round3<16>(c, d, a, b, x[15], 0x1FA27CF8); Round3<23>(b, c, d, a, x[ 2], 0xC4AC5665);

  Round4< 6>(a, b, c, d, x[ 0], 0xF4292244); Round4<10>(d, a, b, c, x[ 7], 0x432AFF97);
  Round4<15>(c, d, a, b, x[14], 0xAB9423A7); Round4<21>(b, c, d, a, x[ 5], 0xFC93A039);
  Round4< 6>(a, b, c, d, x[12], 0x655B59C3); Round4<10>(d, a, b, c, x[ 3], 0x8F0CCC92);
  Round4<15>(c, d, a, b, x[10], 0xFFEFF47D); Round4<21>(b, c, d, a, x[ 1], 0x85845DD1);
  Round4< 6>(a, b, c, d, x[ 8], 0x6FA87E4F); Round4<10>(d, a, b, c, x[15], 0xFE2CE6E0);
  Round4<15>(c, d, a, b, x[ 6], 0xA3014314); Round4<21>(b, c, d, a, x[13], 0x4E0811A1);
  Round4< 6>(a, b, c, d, x[ 4], 0xF7537E82); Round4<10>(d, a, b, c, x[11], 0xBD3AF235);
  Round4<15>(c, d, a, b, x[ 2], 0x2AD7D2BB); Round4<21>(b, c, d, a, x[ 9], 0xEB86D391);
  // clang-format on

  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
  platform::SecureWipe(x, sizeof x);
}

}  // namespace hashes
