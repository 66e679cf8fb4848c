// Cloakpad's computation, the one place where it lives: the key is the SHA-256
// digest of the pass phrase's Windows-1251 bytes; each pass keys a cipher afresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "ciphers/BlockCipher.h"
#include "hashes/SHA256.h"

namespace ciphers {

inline constexpr std::size_t kKeySize = 32;

// key := SHA-256 of the pass phrase's bytes (Windows-1251): Init, UpdateStr,
// Final, Burn on `sha256`.
void DeriveKey(hashes::Sha256Hash& sha256, std::string_view passphrase,
               std::uint8_t (&key)[kKeySize]);

// One keyed pass, as each Cloakpad click runs it: InitKey(key, 256), one Encrypt
// (RC4) or one EncryptOFB (GOST, from the register of eight 0xFF bytes) over all
// `length` bytes from `input` to `output` (in place allowed), then Burn. The same
// pass decrypts.
void Rc4Pass(Rc4Cipher& rc4, const std::uint8_t (&key)[kKeySize], const std::uint8_t* input,
             std::uint8_t* output, std::uint32_t length);
void GostPass(GostCipher& gost, const std::uint8_t (&key)[kKeySize], const std::uint8_t* input,
              std::uint8_t* output, std::uint32_t length);

// One click of a Cloakpad row: the key from `passphrase` (DeriveKey), `text`
// encrypted into `cipherText` by one pass, and `cipherText` decrypted into
// `decrypted` by a second pass from the cipher keyed afresh (RC4 restarts its
// indices at every keying, and the GOST register has moved on). The key is wiped
// before returning; the hash and the cipher are burnt after every use. Both
// outputs hold text.size() bytes, fewer than 2^32.
// An empty pass phrase is refused: its key, the digest of nothing, is one that
// anybody can derive. The result is then false, and nothing is written.
bool EncryptAndCheck(hashes::Sha256Hash& sha256, Rc4Cipher& rc4, std::string_view passphrase,
                     std::string_view text, std::span<std::uint8_t> cipherText,
                     std::span<std::uint8_t> decrypted);
bool EncryptAndCheck(hashes::Sha256Hash& sha256, GostCipher& gost, std::string_view passphrase,
                     std::string_view text, std::span<std::uint8_t> cipherText,
                     std::span<std::uint8_t> decrypted);

}  // namespace ciphers
