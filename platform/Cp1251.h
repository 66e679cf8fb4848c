// Conversion between Unicode text (UTF-8) and the Windows-1251 code page, in
// which every text that the programs hash or encrypt is taken as bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/SecretBytes.h"

namespace platform {

// Why a UTF-8 text could not be converted: the offending character, if any,
// and its byte offset in the input.
struct Cp1251Error {
  std::size_t offset = 0;
  char32_t character = 0;  // 0 when the input is not valid UTF-8
  std::string Message() const;
};

// UTF-8 to Windows-1251 bytes. Fails on invalid UTF-8 and on characters that
// the code page has no byte for; never substitutes a character.
// What it converted is wiped when it fails part way.
std::optional<std::string> Utf8ToCp1251(std::string_view utf8, Cp1251Error* error = nullptr);
// The same into a secret buffer, which it empties first; false on failure, with
// `out` empty.
bool Utf8ToCp1251(std::string_view utf8, SecretBytes& out, Cp1251Error* error = nullptr);

// Windows-1251 bytes to UTF-8. Total: the one unassigned byte, 0x98, becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);

// The Unicode character of one byte, or 0 for the unassigned 0x98.
char32_t Cp1251ToUnicode(std::uint8_t byte);

// Calls put(byte) with each UTF-8 byte of code point `c`, in order.
template <class Put>
void EncodeUtf8(char32_t c, Put put) {
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

// Appends the UTF-8 form of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);

// The character that shows one byte of a byte string (a ciphertext) as text:
// the code page's own, except for bytes that would draw nothing, act on the text
// or have no character, which get a visible stand-in that no other byte has:
//   0x00-0x1F  U+2400-U+241F  control pictures ("SOH", "HT", "ESC", ...)
//   0x7F       U+2421         the picture of DEL
//   0x98       U+FFFD         the replacement character: unassigned in the code page
//   0xAD       U+2010         a hyphen for the soft hyphen, which draws nothing
char32_t VisibleCharacter(unsigned char byte);

}  // namespace platform
