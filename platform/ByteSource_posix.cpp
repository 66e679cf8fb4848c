#include "platform/ByteSource.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "platform/posix/Descriptors.h"

namespace platform {
namespace {
std::optional<FileStamp> StampOf(int fd, const struct stat& st);
}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, std::error_code& error) {
  const int fd = posix::OpenDescriptor(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error.assign(errno, std::generic_category());
    return nullptr;
  }
  error.clear();
  return std::unique_ptr<InputFile>(new InputFile(fd, true));
}

std::unique_ptr<InputFile> InputFile::OpenUnblocked(const std::string& path,
                                                    std::error_code& error) {
  const int fd = posix::OpenDescriptor(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error.assign(errno, std::generic_category());
    return nullptr;
  }
  // The flag stays: it changes nothing for a regular file (and two more calls
  // for every file of a long list cost), and a stream's Read waits all the same.
  error.clear();
  return std::unique_ptr<InputFile>(new InputFile(fd, true));
}

std::unique_ptr<InputFile> InputFile::OpenRegular(const std::string& path, std::error_code& error) {
  const int fd = posix::OpenDescriptor(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    error.assign(errno, std::generic_category());
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    error.assign(errno, std::generic_category());
    posix::CloseDescriptor(fd);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    error = NotRegularFileError();
    posix::CloseDescriptor(fd);
    return nullptr;
  }
  // O_NONBLOCK stays: reads of a regular file never wait anyway, and two
  // calls per file less count on a walk of many small ones.
  error.clear();
  std::unique_ptr<InputFile> file(new InputFile(fd, true));
  file->opened_ = StampOf(fd, status);
  file->openedLook_ = true;
  return file;
}

std::unique_ptr<InputFile> InputFile::StandardInput() {
  return std::unique_ptr<InputFile>(new InputFile(STDIN_FILENO, false));
}

InputFile::~InputFile() {
  if (owned_ && fd_ >= 0) posix::CloseDescriptor(fd_);
}

std::size_t InputFile::Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) {
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) {
      error.clear();
      return static_cast<std::size_t>(n);
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A stream opened without waiting (or left so by another program): the
      // read waits for its bytes as any other does.
      pollfd ready{fd_, POLLIN, 0};
      if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    if (errno != EINTR) {
      error.assign(errno, std::generic_category());
      return 0;
    }
  }
}

bool InputFile::ReadsAt() const {
  struct stat st {};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t size,
                              std::error_code& error) {
  error.clear();
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd_, buffer + got, size - got, static_cast<off_t>(offset + got));
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      error.assign(errno, std::generic_category());
      return 0;
    }
  }
  return got;
}

void InputFile::Close(std::error_code& error) {
  error.clear();
  if (!owned_ || fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (posix::CloseDescriptor(fd) != 0 && errno != EINTR)
    error.assign(errno, std::generic_category());
}

namespace {

// File systems whose files are made as they are read, their sizes no promise
// (a /proc file shows 0, a /sys file 4096): the magic numbers of statfs(2).
bool IsPseudoType(unsigned long type) {
  static constexpr unsigned long kPseudo[] = {
      0x9fa0,      // proc
      0x62656572,  // sysfs
      0x64626720,  // debugfs
      0x74726163,  // tracefs
      0x73636673,  // securityfs
      0x27e0eb,    // cgroup
      0x63677270,  // cgroup2
      0x62656570,  // configfs
      0xde5e81e4,  // efivarfs
      0xcafe4a11,  // bpf
      0x6165676c,  // pstore
      0x65735543,  // fusectl
      0xf97cff8c,  // selinuxfs
      0x43415d53,  // smackfs
      0x42494e4d,  // binfmt_misc
  };
  for (const unsigned long pseudo : kPseudo) {
    if (type == pseudo) return true;
  }
  return false;
}

// Whether the file `fd` (on device `device`) is on such a file system. Every one
// of them is a virtual file system, on a device number of major 0; a file system
// on a block device is none of them, and needs no look. For major 0 (tmpfs,
// overlay, btrfs, NFS and the pseudo ones) the answer of statfs is kept per
// thread and device for a moment: statfs sums the free space of the whole file
// system (under its lock, on ext4 and tmpfs), which on every file of a long
// list of small ones cost more than their reads. A device number is only given
// to another file system after an unmount, so the moment bounds how long such
// a change can go unseen.
bool IsPseudoFileSystem(int fd, dev_t device) {
  if (major(device) != 0) return false;
  using Clock = std::chrono::steady_clock;
  constexpr auto kKept = std::chrono::seconds(1);
  struct Known {
    dev_t device;
    bool pseudo;
    Clock::time_point until;
  };
  thread_local std::array<Known, 4> known{};
  thread_local std::size_t next = 0;
  const auto now = Clock::now();
  for (const Known& k : known) {
    if (k.device == device && now < k.until) return k.pseudo;
  }
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  const bool pseudo = IsPseudoType(static_cast<unsigned long>(fs.f_type));
  known[next] = {device, pseudo, now + kKept};
  next = (next + 1) % known.size();
  return pseudo;
}

// A regular file's stamp from its status; none for anything else, or for a
// size that is no promise.
std::optional<FileStamp> StampOf(int fd, const struct stat& st) {
  if (!S_ISREG(st.st_mode) || st.st_size == 0 || IsPseudoFileSystem(fd, st.st_dev))
    return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(st.st_size),
                   std::int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> InputFile::Stamp(std::error_code& error) {
  error.clear();
  if (std::exchange(openedLook_, false)) return opened_;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) {
    error.assign(errno, std::generic_category());
    return std::nullopt;
  }
  return StampOf(fd_, st);
}

bool InputFile::WaitReadable(std::chrono::milliseconds timeout) {
  pollfd fd{fd_, POLLIN, 0};
  const int n = ::poll(&fd, 1, static_cast<int>(timeout.count()));
  // A signal's handler came in between: nothing yet, and the caller looks
  // at its stop first. An error or a hang-up is for the next Read to report.
  if (n < 0 && errno == EINTR) return false;
  return n != 0;
}

namespace {
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
}  // namespace

bool InputFile::SameFileAs(const InputFile& other) const {
  struct stat a, b;
  return ::fstat(fd_, &a) == 0 && ::fstat(other.fd_, &b) == 0 && SameFile(a, b);
}

bool InputFile::IsStream() const {
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode);
}

bool InputFile::IsAlsoStandardOutput() const {
  struct stat in, out;
  return ::fstat(fd_, &in) == 0 && S_ISREG(in.st_mode) && ::fstat(STDOUT_FILENO, &out) == 0 &&
         SameFile(in, out);
}

bool InputFile::IsStandardInput(const std::string& path) {
  struct stat named, in;
  return ::stat(path.c_str(), &named) == 0 && ::fstat(STDIN_FILENO, &in) == 0 &&
         SameFile(named, in);
}

}  // namespace platform
