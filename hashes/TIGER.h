// Tiger of Anderson and Biham ("Tiger: A Fast New Hash Function", FSE 1996),
// the original padding with the marker 0x01 (not Tiger2): 64-byte blocks,
// little-endian 64-bit words and length field, a 24-byte digest whose first
// byte is the least significant byte of a, as the published test vectors list it.
#pragma once

#include <memory>

#include "hashes/HashEngine.h"
#include "hashes/TigerRounds.h"

namespace hashes {

struct TigerTraits {
  using Fields = SingleCountFields<std::uint64_t, 3, 64>;
  static constexpr std::uint8_t kMarker = 0x01;
  static constexpr ByteOrder kByteOrder = ByteOrder::kLittle;
  static constexpr std::size_t kDigestSize = 24;
  static constexpr std::uint64_t kInitialState[3] = {0x0123456789ABCDEF, 0xFEDCBA9876543210,
                                                     0xF096A5B4C3B2E187};
  static void Compress(std::uint64_t* state, const std::uint8_t* block);
};

class TigerHash final : public HashEngine<TigerTraits> {};
inline constexpr auto NewTigerHash = NewHash<TigerHash>;

// The four S-boxes t1 to t4 of the Tiger paper (TigerSboxes.cpp).
extern const tiger::Sboxes kTigerSboxes;

}  // namespace hashes
