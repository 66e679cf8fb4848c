// Streebog, GOST R 34.11-2012 (RFC 6986): 64-byte blocks through the
// compression g_N, a 512-bit block counter N and checksum Σ hashed last; a
// 64-byte digest, or 32 bytes (the most significant half) from another
// initial value. Every value is read and written little-endian: byte 0 of a
// block is a_0, the least significant byte of the standard's 512-bit number
// (the standard prints its values most significant byte first).
#pragma once

#include <cstdint>
#include <memory>

#include "hashes/HashEngine.h"

namespace hashes {

namespace streebog {

// The state words: h (0 to 7), N (8 to 15), Σ (16 to 23), each value's
// least significant word first.
inline constexpr std::size_t kStateWords = 24;

}  // namespace streebog

template <std::size_t kBytes>
struct StreebogTraitsOf {
  static_assert(kBytes == 32 || kBytes == 64);
  using Fields = SingleCountFields<std::uint64_t, streebog::kStateWords, 64>;
  static constexpr std::size_t kDigestSize = kBytes;
  // IV: 0^512 for the 512-bit digest, (00000001)^64 for the 256-bit one; N
  // and Σ start at 0.
  static constexpr std::uint64_t kIv = kBytes == 32 ? 0x0101010101010101 : 0;
  static constexpr std::uint64_t kInitialState[streebog::kStateWords] = {kIv, kIv, kIv, kIv,
                                                                         kIv, kIv, kIv, kIv};
  // h := g_N(h, m), N := N + 512, Σ := Σ + m (RFC 6986 8, stage 2).
  static void Compress(std::uint64_t* state, const std::uint8_t* block);
  // Stage 3: the last `used` bytes (0 to 63) with a 1 bit above them, then
  // g_0 of N and of Σ; the digest is h, or its upper half.
  static void Finish(std::uint64_t* state, std::uint8_t* buffer, std::uint32_t used,
                     std::uint64_t bits, std::uint8_t* digest);
};

struct Streebog256Traits : StreebogTraitsOf<32> {};
struct Streebog512Traits : StreebogTraitsOf<64> {};

class Streebog256Hash final : public HashEngine<Streebog256Traits> {};
inline constexpr auto NewStreebog256Hash = NewHash<Streebog256Hash>;

class Streebog512Hash final : public HashEngine<Streebog512Traits> {};
inline constexpr auto NewStreebog512Hash = NewHash<Streebog512Hash>;

}  // namespace hashes
