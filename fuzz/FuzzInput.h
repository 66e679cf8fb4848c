// Reading a fuzzer's input as a few control values followed by data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzzing {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next byte, or 0 when none is left.
  std::uint8_t Byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
  // Everything that is left.
  std::string_view Rest() const { return {reinterpret_cast<const char*>(data_), size_}; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A source of split points taken from the fuzzer's input, cycling when the
// seed runs out; sizes up to `max`.
class Splits {
 public:
  Splits(std::string_view seed, std::size_t max) : seed_(seed), max_(max) {}
  std::size_t Next() {
    if (seed_.empty()) return max_;
    const auto b = static_cast<unsigned char>(seed_[next_++ % seed_.size()]);
    return (b * 37u + next_) % (max_ + 1);
  }

 private:
  std::string_view seed_;
  std::size_t max_;
  std::size_t next_ = 0;
};

}  // namespace fuzzing
