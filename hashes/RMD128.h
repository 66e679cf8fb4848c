// RIPEMD-128 (Dobbertin, Bosselaers, Preneel; ISO/IEC 10118-3): 64-byte blocks,
// little-endian words, a 64-bit little-endian length field, a 16-byte digest.
#pragma once

#include <memory>

#include "hashes/HashEngine.h"

namespace hashes {

struct Ripemd128Traits {
  using Fields = FlagFirstFields<std::uint32_t, std::uint32_t, 4, 64>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kLittle;
  static constexpr std::size_t kDigestSize = 16;
  static constexpr std::uint32_t kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                                     0x10325476};
  // Additive constants of rounds 1 to 4, those of RIPEMD-160 but for the right
  // line's last round, which has none; Compress and its x86 forms take them from
  // here.
  // (Two arrays, not one of two rows: a row is a subobject, which clang 14
  // does not take as a template argument.)
  static constexpr std::uint32_t kLeftConstants[4] = {0x00000000, 0x5A827999, 0x6ED9EBA1,
                                                      0x8F1BBCDC};
  static constexpr std::uint32_t kRightConstants[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3,
                                                       0x00000000};
  static void Compress(std::uint32_t* state, const std::uint8_t* block);
};

class Ripemd128Hash final : public HashEngine<Ripemd128Traits> {};
inline constexpr auto NewRipemd128Hash = NewHash<Ripemd128Hash>;

}  // namespace hashes
