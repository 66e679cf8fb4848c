// digestsum's standard output: std::cout through platform::WriteAll, keeping
// the error of the first write that fails (by the time std::cout reports a
// failure, errno may hold another one).
#pragma once

#include <streambuf>
#include <system_error>

namespace digestsum {

// Takes std::cout's place while it lives; flushes and gives it back at the end.
class StdoutBuffer final : public std::streambuf {
 public:
  StdoutBuffer();
  ~StdoutBuffer() override;
  StdoutBuffer(const StdoutBuffer&) = delete;
  StdoutBuffer& operator=(const StdoutBuffer&) = delete;

  // The first write's error; after it, nothing more is written.
  std::error_code error() const { return error_; }
  // Whether standard output is a terminal, which sees each line as it comes.
  bool IsTerminal() const { return terminal_; }

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  int Flush();

  std::streambuf* original_;
  char buffer_[64 * 1024];
  std::error_code error_;
  bool terminal_;
};

}  // namespace digestsum
