// The fused compressions of the family (Fused.h): MD5 beside RIPEMD-160 and
// MD4 beside RIPEMD-128, each pair of chains interleaved step by step, and on
// x86 SHA-1 beside SHA-256 on the SHA extensions (x86/SHA_shani_fused.cpp).
// Measured with one core to itself (AMD EPYC, Zen 5), each pair took 0.55-0.65
// of the time of its two digests one after the other; MD4 beside RIPEMD-160
// took 0.71, MD5 beside RIPEMD-128 0.59 (but leaves MD4 and RIPEMD-160 worse off).
#include "hashes/Fused.h"

#include <algorithm>
#include <cstring>

#include "hashes/Chains.h"
#include "hashes/MD4.h"
#include "hashes/MD5.h"
#include "hashes/RMD128.h"
#include "hashes/RMD160.h"
#include "hashes/SHA1.h"
#include "hashes/SHA256.h"
#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64) || defined(_M_IX86)
#define DIGESTPAD_X86 1
#include "hashes/x86/Compressions.h"
#include "hashes/x86/CpuFeatures.h"
#endif
#include "platform/SecureWipe.h"

namespace hashes {
namespace {

using Ripemd128Chain =
    chains::RipemdChain<4, Ripemd128Traits::kLeftConstants, Ripemd128Traits::kRightConstants>;
using Ripemd160Chain =
    chains::RipemdChain<5, Ripemd160Traits::kLeftConstants, Ripemd160Traits::kRightConstants>;

template <class A, class B>
void FusedBlocks(void* firstState, void* secondState, std::uint8_t* firstBuffer,
                 std::uint8_t* secondBuffer, const std::uint8_t* data, std::size_t count) {
  auto* a = static_cast<std::uint32_t*>(firstState);
  auto* b = static_cast<std::uint32_t*>(secondState);
  for (; count > 0; --count, data += 64) {
    std::memcpy(firstBuffer, data, 64);
    std::memcpy(secondBuffer, data, 64);
    chains::CompressBoth<A, B>(a, b, data);
  }
  platform::SecureWipe(firstBuffer, 64);
  platform::SecureWipe(secondBuffer, 64);
}

// The shares measured with one core to itself (AMD EPYC, Zen 5), against the
// chosen compressions of each digest one after the other. 32-bit x86 has seven
// general registers, and its two chains spill, but still win there: 0.80 and
// 0.77 of its own chosen paths (RIPEMD's on AVX2 and BMI2), SHA-1 beside
// SHA-256 0.62; docs/speed.md).
#if defined(__i386__) || defined(_M_IX86)
constexpr double kMd5Ripemd160 = 0.80, kMd4Ripemd128 = 0.77;
#else
constexpr double kMd5Ripemd160 = 0.64, kMd4Ripemd128 = 0.61;
#endif
const FusedCompression kFusedList[] = {
    {"md5+ripemd160", &Md5Hash::choice, &Ripemd160Hash::choice, AlwaysAvailable,
     FusedBlocks<chains::Md5Chain, Ripemd160Chain>, kMd5Ripemd160},
    {"md4+ripemd128", &Md4Hash::choice, &Ripemd128Hash::choice, AlwaysAvailable,
     FusedBlocks<chains::Md4Chain, Ripemd128Chain>, kMd4Ripemd128},
#if defined(DIGESTPAD_X86)
    {"sha1+sha256", &Sha1Hash::choice, &Sha256Hash::choice, cpu::HasShaNi,
     x86::Sha1AndSha256BlocksShaNi, 0.62},
#endif
};
const std::span<const FusedCompression> kFused = kFusedList;

}  // namespace

std::span<const FusedCompression> FusedCompressions() {
  return kFused;
}

const FusedCompression* FindFused(const CompressionChoice* a, const CompressionChoice* b) {
  if (PortableForced()) return nullptr;
  for (const auto& fused : kFused) {
    const bool members =
        (fused.first == a && fused.second == b) || (fused.first == b && fused.second == a);
    if (members && fused.available()) return &fused;
  }
  return nullptr;
}

std::string FusedPathsText() {
  std::string text;
  for (const auto& fused : kFused) {
    if (FindFused(fused.first, fused.second) != &fused) continue;
    if (!text.empty()) text += ' ';
    text.append(fused.name);
  }
  return text.empty() ? "none" : text;
}

void UpdateFused(const FusedCompression& fused, const HashRef& first, const HashRef& second,
                 const std::uint8_t* data, std::uint32_t size) {
  const std::uint32_t pending = first.Pending();
  if (pending == second.Pending()) {
    // Both buffers filled up to the next block first, through Update.
    const std::uint32_t head = pending == 0 ? 0 : std::min<std::uint32_t>(size, 64 - pending);
    first.Update(data, head);
    second.Update(data, head);
    data += head;
    size -= head;
    const std::uint32_t whole = size - size % 64;
    if (whole > 0) {
      first.CountBytes(whole);
      second.CountBytes(whole);
      fused.blocks(first.State(), second.State(), first.Buffer(), second.Buffer(), data,
                   whole / 64);
      data += whole;
      size -= whole;
    }
  }
  first.Update(data, size);
  second.Update(data, size);
}

}  // namespace hashes
