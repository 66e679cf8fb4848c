// RIPEMD-160 compression of RMD160_bmi.cpp built with -mbmi -mavx2 -mbmi2, for
// 32-bit x86, where the compiler then keeps more of the ten working words in
// its seven general registers (a tenth fewer instructions, the copies and
// reloads of spilled words): 0.89 times the time of RMD160_bmi.cpp there.
// On x86-64 it ran at the same speed and is not built.
#include "hashes/RMD160.h"
#include "hashes/x86/Compressions.h"
#include "hashes/x86/RipemdBmi.h"

namespace hashes::x86 {

void Ripemd160CompressAvx2(std::uint32_t* state, const std::uint8_t* block) {
  ripemd::bmi::Compress<5, Ripemd160Traits::kLeftConstants, Ripemd160Traits::kRightConstants>(
      state, block);
}

}  // namespace hashes::x86
