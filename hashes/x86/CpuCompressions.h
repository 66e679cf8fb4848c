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
inline constexpr Compression kRipemd128[] = {
    {"bmi", cpu::HasBmi, Erased<Ripemd128CompressBmi>, BlocksFromData<Ripemd128CompressBmi, 64>},
};
inline constexpr Compression kRipemd160[] = {
    {"bmi", cpu::HasBmi, Erased<Ripemd160CompressBmi>, BlocksFromData<Ripemd160CompressBmi, 64>},
};
// SHA-384 runs on SHA-512's compression function (FIPS 180-4 6.5).
inline constexpr Compression kSha512[] = {
    {"avx2", cpu::HasAvx2, Erased<Sha512CompressAvx2>, ErasedBlocks<Sha512BlocksAvx2>, 1.01},
    {"avx512vl", cpu::HasAvx512Vl, Erased<Sha512CompressAvx512Vl>,
     ErasedBlocks<Sha512BlocksAvx512Vl>, 0.86},
};

template <std::size_t kRate>
inline constexpr Compression kKeccak[] = {
    {"bmi", cpu::HasBmi2, Erased<KeccakAbsorbBmi<kRate>>, ErasedBlocks<KeccakBlocksBmi<kRate>>,
     2.0 * 136 / kRate},
};

}  // namespace x86

template <std::size_t kDigest>
struct Sha3Traits;
struct HavalTraits;
struct Ripemd128Traits;
struct Ripemd160Traits;
struct Sha1Traits;
struct Sha224Traits;
struct Sha256Traits;
struct Sha384Traits;
struct Sha512Traits;
struct TigerTraits;

template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha1Traits> = x86::kSha1;
template <std::size_t kDigest>
inline constexpr std::span<const Compression> kCpuCompressions<Sha3Traits<kDigest>> =
    x86::kKeccak<200 - 2 * kDigest>;  // the rate of SHA3.h
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha256Traits> = x86::kSha256;
// SHA-224 runs on SHA-256's compression function (FIPS 180-4 6.3).
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha224Traits> = x86::kSha256;
// Where the two widths differ: Tiger's bextr takes its bytes from 64-bit
// registers (TIGER_bmi.cpp, x86-64 only); 32-bit x86, with no 64-bit and only
// seven general registers, runs SHA-512's rounds in vector lanes
// (SHA512_avx512_lanes.cpp), and HAVAL's steps and RIPEMD's built for AVX2 and
// BMI2 (HAVAL_avx2.cpp, RMD128_avx2.cpp, RMD160_avx2.cpp), each of which lost
// or ran level on x86-64.
#if defined(__x86_64__)
namespace x86 {
inline constexpr Compression kTiger[] = {
    {"bmi", cpu::HasBmi, Erased<TigerCompressBmi>, BlocksFromData<TigerCompressBmi, 64>},
};
}  // namespace x86
template <>
inline constexpr std::span<const Compression> kCpuCompressions<TigerTraits> = x86::kTiger;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Ripemd128Traits> = x86::kRipemd128;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Ripemd160Traits> = x86::kRipemd160;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha384Traits> = x86::kSha512;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha512Traits> = x86::kSha512;
#else
namespace x86 {
inline bool HasAvx2AndBmi() {
  return cpu::HasAvx2() && cpu::HasBmi();
}
inline constexpr Compression kRipemd128Wide[] = {
    kRipemd128[0],
    {"avx2", HasAvx2AndBmi, Erased<Ripemd128CompressAvx2>,
     BlocksFromData<Ripemd128CompressAvx2, 64>},
};
inline constexpr Compression kRipemd160Wide[] = {
    kRipemd160[0],
    {"avx2", HasAvx2AndBmi, Erased<Ripemd160CompressAvx2>,
     BlocksFromData<Ripemd160CompressAvx2, 64>},
};
inline constexpr Compression kHaval[] = {
    {"avx2", cpu::HasAvx2, Erased<HavalCompressAvx2>, BlocksFromData<HavalCompressAvx2, 128>},
};
inline constexpr Compression kSha512Lanes[] = {
    kSha512[0],
    kSha512[1],
    {"avx512vl-lanes", cpu::HasAvx512Vl, Erased<Sha512CompressAvx512Lanes>,
     ErasedBlocks<Sha512BlocksAvx512Lanes>},
};
}  // namespace x86
template <>
inline constexpr std::span<const Compression> kCpuCompressions<HavalTraits> = x86::kHaval;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Ripemd128Traits> =
    x86::kRipemd128Wide;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Ripemd160Traits> =
    x86::kRipemd160Wide;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha384Traits> = x86::kSha512Lanes;
template <>
inline constexpr std::span<const Compression> kCpuCompressions<Sha512Traits> = x86::kSha512Lanes;
#endif

}  // namespace hashes
