// The texts that name the family's digests follow hashes/Family.h: the manual
// pages' list of names and of list-file names hold the default set's, the
// window's help names its rows, and no text counts the digests ("ten"), which
// a new row would make wrong.
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "apps/digestpad/Texts.h"
#include "hashes/DigestSet.h"

namespace {

const std::string kSource = DIGESTPAD_SOURCE_DIR;

std::string ReadFile(const std::string& path) {
  std::ifstream in(kSource + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether `line` has the word "ten" (in any case) or the Russian "десят...".
bool CountsTen(const std::string& line) {
  if (line.find("десят") != std::string::npos || line.find("Десят") != std::string::npos) {
    return true;
  }
  std::string lower;
  for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto letter = [&](std::size_t at) {
    return at < lower.size() && std::isalnum(static_cast<unsigned char>(lower[at])) != 0;
  };
  for (auto at = lower.find("ten"); at != std::string::npos; at = lower.find("ten", at + 1)) {
    if ((at == 0 || !letter(at - 1)) && !letter(at + 3)) return true;
  }
  return false;
}

TEST(FamilyTexts, NoTextCountsTheDigests) {
  EXPECT_TRUE(CountsTen("the ten digests"));
  EXPECT_FALSE(CountsTen("written, often, tent"));
  for (const char* path : {"man/digestpad.1", "man/digestsum.1", "data/digestpad.desktop",
                           "packaging/windows/README.txt", "packaging/CMakeLists.txt",
                           "apps/digestpad/CMakeLists.txt", "apps/digestsum/CMakeLists.txt"}) {
    const auto lines = Lines(ReadFile(path));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_FALSE(CountsTen(lines[i])) << path << ":" << i + 1 << ": " << lines[i];
    }
  }
}

// The names that digestsum -a takes, as its manual page lists them:
// ".BR haval ", " md4 ", " ... " and " tiger ," between "The names are" and
// "in any case.".
TEST(FamilyTexts, TheManualPageNamesTheDefaultSetInDisplayOrder) {
  const auto lines = Lines(ReadFile("man/digestsum.1"));
  std::vector<std::string> names;
  bool inList = false;
  for (const std::string& line : lines) {
    if (line == "The names are") {
      inList = true;
      continue;
    }
    if (!inList) continue;
    if (line.rfind(".BR ", 0) != 0) break;
    // The words outside the quotes are the names.
    std::string rest = line.substr(4);
    bool quoted = false;
    std::string word;
    for (char c : rest + " ") {
      if (c == '"') {
        quoted = !quoted;
      } else if (!quoted && c != ' ' && c != ',') {
        word += c;
      } else if (!word.empty()) {
        names.push_back(word);
        word.clear();
      }
    }
  }
  std::vector<std::string> expected;
  for (const auto& algorithm : hashes::DefaultSet()) expected.emplace_back(algorithm.name);
  EXPECT_EQ(names, expected);
}

TEST(FamilyTexts, TheManualPageNamesEveryListFileNameOfTheDefaultSet) {
  // The names in italics: ".I NAME" or ".IR NAME ," and the like.
  std::set<std::string> named;
  for (const std::string& line : Lines(ReadFile("man/digestsum.1"))) {
    for (const char* macro : {".I ", ".IR "}) {
      if (line.rfind(macro, 0) == 0) {
        const std::string rest = line.substr(std::string(macro).size());
        named.insert(rest.substr(0, rest.find(' ')));
      }
    }
  }
  for (const auto& algorithm : hashes::DefaultSet()) {
    for (std::string_view name : algorithm.listNames) {
      EXPECT_TRUE(named.contains(std::string(name))) << name << " (" << algorithm.name << ")";
    }
  }
}

TEST(FamilyTexts, TheWindowsHelpNamesItsRows) {
  const std::string usage = digestpad::UsageText();
  std::string flat = usage;
  for (char& c : flat) c = c == '\n' ? ' ' : c;
  std::string names;
  const auto rows = hashes::DefaultSet();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) names += i + 1 == rows.size() ? " and " : ", ";
    names += rows[i].label;
  }
  EXPECT_NE(flat.find("Shows the " + names + " digests"), std::string::npos) << usage;
  for (const std::string& line : Lines(usage)) EXPECT_LT(line.size(), 80u) << line;
}

}  // namespace
