// SHA-512 compression with the message schedule on AVX2 and the rounds on
// BMI2's rotates (Sha512Vector.h). Compiled with -mavx2 -mbmi2.
#include "hashes/x86/Compressions.h"
#include "hashes/x86/Sha512Vector.h"

namespace hashes::x86 {

void Sha512CompressAvx2(std::uint64_t* state, const std::uint8_t* block) {
  Sha512Block(state, block);
}

void Sha512BlocksAvx2(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                      std::size_t count) {
  Sha512Blocks(state, buffer, data, count);
}

}  // namespace hashes::x86
