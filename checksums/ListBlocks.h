// A checksum list read in blocks of whole lines, so that a long list reaches
// the jobs that check it without a step per line on the thread that reads it.
// The memory it holds is bounded whatever the list's shape: a line longer than
// any checksum line is skipped to its end, not kept.
#pragma once

#include <chrono>
#include <cstddef>
#include <stop_token>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/ByteSource.h"

namespace checksums {

class ListBlocks {
 public:
  // The longest line kept. No checksum line comes near it: a name is at most
  // PATH_MAX (4096) bytes, escaped at most twice as long, beside a tag and 128
  // digits; whatever is longer is no list (a disk image, an archive).
  static constexpr std::size_t kLongestLine = 64 * 1024;
  // What stands in a block for a longer line: one NUL byte, which no checksum
  // line, comment or blank line is.
  static constexpr std::string_view kOverlongLine{"\0", 1};

  // Reads `in` (a file, a pipe, standard input); a stop ends the wait for more
  // of a stream.
  explicit ListBlocks(platform::ByteSource& in, std::stop_token stop = {})
      : in_(in), stop_(std::move(stop)) {}

  // The next block: at most `lines` whole lines, each with its line feed but a
  // last one that has none, and no more than `bytes` of them unless the first
  // line alone is longer. `count` is set to the lines taken. False at the end
  // of the list, on a read error (Error() tells) or a stop. It waits for input
  // only while it has no line to give: the lines that have come go at once.
  // Out of memory, it throws and the next call takes the same lines.
  bool Take(std::size_t lines, std::size_t bytes, std::string& block, std::size_t& count);
  // Whether Take would wait for input now: no whole line has come, and the
  // source has nothing ready.
  bool WouldWait();
  // The read error that ended the list, if one did: the system's reason.
  std::error_code Error() const { return error_; }

 private:
  bool TakeLines(std::size_t lines, std::size_t bytes, std::string& block, std::size_t& count);
  bool Fill();
  bool HasLine() const;

  platform::ByteSource& in_;
  std::stop_token stop_;
  std::string buffer_;
  std::size_t start_ = 0;    // of the first line not taken
  std::size_t from_ = 0;     // where the lines of the call under way start
  std::size_t scanned_ = 0;  // bytes from start_ known to hold no line feed
  bool skipping_ = false;    // the line at start_ is too long: its bytes are dropped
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

}  // namespace checksums
