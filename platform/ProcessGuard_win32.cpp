// The process's guards on Windows: standard streams that it was started
// without are held by NUL the other way round, and no crash dialog or report
// keeps its memory.
#include <fcntl.h>
#include <io.h>

#include "platform/ProcessGuard.h"
#include "platform/Win32_win32.h"

namespace platform {

void HoldClosedStandardStreams() {
  static constexpr DWORD kHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd <= 2; ++fd) {
    if (::_get_osfhandle(fd) >= 0) continue;  // -1 or -2: no stream there
    // Standard input write-only, the outputs read-only: every read or write
    // of a stand-in fails. A descriptor opened later never gets its number.
    const HANDLE held =
        ::CreateFileW(L"NUL", fd == 0 ? GENERIC_WRITE : GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE) continue;
    const int opened = ::_open_osfhandle(reinterpret_cast<intptr_t>(held),
                                         (fd == 0 ? _O_WRONLY : _O_RDONLY) | _O_BINARY);
    if (opened < 0) {
      ::CloseHandle(held);
      continue;
    }
    if (opened != fd) {
      ::_dup2(opened, fd);
      ::_close(opened);
    }
    ::SetStdHandle(kHandles[fd], reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
  }
}

bool KeepMemoryOutOfDumps() {
  // Windows writes no core files. A crash is not to wait on a dialog, nor be
  // sent off with a dump of the process by Windows Error Reporting.
  ::SetErrorMode(::GetErrorMode() | SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  return true;
}

}  // namespace platform
