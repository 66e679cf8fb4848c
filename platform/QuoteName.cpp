// Quoting of names for messages; see QuoteName.h.
#include "platform/QuoteName.h"

namespace platform {
namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

}  // namespace

std::string QuoteName(std::string_view name) {
  bool any = false;
  for (char c : name) any = any || IsControl(static_cast<unsigned char>(c));
  if (!any) return std::string(name);

  // Plain runs in '...', runs of control characters in $'...' between them.
  std::string out = "'";
  bool escaping = false;
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (IsControl(c)) {
      if (!escaping) out += "'$'";
      escaping = true;
      out += '\\';
      switch (c) {
        case '\a':
          out += 'a';
          break;
        case '\b':
          out += 'b';
          break;
        case '\t':
          out += 't';
          break;
        case '\n':
          out += 'n';
          break;
        case '\v':
          out += 'v';
          break;
        case '\f':
          out += 'f';
          break;
        case '\r':
          out += 'r';
          break;
        default:
          out += static_cast<char>('0' + (c >> 6));
          out += static_cast<char>('0' + ((c >> 3) & 7));
          out += static_cast<char>('0' + (c & 7));
      }
      continue;
    }
    if (escaping) out += "''";
    escaping = false;
    if (c == '\'')
      out += "'\\''";
    else
      out.push_back(ch);
  }
  out += "'";
  return out;
}

}  // namespace platform
