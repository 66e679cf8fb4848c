// The CPUs this process may run on, on Windows: its affinity mask (within its
// processor group, as the system schedules a process's threads).
#include <algorithm>
#include <bit>
#include <cstdint>
#include <thread>

#include "platform/UsableCpus.h"
#include "platform/Win32_win32.h"

namespace platform {

unsigned UsableCpus() {
  DWORD_PTR process = 0, system = 0;
  if (::GetProcessAffinityMask(::GetCurrentProcess(), &process, &system) && process != 0) {
    return static_cast<unsigned>(std::popcount(static_cast<std::uintptr_t>(process)));
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace platform
