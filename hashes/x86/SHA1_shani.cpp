// SHA-1 compression on the x86 SHA extensions (Intel SHA Extensions,
// instruction set reference: SHA1RNDS4, SHA1NEXTE, SHA1MSG1, SHA1MSG2), FIPS
// 180-4 section 6.1.2. Compiled with -msha -mssse3 -msse4.1 and run only where the CPU has them.
#include "hashes/x86/Compressions.h"
#include "hashes/x86/Sha1ShaNi.h"

namespace hashes::x86 {

using namespace sha1ni;

void Sha1CompressShaNi(std::uint32_t* state, const std::uint8_t* block) {
  __m128i abcd, e;
  LoadState(state, abcd, e);
  Block(abcd, e, LoadMessage(block));
  StoreState(state, abcd, e);
}

void Sha1BlocksShaNi(std::uint32_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                     std::size_t count) {
  __m128i abcd, e;
  LoadState(state, abcd, e);
  EachBlockThroughBuffer(buffer, data, count, [&](const Message& m) { Block(abcd, e, m); });
  StoreState(state, abcd, e);
}

}  // namespace hashes::x86
