// BLAKE3 eight inputs at a time in AVX2 registers (Blake3Simd.h).
#include "hashes/x86/Blake3Simd.h"
#include "hashes/x86/Compressions.h"

namespace hashes::x86 {

void Blake3ManyAvx2(const blake3::ManyJob& job) {
  using namespace blake3lanes;
  Many<Avx2>(job);
}

}  // namespace hashes::x86
