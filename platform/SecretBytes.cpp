// The secret buffer; see SecretBytes.h.
#include "platform/SecretBytes.h"

#include <cstring>
#include <utility>

#include "platform/SecretPages.h"
#include "platform/SecureWipe.h"

namespace platform {

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : store_(std::exchange(other.store_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    Clear();
    store_ = std::exchange(other.store_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void SecretBytes::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  std::size_t room = 0;
  std::uint8_t* bigger = AllocateSecretPages(capacity, room);
  const std::size_t size = size_;
  if (size > 0) std::memcpy(bigger, store_, size);
  Clear();
  store_ = bigger;
  size_ = size;
  capacity_ = room;
}

std::uint8_t* SecretBytes::Room(std::size_t n) {
  if (capacity_ - size_ < n) Reserve(size_ + n > 2 * capacity_ ? size_ + n : 2 * capacity_);
  return store_ + size_;
}

void SecretBytes::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  Grow(bytes.size());
}

void SecretBytes::Truncate(std::size_t n) {
  if (n >= size_) return;
  SecureWipe(store_ + n, size_ - n);
  size_ = n;
}

void SecretBytes::Clear() {
  if (store_) {
    SecureWipe(store_, capacity_);
    FreeSecretPages(store_, capacity_);
  }
  store_ = nullptr;
  size_ = capacity_ = 0;
}

bool SameSecret(const SecretBytes& a, const SecretBytes& b) {
  if (a.size() != b.size()) return false;
  unsigned difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= a.data()[i] ^ b.data()[i];
  return difference == 0;
}

}  // namespace platform
