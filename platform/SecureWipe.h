// Zeroing (and filling) of memory that the optimiser may not remove.
#pragma once

#include <cstddef>
#include <cstring>

namespace platform {

// A plain memset of memory that is never read again (a local array, an object at
// the end of its life) is a dead store the compiler may delete. The empty asm
// statement claims to read the memory, so the stores before it must happen;
// unlike a call through a volatile pointer, the memset itself stays inlined.
//
// The zeroing goes in pieces of 64 bytes, which compilers write as a few plain
// vector stores: one memset of a larger known size may become `rep stos`, whose
// start-up costs more than wiping a block or a schedule (GCC's generic x86-64
// tuning does this from 65 bytes on, once per compressed block).
inline void SecureFill(void* data, std::size_t size, unsigned char byte) noexcept {
  if (size == 0) return;  // an empty vector's data() may be null, which memset does not allow
  auto* bytes = static_cast<unsigned char*>(data);
  for (; size >= 64; size -= 64, bytes += 64) std::memset(bytes, byte, 64);
  std::memset(bytes, byte, size);
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

inline void SecureWipe(void* data, std::size_t size) noexcept {
  SecureFill(data, size, 0);
}

// An array of known size, whole: SecureWipe(key) for `std::uint8_t key[32]`.
template <class T, std::size_t N>
inline void SecureWipe(T (&array)[N]) noexcept {
  SecureWipe(array, sizeof array);
}

}  // namespace platform
