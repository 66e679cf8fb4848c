// SHA-256 of the Secure Hash Standard (FIPS 180-4): 64-byte blocks, big-endian
// words, a 64-bit big-endian length field, a 32-byte digest.
#pragma once

#include <memory>

#include "hashes/HashEngine.h"

namespace hashes {

struct Sha256Traits {
  using Fields = FlagFirstFields<std::uint32_t, std::uint32_t, 8, 64>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kBig;
  static constexpr std::size_t kDigestSize = 32;
  static constexpr std::uint32_t kInitialState[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372,
                                                     0xA54FF53A, 0x510E527F, 0x9B05688C,
                                                     0x1F83D9AB, 0x5BE0CD19};
  static void Compress(std::uint32_t* state, const std::uint8_t* block);
};

class Sha256Hash final : public HashEngine<Sha256Traits> {};
inline constexpr auto NewSha256Hash = NewHash<Sha256Hash>;

}  // namespace hashes
