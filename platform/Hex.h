// Bytes as hexadecimal text: two uppercase digits per byte, in order, with no
// separators. The one encoder of the digests, the ciphertexts and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace platform {

// Writes the 2 * size digits of `bytes` to `text`, which has room for them.
void WriteHex(const std::uint8_t* bytes, std::size_t size, char* text);

std::string ToHex(const std::uint8_t* bytes, std::size_t size);
inline std::string ToHex(std::span<const std::uint8_t> bytes) {
  return ToHex(bytes.data(), bytes.size());
}

}  // namespace platform
