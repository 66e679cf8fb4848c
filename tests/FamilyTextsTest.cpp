// The texts that name the family's digests follow hashes/Family.h: the manual
// pages' list of names and of list-file names hold the default set's, the
// window's help names its rows, and no text counts the digests ("ten"), which
// a new row would make wrong.
#include <fstream>
#include <regex>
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

TEST(FamilyTexts, NoTextCountsTheDigests) {
  const std::regex count(R"(\bten\b|десят)", std::regex::icase);
  for (const char* path : {"man/digestpad.1", "man/digestsum.1", "data/digestpad.desktop",
                           "packaging/windows/README.txt", "packaging/CMakeLists.txt",
                           "apps/digestpad/CMakeLists.txt", "apps/digestsum/CMakeLists.txt"}) {
    const auto lines = Lines(ReadFile(path));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_FALSE(std::regex_search(lines[i], count)) << path << ":" << i + 1 << ": " << lines[i];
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
  std::set<std::string> named;
  const std::regex mention(R"(^\.IR? (\S+?)(?: [,;])?$)");
  for (const std::string& line : Lines(ReadFile("man/digestsum.1"))) {
    std::smatch match;
    if (std::regex_match(line, match, mention)) named.insert(match[1]);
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
