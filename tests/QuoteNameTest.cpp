// Names in messages, quoted as coreutils 9.1 quotes them (its outputs below).
#include <gtest/gtest.h>

#include "platform/QuoteName.h"

namespace {

TEST(QuoteName, ControlCharactersAsCoreutilsQuotesThem) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain name.txt", "plain name.txt"},  // nothing to quote: as it is
      {"it's", "it's"},
      {"a\nb", "'a'$'\\n''b'"},
      {"\x1b[31mred", "''$'\\033''[31mred'"},
      {"it's\tx", "'it'\\''s'$'\\t''x'"},
      {"end\r", "'end'$'\\r'"},
      {"\x7f\x01", "''$'\\177\\001'"},
  };
  for (const auto& [name, quoted] : cases) EXPECT_EQ(platform::QuoteName(name), quoted) << name;
}

}  // namespace
