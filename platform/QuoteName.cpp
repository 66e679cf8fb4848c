// Quoting of names for messages; see QuoteName.h.
#include "platform/QuoteName.h"

#include <cstdint>
#include <vector>

namespace platform {
namespace {

// One character of UTF-8 text, or one byte that is not UTF-8.
struct Unit {
  std::size_t size;  // bytes
  char32_t c;        // the code point; the byte itself when !valid
  bool valid;
};

Unit Next(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return {1, lead, true};
  std::size_t size;
  char32_t c, least;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2, c = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3, c = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4, c = lead & 0x07, least = 0x10000;
  } else {
    return {1, lead, false};
  }
  if (text.size() - at < size) return {1, lead, false};
  for (std::size_t i = 1; i < size; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {1, lead, false};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, surrogates and code points past Unicode are no characters.
  if (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return {1, lead, false};
  return {size, c, true};
}

// What a terminal must never be handed as it is: it would act on it, or show
// it as something else (a line break, garbage).
bool MustEscape(const Unit& unit) {
  if (!unit.valid) return true;
  const char32_t c = unit.c;
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

void AppendEscape(std::string& out, unsigned char c) {
  out += '\\';
  switch (c) {
    case '\a':
      out += 'a';
      return;
    case '\b':
      out += 'b';
      return;
    case '\t':
      out += 't';
      return;
    case '\n':
      out += 'n';
      return;
    case '\v':
      out += 'v';
      return;
    case '\f':
      out += 'f';
      return;
    case '\r':
      out += 'r';
      return;
    default:
      out += static_cast<char>('0' + (c >> 6));
      out += static_cast<char>('0' + ((c >> 3) & 7));
      out += static_cast<char>('0' + (c & 7));
  }
}

bool IsWide(char32_t c) {
  // East Asian Wide and Fullwidth blocks, and the emoji blocks.
  static constexpr std::pair<char32_t, char32_t> kWide[] = {
      {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
      {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
      {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
      {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
      {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F5},   {0x26FA, 0x26FD},
      {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274C},
      {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},
      {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
      {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
      {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
      {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
      {0x16FE0, 0x18CFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
      {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF}, {0x1F300, 0x1F64F},
      {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
      {0x20000, 0x3FFFD},
  };
  for (const auto& [first, last] : kWide) {
    if (c < first) return false;
    if (c <= last) return true;
  }
  return false;
}

bool IsZeroWidth(char32_t c) {
  // Combining marks, and the zero-width and joining characters.
  static constexpr std::pair<char32_t, char32_t> kZero[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD},   {0x0610, 0x061A}, {0x064B, 0x065F},
      {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
      {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064},   {0x20D0, 0x20FF}, {0xFE00, 0xFE0F},
      {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
  };
  for (const auto& [first, last] : kZero) {
    if (c < first) return false;
    if (c <= last) return true;
  }
  return false;
}

}  // namespace

std::string QuoteName(std::string_view name) {
  bool quote = name.empty(), escape = false, singleQuote = false;
  // Whether every character may stand inside double quotes as it is.
  bool doubleQuotable = true;
  for (std::size_t at = 0; at < name.size();) {
    const Unit unit = Next(name, at);
    const bool first = at == 0;
    at += unit.size;
    if (MustEscape(unit)) {
      quote = escape = true;
      continue;
    }
    if (unit.c >= 0x80) continue;  // a printable character beyond ASCII
    const char c = static_cast<char>(unit.c);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) continue;
    switch (c) {
      case '%':
      case '+':
      case ',':
      case '-':
      case '.':
      case '/':
      case '@':
      case ']':
      case '_':
        break;
      case ' ':
      case ':':  // would end the name in "NAME: reason"
        quote = true;
        break;
      case '\'':
        quote = singleQuote = true;
        break;
      case '#':
      case '~':
        if (first)
          quote = true;
        else
          doubleQuotable = false;
        break;
      case '{':
      case '}':
        if (name.size() == 1)
          quote = true;
        else
          doubleQuotable = false;
        break;
      default:  // !"$&()*;<=>?[\^`|
        quote = true;
        doubleQuotable = false;
    }
  }
  if (!quote) return std::string(name);
  if (singleQuote && doubleQuotable && !escape) return '"' + std::string(name) + '"';

  // Plain runs in '...', runs of escaped bytes in $'...' between them.
  std::string out = "'";
  bool escaping = false;
  for (std::size_t at = 0; at < name.size();) {
    const Unit unit = Next(name, at);
    const std::string_view bytes = name.substr(at, unit.size);
    at += unit.size;
    if (MustEscape(unit)) {
      if (!escaping) out += "'$'";
      escaping = true;
      for (char c : bytes) AppendEscape(out, static_cast<unsigned char>(c));
      continue;
    }
    if (escaping) out += "''";
    escaping = false;
    if (bytes == "'")
      out += "'\\''";
    else
      out += bytes;
  }
  out += "'";
  return out;
}

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Unit unit = Next(text, at);
    at += unit.size;
    if (!unit.valid) {
      ++width;
    } else if (unit.c < 0x20 || (unit.c >= 0x7F && unit.c <= 0x9F) || IsZeroWidth(unit.c)) {
      // nothing shown
    } else {
      width += IsWide(unit.c) ? 2 : 1;
    }
  }
  return width;
}

std::string QuoteNameToWidth(std::string_view name, std::size_t columns) {
  std::string whole = QuoteName(name);
  if (DisplayWidth(whole) <= columns) return whole;
  const std::size_t room = (columns < 4 ? 4 : columns) - 3;
  // Where each character starts: the end is cut at one of them, the latest
  // that keeps the quoted rest in the room (a shorter rest is never wider,
  // so the search halves).
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < name.size(); at += Next(name, at).size) starts.push_back(at);
  starts.push_back(name.size());
  const auto fits = [&](std::size_t i) {
    return i + 1 == starts.size() || DisplayWidth(QuoteName(name.substr(starts[i]))) <= room;
  };
  std::size_t low = 1, high = starts.size() - 1;  // fits(high) always
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (fits(middle))
      high = middle;
    else
      low = middle + 1;
  }
  const std::string_view rest = name.substr(starts[high]);
  return "..." + (rest.empty() ? std::string() : QuoteName(rest));
}

}  // namespace platform
