// SHA-256 of the Secure Hash Standard (FIPS 180-4): 64-byte blocks, big-endian
// words, a 64-bit big-endian length field, a 32-byte digest.
#pragma once

#include <memory>

#include "hashes/CpuFeatures.h"
#include "hashes/HashEngine.h"
#include "hashes/X86Compressions.h"

namespace hashes {

struct Sha256Traits {
  using Fields = FlagFirstFields<std::uint32_t, std::uint32_t, 8, 64>;
  static constexpr std::uint8_t kMarker = 0x80;
  static constexpr ByteOrder kByteOrder = ByteOrder::kBig;
  static constexpr std::size_t kDigestSize = 32;
  static constexpr std::uint32_t kInitialState[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372,
                                                     0xA54FF53A, 0x510E527F, 0x9B05688C,
                                                     0x1F83D9AB, 0x5BE0CD19};
  // The chosen compression of one block (Compression.h), portable or on a CPU extension.
  static CompressionChoice compressions;
  static void Compress(std::uint32_t* state, const std::uint8_t* block) {
    compressions(state, block);
  }
  static void CompressPortable(std::uint32_t* state, const std::uint8_t* block);
};

// Its compressions, the portable one first (Compression.h).
inline constexpr Compression kSha256Compressions[] = {
    {"portable", AlwaysAvailable, Erased<Sha256Traits::CompressPortable>},
#if DIGESTPAD_X86_64
    {"sha-ni", cpu::HasShaNi, Erased<x86::Sha256CompressShaNi>,
     ErasedBlocks<x86::Sha256BlocksShaNi>, 0.45},
#endif
};

class Sha256Hash final : public HashEngine<Sha256Traits> {};
extern template class HashEngine<Sha256Traits>;

std::unique_ptr<Sha256Hash> NewSha256Hash();

}  // namespace hashes
