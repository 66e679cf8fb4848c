// SHA-1 and SHA-256 of the same blocks in one loop on the SHA extensions
// (Sha1ShaNi.h, Sha256ShaNi.h): each round instruction waits on the one
// before it in its own digest, and the two digests' chains share nothing but
// the message, so one block of each in turn keeps the SHA unit busy with the
// other chain meanwhile. Compiled with -msha -mssse3 -msse4.1.
#include "hashes/x86/Compressions.h"
#include "hashes/x86/Sha1ShaNi.h"
#include "hashes/x86/Sha256ShaNi.h"

namespace hashes::x86 {

void Sha1AndSha256BlocksShaNi(void* sha1State, void* sha256State, std::uint8_t* sha1Buffer,
                              std::uint8_t* sha256Buffer, const std::uint8_t* data,
                              std::size_t count) {
  auto* s1 = static_cast<std::uint32_t*>(sha1State);
  auto* s2 = static_cast<std::uint32_t*>(sha256State);
  __m128i abcd, e, abef, cdgh;
  sha1ni::LoadState(s1, abcd, e);
  sha256ni::LoadState(s2, abef, cdgh);
  for (std::size_t i = 0; i < count; ++i, data += 64) {
    const Message m = LoadMessage(data);
    for (int k = 0; k < 4; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sha1Buffer) + k, m.piece[k]);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(sha256Buffer) + k, m.piece[k]);
    }
    sha1ni::Block(abcd, e, m);
    sha256ni::Block(abef, cdgh, m);
  }
  sha1ni::StoreState(s1, abcd, e);
  sha256ni::StoreState(s2, abef, cdgh);
  platform::SecureWipe(sha1Buffer, 64);
  platform::SecureWipe(sha256Buffer, 64);
}

}  // namespace hashes::x86
