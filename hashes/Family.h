// The family of digests, one row each: the ten in the window's display order,
// then the ones past them (`extra`). The
// programs and the tests take everything they know of an algorithm from here:
// digestsum's names, tags and help, Digestpad's rows, the tests' case lists.
// Adding a digest is its module and one row.
#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>

#include "hashes/BLAKE2.h"
#include "hashes/DigestSet.h"
#include "hashes/GOST94.h"
#include "hashes/HAVAL.h"
#include "hashes/HMAC.h"
#include "hashes/MD4.h"
#include "hashes/MD5.h"
#include "hashes/RMD128.h"
#include "hashes/RMD160.h"
#include "hashes/SHA1.h"
#include "hashes/SHA224.h"
#include "hashes/SHA256.h"
#include "hashes/SHA3.h"
#include "hashes/SHA384.h"
#include "hashes/SHA512.h"
#include "hashes/STREEBOG.h"
#include "hashes/TIGER.h"

namespace hashes {

// One row of the family: the hash type, its factory and its description.
template <class Hash, auto Factory>
struct FamilyMember {
  using Type = Hash;
  static auto New() { return Factory(); }
  DigestAlgorithm algorithm;
};

// A row: the words of `described`, the rest from the type.
template <class Hash, auto Factory>
constexpr FamilyMember<Hash, Factory> Member(DigestAlgorithm described) {
  static_assert(std::is_same_v<decltype(Factory()), std::unique_ptr<Hash>>);
  described.digestSize = Hash::kDigestSize;
  described.blockSize = Hash::kBlockSize;
  described.ops = &kHashOps<Hash>;
  described.create = &family::Create<Hash, Factory>;
  described.choice = &Hash::choice;
  return {described};
}

// clang-format off
inline constexpr std::tuple kFamily = {
    Member<HavalHash, NewHavalHash>({
        .name = "haval", .label = "HAVAL",
        .tags = "HAVAL HAVAL-256 HAVAL-256/5",
        .listNames = "*.haval",
        .nsPerByte = 1.20}),
    Member<Md4Hash, NewMd4Hash>({
        .name = "md4", .label = "MD4",
        .tags = "MD4",
        .listNames = "*.md4 MD4SUMS",
        .nsPerByte = 0.61}),
    Member<Md5Hash, NewMd5Hash>({
        .name = "md5", .label = "MD5",
        .tags = "MD5",
        .defaultForLength = true,
        .listNames = "*.md5 MD5SUMS",
        .nsPerByte = 1.06}),
    Member<Ripemd128Hash, NewRipemd128Hash>({
        .name = "ripemd128", .label = "RipeMD128",
        .tags = "RIPEMD-128 RMD128",
        .listNames = "*.ripemd128 *.rmd128",
        .nsPerByte = 0.87}),
    Member<Ripemd160Hash, NewRipemd160Hash>({
        .name = "ripemd160", .label = "RipeMD160",
        .tags = "RIPEMD-160 RMD160 RIPEMD",
        .listNames = "*.ripemd160 *.rmd160",
        .nsPerByte = 1.32}),
    Member<Sha1Hash, NewSha1Hash>({
        .name = "sha1", .label = "SHA1",
        .tags = "SHA1 SHA-1",
        .defaultForLength = true,
        .listNames = "*.sha1 SHA1SUMS",
        .nsPerByte = 1.05}),
    Member<Sha256Hash, NewSha256Hash>({
        .name = "sha256", .label = "SHA256",
        .tags = "SHA256 SHA2-256 SHA-256",
        .defaultForLength = true,
        .listNames = "*.sha256 SHA256SUMS",
        .nsPerByte = 2.48}),
    Member<Sha384Hash, NewSha384Hash>({
        .name = "sha384", .label = "SHA384",
        .tags = "SHA384 SHA2-384 SHA-384",
        .listNames = "*.sha384 SHA384SUMS",
        .nsPerByte = 1.63}),
    Member<Sha512Hash, NewSha512Hash>({
        .name = "sha512", .label = "SHA512",
        .tags = "SHA512 SHA2-512 SHA-512",
        .defaultForLength = true,
        .listNames = "*.sha512 SHA512SUMS",
        .nsPerByte = 1.63}),
    Member<TigerHash, NewTigerHash>({
        .name = "tiger", .label = "TIGER",
        .tags = "TIGER TIGER192 TIGER192,3",
        .listNames = "*.tiger",
        .nsPerByte = 1.03}),
    // Past the ten: offered by name and by "-a all".
    Member<Sha224Hash, NewSha224Hash>({
        .name = "sha224", .label = "SHA224",
        .tags = "SHA224 SHA2-224 SHA-224",
        .defaultForLength = true,
        .listNames = "*.sha224 SHA224SUMS",
        .nsPerByte = 2.48, .extra = true}),
    Member<Blake2bHash, NewBlake2bHash>({
        .name = "blake2b", .label = "BLAKE2b",
        .tags = "BLAKE2b BLAKE2b-512",
        .listNames = "*.blake2b *.b2 B2SUMS",
        .nsPerByte = 0.80, .extra = true}),
    Member<Sha3_224Hash, NewSha3_224Hash>({
        .name = "sha3-224", .label = "SHA3-224",
        .tags = "SHA3-224",
        .listNames = "*.sha3-224",
        .nsPerByte = 2.17, .extra = true}),
    Member<Sha3_256Hash, NewSha3_256Hash>({
        .name = "sha3-256", .label = "SHA3-256",
        .tags = "SHA3-256",
        .listNames = "*.sha3-256",
        .nsPerByte = 2.30, .extra = true}),
    Member<Sha3_384Hash, NewSha3_384Hash>({
        .name = "sha3-384", .label = "SHA3-384",
        .tags = "SHA3-384",
        .listNames = "*.sha3-384",
        .nsPerByte = 3.01, .extra = true}),
    Member<Sha3_512Hash, NewSha3_512Hash>({
        .name = "sha3-512", .label = "SHA3-512",
        .tags = "SHA3-512",
        .listNames = "*.sha3-512",
        .nsPerByte = 4.34, .extra = true}),
    Member<Blake2sHash, NewBlake2sHash>({
        .name = "blake2s", .label = "BLAKE2s",
        .tags = "BLAKE2s BLAKE2s-256",
        .listNames = "*.blake2s",
        .nsPerByte = 1.34, .extra = true}),
    Member<Gost94Hash, NewGost94Hash>({
        .name = "gost94", .label = "GOST94",
        .tags = "GOST94 GOST GOSTR3411-94",
        .listNames = "*.gost94",
        .nsPerByte = 5.0,
        .extra = true}),
    Member<Gost94CryptoProHash, NewGost94CryptoProHash>({
        .name = "gost94-cryptopro", .label = "GOST94-CRYPTOPRO",
        .tags = "GOST94-CRYPTOPRO GOST-CRYPTOPRO GOSTR3411-CP",
        .listNames = "*.gost94-cryptopro",
        .nsPerByte = 5.0,
        .extra = true}),
    Member<Streebog256Hash, NewStreebog256Hash>({
        .name = "streebog256", .label = "GOST12-256",
        .tags = "GOST12-256 STREEBOG256 STREEBOG-256 STRIBOG256 GOST-2012-256",
        .listNames = "*.streebog256 *.gost12-256",
        .nsPerByte = 4.3,
        .extra = true}),
    Member<Streebog512Hash, NewStreebog512Hash>({
        .name = "streebog512", .label = "GOST12-512",
        .tags = "GOST12-512 STREEBOG512 STREEBOG-512 STRIBOG512 GOST-2012-512",
        .listNames = "*.streebog512 *.gost12-512",
        .nsPerByte = 4.3,
        .extra = true}),
};
// clang-format on

inline constexpr std::size_t kFamilySize = std::tuple_size_v<decltype(kFamily)>;

// The descriptions alone, in display order.
inline constexpr std::array<DigestAlgorithm, kFamilySize> kAlgorithms =
    std::apply([](const auto&... member) { return std::array{member.algorithm...}; }, kFamily);

// How many rows lead the family before the first `extra` one; the extra rows
// all come after them.
inline constexpr std::size_t kDefaultSetSize = [] {
  std::size_t n = 0;
  while (n < kFamilySize && !kAlgorithms[n].extra) ++n;
  return n;
}();
static_assert(
    [] {
      for (std::size_t i = kDefaultSetSize; i < kFamilySize; ++i)
        if (!kAlgorithms[i].extra) return false;
      return true;
    }(),
    "the extra rows of the family come after the default ones");

// The position of a hash type in the family; a type outside it does not compile.
template <class Hash>
constexpr std::size_t IndexOf() {
  constexpr auto index = []<std::size_t... i>(std::index_sequence<i...>) {
    std::size_t found = kFamilySize;
    ((std::is_same_v<typename std::tuple_element_t<i, decltype(kFamily)>::Type, Hash>
          ? (found = i, 0)
          : 0),
     ...);
    return found;
  }
  (std::make_index_sequence<kFamilySize>{});
  static_assert(index < kFamilySize, "not a digest of the family");
  return index;
}

// The description of a hash type.
template <class Hash>
constexpr const DigestAlgorithm& AlgorithmOf() {
  return kAlgorithms[IndexOf<Hash>()];
}

}  // namespace hashes
