// SHA-512 of the Secure Hash Standard (FIPS 180-4): 128-byte blocks, 64-bit
// big-endian words, a 128-bit big-endian length field, a 64-byte digest.
#pragma once

#include <memory>

#include "hashes/CpuFeatures.h"
#include "hashes/HashEngine.h"
#include "hashes/X86Compressions.h"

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
  // The chosen compression of one block (Compression.h), portable or on a CPU extension.
  static CompressionChoice compressions;
  static void Compress(std::uint64_t* state, const std::uint8_t* block) {
    compressions(state, block);
  }
  static void CompressPortable(std::uint64_t* state, const std::uint8_t* block);
};

// Its compressions, the portable one first (Compression.h).
inline constexpr Compression kSha512Compressions[] = {
    {"portable", AlwaysAvailable, Erased<Sha512Traits::CompressPortable>},
#if DIGESTPAD_X86_64
    {"avx2", cpu::HasAvx2, Erased<x86::Sha512CompressAvx2>, ErasedBlocks<x86::Sha512BlocksAvx2>,
     1.01},
    {"avx512vl", cpu::HasAvx512Vl, Erased<x86::Sha512CompressAvx512Vl>,
     ErasedBlocks<x86::Sha512BlocksAvx512Vl>, 0.86},
#endif
};

class Sha512Hash final : public HashEngine<Sha512Traits> {};
extern template class HashEngine<Sha512Traits>;

std::unique_ptr<Sha512Hash> NewSha512Hash();

}  // namespace hashes
