// SHA-1 of the Secure Hash Standard (FIPS 180-4): 64-byte blocks, big-endian
// words, a 64-bit big-endian length field, a 20-byte digest.
#pragma once

#include <memory>

#include "hashes/HashEngine.h"

namespace hashes {

struct Sha1Traits {
  using Fields = FlagFirstFields<std::uint32_t, std::uint32_t, 5, 64>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kBig;
  static constexpr std::size_t kDigestSize = 20;
  static constexpr std::uint32_t kInitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                     0xC3D2E1F0};
  static void Compress(std::uint32_t* state, const std::uint8_t* block);
};

class Sha1Hash final : public HashEngine<Sha1Traits> {};
inline constexpr auto NewSha1Hash = NewHash<Sha1Hash>;

}  // namespace hashes
