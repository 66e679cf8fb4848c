// BLAKE3 (O'Connor, Aumasson, Neves, Wilcox-O'Hearn, "BLAKE3: one function,
// fast everywhere", 2020), its default 256-bit output, plain and keyed.
//
// BLAKE3 is not a Merkle-Damgard hash: the message is cut into chunks of 1024
// bytes, each hashed on its own (16 blocks of 64 bytes chained through the
// compression, the chunk's counter in every block), and the chunks' chaining
// values are the leaves of a binary tree whose parents compress two children
// at a time; the root's compression gives the digest. It has no padding and no
// length field, so the block engine of HashEngine.h does not fit: this object
// keeps the house's model (New, Init, Update, UpdateStr, Final that ends in
// Burn, Burn that zeroes every field, a release that burns an active object)
// over fields of its own: the chunk in progress (its chaining value, the block
// waiting in `buffer`, the blocks compressed) and a stack of the subtrees
// finished so far, one per 1 bit of the number of chunks done, largest first.
// A chunk that is complete and followed by more input joins the stack, merging
// with the subtree on top as long as the count of chunks done has a trailing
// zero; the last chunk and the stack's entries are merged at Final, the last
// compression marked ROOT. Whole chunks in the caller's data go many at once
// through the chosen path (Blake3Lanes.h: 4, 8 or 16 in vector lanes) and,
// given a Fanout (UpdateWide), as aligned subtrees of 2^k chunks on several
// threads, merged in order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "CpuCompressions.h"  // the target's list: hashes/x86/ or hashes/portable/
#include "hashes/Blake3Lanes.h"
#include "hashes/Compression.h"
#include "hashes/DigestSet.h"
#include "hashes/Fanout.h"
#include "platform/Object.h"
#include "platform/SecretBytes.h"

namespace hashes {

// The tag of BLAKE3's path list (kCpuCompressions, kCpuLanes).
struct Blake3Traits {};

namespace blake3 {
struct Subtree;
// The path list: the portable lanes first, then the target's.
constexpr auto PathList() {
  constexpr std::span<const Compression> cpu = kCpuCompressions<Blake3Traits>;
  std::array<Compression, 1 + cpu.size()> list{};
  list[0] = {"portable", AlwaysAvailable, CompressOne};
  for (std::size_t i = 0; i < cpu.size(); ++i) list[1 + i] = cpu[i];
  return list;
}
}  // namespace blake3

// The fields, in one block that Burn zeroes.
struct Blake3Fields {
  bool initialized{};
  std::uint32_t flags{};         // 0, or KEYED_HASH in the keyed mode
  std::uint32_t key[8]{};        // the IV, or the key's words
  std::uint64_t chunkCounter{};  // the number of the chunk in progress
  std::uint32_t cv[8]{};         // its chaining value after the blocks compressed
  std::uint32_t blocksCompressed{};
  std::uint32_t bufferIndex{};  // bytes in `buffer`, 64 at most (the last block waits)
  std::uint8_t buffer[blake3::kBlockLen]{};
  std::uint32_t stackSize{};
  // 2^54 chunks of 1024 bytes are 2^64 bytes: no message has more entries.
  std::uint32_t stack[54][8]{};
};

class alignas(64) Blake3Hash final : public platform::Object, public Blake3Fields {
 public:
  using Fields = Blake3Fields;
  static constexpr std::size_t kBlockSize = blake3::kBlockLen;
  static constexpr std::size_t kDigestSize = 32;
  static constexpr std::size_t kKeySize = 32;

  // The paths: portable first, then the target's SIMD ones; the lanes of the
  // chosen one hash the whole chunks (Blake3Lanes.h).
  static constexpr auto kCompressions = blake3::PathList();
  static constinit inline CompressionChoice choice{kCompressions};

  // Zero-filled, the padding between the fields too.
  Blake3Hash() {
    static_cast<void>(kChosen);
    Burn();
  }
  ~Blake3Hash() override {
    if (initialized) Burn();
  }

  // The plain hash: the IV as the key words.
  void Init();
  // The keyed mode: `key` is 32 bytes, read as eight little-endian words; the
  // caller wipes its copy. The object holds it until Final or Burn.
  void InitKeyed(const std::uint8_t* key);
  void Update(const void* data, std::uint32_t size);
  void UpdateStr(std::string_view text);
  // Update with the whole chunks spread over `fanout`'s threads.
  void UpdateWide(const std::uint8_t* data, std::size_t size, const Fanout& fanout);
  // Update with the next `size` bytes of `reader`, whose whole chunks are read
  // and hashed by the fanout's threads, 128 KiB at a time into a buffer on
  // each one's stack. False when a read failed: the message is then lost
  // (Burn or Init).
  bool UpdateFrom(std::uint64_t size, const SpanReader& reader, const Fanout& fanout);
  // Writes exactly 32 bytes to `digest`, then wipes the object.
  void Final(std::uint8_t* digest);
  void Burn();

  // The keyed run's object (HMAC.h): a Blake3KeyedHash on `key`, which must be
  // kKeySize bytes (digestsum refuses other key files for blake3).
  static OwnedHash NewKeyed(std::span<const std::uint8_t> key);

 private:
  static inline const bool kChosen = choice.Choose();

  void Absorb(const std::uint8_t* data, std::size_t size, const Fanout* fanout);
  void Start(const std::uint32_t* keyWords, std::uint32_t flags);
  void FinishChunk();
  void PushSubtree(const std::uint32_t* cv, unsigned level, std::uint64_t chunksAfter);
  void WholeChunks(const std::uint8_t* data, std::uint64_t count, const Fanout* fanout);
  bool Read(const SpanReader& reader, std::uint64_t& at, std::size_t size);
  void Merge(std::vector<blake3::Subtree>& subtrees);
};

inline constexpr auto NewBlake3Hash = [] { return std::make_unique<Blake3Hash>(); };

// BLAKE3's keyed mode as a hash of its own, for the road, which starts every
// hash with Init: Init starts the keyed hash with the key it holds (in
// SecretBytes, wiped with the object); the rest is the plain object's.
class Blake3KeyedHash final : public platform::Object {
 public:
  static constexpr std::size_t kBlockSize = Blake3Hash::kBlockSize;
  static constexpr std::size_t kDigestSize = Blake3Hash::kDigestSize;

  explicit Blake3KeyedHash(std::span<const std::uint8_t> key);

  void Init() { hash_.InitKeyed(key_.data()); }
  void Update(const void* data, std::uint32_t size) { hash_.Update(data, size); }
  void UpdateStr(std::string_view text) { hash_.UpdateStr(text); }
  void UpdateWide(const std::uint8_t* data, std::size_t size, const Fanout& fanout) {
    hash_.UpdateWide(data, size, fanout);
  }
  bool UpdateFrom(std::uint64_t size, const SpanReader& reader, const Fanout& fanout) {
    return hash_.UpdateFrom(size, reader, fanout);
  }
  void Final(std::uint8_t* digest) { hash_.Final(digest); }
  void Burn() { hash_.Burn(); }

 private:
  Blake3Hash hash_;
  platform::SecretBytes key_;
};

namespace blake3 {
// The compression's first eight output words (the chaining value).
void Compress(const std::uint32_t* cv, const std::uint8_t* block, std::uint64_t counter,
              std::uint32_t blockLen, std::uint32_t flags, std::uint32_t* out);
// The path list's lanes, in the same order as Blake3Hash::kCompressions.
HashManyFn Lanes(std::size_t path);
}  // namespace blake3

}  // namespace hashes
