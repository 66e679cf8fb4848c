// What the SHA-1 and SHA-256 compressions on the SHA extensions share: a block
// as four 16-byte pieces, and the many-block loop around a one-block step.
// Included only by files compiled with -msha -mssse3 -msse4.1.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "platform/SecureWipe.h"

namespace hashes::x86 {
namespace {

// The four 16-byte pieces of a block as loaded, before the byte swap.
struct Message {
  __m128i piece[4];
};

inline Message LoadMessage(const std::uint8_t* block) {
  const auto* in = reinterpret_cast<const __m128i*>(block);
  return {{_mm_loadu_si128(in), _mm_loadu_si128(in + 1), _mm_loadu_si128(in + 2),
           _mm_loadu_si128(in + 3)}};
}

// `count` whole blocks of `data` through `buffer`, `block(message)` absorbing
// each into state held in registers by the caller. Each block is copied into
// the buffer from the registers the rounds then take it from: read back from
// the buffer, the one 16-byte piece that crosses a cache line there (the
// buffer lies 8 bytes off a 16-byte boundary in the object) cannot be forwarded
// from its store, and the next block's rounds would wait for the store to
// retire (SHA-256 0.75x of OpenSSL so, 1.00x this way). The buffer is zero at the end.
template <class Block>
inline void EachBlockThroughBuffer(std::uint8_t* buffer, const std::uint8_t* data,
                                   std::size_t count, Block block) {
  for (std::size_t i = 0; i < count; ++i, data += 64) {
    const Message m = LoadMessage(data);
    for (int k = 0; k < 4; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer) + k, m.piece[k]);
    }
    block(m);
  }
  platform::SecureWipe(buffer, 64);
}

}  // namespace
}  // namespace hashes::x86
