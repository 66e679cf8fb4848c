// SHA-512 of the Secure Hash Standard (FIPS 180-4): 128-byte blocks, 64-bit
// big-endian words, a 128-bit big-endian length field, a 64-byte digest.
#pragma once

#include <memory>

#include "hashes/HashEngine.h"

namespace hashes {

struct Sha512Traits {
  using Fields = FlagFirstFields<std::uint64_t, std::uint64_t, 8, 128>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kBig;
  static constexpr std::size_t kDigestSize = 64;
  static constexpr std::uint64_t kInitialState[8] = {
      0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
      0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};
  // The SHA-512 compression function, which SHA-384 uses too (FIPS 180-4 6.4, 6.5).
  static void Compress(std::uint64_t* state, const std::uint8_t* block);
};

class Sha512Hash final : public HashEngine<Sha512Traits> {};
inline constexpr auto NewSha512Hash = NewHash<Sha512Hash>;

}  // namespace hashes
