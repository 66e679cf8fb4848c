// The checksum-list type that the desktop offers Digestpad's list window for:
// every list name of the family is one of its globs, and the entry that opens
// the list window names that type.
#include <fnmatch.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "hashes/DigestSet.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The values of every attribute written `before"VALUE"` in `text`.
std::vector<std::string> Values(const std::string& text, const std::string& before) {
  std::vector<std::string> found;
  for (auto at = text.find(before); at != std::string::npos; at = text.find(before, at)) {
    at += before.size();
    const auto end = text.find('"', at);
    if (end == std::string::npos) break;
    found.push_back(text.substr(at, end - at));
  }
  return found;
}

const std::string kData = DIGESTPAD_SOURCE_DATA;

TEST(DesktopListType, EveryListNameOfTheFamilyIsAGlobOfTheType) {
  const std::string xml = ReadFile(kData + "/digestpad-lists.xml");
  const auto globs = Values(xml, "<glob pattern=\"");
  ASSERT_FALSE(globs.empty());
  for (const auto& algorithm : hashes::DisplayOrder()) {
    for (std::string_view word : algorithm.listNames) {
      const std::string name(word);
      bool covered = false;
      for (const auto& glob : globs)
        covered = covered || fnmatch(glob.c_str(), name.c_str(), 0) == 0;
      EXPECT_TRUE(covered) << name << " (" << algorithm.name
                           << ") is no glob of data/digestpad-lists.xml";
    }
  }
  for (const char* name :
       {"SHA256SUMS", "B2SUMS", "CHECKSUMS.txt", "sha256sums.txt", "f.digests"}) {
    bool covered = false;
    for (const auto& glob : globs) covered = covered || fnmatch(glob.c_str(), name, 0) == 0;
    EXPECT_TRUE(covered) << name;
  }
}

TEST(DesktopListType, TheListEntryOpensTheListWindowForTheType) {
  const std::string xml = ReadFile(kData + "/digestpad-lists.xml");
  const auto types = Values(xml, "<mime-type type=\"");
  ASSERT_EQ(types.size(), 1u);
  const std::string entry = ReadFile(kData + "/digestpad-lists.desktop");
  EXPECT_NE(entry.find("\nMimeType=" + types[0] + ";\n"), std::string::npos);
  EXPECT_NE(entry.find("\nExec=digestpad -c %f\n"), std::string::npos);
}

}  // namespace
