// The ten digests as one family: their names and labels in display order, a
// handle that drives any of them alike, and the sequential road from a byte
// source to their digests (the reference of the parallel road, road/DigestRoad.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "hashes/Compression.h"
#include "platform/ByteSource.h"
#include "platform/Hex.h"
#include "platform/Object.h"

namespace hashes {

// The operations of one hash type, on an object of that type.
struct HashOps {
  void (*init)(void*);
  void (*update)(void*, const std::uint8_t*, std::uint32_t);
  void (*updateStr)(void*, std::string_view);
  void (*final)(void*, std::uint8_t*);
  void (*burn)(void*);
  // For the fused compressions (Fused.h): the type's choice of compression,
  // the bytes waiting in the buffer, the bit count advanced by whole blocks
  // absorbed beside it, and the state words and buffer they go into.
  const CompressionChoice* choice;
  std::uint32_t (*pending)(const void*);
  void (*countBytes)(void*, std::uint32_t);
  void* (*state)(void*);
  std::uint8_t* (*buffer)(void*);
};

namespace detail {
// The type's choice of compressions; null for a type off the engine (a test's).
template <class Hash>
constexpr const CompressionChoice* ChoiceOf() {
  if constexpr (requires { Hash::choice; })
    return &Hash::choice;
  else
    return nullptr;
}
// Whether a fused compression can drive the type: the buffered block engine's
// bit count and buffer (HashEngine.h); the sponge and BLAKE2 rows have none.
template <class Hash>
inline constexpr bool kFusable = requires(Hash& hash) {
  hash.Pending();
  hash.CountBytes(std::uint32_t{});
};
}  // namespace detail

template <class Hash>
inline constexpr HashOps kHashOps = {
    [](void* h) { static_cast<Hash*>(h)->Init(); },
    [](void* h, const std::uint8_t* d, std::uint32_t n) { static_cast<Hash*>(h)->Update(d, n); },
    [](void* h, std::string_view text) { static_cast<Hash*>(h)->UpdateStr(text); },
    [](void* h, std::uint8_t* out) { static_cast<Hash*>(h)->Final(out); },
    [](void* h) { static_cast<Hash*>(h)->Burn(); },
    detail::ChoiceOf<Hash>(),
    [](const void* h) -> std::uint32_t {
      if constexpr (detail::kFusable<Hash>)
        return static_cast<const Hash*>(h)->Pending();
      else
        return 0;
    },
    [](void* h, std::uint32_t n) {
      if constexpr (detail::kFusable<Hash>) static_cast<Hash*>(h)->CountBytes(n);
    },
    [](void* h) -> void* {
      if constexpr (detail::kFusable<Hash>)
        return static_cast<Hash*>(h)->state;
      else
        return nullptr;
    },
    [](void* h) -> std::uint8_t* {
      if constexpr (detail::kFusable<Hash>)
        return static_cast<Hash*>(h)->buffer;
      else
        return nullptr;
    },
};

// A non-owning handle on one hash object of any type of the family (or an HMAC on one).
class HashRef {
 public:
  template <class Hash>
  explicit HashRef(Hash& hash)
      : object_(&hash), ops_(&kHashOps<Hash>), digestSize_(DigestSizeOf(hash)) {}

  void Init() const { ops_->init(object_); }
  void Update(const std::uint8_t* data, std::uint32_t size) const {
    ops_->update(object_, data, size);
  }
  void UpdateStr(std::string_view text) const { ops_->updateStr(object_, text); }
  void Final(std::uint8_t* digest) const { ops_->final(object_, digest); }
  void Burn() const { ops_->burn(object_); }
  std::size_t DigestSize() const { return digestSize_; }
  // Its type's compressions (null off the engine); the object's fields that a
  // fused compression uses.
  const CompressionChoice* Choice() const { return ops_->choice; }
  std::uint32_t Pending() const { return ops_->pending(object_); }
  void CountBytes(std::uint32_t size) const { ops_->countBytes(object_, size); }
  void* State() const { return ops_->state(object_); }
  std::uint8_t* Buffer() const { return ops_->buffer(object_); }

 private:
  // The type's digest size, or the object's where only it knows (HMAC's, HMAC.h).
  template <class Hash>
  static std::size_t DigestSizeOf(const Hash& hash) {
    if constexpr (requires { Hash::kDigestSize; })
      return Hash::kDigestSize;
    else
      return hash.DigestSize();
  }

