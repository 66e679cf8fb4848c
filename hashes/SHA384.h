// SHA-384 of the Secure Hash Standard (FIPS 180-4): SHA-512's compression and
// padding from its own initial hash value, the digest cut to the first six words.
#pragma once

#include <memory>

#include "hashes/SHA512.h"

namespace hashes {

struct Sha384Traits {
  using Fields = Sha512Traits::Fields;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kBig;
  static constexpr std::size_t kDigestSize = 48;
  static constexpr std::uint64_t kInitialState[8] = {
      0xCBBB9D5DC1059ED8, 0x629A292A367CD507, 0x9159015A3070DD17, 0x152FECD8F70E5939,
      0x67332667FFC00B31, 0x8EB44A8768581511, 0xDB0C2E0D64F98FA7, 0x47B5481DBEFA4FA4};
  // SHA-512's compression, on the same CPU extensions (hashes/x86/CpuCompressions.h).
  static void Compress(std::uint64_t* state, const std::uint8_t* block) {
    Sha512Traits::Compress(state, block);
  }
};

class Sha384Hash final : public HashEngine<Sha384Traits> {};
inline constexpr auto NewSha384Hash = NewHash<Sha384Hash>;

}  // namespace hashes
