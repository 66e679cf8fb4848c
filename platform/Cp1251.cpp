// Windows-1251 as published by Microsoft (bestfit1251 / the Unicode mapping file
// CP1251.TXT): 0x00-0x7F are ASCII, the upper half is the table below.
#include "platform/Cp1251.h"

#include <array>
#include <cstdio>

#include "platform/SecureWipe.h"

namespace platform {
namespace {

// 0x80-0xBF; 0xC0-0xFF are U+0410-U+044F in order. 0x98 is unassigned (0).
constexpr std::array<char16_t, 64> kUpper = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

std::optional<std::uint8_t> FromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<std::uint8_t>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<std::uint8_t>(0xC0 + (c - 0x0410));
  for (std::size_t i = 0; i < kUpper.size(); ++i) {
    if (kUpper[i] != 0 && kUpper[i] == c) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

// Decodes one UTF-8 sequence at `pos`; returns false on a malformed,
// overlong or surrogate sequence.
bool DecodeUtf8(std::string_view s, std::size_t& pos, char32_t& out) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(pos);
  std::size_t length;
  char32_t c;
  if (lead < 0x80) {
    out = lead;
    ++pos;
    return true;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    c = lead & 0x07;
  } else {
    return false;
  }
  if (pos + length > s.size()) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return false;
    c = (c << 6) | (byte(pos + i) & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  out = c;
  pos += length;
  return true;
}

}  // namespace

std::string Cp1251Error::Message() const {
  char text[96];
  if (character == 0) {
    std::snprintf(text, sizeof text, "invalid UTF-8 at byte %zu", offset);
  } else {
    std::snprintf(text, sizeof text, "character U+%04X at byte %zu has no Windows-1251 code",
                  static_cast<unsigned>(character), offset);
  }
  return text;
}

namespace {

// Converts into `out` (a std::string or SecretBytes) and wipes what it wrote
// when a character cannot be converted: the text may be a pass phrase, and a
// half-converted one must not be left behind in freed memory.
template <class Out>
bool Convert(std::string_view utf8, Out& out, Cp1251Error* error) {
  // One byte per character at most: the store never moves while it is filled.
  out.Reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    char32_t c = 0;
    std::optional<std::uint8_t> b;
    if (!DecodeUtf8(utf8, pos, c) || !(b = FromUnicode(c))) {
      if (error) *error = {start, c};
      SecureWipe(out.data(), out.size());
      out.Truncate(0);
      return false;
    }
    out.PushBack(*b);
  }
  return true;
}

// std::string with the few operations Convert asks for.
struct StringOut {
  std::string& s;
  void Reserve(std::size_t n) { s.reserve(n); }
  char* data() { return s.data(); }
  std::size_t size() const { return s.size(); }
  void PushBack(std::uint8_t b) { s.push_back(static_cast<char>(b)); }
  void Truncate(std::size_t n) { s.resize(n); }
};

}  // namespace

std::optional<std::string> Utf8ToCp1251(std::string_view utf8, Cp1251Error* error) {
  std::string bytes;
  StringOut out{bytes};
  if (!Convert(utf8, out, error)) return std::nullopt;
  return bytes;
}

bool Utf8ToCp1251(std::string_view utf8, SecretBytes& out, Cp1251Error* error) {
  out.Truncate(0);
  return Convert(utf8, out, error);
}

char32_t Cp1251ToUnicode(std::uint8_t byte) {
  if (byte < 0x80) return byte;
  if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
  return kUpper[byte - 0x80];
}

void AppendUtf8(std::string& out, char32_t c) {
  EncodeUtf8(c, [&](char32_t v) { out.push_back(static_cast<char>(v)); });
}

std::string Cp1251ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char ch : bytes) {
    const char32_t c = Cp1251ToUnicode(static_cast<std::uint8_t>(ch));
    AppendUtf8(out, c == 0 && ch != 0 ? U'\uFFFD' : c);
  }
  return out;
}

char32_t VisibleCharacter(unsigned char byte) {
  if (byte < 0x20) return U'\u2400' + byte;
  switch (byte) {
    case 0x7F:
      return U'\u2421';
    case 0x98:
      return U'\uFFFD';
    case 0xAD:
      return U'\u2010';
    default:
      return Cp1251ToUnicode(byte);
  }
}

}  // namespace platform
