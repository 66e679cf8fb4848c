// Independent implementations of the digests, in the libraries that have them
// (OpenSSL 3, libgcrypt, mhash): one streaming object per library, and one
// table of which library computes which digest. The tests, the fuzz targets and
// the benchmarks all take their oracles from here. A digest that no library has
// (HAVAL-256/5) has no row and is checked against its .vec file.
#pragma once

#include <gcrypt.h>
#include <mhash.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "OpenSslProviders.h"
#include "hashes/DigestSet.h"

namespace testing_hashes {

// One independent implementation of one digest, reused message after message:
// Init, any number of Updates, Final into DigestSize() bytes.
class Oracle {
 public:
  virtual ~Oracle() = default;
  virtual std::size_t DigestSize() const = 0;
  virtual void Init() = 0;
  virtual void Update(const std::uint8_t* data, std::size_t size) = 0;
  virtual void Final(std::uint8_t* out) = 0;

  // The digest of a whole message.
  hashes::Digest Of(std::span<const std::uint8_t> message) {
    Init();
    Update(message.data(), message.size());
    hashes::Digest digest(DigestSize());
    Final(digest.data());
    return digest;
  }
};

// OpenSSL 3's EVP digest by name ("SHA2-256"; MD4 is in the legacy provider).
class OpenSslOracle final : public Oracle {
 public:
  explicit OpenSslOracle(EVP_MD* md) : md_(md), ctx_(EVP_MD_CTX_new()) {}
  ~OpenSslOracle() override {
    EVP_MD_CTX_free(ctx_);
    EVP_MD_free(md_);
  }
  // Null when OpenSSL lacks the digest or its provider.
  static std::unique_ptr<Oracle> New(const char* name) {
    if (!LoadOpenSslProviders()) return nullptr;
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (md == nullptr) return nullptr;
    return std::make_unique<OpenSslOracle>(md);
  }
  std::size_t DigestSize() const override { return static_cast<std::size_t>(EVP_MD_get_size(md_)); }
  void Init() override { EVP_DigestInit_ex(ctx_, md_, nullptr); }
  void Update(const std::uint8_t* data, std::size_t size) override {
    EVP_DigestUpdate(ctx_, data, size);
  }
  void Final(std::uint8_t* out) override { EVP_DigestFinal_ex(ctx_, out, nullptr); }

 private:
  EVP_MD* md_;
  EVP_MD_CTX* ctx_;
};

// libgcrypt by algorithm id, on a handle of its own that Init resets.
class GcryptOracle final : public Oracle {
 public:
  explicit GcryptOracle(int algorithm, gcry_md_hd_t handle)
      : algorithm_(algorithm), handle_(handle) {}
  ~GcryptOracle() override { gcry_md_close(handle_); }
  static std::unique_ptr<Oracle> New(int algorithm) {
    static const bool ready = [] {
      if (gcry_check_version(nullptr) == nullptr) return false;
      gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
      return true;
    }();
    gcry_md_hd_t handle = nullptr;
    if (!ready || gcry_md_open(&handle, algorithm, 0) != 0) return nullptr;
    return std::make_unique<GcryptOracle>(algorithm, handle);
  }
  std::size_t DigestSize() const override { return gcry_md_get_algo_dlen(algorithm_); }
  void Init() override { gcry_md_reset(handle_); }
  void Update(const std::uint8_t* data, std::size_t size) override {
    gcry_md_write(handle_, data, size);
  }
  void Final(std::uint8_t* out) override {
    std::memcpy(out, gcry_md_read(handle_, algorithm_), DigestSize());
  }

 private:
  int algorithm_;
  gcry_md_hd_t handle_;
};

// mhash 0.9.9.9, classic API: a fresh context per message; mhash_deinit writes
// the digest into our buffer and frees the context.
class MhashOracle final : public Oracle {
 public:
  explicit MhashOracle(hashid id) : id_(id) {}
  ~MhashOracle() override { Drop(); }
  static std::unique_ptr<Oracle> New(hashid id) {
    if (mhash_get_block_size(id) == 0) return nullptr;
    return std::make_unique<MhashOracle>(id);
  }
  std::size_t DigestSize() const override { return mhash_get_block_size(id_); }
  void Init() override {
    Drop();
    td_ = mhash_init(id_);
  }
  void Update(const std::uint8_t* data, std::size_t size) override {
    mhash(td_, data, static_cast<mutils_word32>(size));
  }
  void Final(std::uint8_t* out) override {
    mhash_deinit(td_, out);
    td_ = MHASH_FAILED;
  }

