// gui/SettingsFile against QSettings, the reader whose files it reads, over
// generated files: sections, comments, escapes, quotes, commas, semicolons,
// typed values and malformed lines in random mixtures.
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "gui/SettingsFile.h"

namespace {

using gui::SettingStatus;

std::string Pick(std::mt19937& random, std::initializer_list<const char*> choices) {
  std::uniform_int_distribution<std::size_t> pick(0, choices.size() - 1);
  return *(choices.begin() + pick(random));
}

std::string Value(std::mt19937& random) {
  std::string value;
  const int pieces = std::uniform_int_distribution<int>(0, 4)(random);
  for (int i = 0; i < pieces; ++i) {
    value += Pick(random, {"abc",
                           " ",
                           "\t",
                           ",",
                           ";",
                           "\"",
                           "\"q;u,o=te\"",
                           "\\n",
                           "\\t",
                           "\\x41",
                           "\\x4a2",
                           "\\101",
                           "\\0",
                           "\\\\",
                           "\\\"",
                           "\\;",
                           "\\\n",
                           "\\\r\n",
                           "=",
                           "Ёлка",
                           "@String(s)",
                           "@@a",
                           "@ByteArray(b)",
                           "@Rect(1 2 3 4)",
                           "@Rect(1 2)",
                           "@Size(1 2)",
                           "@Invalid()",
                           "\\x",
                           "\\8",
                           "\\q",
                           ")"});
  }
  return value;
}

std::string File(std::mt19937& random) {
  const std::string eol = Pick(random, {"\n", "\r\n"});
  std::string file;
  const int lines = std::uniform_int_distribution<int>(0, 6)(random);
  for (int i = 0; i < lines; ++i) {
    switch (std::uniform_int_distribution<int>(0, 9)(random)) {
      case 0:
        file += Pick(random, {"[General]", "[general]", "[ General ]", "[Other]", "[%General]",
                              "[General", "[Other] trailing"});
        break;
      case 1:
        file += Pick(random, {"; comment", ";passphrase=commented", "", "   ", "no equals",
                              "#passphrase", "=no key"});
        break;
      default:
        file += Pick(random, {"passphrase", " passphrase ", "Passphrase", "%70assphrase",
                              "pass\\phrase", "other"}) +
                "=" + Value(random);
        break;
    }
    file += eol;
  }
  return file;
}

TEST(SettingsOracle, ReadsEveryGeneratedFileAsQSettingsDoes) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  std::mt19937 random(20261225);
  int found = 0, absent = 0, notOneText = 0, unparsable = 0;
  for (int n = 0; n < 4000; ++n) {
    const std::string file = File(random);
    SCOPED_TRACE(file);
    // A file of its own each time: QSettings keeps what it read of a path and
    // trusts it while the file's size and time look the same.
    const std::string path = folder.filePath(QString::number(n) + ".conf").toStdString();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    const QSettings settings(QString::fromStdString(path), QSettings::IniFormat);
    const bool present = settings.contains("passphrase");
    const QSettings::Status status = settings.status();
    const QVariant value = settings.value("passphrase");
    const gui::SettingLookup lookup = gui::FindSetting(file, "passphrase");
    // A byte-order mark (Notepad writes one) is skipped. Qt 6.4 reads it as
    // part of a line, which makes any such file unparsable; later Qt skips it.
    const gui::SettingLookup marked = gui::FindSetting("\xEF\xBB\xBF" + file, "passphrase");
    ASSERT_EQ(marked.status, lookup.status);
    ASSERT_EQ(marked.text, lookup.text);
    if (status == QSettings::FormatError) {
      ASSERT_EQ(lookup.status, SettingStatus::kUnparsable);
      ++unparsable;
    } else if (!present) {
      ASSERT_EQ(lookup.status, SettingStatus::kAbsent);
      ++absent;
    } else if (value.typeId() == QMetaType::QString && lookup.status == SettingStatus::kFound) {
      ASSERT_EQ(lookup.text, value.toString().toStdString());
      ++found;
    } else {
      // Not one text: another type or a list, or a text that QSettings cut at
      // a comment (which it takes as a text).
      ASSERT_EQ(lookup.status, SettingStatus::kNotOneText)
          << (value.typeId() == QMetaType::QString ? value.toString().toStdString() : "");
      if (value.typeId() == QMetaType::QString) {
        ASSERT_NE(file.find(';'), std::string::npos);
      }
      ++notOneText;
    }
  }
  // Every verdict met often enough to mean something.
  EXPECT_GT(found, 200);
  EXPECT_GT(absent, 200);
  EXPECT_GT(notOneText, 200);
  EXPECT_GT(unparsable, 200);
}

}  // namespace
