// The two ciphers of Cloakpad: a base for 64-bit block ciphers that adds output
// feedback mode (NIST SP 800-38A), GOST 28147-89 on it with the S-boxes of the
// GOST R 34.11-94 test parameter set (RFC 4357: id-GostR3411-94-TestParamSet), and RC4.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <system_error>

#include "platform/Object.h"

namespace ciphers {

// A cipher on 8-byte blocks, run in output feedback mode with full 64-bit
// feedback. The register starts at eight bytes 0xFF after InitKey or Burn.
class Block64Cipher : public platform::Object {
 public:
  // The feedback register: the key-stream block last produced, handed to
  // EncryptECB as a block in this byte order.
  std::uint8_t cv[8]{};

  // Keys the cipher; begins with Burn, so `cv` is eight bytes 0xFF afterwards.
  virtual void InitKey(const std::uint8_t* key, std::uint32_t keySizeBits) = 0;
  // Fills `cv` with 0xFF. A concrete cipher wipes its key material first.
  virtual void Burn();
  // One block; `input` and `output` may be the same 8 bytes.
  virtual void EncryptECB(const std::uint8_t* input, std::uint8_t* output) = 0;
  virtual void DecryptECB(const std::uint8_t* input, std::uint8_t* output) = 0;

  // Encrypts `length` bytes, continuing the key stream of the calls before.
  // Every call begins a fresh key-stream block: what a call's tail leaves of its
  // last block is never used. In place (`input` == `output`) is allowed.
  void EncryptOFB(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length);
  // The same steps as EncryptOFB: OFB decryption is encryption.
  void DecryptOFB(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length);
};

// data[i] ^= keyStream[i] for i < count.
void XorBytes(std::uint8_t* data, const std::uint8_t* keyStream, std::uint32_t count);

// The S-boxes: kGostSBox[j] is S(j+1), which substitutes bits 4j..4j+3 of a word.
// GOST R 34.11-94 test parameter set (RFC 4357, OID 1.2.643.2.2.30.0).
// clang-format off
inline constexpr std::uint8_t kGostSBox[8][16] = {
    {0x4, 0xA, 0x9, 0x2, 0xD, 0x8, 0x0, 0xE, 0x6, 0xB, 0x1, 0xC, 0x7, 0xF, 0x5, 0x3},
    {0xE, 0xB, 0x4, 0xC, 0x6, 0xD, 0xF, 0xA, 0x2, 0x3, 0x8, 0x1, 0x0, 0x7, 0x5, 0x9},
    {0x5, 0x8, 0x1, 0xD, 0xA, 0x3, 0x4, 0x2, 0xE, 0xF, 0xC, 0x7, 0x6, 0x0, 0x9, 0xB},
    {0x7, 0xD, 0xA, 0x1, 0x0, 0x8, 0x9, 0xF, 0xE, 0x4, 0x6, 0xC, 0xB, 0x2, 0x5, 0x3},
    {0x6, 0xC, 0x7, 0x1, 0x5, 0xF, 0xD, 0x8, 0x4, 0xA, 0x9, 0xE, 0x0, 0x3, 0xB, 0x2},
    {0x4, 0xB, 0xA, 0x0, 0x7, 0x2, 0x1, 0xD, 0x3, 0x6, 0x8, 0x5, 0x9, 0xC, 0xF, 0xE},
    {0xD, 0xB, 0x4, 0x1, 0x3, 0xF, 0x5, 0x9, 0x0, 0xA, 0xE, 0x7, 0x6, 0x8, 0x2, 0xC},
    {0x1, 0xF, 0xD, 0x0, 0x5, 0x7, 0xA, 0x4, 0x9, 0x2, 0x3, 0xE, 0x6, 0xB, 0x8, 0xC},
};
// clang-format on

using GostRoundTables = std::array<std::array<std::uint32_t, 256>, 4>;

namespace detail {
constexpr std::uint32_t Rol11(std::uint32_t x) {
  return x << 11 | x >> 21;
}
// Table k maps byte k of a word through S(2k+1) (low nibble) and S(2k+2) (high
// nibble), in place in the word, and applies the rotation by 11 of the round
// function, so that f(x) is the XOR of four lookups.
constexpr GostRoundTables MakeGostRoundTables() {
  GostRoundTables t{};
  for (int k = 0; k < 4; ++k) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint32_t s = std::uint32_t{kGostSBox[2 * k + 1][b >> 4]} << 4 |
                              std::uint32_t{kGostSBox[2 * k][b & 0xF]};
      t[k][b] = Rol11(s << (8 * k));
    }
  }
  return t;
}
}  // namespace detail

// T0..T3, built when the program is compiled.
inline constexpr GostRoundTables kGostRoundTables = detail::MakeGostRoundTables();

// GOST 28147-89 simple replacement: 32 rounds on two little-endian halves,
// eight little-endian 32-bit subkeys.
class GostCipher final : public Block64Cipher {
 public:
  std::uint32_t subkeys[8]{};

  // Uses keySizeBits / 8 bytes, at most 32; missing bytes count as zero.
  void InitKey(const std::uint8_t* key, std::uint32_t keySizeBits) override;
  // Zeroes the subkeys, then Block64Cipher::Burn.
  void Burn() override;
  void EncryptECB(const std::uint8_t* input, std::uint8_t* output) override;
  void DecryptECB(const std::uint8_t* input, std::uint8_t* output) override;
  // Block64Cipher's OFB, the same bytes and the same register afterwards, with
  // the register held in two words from block to block and no virtual call.
  void EncryptOFB(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length);
  void DecryptOFB(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length);
};

std::unique_ptr<GostCipher> NewGostCipher();

// RC4. Each Encrypt or Decrypt starts its two indices from 0 on the permutation
// that the calls before left: key afresh before every message.
class Rc4Cipher final : public platform::Object {
 public:
  std::uint8_t perm[256]{};

  // Begins with Burn; the first keySizeBits / 8 bytes of `key` (at most 256
  // count) are repeated over 256 positions. A keySizeBits below 8 gives no key
  // byte to repeat: the result is then std::errc::invalid_argument, and the
  // object stays burnt.
  [[nodiscard]] std::error_code InitKey(const std::uint8_t* key, std::uint32_t keySizeBits);
  // Fills `perm` with 0xFF.
  void Burn();
  // XORs `length` bytes of key stream into `input`, to `output` (may be `input`).
  void Encrypt(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length);
  // The same steps as Encrypt.
  void Decrypt(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length);
};

std::unique_ptr<Rc4Cipher> NewRc4Cipher();

// RC4 as one continuous key stream, for data that comes in pieces: the same key
// schedule as Rc4Cipher, but the two indices are kept between calls, so that
// calls of any lengths give what one Rc4Cipher call over all their bytes gives.
class Rc4StreamCipher final : public platform::Object {
 public:
  std::uint8_t perm[256]{};
  std::uint8_t i = 0, j = 0;

  // As Rc4Cipher::InitKey; the indices start at 0.
  [[nodiscard]] std::error_code InitKey(const std::uint8_t* key, std::uint32_t keySizeBits);
  // Fills `perm` with 0xFF and zeroes the indices.
  void Burn();
  // Continues the key stream of the calls since InitKey.
  void Encrypt(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length);
  void Decrypt(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length);
};

std::unique_ptr<Rc4StreamCipher> NewRc4StreamCipher();

}  // namespace ciphers
