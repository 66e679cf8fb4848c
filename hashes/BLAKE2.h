// BLAKE2b and BLAKE2s of RFC 7693, unkeyed, with their full digests (64 and
// 32 bytes): the HAIFA-style chain with a byte counter and a final-block flag,
// the compression F of section 3.2. Their object is the family's: Init, Update,
// UpdateStr, Final and Burn, the pending bytes of a block in `buffer`, wiped by
// Burn and by Final. Unlike the Merkle-Damgard engine, a full buffer waits for
// more input: the last block is compressed with the final flag set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "CpuCompressions.h"  // the target's list: hashes/x86/ or hashes/portable/
#include "hashes/Compression.h"
#include "hashes/HashEngine.h"
#include "platform/Endian.h"
#include "platform/Object.h"
#include "platform/SecureWipe.h"

namespace hashes {

// The state words of a BLAKE2 object: the chain value h[0..7], the byte
// counter t (low word at 8, high at 9) and the flags f (10, 11), so that one
// compression call has everything it needs.
inline constexpr std::size_t kBlake2StateWords = 12;

template <class Word, std::size_t kBlock>
struct Blake2Fields {
  using StateWord = Word;
  static constexpr std::size_t kStateWords = kBlake2StateWords;
  static constexpr std::size_t kBlockSize = kBlock;

  bool initialized{};
  std::uint32_t bufferIndex{};
  Word state[kBlake2StateWords]{};
  std::uint8_t buffer[kBlock]{};
};

// The portable compressions (BLAKE2.cpp). Each first adds the block size to the
// counter, then compresses the block with the flags as they stand.
void Blake2bCompress(std::uint64_t* state, const std::uint8_t* block);
void Blake2sCompress(std::uint32_t* state, const std::uint8_t* block);
// The same over whole blocks of the caller's data, h in registers between them
// (the portable path's `blocks`, Compression.h).
void Blake2bBlocks(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                   std::size_t count);
void Blake2sBlocks(std::uint32_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                   std::size_t count);

// RFC 7693 section 2.6: BLAKE2b's IV is SHA-512's initial value, BLAKE2s's SHA-256's.
struct Blake2bTraits {
  using Fields = Blake2Fields<std::uint64_t, 128>;
  static constexpr std::size_t kDigestSize = 64;
  static constexpr std::uint64_t kIv[8] = {
      0x6A09E667F3BCC908, 0xBB67AE8584CAA73B, 0x3C6EF372FE94F82B, 0xA54FF53A5F1D36F1,
      0x510E527FADE682D1, 0x9B05688C2B3E6C1F, 0x1F83D9ABFB41BD6B, 0x5BE0CD19137E2179};
  static void Compress(std::uint64_t* state, const std::uint8_t* block) {
    Blake2bCompress(state, block);
  }
  static void Blocks(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                     std::size_t count) {
    Blake2bBlocks(state, buffer, data, count);
  }
};

struct Blake2sTraits {
  using Fields = Blake2Fields<std::uint32_t, 64>;
  static constexpr std::size_t kDigestSize = 32;
  static constexpr std::uint32_t kIv[8] = {0x6A09E667, 0xBB67AE85, 0x3C6EF372, 0xA54FF53A,
                                           0x510E527F, 0x9B05688C, 0x1F83D9AB, 0x5BE0CD19};
  static void Compress(std::uint32_t* state, const std::uint8_t* block) {
    Blake2sCompress(state, block);
  }
  static void Blocks(std::uint32_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                     std::size_t count) {
    Blake2sBlocks(state, buffer, data, count);
  }
};

template <class Traits>
class alignas(kHashObjectAlignment) Blake2Engine : public platform::Object, public Traits::Fields {
 public:
  using TraitsType = Traits;
  using Fields = typename Traits::Fields;
  static constexpr std::size_t kBlockSize = Fields::kBlockSize;
  static constexpr std::size_t kDigestSize = Traits::kDigestSize;

  static constexpr auto kCompressions = CompressionList<Traits>();
  static constinit inline CompressionChoice choice{kCompressions};

  // Zero-filled, the padding between the fields too, as a burnt object is.
  Blake2Engine() {
    static_cast<void>(kChosen);
    Burn();
  }
  ~Blake2Engine() override {
    if (this->initialized) Burn();
  }

  // The parameter block of section 2.5 for no key and the full digest: its
  // first word, depth 1, fanout 1, digest length, XORed into the IV.
  void Init() {
    Burn();
    std::memcpy(this->state, Traits::kIv, sizeof Traits::kIv);
    this->state[0] ^= 0x01010000 ^ kDigestSize;
    this->initialized = true;
  }

  void Update(const void* data, std::uint32_t size) {
    auto* in = static_cast<const std::uint8_t*>(data);
    if (size == 0) return;
    // A full buffer goes now: more input follows it.
    if (this->bufferIndex == kBlockSize) Compress();
    const auto space = static_cast<std::uint32_t>(kBlockSize - this->bufferIndex);
    if (size <= space) {
      std::memcpy(this->buffer + this->bufferIndex, in, size);
      this->bufferIndex += size;
      return;
    }
    if (this->bufferIndex > 0) {
      std::memcpy(this->buffer + this->bufferIndex, in, space);
      in += space;
      size -= space;
      Compress();
    }
    // Whole blocks, all but the last byte's: the last block stays for Final.
    const std::size_t count = (size - 1) / kBlockSize;
    if (count > 0) {
      choice.Blocks(this->state, this->buffer, in, count, kBlockSize);
      in += count * kBlockSize;
      size -= static_cast<std::uint32_t>(count * kBlockSize);
    }
    std::memcpy(this->buffer, in, size);
    this->bufferIndex = size;
  }

  void UpdateStr(std::string_view text) {
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    do {
      const std::size_t n = text.size() < kChunk ? text.size() : kChunk;
      Update(text.data(), static_cast<std::uint32_t>(n));
      text.remove_prefix(n);
    } while (!text.empty());
  }

  // The last block, zero-padded, with the counter at the message length and the
  // final flag set; then h[0..7] little-endian, the first kDigestSize bytes.
  void Final(std::uint8_t* digest) {
    // The compression adds a whole block to the counter: take back what the
    // last block lacks of one (modulo 2^(2w), as the counter counts).
    const Word missing = static_cast<Word>(kBlockSize - this->bufferIndex);
    if (this->state[8] < missing) --this->state[9];
    this->state[8] -= missing;
    this->state[10] = ~Word{0};
    choice(this->state, this->buffer);
    for (std::size_t i = 0; i < kDigestSize / sizeof(Word); ++i) {
      platform::StoreLe(digest + i * sizeof(Word), this->state[i]);
    }
    Burn();
  }

  void Burn() { platform::SecureWipe(static_cast<Fields*>(this), sizeof(Fields)); }

 private:
  using Word = typename Fields::StateWord;
  static inline const bool kChosen = choice.Choose();

  void Compress() {
    choice(this->state, this->buffer);
    this->bufferIndex = 0;
    platform::SecureWipe(this->buffer, kBlockSize);
  }
};

class Blake2bHash final : public Blake2Engine<Blake2bTraits> {};
class Blake2sHash final : public Blake2Engine<Blake2sTraits> {};
inline constexpr auto NewBlake2bHash = NewHash<Blake2bHash>;
inline constexpr auto NewBlake2sHash = NewHash<Blake2sHash>;

}  // namespace hashes
