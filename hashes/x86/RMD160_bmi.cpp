// RIPEMD-160 compression on BMI1's andn (RipemdBmi.h), with the constants
// of its traits. Compiled with -mbmi.
#include "hashes/RMD160.h"
#include "hashes/x86/Compressions.h"
#include "hashes/x86/RipemdBmi.h"

namespace hashes::x86 {

void Ripemd160CompressBmi(std::uint32_t* state, const std::uint8_t* block) {
  ripemd::bmi::Compress<5, Ripemd160Traits::kLeftConstants, Ripemd160Traits::kRightConstants>(
      state, block);
}

}  // namespace hashes::x86
