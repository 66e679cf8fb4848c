// The ten digests as one family: their names and labels in display order, a
// handle that drives any of them alike, and the sequential road from a byte
// source to their digests (the reference of the parallel road, DigestRoad.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/ByteSource.h"
#include "platform/Object.h"

namespace hashes {

// A non-owning handle on one hash object of any of the ten types.
class HashRef {
 public:
  template <class Hash>
  explicit HashRef(Hash& hash) : object_(&hash), ops_(&kOps<Hash>) {}

  void Init() const { ops_->init(object_); }
  void Update(const std::uint8_t* data, std::uint32_t size) const {
    ops_->update(object_, data, size);
  }
  void UpdateStr(std::string_view text) const { ops_->updateStr(object_, text); }
  void Final(std::uint8_t* digest) const { ops_->final(object_, digest); }
  void Burn() const { ops_->burn(object_); }
  std::size_t DigestSize() const { return ops_->digestSize; }

 private:
  struct Ops {
    void (*init)(void*);
    void (*update)(void*, const std::uint8_t*, std::uint32_t);
    void (*updateStr)(void*, std::string_view);
    void (*final)(void*, std::uint8_t*);
    void (*burn)(void*);
    std::size_t digestSize;
  };
  template <class Hash>
  static constexpr Ops kOps = {
      [](void* h) { static_cast<Hash*>(h)->Init(); },
      [](void* h, const std::uint8_t* d, std::uint32_t n) { static_cast<Hash*>(h)->Update(d, n); },
      [](void* h, std::string_view text) { static_cast<Hash*>(h)->UpdateStr(text); },
      [](void* h, std::uint8_t* out) { static_cast<Hash*>(h)->Final(out); },
      [](void* h) { static_cast<Hash*>(h)->Burn(); },
      Hash::kDigestSize,
  };

  void* object_;
  const Ops* ops_;
};

// A hash object with its owner, as the factories of DigestAlgorithm make them.
struct OwnedHash {
  std::unique_ptr<platform::Object> object;
  HashRef ref;
};

struct DigestAlgorithm {
  std::string_view name;   // command-line name, lowercase: "sha256"
  std::string_view label;  // the window's label: "SHA256"
  std::size_t digestSize;
  OwnedHash (*create)();
};

// Every algorithm, in the window's display order.
std::span<const DigestAlgorithm> DisplayOrder();
// Finds an algorithm by its command-line name, ignoring case; null if unknown.
const DigestAlgorithm* FindAlgorithm(std::string_view name);

using Digest = std::vector<std::uint8_t>;

// Block size of the window's file reads.
inline constexpr std::size_t kFileBlockSize = 4096;

// The sequential road, on the caller's thread alone (the parallel one is
// DigestOnRoad, DigestRoad.h). Init on every hash; then, until a read returns 0
// bytes, each block read from `source` goes to every hash in turn; then the source is closed and
// Final on each hash writes digests[i]. On a read or close failure every hash is burnt, `digests`
// is left empty and the error is returned. The read buffer is wiped.
std::error_code DigestSource(platform::ByteSource& source, std::span<const HashRef> hashes,
                             std::vector<Digest>& digests, std::size_t blockSize = kFileBlockSize);

// Two uppercase hexadecimal digits per byte, in array order, no separators.
// Inline, so that a program using it alone (Cloakpad) links no digest it does not use.
inline std::string DigestToHex(const std::uint8_t* digest, std::size_t size) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    text.push_back(kDigits[digest[i] >> 4]);
    text.push_back(kDigits[digest[i] & 0x0F]);
  }
  return text;
}
inline std::string DigestToHex(const Digest& digest) {
  return DigestToHex(digest.data(), digest.size());
}

}  // namespace hashes
