// HMAC over the family's digests: the published answers of RFC 4231 (SHA-224
// to SHA-512) and RFC 2202 (MD5, SHA-1), and OpenSSL's HMAC of every digest it
// shares with us, for keys shorter than, as long as and longer than a block.
#include <gcrypt.h>
#include <openssl/hmac.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "OpenSslProviders.h"
#include "hashes/DigestSet.h"
#include "hashes/HMAC.h"

namespace {

std::string Hmac(const hashes::DigestAlgorithm& algorithm, const std::string& key,
                 const std::string& message, std::size_t piece = 0) {
  auto hmac = hashes::NewHmac(algorithm.create(), algorithm.create(), algorithm.blockSize,
                              {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()});
  hmac.ref.Init();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
  for (std::size_t at = 0; at < message.size();) {
    const std::size_t n = piece ? std::min(piece, message.size() - at) : message.size();
    hmac.ref.Update(bytes + at, static_cast<std::uint32_t>(n));
    at += n;
  }
  hashes::Digest digest(hmac.ref.DigestSize());
  hmac.ref.Final(digest.data());
  return hashes::DigestToHex(digest);
}

TEST(Hmac, GivesTheAnswersOfRfc4231AndRfc2202) {
  const std::string key20(20, '\x0b'), key16(16, '\x0b');
  const std::string long131(131, '\xaa'), long80(80, '\xaa');
  const std::string hiThere = "Hi There", jefe = "what do ya want for nothing?";
  const std::string bigKey = "Test Using Larger Than Block-Size Key - Hash Key First";
  struct Case {
    const char* digest;
    std::string key, message;
    const char* hex;
  };
  const Case cases[] = {
      // RFC 4231 test cases 1, 2 and 6.
      {"sha224", key20, hiThere, "896FB1128ABBDF196832107CD49DF33F47B4B1169912BA4F53684B22"},
      {"sha256", key20, hiThere,
       "B0344C61D8DB38535CA8AFCEAF0BF12B881DC200C9833DA726E9376C2E32CFF7"},
      {"sha384", key20, hiThere,
       "AFD03944D84895626B0825F4AB46907F15F9DADBE4101EC682AA034C7CEBC59CFAEA9EA9076EDE7F4AF152E8B2"
       "FA9CB6"},
      {"sha512", key20, hiThere,
       "87AA7CDEA5EF619D4FF0B4241A1D6CB02379F4E2CE4EC2787AD0B30545E17CDEDAA833B7D6B8A702038B274EAE"
       "A3F4E4BE9D914EEB61F1702E696C203A126854"},
      {"sha224", "Jefe", jefe, "A30E01098BC6DBBF45690F3A7E9E6D0F8BBEA2A39E6148008FD05E44"},
      {"sha256", "Jefe", jefe, "5BDCC146BF60754E6A042426089575C75A003F089D2739839DEC58B964EC3843"},
      {"sha256", long131, bigKey,
       "60E431591EE0B67F0D8A26AACBF5B77F8E0BC6213728C5140546040F0EE37F54"},
      {"sha512", long131, bigKey,
       "80B24263C7C1A3EBB71493C1DD7BE8B49B46D1F41B4AEEC1121B013783F8F3526B56D037E05F2598BD0FD2215D"
       "6A1E5295E64F73F63F0AEC8B915A985D786598"},
      // RFC 2202 test cases 1, 2 and 6.
      {"md5", key16, hiThere, "9294727A3638BB1C13F48EF8158BFC9D"},
      {"md5", "Jefe", jefe, "750C783E6AB0B503EAA86E310A5DB738"},
      {"sha1", key20, hiThere, "B617318655057264E28BC0B6FB378C8EF146BE00"},
      {"sha1", long80, bigKey, "AA4AE5E15272D00E95705637CE8A3B55ED402112"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.digest) + " key of " + std::to_string(c.key.size()));
    const auto* algorithm = hashes::FindAlgorithm(c.digest);
    ASSERT_NE(algorithm, nullptr);
    EXPECT_EQ(Hmac(*algorithm, c.key, c.message), c.hex);
    EXPECT_EQ(Hmac(*algorithm, c.key, c.message, 3), c.hex);
  }
}

