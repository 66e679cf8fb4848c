// SHA-512 compression as in x86/SHA512_avx2.cpp, with the schedule four words a
// step in 256-bit registers on AVX-512 VL's 64-bit rotates, three-way XOR and
// word shifts across two registers (Sha512Vector.h). Compiled with
// -mavx2 -mbmi2 -mavx512f -mavx512vl.
#include "hashes/x86/Compressions.h"
#include "hashes/x86/Sha512Vector.h"

namespace hashes::x86 {

void Sha512CompressAvx512Vl(std::uint64_t* state, const std::uint8_t* block) {
  Sha512Block(state, block);
}

void Sha512BlocksAvx512Vl(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                          std::size_t count) {
  Sha512Blocks(state, buffer, data, count);
}

}  // namespace hashes::x86
