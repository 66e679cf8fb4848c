// HAVAL of Zheng, Pieprzyk and Seberry (AUSCRYPT 1992), version 1, five passes,
// 256-bit fingerprint: 128-byte blocks, little-endian words, padding from the
// marker 0x01 and a ten-byte tail (version, passes, length; message bit count).
#pragma once

#include <memory>

#include "hashes/HashEngine.h"

namespace hashes {

struct HavalTraits {
  using Fields = CountFirstFields<std::uint32_t, 8, 128>;
  static constexpr std::uint8_t kMarker = 0x01;
  static constexpr ByteOrder kByteOrder = ByteOrder::kLittle;
  static constexpr std::size_t kDigestSize = 32;
  // The first eight 32-bit words of the fraction of pi.
  static constexpr std::uint32_t kInitialState[8] = {0x243F6A88, 0x85A308D3, 0x13198A2E,
                                                     0x03707344, 0xA4093822, 0x299F31D0,
                                                     0x082EFA98, 0xEC4E6C89};
  // Version 1 in bits 0-2, 5 passes in bits 3-5, the two low bits of the
  // fingerprint length 256 above them; then that length shifted right by 2.
  static constexpr std::array<std::uint8_t, 2> kTail = {0x29, 0x40};
  static void Compress(std::uint32_t* state, const std::uint8_t* block);
};

class HavalHash final : public HashEngine<HavalTraits> {};
inline constexpr auto NewHavalHash = NewHash<HavalHash>;

}  // namespace hashes
