// A checksum list in blocks of whole lines; see ListBlocks.h.
#include "checksums/ListBlocks.h"

#include <algorithm>
#include <cstring>

namespace checksums {

namespace {
constexpr std::size_t kReadSize = 64 * 1024;
// How often a wait for more of a stream looks at the stop.
constexpr std::chrono::milliseconds kStopPoll{100};
}  // namespace

// Reads what has come, at least one byte (waiting for it), at most kReadSize:
// a pipe that brings a line at a time gives each as it comes.
bool ListBlocks::Fill() {
  if (end_) return false;
  // The lines of the call under way stay, for a call again after a failure.
  if (from_ > 0 && from_ >= buffer_.size() / 2) {
    buffer_.erase(0, from_);
    start_ -= from_;
    from_ = 0;
  }
  while (!in_.WaitReadable(kStopPoll)) {
    if (stop_.stop_requested()) return false;
  }
  const std::size_t had = buffer_.size();
  buffer_.resize(had + kReadSize);
  const std::size_t got =
      in_.Read(reinterpret_cast<std::uint8_t*>(buffer_.data() + had), kReadSize, error_);
  buffer_.resize(had + got);
  if (error_ || got == 0) {
    end_ = true;
    return false;
  }
  return true;
}

bool ListBlocks::HasLine() const {
  const std::size_t left = buffer_.size() - start_ - scanned_;
  return left && std::memchr(buffer_.data() + start_ + scanned_, '\n', left);
}

bool ListBlocks::WouldWait() {
  return !end_ && !HasLine() && !in_.WaitReadable(std::chrono::milliseconds(0));
}

bool ListBlocks::Take(std::size_t lines, std::size_t bytes, std::string& block,
                      std::size_t& count) {
  from_ = start_;
  const bool skipping = skipping_;
  try {
    return TakeLines(lines, bytes, block, count);
  } catch (...) {
    // Out of memory on the way: the next call takes the same lines again.
    start_ = from_;
    skipping_ = skipping;
    scanned_ = 0;
    throw;
  }
}

bool ListBlocks::TakeLines(std::size_t lines, std::size_t bytes, std::string& block,
                           std::size_t& count) {
  lines = std::max<std::size_t>(1, lines);
  block.clear();
  count = 0;
  // Whole lines are copied a run at a time: those taken from `run` to start_.
  std::size_t run = start_;
  const auto copyRun = [&] {
    block.append(buffer_, run, start_ - run);
    run = start_;
  };
  while (count < lines) {
    const char* from = buffer_.data() + start_ + scanned_;
    const std::size_t left = buffer_.size() - start_ - scanned_;
    const void* feed = left ? std::memchr(from, '\n', left) : nullptr;
    if (feed) {
      const std::size_t end =
          static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
      const bool overlong = skipping_ || end - 1 - start_ > kLongestLine;
      const std::size_t size = overlong ? kOverlongLine.size() + 1 : end - start_;
      // Beyond the bytes: for the next block.
      if (count > 0 && block.size() + (start_ - run) + size > bytes) break;
      if (overlong) {
        copyRun();
        block.append(kOverlongLine).push_back('\n');
        skipping_ = false;
        run = end;
      }
      start_ = end;
      scanned_ = 0;
      ++count;
      continue;
    }
    copyRun();  // before the buffer moves
    scanned_ = buffer_.size() - start_;
    if (skipping_ || scanned_ > kLongestLine) {
      // Too long for a checksum line: dropped up to its line feed.
      skipping_ = true;
      buffer_.resize(start_);
      scanned_ = 0;
    }
    if (count > 0 && !in_.WaitReadable(std::chrono::milliseconds(0))) break;
    if (!Fill()) {
      if (skipping_) {
        block.append(kOverlongLine);
        skipping_ = false;
        ++count;
      } else if (buffer_.size() > start_ && !stop_.stop_requested()) {
        block.append(buffer_, start_, std::string::npos);  // a last line without its line feed
        start_ = buffer_.size();
        ++count;
      }
      scanned_ = 0;
      return count > 0;
    }
    run = start_;  // Fill may have moved the lines to the buffer's start
  }
  copyRun();
  return count > 0;
}

bool BlockLines::Next(std::string_view& line) {
  if (at_ >= block_.size()) return false;
  const std::size_t feed = block_.find('\n', at_);
  const std::size_t end = feed == std::string_view::npos ? block_.size() : feed;
  line = block_.substr(at_, end - at_);
  at_ = feed == std::string_view::npos ? block_.size() : feed + 1;
  return true;
}

}  // namespace checksums
