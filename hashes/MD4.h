// MD4 of RFC 1320: 64-byte blocks, little-endian words, a 64-bit little-endian
// length field, a 16-byte digest.
#pragma once

#include <memory>

#include "hashes/HashEngine.h"

namespace hashes {

struct Md4Traits {
  using Fields = CountFirstFields<std::uint32_t, 4, 64>;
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
inline constexpr Compression kMd4Compressions[] = {
    {"portable", AlwaysAvailable, Erased<Md4Traits::CompressPortable>},
};

class Md4Hash final : public HashEngine<Md4Traits> {};
extern template class HashEngine<Md4Traits>;

std::unique_ptr<Md4Hash> NewMd4Hash();

}  // namespace hashes
