// HMAC (RFC 2104) over any digest of the family that has a block size, and the
// key of a keyed run: while one is set (digestsum --hmac-key-file), every
// object that a family row's `create` makes computes the keyed digest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "hashes/DigestSet.h"
#include "platform/Object.h"
#include "platform/SecretBytes.h"

namespace hashes {

// H((K ^ opad) || H((K ^ ipad) || message)), K the key padded with zeros to the
// block size B, or the digest of the key when the key is longer than B. The two
// padded keys are held in SecretBytes; Final ends in Burn, which wipes the
// inner and outer objects, and the destructor wipes the keys.
class HmacHash final : public platform::Object {
 public:
  HmacHash(OwnedHash inner, OwnedHash outer, std::size_t blockSize,
           std::span<const std::uint8_t> key);

  void Init();
  void Update(const void* data, std::uint32_t size);
  void UpdateStr(std::string_view text);
  // Writes DigestSize() bytes to `digest`, then wipes the message state.
  void Final(std::uint8_t* digest);
  void Burn();
  std::size_t DigestSize() const { return inner_.ref.DigestSize(); }

 private:
  OwnedHash inner_, outer_;
  platform::SecretBytes innerKey_, outerKey_;  // K ^ ipad, K ^ opad
};

// An HMAC object on two fresh objects of the digest `inner` and `outer` are of.
OwnedHash NewHmac(OwnedHash inner, OwnedHash outer, std::size_t blockSize,
                  std::span<const std::uint8_t> key);

// The key of a keyed run, or null. Set it before any object is made and keep
// it until the last is gone; SetRunKey with an empty one ends the keyed run
// (and wipes the key).
void SetRunKey(platform::SecretBytes key);
const platform::SecretBytes* RunKey();

namespace family {

template <auto Factory>
OwnedHash CreatePlain() {
  auto hash = Factory();
  HashRef ref(*hash);
  return {std::move(hash), ref};
}

// A row's `create`: the plain digest, or in a keyed run its HMAC. A type with a
// keyed mode of its own (BLAKE3's) gives it as a static
// `OwnedHash NewKeyed(std::span<const std::uint8_t> key)`, which a keyed run
// takes in place of HMAC.
template <class Hash, auto Factory>
OwnedHash Create() {
  if (const platform::SecretBytes* key = RunKey()) {
    const std::span<const std::uint8_t> bytes(key->data(), key->size());
    if constexpr (requires { Hash::NewKeyed(bytes); })
      return Hash::NewKeyed(bytes);
    else
      return NewHmac(CreatePlain<Factory>(), CreatePlain<Factory>(), Hash::kBlockSize, bytes);
  }
  return CreatePlain<Factory>();
}

}  // namespace family

}  // namespace hashes
