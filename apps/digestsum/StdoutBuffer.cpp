// digestsum's standard output; see StdoutBuffer.h.
#include "apps/digestsum/StdoutBuffer.h"

#include <unistd.h>

#include <iostream>

#include "platform/WriteAll.h"

namespace digestsum {

StdoutBuffer::StdoutBuffer()
    : original_(std::cout.rdbuf(this)), terminal_(isatty(STDOUT_FILENO) == 1) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

StdoutBuffer::~StdoutBuffer() {
  Flush();
  std::cout.rdbuf(original_);
}

StdoutBuffer::int_type StdoutBuffer::overflow(int_type c) {
  if (Flush() != 0) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int StdoutBuffer::sync() {
  return Flush();
}

int StdoutBuffer::Flush() {
  if (!error_) {
    error_ = platform::WriteAll(platform::kStandardOutput, pbase(),
                                static_cast<std::size_t>(pptr() - pbase()));
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  return error_ ? -1 : 0;
}

}  // namespace digestsum
