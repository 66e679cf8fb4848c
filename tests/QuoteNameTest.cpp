// Names in messages, quoted as coreutils 9.1 quotes them (sha256sum's messages
// for these names below), and fitted to a width for the terminal.
#include <gtest/gtest.h>

#include "platform/QuoteName.h"

namespace {

TEST(QuoteName, AsCoreutilsQuotesThem) {
  const std::pair<std::string, std::string> cases[] = {
      // Nothing a shell would read otherwise: as it is.
      {"plain-name_1.txt", "plain-name_1.txt"},
      {"%+,@]/x", "%+,@]/x"},
      {"x#~{}", "x#~{}"},
      {"café Пароль 中", "'café Пароль 中'"},
      {"naïve", "naïve"},
      {"-", "-"},
      // A space, a colon or a shell character anywhere, # or ~ first, { or } alone.
      {"", "''"},
      {"f ", "'f '"},
      {" f", "' f'"},
      {"a:b", "'a:b'"},
      {"x=y", "'x=y'"},
      {"a$b", "'a$b'"},
      {"a\\b", "'a\\b'"},
      {"*?[", "'*?['"},
      {"#x", "'#x'"},
      {"~x", "'~x'"},
      {"{", "'{'"},
      {"}", "'}'"},
      // A single quote in double quotes, unless another character forbids them.
      {"it's", "\"it's\""},
      {"a'b c", "\"a'b c\""},
      {"#'", "\"#'\""},
      {"a'b$c", "'a'\\''b$c'"},
      {"'#", "''\\''#'"},
      {"{'", "'{'\\'''"},
      // Control characters, C1 controls, line separators and bytes that are no
      // UTF-8 outside the quotes.
      {"a\nb", "'a'$'\\n''b'"},
      {"\x1b[31mred", "''$'\\033''[31mred'"},
      {"it's\tx", "'it'\\''s'$'\\t''x'"},
      {"end\r", "'end'$'\\r'"},
      {"\x7f\x01", "''$'\\177\\001'"},
      {"a\xc2\x85"
       "b",
       "'a'$'\\302\\205''b'"},
      {"\xe2\x80\xa8", "''$'\\342\\200\\250'"},
      {"a\xff"
       "b",
       "'a'$'\\377''b'"},
      {"a\xc3", "'a'$'\\303'"},
      {"\xc0\xafx", "''$'\\300\\257''x'"},  // an overlong '/'
  };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(platform::QuoteName(name), quoted) << name;
}

TEST(QuoteName, FitsAWidthBetweenCharacters) {
  EXPECT_EQ(platform::DisplayWidth("abc"), 3u);
  EXPECT_EQ(platform::DisplayWidth("Пароль"), 6u);
  EXPECT_EQ(platform::DisplayWidth("中文"), 4u);
  EXPECT_EQ(platform::DisplayWidth("e\xcc\x81"), 1u);  // e and a combining acute
  EXPECT_EQ(platform::DisplayWidth("\xf0\x9f\x98\x80"), 2u);

  const struct {
    std::string name;
    std::size_t columns;
    std::string shown;
  } cases[] = {
      {"short.txt", 20, "short.txt"},
      {"abcdefghijklmnopqrstuvwxyz", 10, "...tuvwxyz"},
      {"ПарольПарольПароль", 10, "...ьПароль"},  // whole characters, not bytes
      {"中文中文中文中文", 10, "...文中文"},     // two columns each
      {"aaaaaaaa\x1b]0;title\x07", 30, "...'aaa'$'\\033'']0;title'$'\\a'"},
      {"aaaaaaaaaaaaaaaaa\x1b[2J", 20, "...'aaa'$'\\033''[2J'"},
  };
  for (const auto& c : cases) {
    const std::string shown = platform::QuoteNameToWidth(c.name, c.columns);
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_LE(platform::DisplayWidth(shown), c.columns) << c.name;
  }
}

}  // namespace
