// SHA-256 compression on the x86 SHA extensions (Intel SHA Extensions,
// instruction set reference: SHA256RNDS2, SHA256MSG1, SHA256MSG2), FIPS 180-4
// section 6.2.2. Compiled with -msha -mssse3 -msse4.1 and run only where the CPU has them.
#include "hashes/x86/Compressions.h"
#include "hashes/x86/Sha256ShaNi.h"

namespace hashes::x86 {

using namespace sha256ni;

void Sha256CompressShaNi(std::uint32_t* state, const std::uint8_t* block) {
  __m128i abef, cdgh;
  LoadState(state, abef, cdgh);
  Block(abef, cdgh, LoadMessage(block));
  StoreState(state, abef, cdgh);
}

void Sha256BlocksShaNi(std::uint32_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                       std::size_t count) {
  __m128i abef, cdgh;
  LoadState(state, abef, cdgh);
  EachBlockThroughBuffer(buffer, data, count, [&](const Message& m) { Block(abef, cdgh, m); });
  StoreState(state, abef, cdgh);
}

}  // namespace hashes::x86
