// The secret buffer; see SecretBytes.h.
#include "platform/SecretBytes.h"

#include <cstring>
#include <utility>

#include "platform/SecureWipe.h"

namespace platform {

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : store_(std::move(other.store_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
  if (this != &other) {
    Clear();
    store_ = std::move(other.store_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void SecretBytes::Reserve(std::size_t capacity) {
  if (capacity <= capacity_) return;
  auto bigger = std::make_unique<std::uint8_t[]>(capacity);
  const std::size_t size = size_;
  if (size > 0) std::memcpy(bigger.get(), store_.get(), size);
  Clear();
  store_ = std::move(bigger);
  size_ = size;
  capacity_ = capacity;
}

std::uint8_t* SecretBytes::Room(std::size_t n) {
  if (capacity_ - size_ < n) Reserve(size_ + n > 2 * capacity_ ? size_ + n : 2 * capacity_);
  return store_.get() + size_;
}

void SecretBytes::Append(std::string_view bytes) {
  if (bytes.empty()) return;
  std::memcpy(Room(bytes.size()), bytes.data(), bytes.size());
  Grow(bytes.size());
}

void SecretBytes::Truncate(std::size_t n) {
  if (n >= size_) return;
  SecureWipe(store_.get() + n, size_ - n);
  size_ = n;
}

void SecretBytes::Clear() {
  if (store_) SecureWipe(store_.get(), capacity_);
  store_.reset();
  size_ = capacity_ = 0;
}

bool SameSecret(const SecretBytes& a, const SecretBytes& b) {
  if (a.size() != b.size()) return false;
  unsigned difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= a.data()[i] ^ b.data()[i];
  return difference == 0;
}

}  // namespace platform
