// Cloakpad's key derivation and keyed passes; see Cloak.h.
#include "ciphers/Cloak.h"

#include "platform/SecureWipe.h"

namespace ciphers {

namespace {

constexpr std::uint32_t kKeyBits = kKeySize * 8;

template <class Cipher>
using Pass = void (*)(Cipher&, const std::uint8_t (&)[kKeySize], const std::uint8_t*, std::uint8_t*,
                      std::uint32_t);

template <class Cipher>
bool EncryptAndCheckWith(Pass<Cipher> pass, hashes::Sha256Hash& sha256, Cipher& cipher,
                         std::string_view passphrase, std::string_view text,
                         std::span<std::uint8_t> cipherText, std::span<std::uint8_t> decrypted) {
  if (passphrase.empty()) return false;
  std::uint8_t key[kKeySize];
  DeriveKey(sha256, passphrase, key);
  const auto length = static_cast<std::uint32_t>(text.size());
  pass(cipher, key, reinterpret_cast<const std::uint8_t*>(text.data()), cipherText.data(), length);
  // The decryption reads the ciphertext itself, not anything shown of it.
  pass(cipher, key, cipherText.data(), decrypted.data(), length);
  platform::SecureWipe(key, sizeof key);
  return true;
}

}  // namespace

void DeriveKey(hashes::Sha256Hash& sha256, std::string_view passphrase,
               std::uint8_t (&key)[kKeySize]) {
  static_assert(hashes::Sha256Hash::kDigestSize == kKeySize);
  sha256.Init();
  sha256.UpdateStr(passphrase);
  sha256.Final(key);
  sha256.Burn();
}

void Rc4Pass(Rc4Cipher& rc4, const std::uint8_t (&key)[kKeySize], const std::uint8_t* input,
             std::uint8_t* output, std::uint32_t length) {
  // A key of 32 bytes is never refused.
  static_cast<void>(rc4.InitKey(key, kKeyBits));
  rc4.Encrypt(input, output, length);
  rc4.Burn();
}

void GostPass(GostCipher& gost, const std::uint8_t (&key)[kKeySize], const std::uint8_t* input,
              std::uint8_t* output, std::uint32_t length) {
  gost.InitKey(key, kKeyBits);
  gost.EncryptOFB(input, output, length);
  gost.Burn();
}

bool EncryptAndCheck(hashes::Sha256Hash& sha256, Rc4Cipher& rc4, std::string_view passphrase,
                     std::string_view text, std::span<std::uint8_t> cipherText,
                     std::span<std::uint8_t> decrypted) {
  return EncryptAndCheckWith(&Rc4Pass, sha256, rc4, passphrase, text, cipherText, decrypted);
}

bool EncryptAndCheck(hashes::Sha256Hash& sha256, GostCipher& gost, std::string_view passphrase,
                     std::string_view text, std::span<std::uint8_t> cipherText,
                     std::span<std::uint8_t> decrypted) {
  return EncryptAndCheckWith(&GostPass, sha256, gost, passphrase, text, cipherText, decrypted);
}

}  // namespace ciphers
