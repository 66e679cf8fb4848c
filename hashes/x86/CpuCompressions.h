// The algorithms' compressions on x86 extensions (Compressions.h), listed
// for the engine, which puts them after each portable Compress (Compression.h).
// The build includes this folder's list on x86 targets, 64-bit and 32-bit (hashes/CMakeLists.txt).
#pragma once

#include "hashes/Compression.h"
#include "hashes/x86/Compressions.h"
#include "hashes/x86/CpuFeatures.h"

namespace hashes {

namespace x86 {

inline constexpr Compression kSha1[] = {
    {"sha-ni", cpu::HasShaNi, Erased<Sha1CompressShaNi>, ErasedBlocks<Sha1BlocksShaNi>, 0.45},
};
inline constexpr Compression kSha256[] = {
    {"sha-ni", cpu::HasShaNi, Erased<Sha256CompressShaNi>, ErasedBlocks<Sha256BlocksShaNi>, 0.45},
};
// SHA-384 runs on SHA-512's compression function (FIPS 180-4 6.5).
inline constexpr Compression kSha512[] = {
    {"avx2", cpu::HasAvx2, Erased<Sha512CompressAvx2>, nullptr, 1.01},
    {"avx512vl", cpu::HasAvx512Vl, Erased<Sha512CompressAvx512Vl>, nullptr, 0.86},
};

}  // namespace x86

struct Sha1Traits;
struct Sha256Traits;
struct Sha384Traits;
struct Sha512Traits;

template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha1Traits> = x86::kSha1;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha256Traits> = x86::kSha256;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha384Traits> = x86::kSha512;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha512Traits> = x86::kSha512;

}  // namespace hashes
