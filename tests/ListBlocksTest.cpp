// A checksum list in blocks of whole lines: every byte once and in order, each
// block within its bounds, from a stream that brings a few bytes at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "checksums/ListBlocks.h"

namespace {

// Gives `text` at most `step` bytes per read, as a pipe may.
class Trickle : public std::streambuf {
 public:
  Trickle(std::string text, std::size_t step) : text_(std::move(text)), step_(step) {}

 protected:
  int_type underflow() override {
    if (at_ >= text_.size()) return traits_type::eof();
    const std::size_t n = std::min(step_, text_.size() - at_);
    char* begin = text_.data() + at_;
    setg(begin, begin, begin + n);
    at_ += n;
    return traits_type::to_int_type(*begin);
  }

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
    const int n = random() % 50 == 0 ? 70000 : length(random);
    for (int j = 0; j < n; ++j) text += static_cast<char>(letter(random));
    text += '\n';
  }
  return text;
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
                             {std::string(200000, 'x'), 65536}};
  for (int i = 0; i < 20; ++i) {
    std::string text = RandomList(random, 1 + random() % 400);
    if (i % 3 == 0) text += "last without a line feed";
    cases.push_back({std::move(text), 1 + random() % 100000});
  }
  for (const Case& c : cases) {
    Trickle source(c.text, c.step);
    std::istream in(&source);
    digestsum::ListBlocks blocks(in);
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
        ASSERT_EQ(joined.size(), c.text.size());
      }
    }
    ASSERT_EQ(joined, c.text) << "step " << c.step;
    const auto feeds = static_cast<std::size_t>(std::count(c.text.begin(), c.text.end(), '\n'));
    EXPECT_EQ(lines, feeds + (!c.text.empty() && c.text.back() != '\n' ? 1 : 0));
    EXPECT_FALSE(in.bad());
  }
}

TEST(ListBlocks, LinesOfABlock) {
  std::vector<std::string> seen;
  digestsum::BlockLines lines("one\n\ntwo\r\nlast");
  std::string_view line;
  while (lines.Next(line)) seen.emplace_back(line);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "", "two\r", "last"}));
  digestsum::BlockLines from("one\ntwo\n", 4);
  ASSERT_TRUE(from.Next(line));
  EXPECT_EQ(line, "two");
  EXPECT_EQ(from.At(), 8u);
  EXPECT_FALSE(from.Next(line));
}

}  // namespace
