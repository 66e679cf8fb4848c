#include "checksums/ListBlocks.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace digestsum {

namespace {
constexpr std::size_t kReadSize = 64 * 1024;
}

// Reads what has come, at least one byte (waiting for it), at most kReadSize:
// a pipe that brings a line at a time gives each as it comes.
bool ListBlocks::Fill() {
  if (end_) return false;
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  errno = 0;
  if (in_.peek() == std::istream::traits_type::eof()) {  // a read error sets bad()
    // The stream keeps no reason: the read's own is taken here, at once.
    if (in_.bad() && errno != 0) error_.assign(errno, std::generic_category());
    end_ = true;
    return false;
  }
  const std::size_t had = buffer_.size();
  const std::streamsize ready = std::max<std::streamsize>(1, in_.rdbuf()->in_avail());
  buffer_.resize(had + std::min<std::size_t>(kReadSize, static_cast<std::size_t>(ready)));
  const std::streamsize got =
      in_.readsome(buffer_.data() + had, static_cast<std::streamsize>(buffer_.size() - had));
  buffer_.resize(had + static_cast<std::size_t>(std::max<std::streamsize>(0, got)));
  return true;
}

bool ListBlocks::Take(std::size_t lines, std::size_t bytes, std::string& block,
                      std::size_t& count) {
  try {
    return TakeLines(lines, bytes, block, count);
  } catch (...) {
    scanned_ = 0;  // out of memory on the way: the next call scans again from the start
    throw;
  }
}

bool ListBlocks::TakeLines(std::size_t lines, std::size_t bytes, std::string& block,
                           std::size_t& count) {
  lines = std::max<std::size_t>(1, lines);
  count = 0;
  std::size_t cut = start_;  // the end of the lines taken so far
  for (;;) {
    const char* from = buffer_.data() + start_ + scanned_;
    const std::size_t left = buffer_.size() - start_ - scanned_;
    const void* feed = left ? std::memchr(from, '\n', left) : nullptr;
    if (feed) {
      const std::size_t end =
          static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
      if (count > 0 && end - start_ > bytes) break;  // this line is for the next block
      cut = end;
      scanned_ = end - start_;
      if (++count == lines) break;
      continue;
    }
    scanned_ = buffer_.size() - start_;
    if (count > 0 && scanned_ > bytes) break;
    const std::size_t offset = cut - start_;
    const bool more = Fill();
    cut = start_ + offset;  // Fill may have moved the lines to the buffer's start
    if (!more) {
      if (buffer_.size() > cut) {  // a last line without its line feed
        cut = buffer_.size();
        ++count;
      }
      break;
    }
  }
  if (count == 0) return false;
  block.assign(buffer_, start_, cut - start_);
  start_ = cut;
  scanned_ = 0;
  return true;
}

bool BlockLines::Next(std::string_view& line) {
  if (at_ >= block_.size()) return false;
  const std::size_t feed = block_.find('\n', at_);
  const std::size_t end = feed == std::string_view::npos ? block_.size() : feed;
  line = block_.substr(at_, end - at_);
  at_ = feed == std::string_view::npos ? block_.size() : feed + 1;
  return true;
}

}  // namespace digestsum
