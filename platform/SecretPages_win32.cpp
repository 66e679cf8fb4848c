// Secret pages on Windows: whole pages of their own from VirtualAlloc (zeroed
// by the system), locked into the working set where the system allows it.
#include <new>

#include "platform/SecretPages.h"
#include "platform/Win32_win32.h"

namespace platform {
namespace {

std::size_t PageSize() {
  static const std::size_t size = [] {
    SYSTEM_INFO info;
    ::GetSystemInfo(&info);
    return info.dwPageSize > 0 ? std::size_t{info.dwPageSize} : std::size_t{4096};
  }();
  return size;
}

}  // namespace

std::uint8_t* AllocateSecretPages(std::size_t size, std::size_t& capacity) {
  const std::size_t page = PageSize();
  if (size > SIZE_MAX - page) throw std::bad_alloc();
  capacity = (size + page - 1) / page * page;
  void* pages = ::VirtualAlloc(nullptr, capacity, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!pages) throw std::bad_alloc();
  // A help, not a promise: beyond the working set's minimum the lock is refused.
  ::VirtualLock(pages, capacity);
  return static_cast<std::uint8_t*>(pages);
}

void FreeSecretPages(std::uint8_t* pages, std::size_t capacity) {
  if (!pages) return;
  ::VirtualUnlock(pages, capacity);
  ::VirtualFree(pages, 0, MEM_RELEASE);
}

}  // namespace platform
