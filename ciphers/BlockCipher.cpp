// GOST 28147-89 simple replacement (the 32-round cycles of the standard, the
// substitution and rotation folded into four tables), OFB mode after NIST
// SP 800-38A on top of any 64-bit block cipher, and RC4.
#include "ciphers/BlockCipher.h"

#include <cstring>
#include <utility>

#include "platform/Endian.h"
#include "platform/SecureWipe.h"

namespace ciphers {
namespace {

static_assert(kGostRoundTables[0][0] == 0x00072000 && kGostRoundTables[1][0] == 0x03A80000 &&
              kGostRoundTables[2][0] == 0x30000002 && kGostRoundTables[3][0] == 0x000000E8 &&
              kGostRoundTables[0][1] == 0x00075000 && kGostRoundTables[3][1] == 0x000000D8);

// One round, h ^= F(x): the substitution of the eight nibbles of x, then the
// rotation left by 11, all in four table lookups. The rounds are a chain of
// lookups, so the XORs go as a tree, one XOR after the last lookup: h with the
// lookups of the lowest and the highest byte (whose addresses need one
// operation fewer), the two middle ones apart (see CMakeLists.txt).
inline void Xf(std::uint32_t& h, std::uint32_t x) noexcept {
  const std::uint32_t middle =
      kGostRoundTables[1][x >> 8 & 0xFF] ^ kGostRoundTables[2][x >> 16 & 0xFF];
  h = (h ^ kGostRoundTables[0][x & 0xFF] ^ kGostRoundTables[3][x >> 24]) ^ middle;
}

// Eight rounds with the subkeys K0..K7, or K7..K0. The halves swap roles from
// round to round instead of being exchanged; eight rounds bring them back.
inline void Forward8(std::uint32_t& a, std::uint32_t& b, const std::uint32_t* k) noexcept {
  // clang-format off
  Xf(b, a + k[0]); Xf(a, b + k[1]); Xf(b, a + k[2]); Xf(a, b + k[3]);
  Xf(b, a + k[4]); Xf(a, b + k[5]); Xf(b, a + k[6]); Xf(a, b + k[7]);
  // clang-format on
}
inline void Backward8(std::uint32_t& a, std::uint32_t& b, const std::uint32_t* k) noexcept {
  // clang-format off
  Xf(b, a + k[7]); Xf(a, b + k[6]); Xf(b, a + k[5]); Xf(a, b + k[4]);
  Xf(b, a + k[3]); Xf(a, b + k[2]); Xf(b, a + k[1]); Xf(a, b + k[0]);
  // clang-format on
}

// The last round of the standard's cycle does not exchange the halves, so the
// output is (b, a). The whole input is read before anything is written, which
// makes work in place correct.
inline void StoreBlock(std::uint8_t* output, std::uint32_t a, std::uint32_t b) noexcept {
  platform::StoreLe32(output, b);
  platform::StoreLe32(output + 4, a);
}

// OFB: the register is replaced by its own encryption, the key-stream block,
// which is XORed into a copy of the data. The copy comes first and each output
// block depends only on its own input block, so `input` may be `output`.
void RunOfb(Block64Cipher& cipher, const std::uint8_t* input, std::uint8_t* output,
            std::uint32_t length) {
  std::uint8_t* const cv = cipher.cv;
  for (; length >= 8; length -= 8, input += 8, output += 8) {
    cipher.EncryptECB(cv, cv);
    std::memmove(output, input, 8);
    XorBytes(output, cv, 8);
  }
  if (length > 0) {
    // The rest of this block is used by no call: the next one starts a new block.
    cipher.EncryptECB(cv, cv);
    std::memmove(output, input, length);
    XorBytes(output, cv, length);
  }
}

// RC4's output generation. The indices are local: every call starts them at 0.
// Eight key-stream bytes are gathered into a word and XORed in one go: with
// the data stores out of the way of the permutation's loads and stores this
// runs about a third faster than byte by byte. The key stream does not depend
// on the data, so reading eight input bytes before writing them is right in place.
// The key stream from the indices `iAt` and `jAt`, which it leaves where the
// last byte left them. They are copied to locals: stores to the permutation,
// bytes that may alias anything, would otherwise reload them at every step
// (RC4 ran at 40% of its speed that way).
void RunRc4(std::uint8_t* perm, unsigned& iAt, unsigned& jAt, const std::uint8_t* input,
            std::uint8_t* output, std::uint32_t length) {
  unsigned i = iAt, j = jAt;
  const auto next = [&]() -> std::uint8_t {
    i = (i + 1) & 0xFF;
    const std::uint8_t si = perm[i];
    j = (j + si) & 0xFF;
    const std::uint8_t sj = perm[j];
    perm[i] = sj;
    perm[j] = si;
    return perm[(si + sj) & 0xFF];
  };
  std::uint32_t p = 0;
  for (; length - p >= 8; p += 8) {
    std::uint64_t stream = 0;
    for (int k = 0; k < 8; ++k) stream |= std::uint64_t{next()} << (8 * k);
    platform::StoreLe64(output + p, platform::LoadLe64(input + p) ^ stream);
  }
  for (; p < length; ++p) output[p] = static_cast<std::uint8_t>(input[p] ^ next());
  iAt = i;
  jAt = j;
}

}  // namespace

void XorBytes(std::uint8_t* data, const std::uint8_t* keyStream, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; ++i) data[i] ^= keyStream[i];
}

