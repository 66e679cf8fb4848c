// SHA-224 of the Secure Hash Standard (FIPS 180-4): SHA-256's compression and
// padding from its own initial hash value, the digest cut to the first seven words.
#pragma once

#include <memory>

#include "hashes/SHA256.h"

namespace hashes {

struct Sha224Traits {
  using Fields = Sha256Traits::Fields;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kBig;
  static constexpr std::size_t kDigestSize = 28;
  // FIPS 180-4 section 5.3.2.
  static constexpr std::uint32_t kInitialState[8] = {0xC1059ED8, 0x367CD507, 0x3070DD17,
                                                     0xF70E5939, 0xFFC00B31, 0x68581511,
                                                     0x64F98FA7, 0xBEFA4FA4};
  // SHA-256's compression, on the same CPU extensions (hashes/x86/CpuCompressions.h).
  static void Compress(std::uint32_t* state, const std::uint8_t* block) {
    Sha256Traits::Compress(state, block);
  }
};

class Sha224Hash final : public HashEngine<Sha224Traits> {};
inline constexpr auto NewSha224Hash = NewHash<Sha224Hash>;

}  // namespace hashes
