// HAVAL-256/5 compression of HavalSteps.h compiled with -mavx2 -mbmi2, for
// 32-bit x86: the compiler's rorx (a rotate that keeps its source) and its
// choice of registers there save copies and spills of the eight words, which
// on seven general registers cost the portable build about a tenth of its
// time. On x86-64 it ran at the portable code's speed and is not listed.
#include "hashes/HavalSteps.h"
#include "hashes/x86/Compressions.h"

namespace hashes::x86 {

void HavalCompressAvx2(std::uint32_t* state, const std::uint8_t* block) {
  haval::Compress(state, block);
}

}  // namespace hashes::x86
