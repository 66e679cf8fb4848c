// RIPEMD-128 compression on BMI1's andn (RipemdBmi.h), with the constants
// of its traits. Compiled with -mbmi.
#include "hashes/RMD128.h"
#include "hashes/x86/Compressions.h"
#include "hashes/x86/RipemdBmi.h"

namespace hashes::x86 {

void Ripemd128CompressBmi(std::uint32_t* state, const std::uint8_t* block) {
  constexpr auto& kConstants = Ripemd128Traits::kLineConstants;
  ripemd::bmi::Compress<4, kConstants[0], kConstants[1]>(state, block);
}

}  // namespace hashes::x86
