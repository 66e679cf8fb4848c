// SHA-3 of FIPS 202: SHA3-224, SHA3-256, SHA3-384 and SHA3-512, one sponge on
// the Keccak-f[1600] permutation (KeccakRounds.h) with the rate 200 − 2·D bytes,
// the domain bits 01 and the pad10*1 padding, the digest the first D bytes of
// the state. Their object is the family's: Init, Update, UpdateStr, Final and
// Burn, the pending bytes of a block in `buffer`, wiped by Burn and by Final.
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

template <std::size_t kRate>
struct SpongeFields {
  using StateWord = std::uint64_t;
  static constexpr std::size_t kStateWords = 25;
  static constexpr std::size_t kBlockSize = kRate;

  bool initialized{};
  std::uint32_t bufferIndex{};
  std::uint64_t state[25]{};  // lane x + 5y; the bytes of each lane little-endian
  std::uint8_t buffer[kRate]{};
};

// The portable absorption of one block (SHA3.cpp), for each rate.
template <std::size_t kRate>
void KeccakAbsorb(std::uint64_t* state, const std::uint8_t* block);
template <std::size_t kRate>
void KeccakAbsorbBlocks(std::uint64_t* state, std::uint8_t* buffer, const std::uint8_t* data,
                        std::size_t count);

template <std::size_t kDigest>
struct Sha3Traits {
  static constexpr std::size_t kRate = 200 - 2 * kDigest;
  using Fields = SpongeFields<kRate>;
  static constexpr std::size_t kDigestSize = kDigest;
  static constexpr std::uint64_t kInitialState[25] = {};
  // One block into the state: its lanes XORed in, then Keccak-f[1600].
  static void Compress(std::uint64_t* state, const std::uint8_t* block) {
    KeccakAbsorb<kRate>(state, block);
  }
};

template <class Traits>
class alignas(kHashObjectAlignment) SpongeEngine : public platform::Object, public Traits::Fields {
 public:
  using TraitsType = Traits;
  using Fields = typename Traits::Fields;
  static constexpr std::size_t kBlockSize = Fields::kBlockSize;
  static constexpr std::size_t kDigestSize = Traits::kDigestSize;

  static constexpr auto kCompressions = CompressionList<Traits>();
  static constinit inline CompressionChoice choice{kCompressions};

  // Zero-filled, the padding between the fields too, as a burnt object is.
  SpongeEngine() {
    static_cast<void>(kChosen);
    Burn();
  }
  ~SpongeEngine() override {
    if (this->initialized) Burn();
  }

  void Init() {
    Burn();
    this->initialized = true;
  }

  void Update(const void* data, std::uint32_t size) {
    auto* in = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const auto space = static_cast<std::uint32_t>(kBlockSize - this->bufferIndex);
      if (size < space) {
        std::memcpy(this->buffer + this->bufferIndex, in, size);
        this->bufferIndex += size;
        return;
      }
      if (space == kBlockSize) {
        const std::size_t count = size / kBlockSize;
        choice.Blocks(this->state, this->buffer, in, count, kBlockSize);
        in += count * kBlockSize;
        size -= static_cast<std::uint32_t>(count * kBlockSize);
        continue;
      }
      std::memcpy(this->buffer + this->bufferIndex, in, space);
      in += space;
      size -= space;
      Compress();
    }
  }

  void UpdateStr(std::string_view text) {
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    do {
      const std::size_t n = text.size() < kChunk ? text.size() : kChunk;
      Update(text.data(), static_cast<std::uint32_t>(n));
      text.remove_prefix(n);
    } while (!text.empty());
  }

  // SHA-3's padding (FIPS 202 B.2): 0x06 after the message, 0x80 in the last
  // byte of the block (0x86 when they meet); then the first D bytes of the state.
  void Final(std::uint8_t* digest) {
    this->buffer[this->bufferIndex] ^= 0x06;
    this->buffer[kBlockSize - 1] ^= 0x80;
    Compress();
    std::uint8_t lane[8];
    for (std::size_t i = 0; i < kDigestSize; i += 8) {
      platform::StoreLe64(lane, this->state[i / 8]);
      std::memcpy(digest + i, lane, kDigestSize - i < 8 ? kDigestSize - i : 8);
    }
    platform::SecureWipe(lane, sizeof lane);
    Burn();
  }

  void Burn() { platform::SecureWipe(static_cast<Fields*>(this), sizeof(Fields)); }

 private:
  static inline const bool kChosen = choice.Choose();

  void Compress() {
    choice(this->state, this->buffer);
    this->bufferIndex = 0;
    platform::SecureWipe(this->buffer, kBlockSize);
  }
};

class Sha3_224Hash final : public SpongeEngine<Sha3Traits<28>> {};
class Sha3_256Hash final : public SpongeEngine<Sha3Traits<32>> {};
class Sha3_384Hash final : public SpongeEngine<Sha3Traits<48>> {};
class Sha3_512Hash final : public SpongeEngine<Sha3Traits<64>> {};
inline constexpr auto NewSha3_224Hash = NewHash<Sha3_224Hash>;
inline constexpr auto NewSha3_256Hash = NewHash<Sha3_256Hash>;
inline constexpr auto NewSha3_384Hash = NewHash<Sha3_384Hash>;
inline constexpr auto NewSha3_512Hash = NewHash<Sha3_512Hash>;

}  // namespace hashes
