// Hexadecimal text; see Hex.h.
#include "platform/Hex.h"

namespace platform {

void WriteHex(const std::uint8_t* bytes, std::size_t size, char* text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (std::size_t i = 0; i < size; ++i) {
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
}

std::string ToHex(const std::uint8_t* bytes, std::size_t size) {
  std::string text(2 * size, '\0');
  WriteHex(bytes, size, text.data());
  return text;
}

}  // namespace platform