  void* object_;
  const HashOps* ops_;
  std::size_t digestSize_;
};

// A hash object with its owner, as the factories of DigestAlgorithm make them.
struct OwnedHash {
  std::unique_ptr<platform::Object> object;
  HashRef ref;
};

// Words separated by single spaces, read one by one: a list that a constant
// table can hold in one literal.
class WordList {
 public:
  constexpr WordList() = default;
  constexpr WordList(const char* words) : words_(words) {}  // NOLINT: a literal reads as a list

  class Iterator {
   public:
    constexpr explicit Iterator(std::string_view rest) : rest_(rest) {}
    constexpr std::string_view operator*() const { return rest_.substr(0, rest_.find(' ')); }
    constexpr Iterator& operator++() {
      const auto space = rest_.find(' ');
      rest_ = space == std::string_view::npos ? std::string_view() : rest_.substr(space + 1);
      return *this;
    }
    constexpr bool operator==(const Iterator& other) const {
      return rest_.size() == other.rest_.size();
    }

   private:
    std::string_view rest_;
  };
  constexpr Iterator begin() const { return Iterator(words_); }
  constexpr Iterator end() const { return Iterator({}); }
  constexpr bool empty() const { return words_.empty(); }

 private:
  std::string_view words_;
};

// Everything the programs ask of one algorithm of the family. The rows are in
// hashes/Family.h, one per algorithm; DisplayOrder() lists them.
struct DigestAlgorithm {
  // Written in its row:
  std::string_view name = {};   // command-line name, lowercase: "sha256"
  std::string_view label = {};  // the window's label and the BSD tag written: "SHA256"
  // The BSD tags that name it in this and other tools' checksum lists. They are
  // compared in uppercase without '-', '_', '/' and ',': "SHA-256" is "SHA256".
  WordList tags = {};
  // Whether an untagged checksum line with its digest length is read as it when
  // other algorithms have that length too: what md5sum, sha1sum, sha224sum and
  // sha256sum write. The others of a length are tried in display order.
  bool defaultForLength = false;
  // Names of checksum list files that hold its digests, as rhash guesses the
  // algorithm of a list from its name ("*.sha256", "SHA256SUMS").
  WordList listNames = {};
  // Relative cost in nanoseconds per byte of a long message, measured with
  // bench/hash_bench (16 MiB, release build, AMD EPYC): for sharing out work
  // between threads, not a promise of speed.
  double nsPerByte = 0;
  // Past the first ten: offered by name (and by "-a all") but not among the
  // digests that digestsum prints without -a and Digestpad shows by default.
  bool extra = false;

  // From its type:
  std::size_t digestSize = 0;
  std::size_t blockSize = 0;
  const HashOps* ops = nullptr;
  OwnedHash (*create)() = nullptr;
  // Its compressions, the portable one first, and the choice among them, which
  // its type's engine owns (HashEngine.h, Compression.h).
  CompressionChoice* choice = nullptr;
};

// Every algorithm, in the window's display order.
std::span<const DigestAlgorithm> DisplayOrder();
// The first ten of DisplayOrder(), the rows that are not `extra`: what digestsum
// computes without -a and the window shows by default.
std::span<const DigestAlgorithm> DefaultSet();
// Finds an algorithm by its command-line name, ignoring case; null if unknown.
const DigestAlgorithm* FindAlgorithm(std::string_view name);
// "md4=portable sha1=sha-ni ...": the chosen compression of every digest, in
// display order.
std::string ChosenPathsText();

using Digest = std::vector<std::uint8_t>;

// Block size of the window's file reads.
inline constexpr std::size_t kFileBlockSize = 4096;

// The sequential road, on the caller's thread alone (the parallel one is
// DigestOnRoad, road/DigestRoad.h). Init on every hash; then, until a read returns 0
// bytes, each block read from `source` goes to every hash in turn; then the source is closed and
// Final on each hash writes digests[i]. On a read or close failure every hash is burnt, `digests`
// is left empty and the error is returned. The read buffer is wiped.
std::error_code DigestSource(platform::ByteSource& source, std::span<const HashRef> hashes,
                             std::vector<Digest>& digests, std::size_t blockSize = kFileBlockSize);

// The end of either road: closes the source; then, after an error (the one given,
// or the close's), burns every hash and returns it, or else Final on each hash
// into digests[i].
std::error_code EndOfRoad(platform::ByteSource& source, std::span<const HashRef> hashes,
                          std::vector<Digest>& digests, std::error_code error);

// Two uppercase hexadecimal digits per byte, in array order, no separators.
// Inline, so that a program using it alone (Cloakpad) links no digest it does not use.
inline std::string DigestToHex(const std::uint8_t* digest, std::size_t size) {
  return platform::ToHex(digest, size);
}
inline std::string DigestToHex(const Digest& digest) {
  return DigestToHex(digest.data(), digest.size());
}

}  // namespace hashes
