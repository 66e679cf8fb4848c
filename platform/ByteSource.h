// Raw byte input from files and standard input, with failures reported as
// error codes (the reasons of the operating system).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

namespace platform {

// What tells whether a regular file changed between two looks at it.
struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t modifiedNs = 0;  // modification time, nanoseconds since the epoch
  bool operator==(const FileStamp&) const = default;
};

// Something that yields bytes until it is exhausted.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Size and modification time when the source is a regular file whose size
  // tells its length; empty for pipes, terminals and other streams, whose size
  // is not known ahead, and for files whose size is no promise: a size of 0,
  // or a file of /proc, /sys and other such pseudo file systems (their content
  // is made as it is read). These are read to their end.
  virtual std::optional<FileStamp> Stamp(std::error_code& error) {
    error.clear();
    return std::nullopt;
  }
  // Waits at most `timeout` for a Read that would not block; false if none came.
  // Lets a reader of a pipe look up now and then (to stop, to report progress).
  virtual bool WaitReadable(std::chrono::milliseconds /*timeout*/) { return true; }
  // Reads up to `size` bytes; returns the count, 0 at the end. On failure sets
  // `error` and returns 0.
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) = 0;
  // Releases the source; a failure to do so is an error too.
  virtual void Close(std::error_code& error) = 0;
  // Whether ReadAt works: a regular file, read by position on several threads
  // at once.
  virtual bool ReadsAt() const { return false; }
  // Reads up to `size` bytes at `offset` without moving where Read goes on;
  // returns the count, fewer than `size` only at the end of the file. On
  // failure sets `error` and returns 0.
  virtual std::size_t ReadAt(std::uint64_t /*offset*/, std::uint8_t* /*buffer*/,
                             std::size_t /*size*/, std::error_code& error) {
    error = std::make_error_code(std::errc::operation_not_supported);
    return 0;
  }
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
  // Opens an existing file for reading only without waiting for anything: the
  // open of a FIFO that no writer has opened does not hang. Its reads then wait
  // in WaitReadable, where a reader that can be stopped looks up (the road does
  // before every Read of a stream); a Read before the writer came gives 0, a
  // Read once it came waits for bytes as usual.
  static std::unique_ptr<InputFile> OpenUnblocked(const std::string& path, std::error_code& error);
  // Standard input; Close does not close the descriptor.
  static std::unique_ptr<InputFile> StandardInput();

  ~InputFile() override;
  std::size_t Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) override;
  void Close(std::error_code& error) override;
  std::optional<FileStamp> Stamp(std::error_code& error) override;
  bool WaitReadable(std::chrono::milliseconds timeout) override;
  // A regular file reads by position (on POSIX systems; elsewhere not yet).
  bool ReadsAt() const override;
  std::size_t ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size,
                     std::error_code& error) override;
  // Whether this and `other` are one file (the same device and inode): two
  // descriptors of one pipe are, as are two names of one file.
  bool SameFileAs(const InputFile& other) const;
  // Whether this is a pipe, FIFO, socket or character device: bytes that are
  // gone once read, so that two readers of it would each get a part.
  bool IsStream() const;
  // Whether this is a regular file that standard output writes to as well
  // (`prog f >> f`): a copy of it into itself would never end.
  bool IsAlsoStandardOutput() const;
  // Whether `path` names the file that standard input is, as "/dev/stdin" does.
  static bool IsStandardInput(const std::string& path);

  // A file opened on a thread with a descriptor table of its own
  // (DescriptorTable.h) goes to the threads of the process's table: a ticket
  // for it, this thread's descriptor closed; nothing, with the cause, when it
  // cannot go. TakeHanded, on a thread of the process's table, gives it back,
  // once per ticket.
  static std::optional<std::uint64_t> HandToProcess(std::unique_ptr<InputFile> file,
                                                    std::error_code& error);
  static std::unique_ptr<InputFile> TakeHanded(std::uint64_t ticket, std::error_code& error);

 private:
  InputFile(int fd, bool owned) : fd_(fd), owned_(owned) {}
  int fd_;
  bool owned_;
  // The look that OpenRegular took, given by the first Stamp in place of
  // another: one call less for each file of a long walk.
  std::optional<FileStamp> opened_;
  bool openedLook_ = false;
};

// The error of OpenRegular for anything but a regular file.
std::error_code NotRegularFileError();

}  // namespace platform
