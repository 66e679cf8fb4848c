// An owning byte buffer for secrets (pass phrases, keys, plain text): every
// byte it ever held is wiped before its memory is given back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

// Growing copies the bytes into a larger store and wipes the old one, so no
// copy is left in freed memory; Truncate wipes what it drops; the destructor
// wipes the whole store. The store is whole pages of their own, locked in
// memory and left out of core dumps where the system allows (SecretPages.h).
class SecretBytes {
 public:
  SecretBytes() = default;
  SecretBytes(const SecretBytes&) = delete;
  SecretBytes& operator=(const SecretBytes&) = delete;
  SecretBytes(SecretBytes&& other) noexcept;
  SecretBytes& operator=(SecretBytes&& other) noexcept;
  ~SecretBytes() { Clear(); }

  std::uint8_t* data() { return store_; }
  const std::uint8_t* data() const { return store_; }
  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  std::string_view view() const { return {reinterpret_cast<const char*>(store_), size_}; }

  // Makes room for `capacity` bytes in all.
  void Reserve(std::size_t capacity);
  // Room for `n` more bytes at data() + size(), which Grow then takes in.
  std::uint8_t* Room(std::size_t n);
  void Grow(std::size_t n) { size_ += n; }
  void PushBack(std::uint8_t byte) {
    *Room(1) = byte;
    Grow(1);
  }
  void Append(std::string_view bytes);
  // Keeps the first `n` bytes and wipes the rest.
  void Truncate(std::size_t n);
  void Assign(std::string_view bytes) {
    Truncate(0);
    Append(bytes);
  }
  // Wipes the whole store and releases it.
  void Clear();

 private:
  std::uint8_t* store_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// Whether two secrets are the same bytes, in a time that does not depend on
// where they differ.
bool SameSecret(const SecretBytes& a, const SecretBytes& b);

}  // namespace platform
