// The independent implementation of each digest that has one in a library:
// OpenSSL 3, libgcrypt and mhash, each a function from a message to its digest.
#pragma once

#include <gcrypt.h>
#include <mhash.h>
#include <openssl/evp.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenSslProviders.h"
#include "hashes/DigestSet.h"

namespace testing_hashes {

using Oracle = std::function<hashes::Digest(const std::vector<std::uint8_t>&)>;

// OpenSSL 3's EVP digests by name.
inline Oracle OpenSsl(const char* name) {
  return [name](const std::vector<std::uint8_t>& message) {
    EXPECT_TRUE(LoadOpenSslProviders());
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    EXPECT_NE(md, nullptr) << name;
    hashes::Digest digest(static_cast<std::size_t>(EVP_MD_get_size(md)));
    unsigned int size = 0;
    EVP_Digest(message.data(), message.size(), digest.data(), &size, md, nullptr);
    EVP_MD_free(md);
    return digest;
  };
}

// libgcrypt by algorithm id.
inline Oracle Gcrypt(int algorithm) {
  static const bool ready = gcry_check_version(nullptr) != nullptr;
  return [algorithm](const std::vector<std::uint8_t>& message) {
    EXPECT_TRUE(ready);
    hashes::Digest digest(gcry_md_get_algo_dlen(algorithm));
    gcry_md_hash_buffer(algorithm, digest.data(), message.data(), message.size());
    return digest;
  };
}

// mhash 0.9.9.9, classic API; mhash_deinit writes the digest into our buffer.
inline Oracle Mhash(hashid id) {
  return [id](const std::vector<std::uint8_t>& message) {
    MHASH td = mhash_init(id);
    EXPECT_NE(td, MHASH_FAILED) << id;
    mhash(td, message.data(), static_cast<mutils_word32>(message.size()));
    hashes::Digest digest(mhash_get_block_size(id));
    mhash_deinit(td, digest.data());
    return digest;
  };
}

// The independent implementation of each algorithm, by command-line name.
inline const std::map<std::string, Oracle>& Oracles() {
  static const std::map<std::string, Oracle> oracles = {
      {"md4", OpenSsl("MD4")},  // OpenSSL 3's legacy provider
      {"md5", OpenSsl("MD5")},
      {"ripemd128", Mhash(MHASH_RIPEMD128)},  // OpenSSL 3 has no RIPEMD-128
      {"ripemd160", OpenSsl("RIPEMD160")},
      {"sha1", OpenSsl("SHA1")},
      {"sha256", OpenSsl("SHA2-256")},
      {"sha384", OpenSsl("SHA2-384")},
      {"sha512", OpenSsl("SHA2-512")},
      // GCRY_MD_TIGER1 is Tiger with the digest in the order of the published
      // vectors; libgcrypt's GCRY_MD_TIGER is its old order, each 64-bit word reversed.
      {"tiger", Gcrypt(GCRY_MD_TIGER1)},
  };
  return oracles;
}

}  // namespace testing_hashes
