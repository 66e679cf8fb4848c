// Windows-1251 both ways, with glibc's iconv as the independent judge of what
// is valid UTF-8 that the code page can hold, and of where it is not.
#include <iconv.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Cp1251.h"
#include "platform/SecretBytes.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// iconv's UTF-8 to CP1251: the bytes, or the offset at which it stops.
bool Iconv(std::string_view utf8, std::string& out, std::size_t& stop) {
  static iconv_t cd = iconv_open("CP1251", "UTF-8");
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  out.assign(utf8.size() + 4, '\0');
  char* in = const_cast<char*>(utf8.data());
  std::size_t inLeft = utf8.size();
  char* o = out.data();
  std::size_t outLeft = out.size();
  const bool ok = iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1);
  out.resize(out.size() - outLeft);
  stop = utf8.size() - inLeft;
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // UTF-8 to Windows-1251: the same verdict and place as iconv, and back exactly.
  platform::Cp1251Error error;
  const auto bytes = platform::Utf8ToCp1251(input, &error);
  std::string theirs;
  std::size_t stop = 0;
  const bool theirsOk = Iconv(input, theirs, stop);
  // glibc's iconv drops the tag characters U+E0000-U+E007F where the target has
  // none; they have no Windows-1251 byte, and we refuse them as any other.
  const bool tag = !bytes && error.character >> 7 == 0xE0000 >> 7;
  if (!tag) Check(bytes.has_value() == theirsOk);
  if (bytes) {
    Check(*bytes == theirs);
    Check(platform::Cp1251ToUtf8(*bytes) == input);
  } else {
    if (!tag) Check(error.offset == stop);
    Check(error.offset < size);
    Check(platform::Utf8ToCp1251(input.substr(0, error.offset)).has_value());
  }
  platform::SecretBytes secret;
  Check(platform::Utf8ToCp1251(input, secret) == bytes.has_value());
  Check(bytes ? secret.view() == *bytes : secret.empty());

  // Windows-1251 to UTF-8: total, and back exactly but for the unassigned 0x98.
  const std::string utf8 = platform::Cp1251ToUtf8(input);
  const auto back = platform::Utf8ToCp1251(utf8);
  const auto unassigned = input.find('\x98');
  Check(back.has_value() == (unassigned == std::string_view::npos));
  if (back) Check(*back == input);
  return 0;
}
