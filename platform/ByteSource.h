// Raw byte input from files and standard input, with failures reported as
// error codes (the reasons of the operating system).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

namespace platform {

// Something that yields bytes until it is exhausted.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to `size` bytes; returns the count, 0 at the end. On failure sets
  // `error` and returns 0.
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) = 0;
  // Releases the source; a failure to do so is an error too.
  virtual void Close(std::error_code& error) = 0;
};

// A file opened for reading raw bytes, or standard input.
class InputFile final : public ByteSource {
 public:
  // Opens an existing file for reading only. Returns null and sets `error` if it cannot.
  static std::unique_ptr<InputFile> Open(const std::string& path, std::error_code& error);
  // Opens an existing regular file for reading only, without waiting: a FIFO,
  // a device or a socket is refused with NotRegularFileError(), and the open of
  // a FIFO with no writer does not hang.
  static std::unique_ptr<InputFile> OpenRegular(const std::string& path, std::error_code& error);
  // Standard input; Close does not close the descriptor.
  static std::unique_ptr<InputFile> StandardInput();

  ~InputFile() override;
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override;
  void Close(std::error_code& error) override;

 private:
  InputFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  int fd_;
  bool owned_;
};

// The error of OpenRegular for anything but a regular file.
std::error_code NotRegularFileError();

}  // namespace platform
