// The buffered block engine shared by the ten digests: buffering, bit counting,
// padding with a marker and a length field, output in a stated byte order, and
// wiping; the compressions of each type and the choice among them. Each
// algorithm supplies a traits type with its field layout, initial state,
// padding parameters (or a finish of its own) and portable compression function.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <type_traits>

#include "CpuCompressions.h"  // the target's list: hashes/x86/ or hashes/portable/
#include "hashes/Compression.h"
#include "platform/Endian.h"
#include "platform/Object.h"
#include "platform/SecureWipe.h"

namespace hashes {

// Byte order of the message words, the length field and the digest.
enum class ByteOrder { kLittle, kBig };

// The three field layouts of the ten types. Field names and their order are
// part of each type's description, so they are fixed here and not reordered.

// MD4, MD5, HAVAL: the bit count (two 32-bit halves) first, `initialized` last.
template <class Word, std::size_t kWords, std::size_t kBlock>
struct CountFirstFields {
  using StateWord = Word;
  using CountHalf = std::uint32_t;
  static constexpr std::size_t kStateWords = kWords;
  static constexpr std::size_t kBlockSize = kBlock;

  std::uint32_t bitCountHi{};
  std::uint32_t bitCountLo{};
  std::uint32_t bufferIndex{};
  Word state[kWords]{};
  std::uint8_t buffer[kBlock]{};
  bool initialized{};
};

// RIPEMD-128/160, SHA-1, SHA-256 (32-bit halves) and SHA-384/512 (64-bit
// halves of a 128-bit count): `initialized` first.
template <class Half, class Word, std::size_t kWords, std::size_t kBlock>
struct FlagFirstFields {
  using StateWord = Word;
  using CountHalf = Half;
  static constexpr std::size_t kStateWords = kWords;
  static constexpr std::size_t kBlockSize = kBlock;

  bool initialized{};
  Half bitCountHi{};
  Half bitCountLo{};
  std::uint32_t bufferIndex{};
  Word state[kWords]{};
  std::uint8_t buffer[kBlock]{};
};

// Tiger: one 64-bit count.
template <class Word, std::size_t kWords, std::size_t kBlock>
struct SingleCountFields {
  using StateWord = Word;
  static constexpr std::size_t kStateWords = kWords;
  static constexpr std::size_t kBlockSize = kBlock;

