// Writing a whole buffer to an open descriptor: the one write loop of the
// programs, going on after partial and interrupted writes.
#pragma once

#include <csignal>
#include <cstddef>
#include <system_error>

namespace platform {

// The descriptor of standard output.
inline constexpr int kStandardOutput = 1;
// The descriptor of standard error.
inline constexpr int kStandardError = 2;

// Writes all `size` bytes of `data` to `descriptor`. On Windows, text for a
// console goes as UTF-16 (the bytes are UTF-8), so that every character shows.
// Returns the error of the write that failed (what came before it is written);
// nothing on success. A write that a signal interrupts goes on, unless
// `stopWhenSet` points at a flag that a signal handler has set by then: then
// the interruption is the error (a prompt gives way to Ctrl-C that way).
std::error_code WriteAll(int descriptor, const void* data, std::size_t size,
                         const volatile std::sig_atomic_t* stopWhenSet = nullptr);

}  // namespace platform
