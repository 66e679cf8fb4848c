// The process guards on POSIX systems (Linux for the dumpable flag).
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "platform/ProcessGuard.h"

namespace platform {

void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // /dev/null the other way round: standard input write-only, the outputs
    // read-only, so that every read or write of it fails with EBADF. Opens
    // take the lowest free descriptor, which is `fd` here.
    int held;
    do {
      held = ::open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    } while (held < 0 && errno == EINTR);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
  }
}

bool KeepMemoryOutOfDumps() {
  // Not dumpable: no core file, and no ptrace or /proc/PID/mem by the same
  // user. The core limit of 0 as well, for systems that dump all the same.
  const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
  rlimit core{};
  bool limited = ::getrlimit(RLIMIT_CORE, &core) == 0;
  if (limited && core.rlim_cur != 0) {
    core.rlim_cur = 0;
    limited = ::setrlimit(RLIMIT_CORE, &core) == 0;
  }
  return undumpable && limited;
}

}  // namespace platform
