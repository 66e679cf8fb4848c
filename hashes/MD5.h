// MD5 of RFC 1321: 64-byte blocks, little-endian words, a 64-bit little-endian
// length field, a 16-byte digest.
#pragma once

#include <memory>

#include "hashes/HashEngine.h"

namespace hashes {

struct Md5Traits {
  using Fields = CountFirstFields<std::uint32_t, 4, 64>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kLittle;
  static constexpr std::size_t kDigestSize = 16;
  static constexpr std::uint32_t kInitialState[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE,
                                                     0x10325476};
  static void Compress(std::uint32_t* state, const std::uint8_t* block);
};

class Md5Hash final : public HashEngine<Md5Traits> {};
inline constexpr auto NewMd5Hash = NewHash<Md5Hash>;

}  // namespace hashes
