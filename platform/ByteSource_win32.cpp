// Files and standard input on Windows: handles behind C run-time descriptors
// (so that the shared class keeps one descriptor), opened by UTF-16 paths with
// reading and writing shared, as other programs expect of a reader.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstring>

#include "platform/ByteSource.h"
#include "platform/Win32_win32.h"

namespace platform {
namespace {

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

bool IsDirectory(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Opens `path` for reading; a failure leaves its error in `error`.
HANDLE OpenForReading(const std::string& path, std::error_code& error) {
  const std::wstring name = win32::VerbatimPath(path);
  const HANDLE handle =
      ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // A folder cannot be opened as a file here; say what it is, as POSIX does.
    error = code == ERROR_ACCESS_DENIED && IsDirectory(name)
                ? std::make_error_code(std::errc::is_a_directory)
                : win32::Error(code);
  }
  return handle;
}

// The descriptor that owns `handle` from now on, or -1 (and the handle closed).
int Adopt(HANDLE handle, std::error_code& error) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) {
    error = std::make_error_code(std::errc::too_many_files_open);
    ::CloseHandle(handle);
  }
  return fd;
}

bool Information(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return ::GetFileType(handle) == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info);
}

// What tells one file from another: the volume and the file's number on it.
struct Identity {
  std::uint64_t volume = 0;
  std::uint8_t id[16] = {};
  bool operator==(const Identity&) const = default;
};

// By the 128-bit file id where the system has it (Windows 8 on; it also works
// with the read access that a redirected stream may give alone), else by the
// classic volume serial number and file index.
bool IdentityOf(HANDLE handle, Identity& identity) {
  if (::GetFileType(handle) != FILE_TYPE_DISK) return false;
  FILE_ID_INFO info;
  if (::GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
    identity.volume = info.VolumeSerialNumber;
    std::memcpy(identity.id, &info.FileId, sizeof identity.id);
    return true;
  }
  BY_HANDLE_FILE_INFORMATION classic;
  if (!::GetFileInformationByHandle(handle, &classic)) return false;
  identity.volume = classic.dwVolumeSerialNumber;
  const std::uint64_t index = std::uint64_t{classic.nFileIndexHigh} << 32 | classic.nFileIndexLow;
  std::memcpy(identity.id, &index, sizeof index);
  return true;
}

}  // namespace

std::unique_ptr<InputFile> InputFile::Open(const std::string& path, std::error_code& error) {
  error.clear();
  const HANDLE handle = OpenForReading(path, error);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  const int fd = Adopt(handle, error);
  if (fd < 0) return nullptr;
  return std::unique_ptr<InputFile>(new InputFile(fd, true));
}

// Opening a named pipe or a device does not wait for a partner on Windows.
std::unique_ptr<InputFile> InputFile::OpenUnblocked(const std::string& path,
                                                    std::error_code& error) {
  return Open(path, error);
}

std::unique_ptr<InputFile> InputFile::OpenRegular(const std::string& path, std::error_code& error) {
  error.clear();
  // A folder, a device (NUL, CON) or a pipe is refused before any wait.
  if (IsDirectory(win32::VerbatimPath(path))) {
    error = NotRegularFileError();
    return nullptr;
  }
  const HANDLE handle = OpenForReading(path, error);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (!Information(handle, info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    ::CloseHandle(handle);
    error = NotRegularFileError();
    return nullptr;
  }
  const int fd = Adopt(handle, error);
  if (fd < 0) return nullptr;
  return std::unique_ptr<InputFile>(new InputFile(fd, true));
}

std::unique_ptr<InputFile> InputFile::StandardInput() {
  return std::unique_ptr<InputFile>(new InputFile(0, false));
}

InputFile::~InputFile() {
  if (owned_ && fd_ >= 0) ::_close(fd_);
}

std::size_t InputFile::Read(std::uint8_t* buffer, std::size_t size, std::error_code& error) {
  error.clear();
  const HANDLE handle = HandleOf(fd_);
  DWORD got = 0;
  const auto want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (::ReadFile(handle, buffer, want, &got, nullptr)) return got;
  const DWORD code = ::GetLastError();
  // The writer of a pipe closed its end: the input is over.
  if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
  error = win32::Error(code);
  return 0;
}

// Not yet by position here: the road reads such files in order.
bool InputFile::ReadsAt() const {
  return false;
}

std::size_t InputFile::ReadAt(std::uint64_t, std::uint8_t*, std::size_t, std::error_code& error) {
  error = std::make_error_code(std::errc::operation_not_supported);
  return 0;
}

void InputFile::Close(std::error_code& error) {
  error.clear();
  if (!owned_ || fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::_close(fd) != 0) error.assign(errno, std::generic_category());
}

std::optional<FileStamp> InputFile::Stamp(std::error_code& error) {
  error.clear();
  const HANDLE handle = HandleOf(fd_);
  if (::GetFileType(handle) != FILE_TYPE_DISK) return std::nullopt;  // a pipe or a console
  // By the handle's own information classes: they need no more than read
  // access (a redirected standard input may give no other).
  FILE_BASIC_INFO basic;
  FILE_STANDARD_INFO standard;
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
      !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
    error = win32::LastError();
    return std::nullopt;
  }
  // A size of 0 is no promise (a device's, a file made as it is read): read to the end.
  if (standard.Directory || standard.EndOfFile.QuadPart == 0) return std::nullopt;
  // Last-write time: 100 ns units since 1601.
  constexpr std::int64_t kUnixEpoch = 116444736000000000;  // 1970-01-01 in those units
  return FileStamp{static_cast<std::uint64_t>(standard.EndOfFile.QuadPart),
                   (basic.LastWriteTime.QuadPart - kUnixEpoch) * 100};
}

bool InputFile::WaitReadable(std::chrono::milliseconds timeout) {
  const HANDLE handle = HandleOf(fd_);
  switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
      // Anonymous pipes cannot be waited on: look at them every few milliseconds.
      const auto end = std::chrono::steady_clock::now() + timeout;
      for (;;) {
        DWORD available = 0;
        // An error (the writer gone) is for the next Read to report.
        if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0)
          return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        ::Sleep(2);
      }
    }
    case FILE_TYPE_CHAR:
      return ::WaitForSingleObject(handle, static_cast<DWORD>(timeout.count())) != WAIT_TIMEOUT;
    default:
      return true;
  }
}

bool InputFile::SameFileAs(const InputFile& other) const {
  const HANDLE a = HandleOf(fd_), b = HandleOf(other.fd_);
  if (a == b) return a != INVALID_HANDLE_VALUE;
  Identity x, y;
  return IdentityOf(a, x) && IdentityOf(b, y) && x == y;
}

bool InputFile::IsStream() const {
  const DWORD type = ::GetFileType(HandleOf(fd_));
  return type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

bool InputFile::IsAlsoStandardOutput() const {
  Identity in, out;
  return IdentityOf(HandleOf(fd_), in) && IdentityOf(HandleOf(1), out) && in == out;
}

bool InputFile::IsStandardInput(const std::string& path) {
  if (path == "CONIN$") {
    DWORD mode;
    return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
  }
  std::error_code error;
  const auto named = Open(path, error);
  const auto in = StandardInput();
  return named && named->SameFileAs(*in);
}

}  // namespace platform