 private:
  void Drop() {
    if (td_ == MHASH_FAILED) return;
    std::uint8_t scratch[64];
    mhash_deinit(td_, scratch);
    td_ = MHASH_FAILED;
  }
  hashid id_;
  MHASH td_ = MHASH_FAILED;
};

// Which library computes which digest, by the digest's command-line name. The
// first row of a digest is its oracle in the tests; every row gives the
// published digests (checked against the .vec files) and is a peer in the
// benchmarks.
struct OracleRow {
  std::string_view digest;
  std::string_view library;
  std::unique_ptr<Oracle> (*make)();
};

// clang-format off
inline const OracleRow kOracleRows[] = {
    {"md4", "openssl", [] { return OpenSslOracle::New("MD4"); }},
    {"md4", "mhash", [] { return MhashOracle::New(MHASH_MD4); }},
    {"md5", "openssl", [] { return OpenSslOracle::New("MD5"); }},
    {"md5", "mhash", [] { return MhashOracle::New(MHASH_MD5); }},
    // OpenSSL 3 has no RIPEMD-128.
    {"ripemd128", "mhash", [] { return MhashOracle::New(MHASH_RIPEMD128); }},
    {"ripemd160", "openssl", [] { return OpenSslOracle::New("RIPEMD160"); }},
    {"ripemd160", "mhash", [] { return MhashOracle::New(MHASH_RIPEMD160); }},
    // OpenSSL and libgcrypt use the processor's SHA instructions where it has
    // them; mhash is portable C.
    {"sha1", "openssl", [] { return OpenSslOracle::New("SHA1"); }},
    {"sha1", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_SHA1); }},
    {"sha1", "mhash", [] { return MhashOracle::New(MHASH_SHA1); }},
    {"sha256", "openssl", [] { return OpenSslOracle::New("SHA2-256"); }},
    {"sha256", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_SHA256); }},
    {"sha256", "mhash", [] { return MhashOracle::New(MHASH_SHA256); }},
    {"sha224", "openssl", [] { return OpenSslOracle::New("SHA2-224"); }},
    {"sha224", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_SHA224); }},
    {"sha224", "mhash", [] { return MhashOracle::New(MHASH_SHA224); }},
    {"sha384", "openssl", [] { return OpenSslOracle::New("SHA2-384"); }},
    {"sha384", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_SHA384); }},
    {"sha384", "mhash", [] { return MhashOracle::New(MHASH_SHA384); }},
    {"sha512", "openssl", [] { return OpenSslOracle::New("SHA2-512"); }},
    {"sha512", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_SHA512); }},
    {"sha512", "mhash", [] { return MhashOracle::New(MHASH_SHA512); }},
    // GCRY_MD_TIGER1 is Tiger with the digest in the order of the published
    // vectors; libgcrypt's GCRY_MD_TIGER is its old order, each 64-bit word
    // reversed, and so is mhash's.
    {"tiger", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_TIGER1); }},
    {"sha3-224", "openssl", [] { return OpenSslOracle::New("SHA3-224"); }},
    {"sha3-224", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_SHA3_224); }},
    {"sha3-256", "openssl", [] { return OpenSslOracle::New("SHA3-256"); }},
    {"sha3-256", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_SHA3_256); }},
    {"sha3-384", "openssl", [] { return OpenSslOracle::New("SHA3-384"); }},
    {"sha3-384", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_SHA3_384); }},
    {"sha3-512", "openssl", [] { return OpenSslOracle::New("SHA3-512"); }},
    {"sha3-512", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_SHA3_512); }},
    {"blake2b", "openssl", [] { return OpenSslOracle::New("BLAKE2B-512"); }},
    {"blake2b", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_BLAKE2B_512); }},
    {"blake2s", "openssl", [] { return OpenSslOracle::New("BLAKE2S-256"); }},
    {"blake2s", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_BLAKE2S_256); }},
    // GOST R 34.11-94 with the test S-boxes is libgcrypt's GOSTR3411_94;
    // GOSTR3411_CP has CryptoPro's. Streebog is libgcrypt's STRIBOG. mhash's
    // GOST is no oracle: it misses the published digests of 128 'U' and of a
    // million 'a' (it gives D5938294... for the first).
    {"gost94", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_GOSTR3411_94); }},
    {"gost94-cryptopro", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_GOSTR3411_CP); }},
    {"streebog256", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_STRIBOG256); }},
    {"streebog512", "gcrypt", [] { return GcryptOracle::New(GCRY_MD_STRIBOG512); }},
};
// clang-format on

// The oracle of a digest (its first row), or null when no library here has it.
inline std::unique_ptr<Oracle> NewOracle(std::string_view digest) {
  for (const OracleRow& row : kOracleRows) {
    if (row.digest == digest) return row.make();
  }
  return nullptr;
}

using OneShot = std::function<hashes::Digest(const std::vector<std::uint8_t>&)>;

// The oracles as functions from a message to its digest, by command-line name;
// each call works on an oracle of its own, so calls may run on any thread.
inline const std::map<std::string, OneShot>& Oracles() {
  static const std::map<std::string, OneShot> oracles = [] {
    std::map<std::string, OneShot> byName;
    for (const OracleRow& row : kOracleRows) {
      byName.try_emplace(std::string(row.digest), [make = row.make](const auto& message) {
        const auto oracle = make();
        return oracle ? oracle->Of(message) : hashes::Digest{};
      });
    }
    return byName;
  }();
  return oracles;
}

}  // namespace testing_hashes
