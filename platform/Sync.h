// A lock and a condition for the threads of one process, with the interface
// of std::mutex and std::condition_variable (BasicLockable; wait, wait_until,
// notify_one, notify_all with std::unique_lock<Mutex>). Each system's are in
// its folder, which the build puts on the include path (platform/CMakeLists.txt):
// on POSIX they are the standard library's; on Windows the run-time's are
// built on kernel semaphores, a trip into the system (under wine, to its
// server) for each wait and each wake, where an SRW lock and a condition
// variable stay in the process until a thread has to sleep.
#pragma once

#include "SystemSync.h"  // platform/posix/ or platform/win32/