TEST(Hmac, AgreesWithOpenSsl) {
  ASSERT_TRUE(testing_hashes::LoadOpenSslProviders());
  const std::pair<const char*, const char*> names[] = {{"md5", "MD5"},
                                                       {"ripemd160", "RIPEMD160"},
                                                       {"sha1", "SHA1"},
                                                       {"sha224", "SHA2-224"},
                                                       {"sha256", "SHA2-256"},
                                                       {"sha384", "SHA2-384"},
                                                       {"sha512", "SHA2-512"},
                                                       {"sha3-224", "SHA3-224"},
                                                       {"sha3-256", "SHA3-256"},
                                                       {"sha3-384", "SHA3-384"},
                                                       {"sha3-512", "SHA3-512"},
                                                       {"blake2b", "BLAKE2B-512"},
                                                       {"blake2s", "BLAKE2S-256"}};
  std::mt19937 rng(4231);
  for (const auto& [ours, theirs] : names) {
    const auto* algorithm = hashes::FindAlgorithm(ours);
    ASSERT_NE(algorithm, nullptr) << ours;
    EVP_MD* md = EVP_MD_fetch(nullptr, theirs, nullptr);
    ASSERT_NE(md, nullptr) << theirs;
    const std::size_t b = algorithm->blockSize;
    for (const std::size_t keySize : {std::size_t{1}, b - 1, b, b + 1, 2 * b + 3}) {
      std::string key(keySize, '\0'), message(rng() % (3 * b), '\0');
      for (char& c : key) c = static_cast<char>(rng());
      for (char& c : message) c = static_cast<char>(rng());
      unsigned char out[EVP_MAX_MD_SIZE];
      unsigned int size = 0;
      ASSERT_NE(
          HMAC(md, key.data(), static_cast<int>(key.size()),
               reinterpret_cast<const unsigned char*>(message.data()), message.size(), out, &size),
          nullptr);
      EXPECT_EQ(Hmac(*algorithm, key, message, 1 + rng() % 70), hashes::DigestToHex(out, size))
          << ours << ", key of " << keySize << ", message of " << message.size();
    }
    EVP_MD_free(md);
  }
}

// libgcrypt's HMAC of the digests OpenSSL lacks here: Tiger, GOST R 34.11-94 and Streebog.
TEST(Hmac, AgreesWithLibgcrypt) {
  ASSERT_NE(gcry_check_version(nullptr), nullptr);
  const std::pair<const char*, int> names[] = {{"tiger", GCRY_MD_TIGER1},
                                               {"gost94", GCRY_MD_GOSTR3411_94},
                                               {"gost94-cryptopro", GCRY_MD_GOSTR3411_CP},
                                               {"streebog256", GCRY_MD_STRIBOG256},
                                               {"streebog512", GCRY_MD_STRIBOG512}};
  std::mt19937 rng(7836);
  for (const auto& [ours, theirs] : names) {
    const auto* algorithm = hashes::FindAlgorithm(ours);
    if (!algorithm) continue;  // a row this build lacks
    const std::size_t b = algorithm->blockSize;
    for (const std::size_t keySize : {std::size_t{1}, b, b + 1, 2 * b + 3}) {
      std::string key(keySize, '\0'), message(rng() % (3 * b), '\0');
      for (char& c : key) c = static_cast<char>(rng());
      for (char& c : message) c = static_cast<char>(rng());
      gcry_md_hd_t handle = nullptr;
      ASSERT_EQ(gcry_md_open(&handle, theirs, GCRY_MD_FLAG_HMAC), 0) << ours;
      ASSERT_EQ(gcry_md_setkey(handle, key.data(), key.size()), 0) << ours;
      gcry_md_write(handle, message.data(), message.size());
      const std::string expected =
          hashes::DigestToHex(gcry_md_read(handle, theirs), gcry_md_get_algo_dlen(theirs));
      gcry_md_close(handle);
      EXPECT_EQ(Hmac(*algorithm, key, message, 1 + rng() % 70), expected)
          << ours << ", key of " << keySize << ", message of " << message.size();
    }
  }
}

}  // namespace
