// Secret pages on POSIX systems: page-aligned heap blocks of whole pages (so
// that unlocking them never unlocks a neighbour's page), locked with mlock and,
// on Linux, marked not to be dumped.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/SecretPages.h"

namespace platform {
namespace {

std::size_t PageSize() {
  static const std::size_t size = [] {
    const long page = ::sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::size_t>(page) : std::size_t{4096};
  }();
  return size;
}

}  // namespace

std::uint8_t* AllocateSecretPages(std::size_t size, std::size_t& capacity) {
  const std::size_t page = PageSize();
  if (size > SIZE_MAX - page) throw std::bad_alloc();
  capacity = (size + page - 1) / page * page;
  void* pages = std::aligned_alloc(page, capacity);
  if (!pages) throw std::bad_alloc();
  std::memset(pages, 0, capacity);
  // Both are a help, not a promise: a refused lock leaves the pages usable.
  ::mlock(pages, capacity);
#ifdef MADV_DONTDUMP
  ::madvise(pages, capacity, MADV_DONTDUMP);
#endif
  return static_cast<std::uint8_t*>(pages);
}

void FreeSecretPages(std::uint8_t* pages, std::size_t capacity) {
  if (!pages) return;
#ifdef MADV_DODUMP
  ::madvise(pages, capacity, MADV_DODUMP);  // the heap may hand them to anything now
#endif
  ::munlock(pages, capacity);
  std::free(pages);
}

}  // namespace platform
