// BLAKE3 sixteen inputs at a time in AVX-512 registers (Blake3Simd.h).
#include "hashes/x86/Blake3Simd.h"
#include "hashes/x86/Compressions.h"

namespace hashes::x86 {

void Blake3ManyAvx512(const blake3::ManyJob& job) {
  using namespace blake3lanes;
  Many<Avx512>(job);
}

}  // namespace hashes::x86
