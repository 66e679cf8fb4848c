// libgcrypt as the independent implementation the cipher tests compare with:
// GOST 28147-89 (ECB, OFB) with the S-boxes of OID 1.2.643.2.2.30.0, RC4, SHA-256.
#pragma once

#include <gcrypt.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace oracle {

inline void InitGcrypt() {
  static const bool ready = [] {
    gcry_check_version(nullptr);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  (void)ready;
}

// libgcrypt's GOST 28147-89 reads the key as eight little-endian 32-bit
// subkeys and a block as two little-endian halves, N1 first, like ours, so
// keys, blocks and streams go across as they are, with no byte reordering.
// Its S-box is chosen by OID; the default set is another one.
inline constexpr const char* kGostTestSboxOid = "1.2.643.2.2.30.0";

class Cipher {
 public:
  // algo: GCRY_CIPHER_GOST28147 (given the test S-boxes) or GCRY_CIPHER_ARCFOUR.
  Cipher(int algo, int mode, const std::uint8_t* key, std::size_t keySize,
         const std::uint8_t* iv = nullptr, std::size_t ivSize = 0) {
    InitGcrypt();
    EXPECT_EQ(gcry_cipher_open(&handle_, algo, mode, 0), 0u);
    if (algo == GCRY_CIPHER_GOST28147) {
      // gcry_cipher_set_sbox, which is a macro with its own semicolon.
      EXPECT_EQ(gcry_cipher_ctl(handle_, GCRYCTL_SET_SBOX, const_cast<char*>(kGostTestSboxOid), 0),
                0u);
    }
    EXPECT_EQ(gcry_cipher_setkey(handle_, key, keySize), 0u);
    if (iv) {
      EXPECT_EQ(gcry_cipher_setiv(handle_, iv, ivSize), 0u);
    }
  }
  Cipher(const Cipher&) = delete;
  Cipher& operator=(const Cipher&) = delete;
  ~Cipher() { gcry_cipher_close(handle_); }

  void Encrypt(std::uint8_t* data, std::size_t size) {
    EXPECT_EQ(gcry_cipher_encrypt(handle_, data, size, nullptr, 0), 0u);
  }
  void Decrypt(std::uint8_t* data, std::size_t size) {
    EXPECT_EQ(gcry_cipher_decrypt(handle_, data, size, nullptr, 0), 0u);
  }

 private:
  gcry_cipher_hd_t handle_ = nullptr;
};

// GOST in OFB mode from the register of eight 0xFF bytes.
inline Cipher GostOfb(const std::uint8_t* key) {
  static constexpr std::uint8_t kIv[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  return Cipher(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_OFB, key, 32, kIv, sizeof kIv);
}

inline std::vector<std::uint8_t> Sha256(const void* data, std::size_t size) {
  InitGcrypt();
  std::vector<std::uint8_t> digest(32);
  gcry_md_hash_buffer(GCRY_MD_SHA256, digest.data(), data, size);
  return digest;
}

}  // namespace oracle
