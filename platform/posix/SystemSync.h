// The lock and condition of platform/Sync.h on POSIX: the standard library's.
#pragma once

#include <condition_variable>
#include <mutex>

namespace platform {

using Mutex = std::mutex;
using ConditionVariable = std::condition_variable;

}  // namespace platform
