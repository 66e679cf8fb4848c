// BLAKE3's ways of hashing many inputs side by side: the portable loop first
// (BLAKE3.cpp), then the SIMD ones of the target's folder (hashes/x86/), each
// running one input per vector lane. A path of the list is chosen at start-up
// with the other digests' compressions (Compression.h); BLAKE3.h owns the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace hashes {

// The flags of the compression's last word (BLAKE3, section 2.1).
namespace blake3 {
inline constexpr std::uint32_t kChunkStart = 1u << 0;
inline constexpr std::uint32_t kChunkEnd = 1u << 1;
inline constexpr std::uint32_t kParent = 1u << 2;
inline constexpr std::uint32_t kRoot = 1u << 3;
inline constexpr std::uint32_t kKeyedHash = 1u << 4;

inline constexpr std::size_t kBlockLen = 64;
inline constexpr std::size_t kChunkLen = 1024;
inline constexpr std::size_t kBlocksPerChunk = kChunkLen / kBlockLen;

// The IV: SHA-256's initial hash value.
inline constexpr std::uint32_t kIv[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                         0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};

// The message word schedule of round r: the permutation applied r times.
inline constexpr std::uint8_t kPermutation[16] = {2, 6,  3,  10, 7, 0,  4,  13,
                                                  1, 11, 12, 5,  9, 14, 15, 8};
struct Schedule {
  std::uint8_t word[7][16];
};
constexpr Schedule MakeSchedule() {
  Schedule s{};
  for (int i = 0; i < 16; ++i) s.word[0][i] = static_cast<std::uint8_t>(i);
  for (int r = 1; r < 7; ++r) {
    for (int i = 0; i < 16; ++i) s.word[r][i] = s.word[r - 1][kPermutation[i]];
  }
  return s;
}
inline constexpr Schedule kSchedule = MakeSchedule();

// `count` inputs, input i at data + i * stride, each `blocks` whole blocks of
// 64 bytes, each through the compression from `key` block after block, into
// its 32-byte chaining value at out + 32 * i. Input i has the counter
// counter + i when `countUp` (chunks), else counter (parents); every block has
// `flags`, the first also `flagsStart` and the last also `flagsEnd`.
struct ManyJob {
  const std::uint8_t* data;
  std::size_t stride;
  std::size_t count;
  std::size_t blocks;
  const std::uint32_t* key;
  std::uint64_t counter;
  bool countUp;
  std::uint32_t flags;
  std::uint32_t flagsStart;
  std::uint32_t flagsEnd;
  std::uint8_t* out;
};
using HashManyFn = void (*)(const ManyJob& job);

// The portable one, also the SIMD paths' way with inputs left over (BLAKE3.cpp).
void HashManyPortable(const ManyJob& job);
// One compression in the form of the path lists (Compression.h): state[0..7]
// the chaining value in and out, state[8], state[9] the counter's low and high
// word, state[10] the block's length, state[11] the flags.
void CompressOne(void* state, const std::uint8_t* block);

// The job's inputs from `first` on, `count` of them.
inline ManyJob Part(const ManyJob& job, std::size_t first, std::size_t count) {
  ManyJob part = job;
  part.data += first * job.stride;
  part.count = count;
  if (job.countUp) part.counter += first;
  part.out += 32 * first;
  return part;
}

}  // namespace blake3

struct Blake3Traits;

// The SIMD paths of the target, in the order of its Compression list for
// Blake3Traits: none unless the target's folder lists some.
template <class Traits>
inline constexpr std::span<const blake3::HashManyFn> kCpuLanes = {};

}  // namespace hashes
