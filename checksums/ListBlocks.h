// A checksum list read in blocks of whole lines, so that a long list reaches
// the jobs that check it without a step per line on the thread that reads it.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <system_error>

namespace digestsum {

class ListBlocks {
 public:
  explicit ListBlocks(std::istream& in) : in_(in) {}

  // The next block: at most `lines` whole lines, each with its line feed but a
  // last one that has none, and no more than `bytes` of them unless the first
  // line alone is longer. `count` is set to the lines taken. False at the end
  // of the list (or when reading failed: the stream's bad() tells). What comes
  // in gives a line as soon as its line feed has come. Out of memory, it
  // throws and the next call takes the same lines.
  bool Take(std::size_t lines, std::size_t bytes, std::string& block, std::size_t& count);
  // Why reading failed, once the stream's bad() tells it did: the system's
  // reason ("Bad file descriptor"), when it gave one.
  std::error_code Error() const { return error_; }

 private:
  bool TakeLines(std::size_t lines, std::size_t bytes, std::string& block, std::size_t& count);
  bool Fill();

  std::istream& in_;
  std::string buffer_;
  std::size_t start_ = 0;    // of the first line not taken
  std::size_t scanned_ = 0;  // bytes from start_ known to hold no line feed
  bool end_ = false;
  std::error_code error_;
};

// The lines of a block, in order, without their line feeds.
class BlockLines {
 public:
  explicit BlockLines(std::string_view block, std::size_t from = 0) : block_(block), at_(from) {}
  // The next line; false after the last.
  bool Next(std::string_view& line);
  // Where the next line starts.
  std::size_t At() const { return at_; }

 private:
  std::string_view block_;
  std::size_t at_;
};

}  // namespace digestsum
