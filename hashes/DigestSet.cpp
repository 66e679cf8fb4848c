#include "hashes/DigestSet.h"

#include <array>

#include "hashes/HAVAL.h"
#include "hashes/MD4.h"
#include "hashes/MD5.h"
#include "hashes/RMD128.h"
#include "hashes/RMD160.h"
#include "hashes/SHA1.h"
#include "hashes/SHA256.h"
#include "hashes/SHA384.h"
#include "hashes/SHA512.h"
#include "hashes/TIGER.h"
#include "platform/SecureWipe.h"

namespace hashes {
namespace {

template <auto Factory>
OwnedHash Create() {
  auto hash = Factory();
  HashRef ref(*hash);
  return {std::move(hash), ref};
}

template <class Hash, auto Factory>
constexpr DigestAlgorithm Entry(std::string_view name, std::string_view label) {
  return {name, label, Hash::kDigestSize, &Create<Factory>};
}

constexpr std::array kDisplayOrder = {
    Entry<HavalHash, NewHavalHash>("haval", "HAVAL"),
    Entry<Md4Hash, NewMd4Hash>("md4", "MD4"),
    Entry<Md5Hash, NewMd5Hash>("md5", "MD5"),
    Entry<Ripemd128Hash, NewRipemd128Hash>("ripemd128", "RipeMD128"),
    Entry<Ripemd160Hash, NewRipemd160Hash>("ripemd160", "RipeMD160"),
    Entry<Sha1Hash, NewSha1Hash>("sha1", "SHA1"),
    Entry<Sha256Hash, NewSha256Hash>("sha256", "SHA256"),
    Entry<Sha384Hash, NewSha384Hash>("sha384", "SHA384"),
    Entry<Sha512Hash, NewSha512Hash>("sha512", "SHA512"),
    Entry<TigerHash, NewTigerHash>("tiger", "TIGER"),
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const DigestAlgorithm> DisplayOrder() {
  return kDisplayOrder;
}

const DigestAlgorithm* FindAlgorithm(std::string_view name) {
  for (const auto& algorithm : kDisplayOrder) {
    if (EqualsIgnoringCase(algorithm.name, name)) return &algorithm;
  }
  return nullptr;
}

std::error_code DigestSource(platform::ByteSource& source, std::span<const HashRef> hashes,
                             std::vector<Digest>& digests, std::size_t blockSize) {
  digests.clear();
  for (const auto& hash : hashes) hash.Init();
  std::vector<std::uint8_t> buffer(blockSize);
  std::error_code error;
  for (;;) {
    const std::size_t n = source.Read(buffer.data(), buffer.size(), error);
    if (error) break;
    for (const auto& hash : hashes) hash.Update(buffer.data(), static_cast<std::uint32_t>(n));
    if (n == 0) break;
  }
  platform::SecureWipe(buffer.data(), buffer.size());
  std::error_code closeError;
  source.Close(closeError);
  if (!error) error = closeError;
  if (error) {
    for (const auto& hash : hashes) hash.Burn();
    return error;
  }
  for (const auto& hash : hashes) {
    digests.emplace_back(hash.DigestSize());
    hash.Final(digests.back().data());
  }
  return {};
}

}  // namespace hashes
