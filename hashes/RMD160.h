// RIPEMD-160 (Dobbertin, Bosselaers, Preneel; ISO/IEC 10118-3): 64-byte blocks,
// little-endian words, a 64-bit little-endian length field, a 20-byte digest.
#pragma once

#include <memory>

#include "hashes/HashEngine.h"

namespace hashes {

struct Ripemd160Traits {
  using Fields = FlagFirstFields<std::uint32_t, std::uint32_t, 5, 64>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kLittle;
  static constexpr std::size_t kDigestSize = 20;
  static constexpr std::uint32_t kInitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                     0xC3D2E1F0};
  // Additive constants of rounds 1 to 5: K(j) = floor(2^30 * sqrt(2, 3, 5, 7)) on
  // the left, K'(j) = floor(2^30 * cbrt(2, 3, 5, 7)) on the right; Compress and
  // its x86 forms take them from here.
  // (Two arrays, not one of two rows: a row is a subobject, which clang 14
  // does not take as a template argument.)
  static constexpr std::uint32_t kLeftConstants[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1,
                                                      0x8F1BBCDC, 0xA953FD4E};
  static constexpr std::uint32_t kRightConstants[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3,
                                                       0x7A6D76E9, 0x00000000};
  static void Compress(std::uint32_t* state, const std::uint8_t* block);
};

class Ripemd160Hash final : public HashEngine<Ripemd160Traits> {};
inline constexpr auto NewRipemd160Hash = NewHash<Ripemd160Hash>;

}  // namespace hashes
