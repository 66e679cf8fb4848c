// The compressions on x86 extensions, each in a file of its own compiled
// with only its instruction sets; declared here for the lists of CpuCompressions.h.
// Each keeps Compress's contract: one full block into the state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hashes::x86 {

// HAVAL_avx2.cpp (32-bit x86)
void HavalCompressAvx2(std::uint32_t* state, const std::uint8_t* block);
// SHA1_shani.cpp
void Sha1CompressShaNi(std::uint32_t* state, const std::uint8_t* block);
void Sha1BlocksShaNi(std::uint32_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                     std::size_t count);
// SHA256_shani.cpp
void Sha256CompressShaNi(std::uint32_t* state, const std::uint8_t* block);
void Sha256BlocksShaNi(std::uint32_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                       std::size_t count);
// SHA_shani_fused.cpp: both over the same blocks (hashes/Fused.h)
void Sha1AndSha256BlocksShaNi(void* sha1State, void* sha256State, std::uint8_t* sha1Buffer,
                              std::uint8_t* sha256Buffer, const std::uint8_t* data,
                              std::size_t count);
// SHA512_avx2.cpp, SHA512_avx512.cpp
void Sha512CompressAvx2(std::uint64_t* state, const std::uint8_t* block);
void Sha512BlocksAvx2(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                      std::size_t count);
void Sha512CompressAvx512Vl(std::uint64_t* state, const std::uint8_t* block);
void Sha512BlocksAvx512Vl(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                          std::size_t count);
// SHA512_avx512_lanes.cpp (32-bit x86)
void Sha512CompressAvx512Lanes(std::uint64_t* state, const std::uint8_t* block);
void Sha512BlocksAvx512Lanes(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                             std::size_t count);
// RMD128_bmi.cpp, RMD160_bmi.cpp
void Ripemd128CompressBmi(std::uint32_t* state, const std::uint8_t* block);
void Ripemd160CompressBmi(std::uint32_t* state, const std::uint8_t* block);
// RMD128_avx2.cpp, RMD160_avx2.cpp (32-bit x86)
void Ripemd128CompressAvx2(std::uint32_t* state, const std::uint8_t* block);
void Ripemd160CompressAvx2(std::uint32_t* state, const std::uint8_t* block);
// SHA3_bmi.cpp: one block of kRate bytes into the Keccak state, and whole blocks
template <std::size_t kRate>
void KeccakAbsorbBmi(std::uint64_t* state, const std::uint8_t* block);
template <std::size_t kRate>
void KeccakBlocksBmi(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                     std::size_t count);
// TIGER_bmi.cpp
void TigerCompressBmi(std::uint64_t* state, const std::uint8_t* block);

}  // namespace hashes::x86
