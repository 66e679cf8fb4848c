// SHA-1 of the Secure Hash Standard (FIPS 180-4): 64-byte blocks, big-endian
// words, a 64-bit big-endian length field, a 20-byte digest.
#pragma once

#include <memory>

#include "hashes/CpuFeatures.h"
#include "hashes/HashEngine.h"
#include "hashes/X86Compressions.h"

namespace hashes {

struct Sha1Traits {
  using Fields = FlagFirstFields<std::uint32_t, std::uint32_t, 5, 64>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kBig;
  static constexpr std::size_t kDigestSize = 20;
  static constexpr std::uint32_t kInitialState[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                                     0xC3D2E1F0};
  // The chosen compression of one block (Compression.h), portable or on a CPU extension.
  static CompressionChoice compressions;
  static void Compress(std::uint32_t* state, const std::uint8_t* block) {
    compressions(state, block);
  }
  static void CompressPortable(std::uint32_t* state, const std::uint8_t* block);
};

// Its compressions, the portable one first (Compression.h).
inline constexpr Compression kSha1Compressions[] = {
    {"portable", AlwaysAvailable, Erased<Sha1Traits::CompressPortable>},
#if DIGESTPAD_X86_64
    {"sha-ni", cpu::HasShaNi, Erased<x86::Sha1CompressShaNi>, ErasedBlocks<x86::Sha1BlocksShaNi>,
     0.45},
#endif
};

class Sha1Hash final : public HashEngine<Sha1Traits> {};
extern template class HashEngine<Sha1Traits>;

std::unique_ptr<Sha1Hash> NewSha1Hash();

}  // namespace hashes
