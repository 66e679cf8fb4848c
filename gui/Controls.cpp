// What the edit boxes do the same on every backend: Windows-1251 bytes in and
// out as UTF-8 through the backend's SetText and Utf8Text, with every copy
// that may hold a pass phrase wiped; see gui/Controls.h.
#include "gui/Controls.h"

#include "platform/Cp1251.h"
#include "platform/SecureWipe.h"

namespace gui {
namespace {

void Wipe(std::string& text) {
  platform::SecureWipe(text.data(), text.size());
}

// A box's character for a byte of the code page: the one unassigned byte,
// 0x98, shows as the replacement character.
char32_t CodePageCharacter(unsigned char byte) {
  const char32_t c = platform::Cp1251ToUnicode(byte);
  return c == 0 && byte != 0 ? U'\uFFFD' : c;
}

// `bytes` as UTF-8, one character per byte.
std::string Characters(std::string_view bytes, char32_t (*character)(unsigned char)) {
  std::string utf8;
  utf8.reserve(bytes.size() * 3);  // no copy left behind by a reallocation
  for (char byte : bytes) platform::AppendUtf8(utf8, character(static_cast<unsigned char>(byte)));
  return utf8;
}

}  // namespace

std::optional<std::string> EditBox::Text() const {
  std::string utf8 = Utf8Text();
  auto bytes = platform::Utf8ToCp1251(utf8);
  Wipe(utf8);
  return bytes;
}

bool EditBox::Text(platform::SecretBytes& out) const {
  std::string utf8 = Utf8Text();
  const bool converted = platform::Utf8ToCp1251(utf8, out);
  Wipe(utf8);
  return converted;
}

void EditBox::SetCodePageText(std::string_view text) {
  std::string utf8 = Characters(text.substr(0, text.find('\0')), CodePageCharacter);
  SetText(utf8);
  Wipe(utf8);
}

void EditBox::ShowBytes(std::string_view bytes) {
  std::string utf8 = Characters(bytes, platform::VisibleCharacter);
  SetText(utf8);
  Wipe(utf8);
}

}  // namespace gui
