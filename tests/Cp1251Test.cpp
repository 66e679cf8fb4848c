// Windows-1251 conversion, checked against glibc's iconv as an independent table.
#include <iconv.h>

#include <gtest/gtest.h>

#include "platform/Cp1251.h"

namespace {

// iconv's reading of one Windows-1251 byte as UTF-8, or empty if it has none.
std::string IconvDecode(unsigned char byte) {
  iconv_t cd = iconv_open("UTF-8", "CP1251");
  char in[1] = {static_cast<char>(byte)};
  char out[8];
  char* ip = in;
  char* op = out;
  std::size_t il = 1, ol = sizeof out;
  const std::size_t r = iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  return r == static_cast<std::size_t>(-1) ? std::string() : std::string(out, op);
}

TEST(Cp1251, EveryByteMatchesIconvBothWays) {
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    const std::string expected = IconvDecode(static_cast<unsigned char>(b));
    if (expected.empty()) {
      EXPECT_EQ(b, 0x98);  // the one unassigned byte
      EXPECT_EQ(platform::Cp1251ToUtf8(byte), "\xEF\xBF\xBD");
      continue;
    }
    EXPECT_EQ(platform::Cp1251ToUtf8(byte), expected);
    EXPECT_EQ(platform::Utf8ToCp1251(expected), byte);
  }
}

TEST(Cp1251, RussianText) {
  const auto bytes = platform::Utf8ToCp1251("Тестовая строка для расчета различных хешей");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->size(), 43u);
  EXPECT_EQ(static_cast<unsigned char>((*bytes)[0]), 0xD2);  // Т
  EXPECT_EQ(platform::Cp1251ToUtf8(*bytes), "Тестовая строка для расчета различных хешей");
  EXPECT_EQ(platform::Utf8ToCp1251("Ёё№"), "\xA8\xB8\xB9");
}

TEST(Cp1251, RefusesWhatItCannotHold) {
  struct Case {
    const char* utf8;
    std::size_t offset;
    char32_t character;
  };
  const Case cases[] = {
      {"ab\xE4\xB8\xAD", 2, U'\u4E2D'},  // a CJK character
      {"\xC3\xA9", 0, U'\u00E9'},        // é: Latin-1, not in the code page
      {"x\xF0\x9F\x98\x80", 1, U'\U0001F600'},
      {"\xC2", 0, 0},          // truncated sequence
      {"\xC0\x80", 0, 0},      // overlong NUL
      {"\xED\xA0\x80", 0, 0},  // surrogate
      {"\x80", 0, 0},          // stray continuation byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    platform::Cp1251Error error;
    EXPECT_FALSE(platform::Utf8ToCp1251(c.utf8, &error));
    EXPECT_EQ(error.offset, c.offset);
    EXPECT_EQ(error.character, c.character);
    EXPECT_FALSE(error.Message().empty());
  }
  EXPECT_EQ(platform::Utf8ToCp1251(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

}  // namespace
