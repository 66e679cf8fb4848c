// RLIMIT_AS, and glibc's defaults for the threads and arenas started after it.
#include <pthread.h>
#include <sys/resource.h>

#include <cstddef>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "platform/AddressSpace.h"

namespace platform {
namespace {

// The stack of each thread started later: the road's and the job slots' work
// takes a few KiB of it (the blocks are on the heap).
constexpr std::size_t kLimitedStack = 1024 * 1024;

}  // namespace

void FitAddressSpaceLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
#if defined(__GLIBC__)
  // One arena: each of its own would reserve 64 MiB, most of a small limit.
  ::mallopt(M_ARENA_MAX, 1);
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) == 0) {
    if (::pthread_attr_setstacksize(&attributes, kLimitedStack) == 0) {
      ::pthread_setattr_default_np(&attributes);
    }
    ::pthread_attr_destroy(&attributes);
  }
#endif
}

}  // namespace platform
