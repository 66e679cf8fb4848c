// The settings file's format as both backends read it (gui/SettingsFile):
// known answers here, QSettings as the oracle over generated files on Linux
// (SettingsOracleTest.cpp).
#include "gui/SettingsFile.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using gui::FindSetting;
using gui::SettingStatus;

struct Case {
  const char* file;
  SettingStatus status;
  const char* text;  // when kFound
};

TEST(SettingsFile, ReadsTheGeneralSectionAsQSettingsDoes) {
  const Case cases[] = {
      {"[General]\npassphrase=red green\n", SettingStatus::kFound, "red green"},
      {"passphrase=before any section", SettingStatus::kFound, "before any section"},
      {"\xEF\xBB\xBF[general]\r\npassphrase = spaced  \r\n", SettingStatus::kFound, "spaced"},
      {"[General]\npassphrase=\"red, green; blue\"\n", SettingStatus::kFound, "red, green; blue"},
      {"[General]\npassphrase=\"  kept  \"\n", SettingStatus::kFound, "  kept  "},
      {"[General]\npassphrase=a\\tb\\x41\\101\\\\\\\"c\n", SettingStatus::kFound, "a\tbAA\\\"c"},
      {"[General]\npassphrase=\"line one\nline two\"\n", SettingStatus::kFound,
       "line one\nline two"},
      {"[General]\npassphrase=first\\\n  second\n", SettingStatus::kFound, "first  second"},
      {"[General]\npassphrase=@String(text)\n", SettingStatus::kFound, "text"},
      {"[General]\npassphrase=@@at\n", SettingStatus::kFound, "@at"},
      {"[General]\npassphrase=@Rect(1 2)\n", SettingStatus::kFound, "@Rect(1 2)"},
      {"[General]\npassphrase=\n", SettingStatus::kFound, ""},
      {"[General]\npassphrase=old\n[General]\npassphrase=new\n", SettingStatus::kFound, "new"},
      {"[General]\n%70assphrase=escaped key\n", SettingStatus::kFound, "escaped key"},
      {"[General]\npassphrase=\xD0\x81\xD0\xBB\xD0\xBA\xD0\xB0\n", SettingStatus::kFound, "Ёлка"},
      {"; a comment\n[General]\n;passphrase=no\npassphrase=yes\n", SettingStatus::kFound, "yes"},
      {"[Other]\npassphrase=elsewhere\n", SettingStatus::kAbsent, ""},
      {"[General]\nPassphrase=other case\n", SettingStatus::kAbsent, ""},
      {"[%General]\npassphrase=a section called General\n", SettingStatus::kAbsent, ""},
      {"", SettingStatus::kAbsent, ""},
      {"[General]\npassphrase=red, green\n", SettingStatus::kNotOneText, ""},
      {"[General]\npassphrase=red;green\n", SettingStatus::kNotOneText, ""},
      {"[General]\npassphrase=\"red\";green\n", SettingStatus::kNotOneText, ""},
      {"[General]\npassphrase=@ByteArray(red)\n", SettingStatus::kNotOneText, ""},
      {"[General]\npassphrase=@Invalid()\n", SettingStatus::kNotOneText, ""},
      {"[General]\npassphrase=@Rect(1 2 3 4)\n", SettingStatus::kNotOneText, ""},
      {"[General]\njust words\npassphrase=x\n", SettingStatus::kUnparsable, ""},
      {"[General\npassphrase=x\n", SettingStatus::kUnparsable, ""},
      {"#passphrase\npassphrase=x\n", SettingStatus::kUnparsable, ""},
      // "Ёлка" in Windows-1251, as Notepad saved it on a Russian Windows; and
      // a byte that no encoding of text would write, after a good setting.
      {"[General]\npassphrase=\xA8\xEB\xEA\xE0\n", SettingStatus::kNotUtf8, ""},
      {"[General]\npassphrase=x\n[Other]\nnote=\xFF\n", SettingStatus::kNotUtf8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const auto lookup = FindSetting(c.file, "passphrase");
    EXPECT_EQ(lookup.status, c.status);
    if (c.status == SettingStatus::kFound) {
      EXPECT_EQ(lookup.text, c.text);
    }
  }
}

TEST(SettingsFile, WritesAKeyThatReadsBackAndKeepsTheRest) {
  const char* const values[] = {"utf-8",
                                "",
                                "red, green; blue",
                                " spaced ",
                                "tab\tquote\"back\\",
                                "\x01\x02"
                                "7f",
                                "Ёлка = ель"};
  const char* const files[] = {
      "",
      "[General]\nlineEncoding=windows-1251\nother=kept\n",
      "[Other]\nlineEncoding=not this one\n",
      "other=kept\r\n[Other]\r\nx=y\r\n",
      "[General]\nlineEncoding=first\n[General]\nlineEncoding=second",
  };
  for (const char* file : files) {
    for (const char* value : values) {
      SCOPED_TRACE(std::string(file) + " <- " + value);
      const std::string written = gui::WithSetting(file, "lineEncoding", value);
      const auto lookup = FindSetting(written, "lineEncoding");
      ASSERT_EQ(lookup.status, SettingStatus::kFound) << written;
      EXPECT_EQ(lookup.text, value);
      if (std::string_view(file).find("other=kept") != std::string_view::npos) {
        EXPECT_EQ(FindSetting(written, "other").text, "kept");
      }
      if (std::string_view(file).find("[Other]") != std::string_view::npos) {
        EXPECT_NE(written.find("[Other]"), std::string::npos);
      }
    }
  }
  EXPECT_EQ(gui::WithSetting("", "lineEncoding", "utf-8"), "[General]\nlineEncoding=utf-8\n");
  // A new file takes the system's line ends; one that has its own keeps them.
  EXPECT_EQ(gui::WithSetting("", "lineEncoding", "utf-8", "\r\n"),
            "[General]\r\nlineEncoding=utf-8\r\n");
  EXPECT_EQ(gui::WithSetting("other=kept\n", "lineEncoding", "utf-8", "\r\n").find('\r'),
            std::string::npos);
}

}  // namespace