void Block64Cipher::Burn() {
  platform::SecureFill(cv, sizeof cv, 0xFF);  // a burnt register is all 0xFF
}

void Block64Cipher::EncryptOFB(const std::uint8_t* input, std::uint8_t* output,
                               std::uint32_t length) {
  RunOfb(*this, input, output, length);
}

void Block64Cipher::DecryptOFB(const std::uint8_t* input, std::uint8_t* output,
                               std::uint32_t length) {
  RunOfb(*this, input, output, length);
}

void GostCipher::InitKey(const std::uint8_t* key, std::uint32_t keySizeBits) {
  Burn();
  // Of a key longer than 256 bits only the first 32 bytes count; a shorter one
  // is padded with zero bytes.
  std::uint8_t work[32] = {};
  const std::uint32_t n = keySizeBits / 8 < sizeof work ? keySizeBits / 8 : sizeof work;
  if (n > 0) std::memcpy(work, key, n);
  for (int i = 0; i < 8; ++i) subkeys[i] = platform::LoadLe32(work + 4 * i);
  platform::SecureWipe(work, sizeof work);
}

void GostCipher::Burn() {
  platform::SecureWipe(subkeys, sizeof subkeys);
  Block64Cipher::Burn();
}

// The 32 rounds of encryption; the result block is (b, a).
inline void Encrypt32(std::uint32_t& a, std::uint32_t& b, const std::uint32_t* k) noexcept {
  Forward8(a, b, k);
  Forward8(a, b, k);
  Forward8(a, b, k);
  Backward8(a, b, k);
}

void GostCipher::EncryptECB(const std::uint8_t* input, std::uint8_t* output) {
  std::uint32_t a = platform::LoadLe32(input);
  std::uint32_t b = platform::LoadLe32(input + 4);
  Encrypt32(a, b, subkeys);
  StoreBlock(output, a, b);
}

