// A checksum list in blocks of whole lines: every byte once and in order, each
// block within its bounds, from a stream that brings a few bytes at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "checksums/ListBlocks.h"

namespace {

// Gives `text` at most `step` bytes per read, as a pipe may.
class Trickle : public platform::ByteSource {
 public:
  Trickle(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override {
    error.clear();
    const std::size_t n = std::min({step_, size, text_.size() - at_});
    std::memcpy(buffer, text_.data() + at_, n);
    at_ += n;
    return n;
  }
  void Close(std::error_code& error) override { error.clear(); }

 private:
  std::string text_;
  std::size_t step_;
  std::size_t at_ = 0;
};

std::string RandomList(std::mt19937& random, std::size_t lines) {
  std::string text;
  std::uniform_int_distribution<int> length(0, 300), letter('a', 'z');
  for (std::size_t i = 0; i < lines; ++i) {
    // Now and then a line longer than any block's bytes.
    const int n = random() % 50 == 0 ? 60000 + static_cast<int>(random() % 10000) : length(random);
    for (int j = 0; j < n; ++j) text += static_cast<char>(letter(random));
    text += '\n';
  }
  return text;
}

// The text as the blocks give it: each line longer than any checksum line
// stands as kOverlongLine.
std::string Kept(const std::string& text) {
  std::string kept;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t feed = text.find('\n', at);
    const std::size_t end = feed == std::string::npos ? text.size() : feed;
    if (end - at > checksums::ListBlocks::kLongestLine) {
      kept += checksums::ListBlocks::kOverlongLine;
    } else {
      kept.append(text, at, end - at);
    }
    if (feed != std::string::npos) kept += '\n';
    at = end + 1;
  }
  return kept;
}

TEST(ListBlocks, EveryLineOnceInOrderWithinTheBounds) {
  std::mt19937 random(7);
  struct Case {
    std::string text;
    std::size_t step;
  };
  std::vector<Case> cases = {{"", 1},
                             {"\n", 1},
                             {"no line feed", 3},
                             {"a\nb\n\n\nc", 2},
                             {std::string(200000, 'x'), 65536},
                             {std::string(65536, 'x') + "\n" + std::string(65537, 'y') + "\nz", 7}};
  for (int i = 0; i < 20; ++i) {
    std::string text = RandomList(random, 1 + random() % 400);
    if (i % 3 == 0) text += "last without a line feed";
    cases.push_back({std::move(text), 1 + random() % 100000});
  }
  for (const Case& c : cases) {
    Trickle source(c.text, c.step);
    checksums::ListBlocks blocks(source);
    std::string joined, block;
    std::size_t count = 0, lines = 0;
    for (;;) {
      const std::size_t most = 1 + random() % 300;
      const std::size_t bytes = 1 + random() % 70000;
      if (!blocks.Take(most, bytes, block, count)) break;
      const auto feeds = static_cast<std::size_t>(std::count(block.begin(), block.end(), '\n'));
      const bool lastOne = block.back() != '\n';
      ASSERT_EQ(count, feeds + (lastOne ? 1 : 0));
      ASSERT_GE(count, 1u);
      ASSERT_LE(count, most);
      // Over the bytes only as one line alone.
      if (count > 1) {
        ASSERT_LE(block.size(), bytes);
      }
      joined += block;
      lines += count;
      if (lastOne) {
        ASSERT_EQ(joined.size(), Kept(c.text).size());
      }
    }
    ASSERT_EQ(joined, Kept(c.text)) << "step " << c.step;
    const auto feeds = static_cast<std::size_t>(std::count(c.text.begin(), c.text.end(), '\n'));
    EXPECT_EQ(lines, feeds + (!c.text.empty() && c.text.back() != '\n' ? 1 : 0));
    EXPECT_FALSE(blocks.Error());
  }
}

TEST(ListBlocks, LinesOfABlock) {
  std::vector<std::string> seen;
  checksums::BlockLines lines("one\n\ntwo\r\nlast");
  std::string_view line;
  while (lines.Next(line)) seen.emplace_back(line);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "", "two\r", "last"}));
  checksums::BlockLines from("one\ntwo\n", 4);
  ASSERT_TRUE(from.Next(line));
  EXPECT_EQ(line, "two");
  EXPECT_EQ(from.At(), 8u);
  EXPECT_FALSE(from.Next(line));
}

}  // namespace
