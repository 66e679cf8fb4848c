// BLAKE3 four inputs at a time in SSE4.1 registers (Blake3Simd.h).
#include "hashes/x86/Blake3Simd.h"
#include "hashes/x86/Compressions.h"

namespace hashes::x86 {

void Blake3ManySse41(const blake3::ManyJob& job) {
  using namespace blake3lanes;
  Many<Sse41>(job);
}

}  // namespace hashes::x86