void GostCipher::EncryptOFB(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length) {
  // The register's halves; after each encryption the block (b, a) is the new register.
  std::uint32_t lo = platform::LoadLe32(cv), hi = platform::LoadLe32(cv + 4);
  for (; length >= 8; length -= 8, input += 8, output += 8) {
    Encrypt32(lo, hi, subkeys);
    std::swap(lo, hi);
    const std::uint64_t stream = std::uint64_t{hi} << 32 | lo;
    platform::StoreLe64(output, platform::LoadLe64(input) ^ stream);
  }
  if (length > 0) {
    Encrypt32(lo, hi, subkeys);
    std::swap(lo, hi);
  }
  platform::StoreLe32(cv, lo);
  platform::StoreLe32(cv + 4, hi);
  // The rest of the last block is used by no call: the next one starts a new block.
  if (length > 0) {
    std::memmove(output, input, length);
    XorBytes(output, cv, length);
  }
}

void GostCipher::DecryptOFB(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length) {
  EncryptOFB(input, output, length);
}

void GostCipher::DecryptECB(const std::uint8_t* input, std::uint8_t* output) {
  std::uint32_t a = platform::LoadLe32(input);
  std::uint32_t b = platform::LoadLe32(input + 4);
  Forward8(a, b, subkeys);
  Backward8(a, b, subkeys);
  Backward8(a, b, subkeys);
  Backward8(a, b, subkeys);
  StoreBlock(output, a, b);
}

std::unique_ptr<GostCipher> NewGostCipher() {
  return std::make_unique<GostCipher>();
}

namespace {

// The key schedule, on a permutation that is all 0xFF.
std::error_code KeyRc4(std::uint8_t* perm, const std::uint8_t* key, std::uint32_t keySizeBits) {
  const std::uint32_t n = keySizeBits / 8;
  // The key schedule repeats the key bytes over 256 positions; with none there
  // is nothing to repeat.
  if (n == 0) return std::make_error_code(std::errc::invalid_argument);
  for (unsigned i = 0; i < 256; ++i) perm[i] = static_cast<std::uint8_t>(i);
  unsigned j = 0;
  std::uint32_t k = 0;  // i mod n, for keys of any length
  for (unsigned i = 0; i < 256; ++i) {
    const std::uint8_t si = perm[i];
    j = (j + si + key[k]) & 0xFF;
    perm[i] = perm[j];
    perm[j] = si;
    if (++k == n) k = 0;
  }
  return {};
}

}  // namespace

std::error_code Rc4Cipher::InitKey(const std::uint8_t* key, std::uint32_t keySizeBits) {
  Burn();
  return KeyRc4(perm, key, keySizeBits);
}

void Rc4Cipher::Burn() {
  platform::SecureFill(perm, sizeof perm, 0xFF);  // not zeros: a burnt permutation is all 0xFF
}

// The indices start from 0 at every call and are not kept.
void Rc4Cipher::Encrypt(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length) {
  unsigned i = 0, j = 0;
  RunRc4(perm, i, j, input, output, length);
}

void Rc4Cipher::Decrypt(const std::uint8_t* input, std::uint8_t* output, std::uint32_t length) {
  Encrypt(input, output, length);
}

std::error_code Rc4StreamCipher::InitKey(const std::uint8_t* key, std::uint32_t keySizeBits) {
  Burn();
  return KeyRc4(perm, key, keySizeBits);
}

void Rc4StreamCipher::Burn() {
  platform::SecureFill(perm, sizeof perm, 0xFF);
  i = j = 0;
}

void Rc4StreamCipher::Encrypt(const std::uint8_t* input, std::uint8_t* output,
                              std::uint32_t length) {
  unsigned si = i, sj = j;
  RunRc4(perm, si, sj, input, output, length);
  i = static_cast<std::uint8_t>(si);
  j = static_cast<std::uint8_t>(sj);
}

void Rc4StreamCipher::Decrypt(const std::uint8_t* input, std::uint8_t* output,
                              std::uint32_t length) {
  Encrypt(input, output, length);
}

std::unique_ptr<Rc4StreamCipher> NewRc4StreamCipher() {
  return std::make_unique<Rc4StreamCipher>();
}

std::unique_ptr<Rc4Cipher> NewRc4Cipher() {
  return std::make_unique<Rc4Cipher>();
}

}  // namespace ciphers
