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
  // The chosen compression of one block (Compression.h), portable or on a CPU extension.
  static CompressionChoice compressions;
  static void Compress(std::uint32_t* state, const std::uint8_t* block) {
    compressions(state, block);
  }
  static void CompressPortable(std::uint32_t* state, const std::uint8_t* block);
};

// Its compressions, the portable one first (Compression.h).
inline constexpr Compression kRipemd128Compressions[] = {
    {"portable", AlwaysAvailable, Erased<Ripemd128Traits::CompressPortable>},
};

class Ripemd128Hash final : public HashEngine<Ripemd128Traits> {};
extern template class HashEngine<Ripemd128Traits>;

std::unique_ptr<Ripemd128Hash> NewRipemd128Hash();

}  // namespace hashes