  bool initialized{};
  std::uint64_t bitCount{};
  std::uint32_t bufferIndex{};
  Word state[kWords]{};
  std::uint8_t buffer[kBlock]{};
};

// One of the three layouts above: the state, the buffer, its index, the flag,
// and either one 64-bit count or two halves.
template <class F>
concept HashFields = requires(F fields) {
  typename F::StateWord;
  requires std::unsigned_integral<typename F::StateWord>;
  { F::kStateWords } -> std::convertible_to<std::size_t>;
  { F::kBlockSize } -> std::convertible_to<std::size_t>;
  requires std::same_as<decltype(fields.state), typename F::StateWord[F::kStateWords]>;
  requires std::same_as<decltype(fields.buffer), std::uint8_t[F::kBlockSize]>;
  requires std::same_as<decltype(fields.bufferIndex), std::uint32_t>;
  requires std::same_as<decltype(fields.initialized), bool>;
  requires requires {
    requires std::same_as<decltype(fields.bitCount), std::uint64_t>;
  } || requires {
    typename F::CountHalf;
    requires std::same_as<decltype(fields.bitCountHi), typename F::CountHalf>;
    requires std::same_as<decltype(fields.bitCountLo), typename F::CountHalf>;
  };
};

namespace traits {

template <class T>
using Word = typename T::Fields::StateWord;

template <class T>
using StateArray = Word<T>[T::Fields::kStateWords];

template <class T>
concept Sizes = requires {
  { T::kMarker } -> std::convertible_to<std::uint8_t>;
  { T::kByteOrder } -> std::convertible_to<ByteOrder>;
  { T::kDigestSize } -> std::convertible_to<std::size_t>;
  requires T::kDigestSize % sizeof(Word<T>) == 0;
  requires T::kDigestSize <= sizeof(StateArray<T>);
};

template <class T>
concept InitialState = requires {
  requires std::same_as<std::remove_cv_t<decltype(T::kInitialState)>, StateArray<T>>;
};

template <class T>
concept Compresses = requires(Word<T>* state, const std::uint8_t* block) {
  T::Compress(state, block);
};

// Traits that end a message their own way, in place of the marker and the
// length field: GOST R 34.11-94 and Streebog, whose state also carries a
// checksum of the blocks (and Streebog's block counter), finish with blocks of
// their own. `Finish` gets the state, the buffer with `used` bytes of the last
// block (zero behind them), the message length in bits and the caller's array
// for the kDigestSize bytes of the digest; the engine then burns the object.
template <class T>
concept OwnFinish = requires(Word<T>* state, std::uint8_t* buffer, std::uint32_t used,
                             std::uint64_t bits, std::uint8_t* digest) {
  { T::kDigestSize } -> std::convertible_to<std::size_t>;
  T::Finish(state, buffer, used, bits, digest);
};

template <class T>
concept Tail = requires {
  { T::kTail.size() } -> std::convertible_to<std::size_t>;
  { T::kTail.data() } -> std::convertible_to<const std::uint8_t*>;
};

}  // namespace traits

// What an algorithm tells the engine: its field layout, the first padding byte,
// the byte order of its length field and digest, the digest size (a whole
// number of state words), its initial state, and its portable compression,
// which absorbs one full block into the state and wipes its own working copy of
// the block (the engine runs it, or one on a CPU extension: Compression.h).
// Optionally `kTail`: bytes written just before the length field (HAVAL's
// version, passes and output size).
// Or, in place of the marker, the byte order and the tail, its own `Finish`
// (traits::OwnFinish).
template <class T>
concept HashTraits = HashFields<typename T::Fields> && traits::InitialState<T> &&
    traits::Compresses<T> &&
    ((traits::Sizes<T> && (!requires { T::kTail; } || traits::Tail<T>)) || traits::OwnFinish<T>);

// Each hash object starts on a cache line of its own and fills whole lines, so
// that hashes absorbing the same file on neighbouring cores never share a line:
// two objects that malloc had placed side by side made RIPEMD-128 and RIPEMD-160
// half again slower on the parallel road, their state lines bouncing between
// cores at every compression.
inline constexpr std::size_t kHashObjectAlignment = 64;

template <HashTraits Traits>
class alignas(kHashObjectAlignment) HashEngine : public platform::Object, public Traits::Fields {
 public:
  using TraitsType = Traits;
  using Fields = typename Traits::Fields;

 private:
  using Word = typename Fields::StateWord;

  static constexpr bool kSingleCount = requires(Fields f) { f.bitCount; };
  static constexpr bool kOwnFinish = traits::OwnFinish<Traits>;
  static_assert(!kOwnFinish || kSingleCount, "an own Finish takes the single 64-bit count");
  static constexpr std::size_t LengthFieldSize() {
    if constexpr (kOwnFinish)
      return 0;
    else if constexpr (kSingleCount)
      return 8;
    else
      return 2 * sizeof(typename Fields::CountHalf);
  }
  static constexpr std::size_t TailSize() {
    if constexpr (requires { Traits::kTail; })
      return Traits::kTail.size();
    else
      return 0;
  }

 public:
  static constexpr std::size_t kBlockSize = Fields::kBlockSize;
  static constexpr std::size_t kDigestSize = Traits::kDigestSize;
  // Index of the first trailer byte: a final block whose marker lands here or
  // later has no room for the trailer and is compressed on its own (the block
  // size for traits with their own Finish, which have no trailer).
  static constexpr std::size_t kLengthAt = kBlockSize - LengthFieldSize() - TailSize();

  // This type's compressions, its traits' Compress first, and the choice among
  // them, which every object of the type runs (Compression.h).
  static constexpr auto kCompressions = CompressionList<Traits>();
  static constinit inline CompressionChoice choice{kCompressions};

  // Naming kChosen here has the start-up choice made in every program that
  // makes objects of this type.
  HashEngine() { static_cast<void>(kChosen); }
  // An object released in the middle of a message is wiped first.
  ~HashEngine() override {
    if (this->initialized) Burn();
  }

  void Init() {
    Burn();
    std::memcpy(this->state, Traits::kInitialState, sizeof(this->state));
    this->initialized = true;
  }

