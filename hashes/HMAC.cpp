// HMAC, RFC 2104 section 2; see HMAC.h.
#include "hashes/HMAC.h"

#include <cstring>
#include <memory>
#include <utility>

#include "platform/SecureWipe.h"

namespace hashes {

HmacHash::HmacHash(OwnedHash inner, OwnedHash outer, std::size_t blockSize,
                   std::span<const std::uint8_t> key)
    : inner_(std::move(inner)), outer_(std::move(outer)) {
  platform::SecretBytes padded;
  std::uint8_t* k = padded.Room(blockSize);
  platform::SecureWipe(k, blockSize);
  if (key.size() > blockSize) {
    // A key longer than a block is replaced by its digest (RFC 2104 section 3).
    inner_.ref.Init();
    for (std::size_t at = 0; at < key.size(); at += 1u << 30) {
      const std::size_t n = key.size() - at < (1u << 30) ? key.size() - at : (1u << 30);
      inner_.ref.Update(key.data() + at, static_cast<std::uint32_t>(n));
    }
    inner_.ref.Final(k);
  } else if (!key.empty()) {
    std::memcpy(k, key.data(), key.size());
  }
  padded.Grow(blockSize);
  std::uint8_t* in = innerKey_.Room(blockSize);
  std::uint8_t* out = outerKey_.Room(blockSize);
  for (std::size_t i = 0; i < blockSize; ++i) {
    in[i] = static_cast<std::uint8_t>(k[i] ^ 0x36);
    out[i] = static_cast<std::uint8_t>(k[i] ^ 0x5C);
  }
  innerKey_.Grow(blockSize);
  outerKey_.Grow(blockSize);
}

void HmacHash::Init() {
  inner_.ref.Init();
  inner_.ref.Update(innerKey_.data(), static_cast<std::uint32_t>(innerKey_.size()));
}

void HmacHash::Update(const void* data, std::uint32_t size) {
  inner_.ref.Update(static_cast<const std::uint8_t*>(data), size);
}

void HmacHash::UpdateStr(std::string_view text) {
  inner_.ref.UpdateStr(text);
}

void HmacHash::Final(std::uint8_t* digest) {
  std::uint8_t innerDigest[128];
  const std::size_t size = DigestSize();
  inner_.ref.Final(innerDigest);
  outer_.ref.Init();
  outer_.ref.Update(outerKey_.data(), static_cast<std::uint32_t>(outerKey_.size()));
  outer_.ref.Update(innerDigest, static_cast<std::uint32_t>(size));
  outer_.ref.Final(digest);
  platform::SecureWipe(innerDigest);
}

void HmacHash::Burn() {
  inner_.ref.Burn();
  outer_.ref.Burn();
}

OwnedHash NewHmac(OwnedHash inner, OwnedHash outer, std::size_t blockSize,
                  std::span<const std::uint8_t> key) {
  auto hmac = std::make_unique<HmacHash>(std::move(inner), std::move(outer), blockSize, key);
  HashRef ref(*hmac);
  return {std::move(hmac), ref};
}

namespace {
platform::SecretBytes& RunKeyStore() {
  static platform::SecretBytes key;
  return key;
}
bool runKeySet = false;
}  // namespace

void SetRunKey(platform::SecretBytes key) {
  RunKeyStore() = std::move(key);
  runKeySet = !RunKeyStore().empty();
}

const platform::SecretBytes* RunKey() {
  return runKeySet ? &RunKeyStore() : nullptr;
}

}  // namespace hashes
