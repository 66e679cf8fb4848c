// Whole pages of memory for secrets, kept out of swap and out of core dumps as
// far as the system lets the program (on Linux: mlock and MADV_DONTDUMP; a lock
// beyond RLIMIT_MEMLOCK is refused, and the pages are then only left out of
// dumps). The secret buffer takes its store from here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Zeroed room for at least `size` bytes (size > 0), on pages of its own;
// `capacity` is set to the room's whole size. Throws std::bad_alloc.
std::uint8_t* AllocateSecretPages(std::size_t size, std::size_t& capacity);

// Gives back what AllocateSecretPages gave, once it is wiped.
void FreeSecretPages(std::uint8_t* pages, std::size_t capacity);

}  // namespace platform