  void Update(const void* data, std::uint32_t size) {
    AddToBitCount(size);
    auto* in = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const auto space = static_cast<std::uint32_t>(kBlockSize - this->bufferIndex);
      if (size < space) {
        std::memcpy(this->buffer + this->bufferIndex, in, size);
        this->bufferIndex += size;
        return;
      }
      if (space == kBlockSize) {
        // Whole blocks, each still copied into the buffer and compressed from
        // there; a compression that can keeps the state in registers meanwhile.
        const auto bytes = static_cast<std::uint32_t>(size - size % kBlockSize);
        choice.Blocks(this->state, this->buffer, in, bytes / kBlockSize, kBlockSize);
        in += bytes;
        size -= bytes;
        continue;
      }
      std::memcpy(this->buffer + this->bufferIndex, in, space);
      in += space;
      size -= space;
      Compress();
    }
  }

  // The string's bytes as stored: 8-bit text, no terminator, no length prefix.
  void UpdateStr(std::string_view text) {
    constexpr std::size_t kChunk = std::size_t{1} << 30;
    do {
      const std::size_t n = text.size() < kChunk ? text.size() : kChunk;
      Update(text.data(), static_cast<std::uint32_t>(n));
      text.remove_prefix(n);
    } while (!text.empty());
  }

  // Writes exactly kDigestSize bytes to `digest`, then wipes the object.
  void Final(std::uint8_t* digest) {
    if constexpr (kOwnFinish) {
      Traits::Finish(this->state, this->buffer, this->bufferIndex, this->bitCount, digest);
    } else {
      // The bytes behind bufferIndex are zero already: Update never leaves
      // anything there, so the padding needs no zeros of its own.
      this->buffer[this->bufferIndex] = Traits::kMarker;
      if (this->bufferIndex >= kLengthAt) Compress();
      if constexpr (TailSize() > 0) {
        std::memcpy(this->buffer + kLengthAt, Traits::kTail.data(), TailSize());
      }
      WriteLengthField(this->buffer + kBlockSize - LengthFieldSize());
      Compress();
      for (std::size_t i = 0; i < kDigestSize / sizeof(Word); ++i) {
        Store(digest + i * sizeof(Word), this->state[i]);
      }
    }
    Burn();
  }

  // For a fused compression (Fused.h), which absorbs whole blocks into this
  // object's state and buffer beside another object's: the bytes waiting in
  // the buffer, and the bytes it absorbed added to the bit count.
  std::uint32_t Pending() const { return this->bufferIndex; }
  void CountBytes(std::uint32_t size) { AddToBitCount(size); }

  // Zeroes every field: the count, bufferIndex, buffer, state and initialized.
  void Burn() { platform::SecureWipe(static_cast<Fields*>(this), sizeof(Fields)); }

 private:
  static inline const bool kChosen = choice.Choose();

  static void Store(std::uint8_t* out, auto word) {
    if constexpr (Traits::kByteOrder == ByteOrder::kBig)
      platform::StoreBe(out, word);
    else
      platform::StoreLe(out, word);
  }

  void AddToBitCount(std::uint32_t size) {
    if constexpr (kSingleCount) {
      this->bitCount += std::uint64_t{size} << 3;
    } else {
      using Half = typename Fields::CountHalf;
      const Half bits = static_cast<Half>(Half{size} << 3);
      if constexpr (sizeof(Half) == 4) this->bitCountHi += size >> 29;
      this->bitCountLo += bits;
      if (this->bitCountLo < bits) ++this->bitCountHi;
    }
  }

  // The message length in bits: little-endian types put the low half first,
  // big-endian types the high half, each half in the type's byte order.
  void WriteLengthField(std::uint8_t* out) const {
    if constexpr (kSingleCount) {
      Store(out, this->bitCount);
    } else {
      constexpr std::size_t kHalf = sizeof(typename Fields::CountHalf);
      const bool big = Traits::kByteOrder == ByteOrder::kBig;
      Store(out, big ? this->bitCountHi : this->bitCountLo);
      Store(out + kHalf, big ? this->bitCountLo : this->bitCountHi);
    }
  }

  // Absorbs the full buffer and leaves it empty and zeroed.
  void Compress() {
    choice(this->state, this->buffer);
    this->bufferIndex = 0;
    platform::SecureWipe(this->buffer, kBlockSize);
  }
};

// The factory of every hash type: a new object, all fields zero, not initialised.
// The fields' initialisers leave the padding between them as the allocator
// handed it over; Burn zeroes every byte of them, so the object is zero-filled.
template <class Hash>
std::unique_ptr<Hash> NewHash() {
  auto hash = std::make_unique<Hash>();
  hash->Burn();
  return hash;
}

}  // namespace hashes
