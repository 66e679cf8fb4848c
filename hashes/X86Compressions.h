// The compressions on x86-64 extensions, each in a file of its own compiled
// with only its instruction sets; declared here for the algorithms' lists.
// Each keeps Compress's contract: one full block into the state.
#pragma once

#include <cstdint>

namespace hashes::x86 {

void Sha1CompressShaNi(std::uint32_t* state, const std::uint8_t* block);    // SHA1_x86.cpp
void Sha256CompressShaNi(std::uint32_t* state, const std::uint8_t* block);  // SHA256_x86.cpp
void Sha512CompressAvx2(std::uint64_t* state, const std::uint8_t* block);   // SHA512_x86.cpp

}  // namespace hashes::x86
