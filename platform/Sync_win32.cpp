// platform/Sync.h on Windows: SRW locks and condition variables. The classes'
// pointer is the system's object itself (SRWLOCK and CONDITION_VARIABLE are one
// pointer each, zero-initialised).
#include <windows.h>

#include <system_error>

#include "platform/Sync.h"

namespace platform {
namespace {
static_assert(sizeof(SRWLOCK) == sizeof(void*) && sizeof(CONDITION_VARIABLE) == sizeof(void*));
PSRWLOCK Srw(void*& p) {
  return reinterpret_cast<PSRWLOCK>(&p);
}
}  // namespace

void Mutex::lock() noexcept {
  AcquireSRWLockExclusive(Srw(lock_));
}
void Mutex::unlock() noexcept {
  ReleaseSRWLockExclusive(Srw(lock_));
}
bool Mutex::try_lock() noexcept {
  return TryAcquireSRWLockExclusive(Srw(lock_)) != 0;
}

void ConditionVariable::notify_one() noexcept {
  WakeConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&condition_));
}
void ConditionVariable::notify_all() noexcept {
  WakeAllConditionVariable(reinterpret_cast<PCONDITION_VARIABLE>(&condition_));
}

void ConditionVariable::Sleep(std::unique_lock<Mutex>& lock, unsigned long ms) {
  if (!lock.owns_lock())
    throw std::system_error(std::make_error_code(std::errc::operation_not_permitted));
  // A time-out or a spurious wake returns with the lock taken again, as any
  // wake does: the callers look at the time and their condition.
  SleepConditionVariableSRW(reinterpret_cast<PCONDITION_VARIABLE>(&condition_),
                            Srw(lock.mutex()->lock_), ms, 0);
}

}  // namespace platform
