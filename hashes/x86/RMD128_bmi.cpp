// RIPEMD-128 compression on BMI1's andn (RipemdBmi.h), with the constants
// of its traits. Compiled with -mbmi.
#include "hashes/RMD128.h"
#include "hashes/x86/Compressions.h"
#include "hashes/x86/RipemdBmi.h"

namespace hashes::x86 {

void Ripemd128CompressBmi(std::uint32_t* state, const std::uint8_t* block) {
  ripemd::bmi::Compress<4, Ripemd128Traits::kLeftConstants, Ripemd128Traits::kRightConstants>(
      state, block);
}

}  // namespace hashes::x86
