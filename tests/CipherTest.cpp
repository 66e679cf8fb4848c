// The ciphers. GOST 28147-89 against the published GOST R 34.11-94 digests of
// its test parameter set (the hash runs the cipher with these very S-boxes),
// against a textbook form of the standard and against libgcrypt; OFB mode and
// its call boundaries; RC4 against RFC 6229 and libgcrypt.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "GcryptOracle.h"
#include "ciphers/BlockCipher.h"
#include "platform/Endian.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ciphers::kGostRoundTables;
using ciphers::kGostSBox;

Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(
        static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
}

std::string ToHex(const std::uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xF];
  }
  return out;
}
std::string ToHex(const Bytes& b) {
  return ToHex(b.data(), b.size());
}

Bytes RandomBytes(std::mt19937& rng, std::size_t size) {
  Bytes b(size);
  for (auto& x : b) x = static_cast<std::uint8_t>(rng());
  return b;
}

const Bytes kFF8(8, 0xFF);

// ---------------------------------------------------------------------------
// GOST 28147-89 as the standard writes it: the eight nibbles substituted, the
// word rotated left by 11, the halves exchanged after every round but the last.

std::uint32_t TextbookF(std::uint32_t x) {
  std::uint32_t y = 0;
  for (int j = 0; j < 8; ++j) y |= std::uint32_t{kGostSBox[j][(x >> (4 * j)) & 0xF]} << (4 * j);
  return std::rotl(y, 11);
}

// Encrypts (n1, n2) in place; subkey order K0..K7 three times, then K7..K0.
void TextbookEncrypt(const std::uint32_t (&k)[8], std::uint32_t& n1, std::uint32_t& n2) {
  for (int r = 0; r < 32; ++r) {
    const std::uint32_t key = r < 24 ? k[r % 8] : k[7 - r % 8];
    const std::uint32_t t = n2 ^ TextbookF(n1 + key);
    if (r < 31) {
      n2 = n1;
      n1 = t;
    } else {
      n2 = t;
    }
  }
}

// The tables are constant data built at compile time.
static_assert(kGostRoundTables[0][0] == 0x00072000 && kGostRoundTables[1][0] == 0x03A80000 &&
              kGostRoundTables[2][0] == 0x30000002 && kGostRoundTables[3][0] == 0x000000E8);

TEST(GostRoundTables, FollowTheRuleAndGiveTheRoundFunction) {
  EXPECT_EQ(kGostRoundTables[0][1], 0x00075000u);
  EXPECT_EQ(kGostRoundTables[3][1], 0x000000D8u);
  for (int k = 0; k < 4; ++k) {
    for (std::uint32_t b = 0; b < 256; ++b) {
      const std::uint32_t s =
          std::uint32_t{kGostSBox[2 * k + 1][b >> 4]} << 4 | kGostSBox[2 * k][b & 0xF];
      ASSERT_EQ(kGostRoundTables[k][b], std::rotl(s << (8 * k), 11)) << k << " " << b;
    }
  }
  // The XOR of four lookups is the round function, for any word.
  std::mt19937 rng(1);
  for (int n = 0; n < 100000; ++n) {
    const std::uint32_t x = static_cast<std::uint32_t>(rng());
    const std::uint32_t t = kGostRoundTables[0][x & 0xFF] ^ kGostRoundTables[1][(x >> 8) & 0xFF] ^
                            kGostRoundTables[2][(x >> 16) & 0xFF] ^ kGostRoundTables[3][x >> 24];
    ASSERT_EQ(t, TextbookF(x)) << std::hex << x;
  }
}

// ---------------------------------------------------------------------------
// GOST R 34.11-94 (RFC 5831) on a given GOST 28147-89 block encryption, in the
// byte order of its published digests: every 256-bit value is a byte array
// whose byte 0 is the least significant, and its four 64-bit parts are
// encrypted as blocks in that order.

using Block256 = std::array<std::uint8_t, 32>;
using BlockEncrypt =
    std::function<void(const Block256& key, const std::uint8_t* in, std::uint8_t* out)>;

Block256 Xor(const Block256& x, const Block256& y) {
  Block256 r;
  for (int i = 0; i < 32; ++i) r[i] = x[i] ^ y[i];
  return r;
}
// A(y4|y3|y2|y1) = (y1 ^ y2)|y4|y3|y2, on 64-bit parts.
Block256 A(const Block256& y) {
  Block256 r;
  for (int i = 0; i < 24; ++i) r[i] = y[i + 8];
  for (int i = 0; i < 8; ++i) r[24 + i] = y[i] ^ y[8 + i];
  return r;
}
// P: byte i + 4k of the result is byte 8i + k of the input.
Block256 P(const Block256& y) {
  Block256 r;
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 8; ++k) r[i + 4 * k] = y[8 * i + k];
  }
  return r;
}
// psi on 16-bit parts: the new top part is y1 ^ y2 ^ y3 ^ y4 ^ y13 ^ y16.
Block256 Psi(const Block256& y) {
  Block256 r;
  for (int i = 0; i < 30; ++i) r[i] = y[i + 2];
  for (int b = 0; b < 2; ++b) {
    r[30 + b] = y[0 + b] ^ y[2 + b] ^ y[4 + b] ^ y[6 + b] ^ y[24 + b] ^ y[30 + b];
  }
  return r;
}

Block256 Gost94Step(const BlockEncrypt& encrypt, const Block256& h, const Block256& m) {
  // C3 = 0xff00ffff000000ffff0000ff00ffff0000ff00ff00ff00ffff00ff00ff00ff00, low byte first.
  const Bytes c3be = FromHex("ff00ffff000000ffff0000ff00ffff0000ff00ff00ff00ffff00ff00ff00ff00");
  Block256 c3;
  for (int i = 0; i < 32; ++i) c3[i] = c3be[31 - i];

  Block256 keys[4];
  Block256 u = h, v = m;
  for (int j = 0; j < 4; ++j) {
    if (j > 0) {
      u = A(u);
      if (j == 2) u = Xor(u, c3);
      v = A(A(v));
    }
    keys[j] = P(Xor(u, v));
  }
  Block256 s;
  for (int i = 0; i < 4; ++i) encrypt(keys[i], h.data() + 8 * i, s.data() + 8 * i);
  for (int i = 0; i < 12; ++i) s = Psi(s);
  s = Psi(Xor(s, m));
  s = Xor(s, h);
  for (int i = 0; i < 61; ++i) s = Psi(s);
  return s;
}

std::string Gost94(const BlockEncrypt& encrypt, const std::string& message) {
  Block256 h{}, sigma{}, length{};
  std::size_t pos = 0;
  auto absorb = [&](const std::uint8_t* data, std::size_t n) {
    Block256 m{};
    std::memcpy(m.data(), data, n);
    h = Gost94Step(encrypt, h, m);
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
      carry += unsigned{sigma[i]} + m[i];
      sigma[i] = static_cast<std::uint8_t>(carry);
      carry >>= 8;
    }
  };
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(message.data());
  for (; message.size() - pos >= 32; pos += 32) absorb(bytes + pos, 32);
  if (pos < message.size()) absorb(bytes + pos, message.size() - pos);
  const std::uint64_t bits = std::uint64_t{message.size()} * 8;
  for (int i = 0; i < 8; ++i) length[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  h = Gost94Step(encrypt, h, length);
  h = Gost94Step(encrypt, h, sigma);
  return ToHex(h.data(), h.size());
}

struct Gost94Case {
  std::string message;
  const char* digest;
};

// Published GOST R 34.11-94 digests with the test parameter set (RFC 5831,
// section 7, and the list of test vectors that goes with the standard).
const Gost94Case kGost94Cases[] = {
    {"", "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
    {"a", "d42c539e367c66e9c88a801f6649349c21871b4344c6a573f849fdce62f314dd"},
    {"abc", "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
    {"message digest", "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d"},
    {"This is message, length=32 bytes",
     "b1c466d37519b82e8319819ff32595e047a28cb6f83eff1c6916a815a637fffa"},
    {std::string(128, 'U'), "53a3a3ed25180cef0c1d85a074273e551c25660a87062a52d926a9e8fe5733a4"},
    {std::string(1000000, 'a'), "5c00ccc2734cdd3332d3d4749576e3c1a7dbaf0e7ea74e9fa602413c90a129fa"},
};

TEST(Gost, PublishedGostR3411DigestsOfTheTestParameterSet) {
  auto gost = ciphers::NewGostCipher();
  const BlockEncrypt ours = [&](const Block256& key, const std::uint8_t* in, std::uint8_t* out) {
    gost->InitKey(key.data(), 256);
    gost->EncryptECB(in, out);
  };
  // The same hash on libgcrypt's cipher shows that the oracle, given this OID,
  // has these S-boxes and this byte order.
  const BlockEncrypt theirs = [](const Block256& key, const std::uint8_t* in, std::uint8_t* out) {
    oracle::Cipher c(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, key.data(), 32);
    std::memcpy(out, in, 8);
    c.Encrypt(out, 8);
  };
  for (const auto& c : kGost94Cases) {
    SCOPED_TRACE(c.message.substr(0, 40));
    EXPECT_EQ(Gost94(ours, c.message), c.digest);
    if (c.message.size() < 1000) {
      EXPECT_EQ(Gost94(theirs, c.message), c.digest);
    }
  }
}

// ---------------------------------------------------------------------------
// GOST 28147-89 block operations.

TEST(Gost, BlockLayoutAndTextbookForm) {
  std::mt19937 rng(2);
  auto gost = ciphers::NewGostCipher();
  for (int n = 0; n < 200; ++n) {
    const Bytes key = RandomBytes(rng, 32);
    gost->InitKey(key.data(), 256);
    std::uint32_t k[8];
    for (int i = 0; i < 8; ++i) k[i] = platform::LoadLe32(key.data() + 4 * i);

    Bytes block = n == 0 ? Bytes{0, 1, 2, 3, 4, 5, 6, 7} : RandomBytes(rng, 8);
    std::uint32_t n1 = platform::LoadLe32(block.data());
    std::uint32_t n2 = platform::LoadLe32(block.data() + 4);
    if (n == 0) {
      EXPECT_EQ(n1, 0x03020100u);  // 03 on top, 00 at the bottom
      EXPECT_EQ(n2, 0x07060504u);
    }
    TextbookEncrypt(k, n1, n2);
    Bytes expected(8);
    platform::StoreLe32(expected.data(), n1);
    platform::StoreLe32(expected.data() + 4, n2);

    Bytes out(8);
    gost->EncryptECB(block.data(), out.data());
    ASSERT_EQ(ToHex(out), ToHex(expected));
  }
}

TEST(Gost, EcbMatchesLibgcryptBothWaysAndInPlace) {
  std::mt19937 rng(3);
  auto gost = ciphers::NewGostCipher();
  for (int n = 0; n < 500; ++n) {
    const Bytes key = RandomBytes(rng, 32);
    const Bytes block = RandomBytes(rng, 8);
    gost->InitKey(key.data(), 256);

    Bytes theirs = block;
    oracle::Cipher ecb(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, key.data(), 32);
    ecb.Encrypt(theirs.data(), 8);

    Bytes ours(8);
    gost->EncryptECB(block.data(), ours.data());
    ASSERT_EQ(ToHex(ours), ToHex(theirs));

    Bytes inPlace = block;
    gost->EncryptECB(inPlace.data(), inPlace.data());
    ASSERT_EQ(inPlace, ours);

    Bytes back(8);
    gost->DecryptECB(ours.data(), back.data());
    ASSERT_EQ(back, block);
    gost->DecryptECB(inPlace.data(), inPlace.data());
    ASSERT_EQ(inPlace, block);

    Bytes theirsBack = block;
    ecb.Decrypt(theirsBack.data(), 8);
    gost->DecryptECB(block.data(), back.data());
    ASSERT_EQ(back, theirsBack);
  }
}

TEST(Gost, KeySizes) {
  Bytes key(32);
  for (int i = 0; i < 32; ++i) key[i] = static_cast<std::uint8_t>(0xA0 + i);
  auto word = [&](int i) { return platform::LoadLe32(key.data() + 4 * i); };
  struct Case {
    std::uint32_t bits;
    std::uint32_t bytesUsed;
  };
  // A key above 256 bits counts with its first 32 bytes; the key buffer here
  // is exactly 32 bytes long, so the sanitizer build would catch a read past it.
  const Case cases[] = {{0, 0},    {7, 0},    {128, 16}, {255, 31},
                        {256, 32}, {257, 32}, {512, 32}, {0xFFFFFFFF, 32}};
  auto gost = ciphers::NewGostCipher();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bits);
    auto exact = std::make_unique<std::uint8_t[]>(32);
    std::memcpy(exact.get(), key.data(), 32);
    gost->cv[0] = 0;  // InitKey must reset the register
    gost->InitKey(exact.get(), c.bits);
    for (int i = 0; i < 8; ++i) {
      std::uint32_t expected = 0;
      for (std::uint32_t b = 0; b < 4; ++b) {
        if (4 * i + b < c.bytesUsed) expected |= std::uint32_t{key[4 * i + b]} << (8 * b);
      }
      EXPECT_EQ(gost->subkeys[i], expected) << "K" << i;
    }
    EXPECT_EQ(Bytes(gost->cv, gost->cv + 8), kFF8);
  }
  gost->InitKey(key.data(), 255);
  EXPECT_EQ(gost->subkeys[7], word(7) & 0x00FFFFFF);
  EXPECT_EQ(gost->subkeys[6], word(6));
}

TEST(Gost, NewAndBurn) {
  auto gost = ciphers::NewGostCipher();
  EXPECT_EQ(Bytes(gost->cv, gost->cv + 8), Bytes(8, 0));
  for (auto k : gost->subkeys) EXPECT_EQ(k, 0u);

  const Bytes key(32, 0x5A);
  gost->InitKey(key.data(), 256);
  Bytes data(20, 1);
  gost->EncryptOFB(data.data(), data.data(), 20);
  ciphers::Block64Cipher& base = *gost;
  base.Burn();  // through the virtual table: the subkeys go too
  for (auto k : gost->subkeys) EXPECT_EQ(k, 0u);
  EXPECT_EQ(Bytes(gost->cv, gost->cv + 8), kFF8);
}

// ---------------------------------------------------------------------------
// OFB mode.

// GOST that counts the block operations OFB asks of it.
class CountingGost final : public ciphers::Block64Cipher {
 public:
  int encryptCalls = 0;
  int decryptCalls = 0;
  void InitKey(const std::uint8_t* key, std::uint32_t keySizeBits) override {
    inner_.InitKey(key, keySizeBits);
    Burn();
  }
  void EncryptECB(const std::uint8_t* input, std::uint8_t* output) override {
    ++encryptCalls;
    inner_.EncryptECB(input, output);
  }
  void DecryptECB(const std::uint8_t* input, std::uint8_t* output) override {
    ++decryptCalls;
    inner_.DecryptECB(input, output);
  }

 private:
  ciphers::GostCipher inner_;
};

// Key-stream blocks 1..n from the register of eight 0xFF bytes, by libgcrypt's ECB.
Bytes KeyStreamBlocks(const Bytes& key, std::size_t blocks) {
  oracle::Cipher ecb(GCRY_CIPHER_GOST28147, GCRY_CIPHER_MODE_ECB, key.data(), 32);
  Bytes stream;
  Bytes r = kFF8;
  for (std::size_t i = 0; i < blocks; ++i) {
    ecb.Encrypt(r.data(), 8);
    stream.insert(stream.end(), r.begin(), r.end());
  }
  return stream;
}

TEST(Ofb, LengthsAndBlockCalls) {
  std::mt19937 rng(4);
  const Bytes key = RandomBytes(rng, 32);
  for (std::uint32_t length : {0u, 1u, 7u, 8u, 9u, 13u, 16u, 17u, 1000u}) {
    SCOPED_TRACE(length);
    CountingGost c;
    c.InitKey(key.data(), 256);
    const Bytes input = RandomBytes(rng, length);
    Bytes output(length + 1, 0xAA);  // one sentinel byte past the end
    c.EncryptOFB(input.data(), output.data(), length);

    const std::size_t blocks = (length + 7) / 8;
    EXPECT_EQ(c.encryptCalls, static_cast<int>(blocks));
    EXPECT_EQ(c.decryptCalls, 0);
    const Bytes stream = KeyStreamBlocks(key, blocks);
    for (std::uint32_t i = 0; i < length; ++i) {
      ASSERT_EQ(output[i], input[i] ^ stream[i]) << i;
    }
    EXPECT_EQ(output[length], 0xAA);
    // The register holds the last key-stream block, or is untouched.
    const Bytes cv(c.cv, c.cv + 8);
    EXPECT_EQ(cv, blocks == 0 ? kFF8 : Bytes(stream.end() - 8, stream.end()));

    // GostCipher's own OFB, with the register in registers, ends the same way.
    ciphers::GostCipher gost;
    gost.InitKey(key.data(), 256);
    Bytes own(length + 1, 0xAA);
    gost.EncryptOFB(input.data(), own.data(), length);
    EXPECT_EQ(own, output);
    EXPECT_EQ(Bytes(gost.cv, gost.cv + 8), cv);
  }
}

TEST(Ofb, EachCallStartsAFreshKeyStreamBlock) {
  std::mt19937 rng(5);
  const Bytes key = RandomBytes(rng, 32);
  const Bytes input = RandomBytes(rng, 8);
  const Bytes stream = KeyStreamBlocks(key, 2);
  auto gost = ciphers::NewGostCipher();

  gost->InitKey(key.data(), 256);
  Bytes whole(8);
  gost->EncryptOFB(input.data(), whole.data(), 8);

  gost->InitKey(key.data(), 256);
  Bytes split(8);
  gost->EncryptOFB(input.data(), split.data(), 5);
  gost->EncryptOFB(input.data() + 5, split.data() + 5, 3);

  EXPECT_NE(whole, split);
  EXPECT_EQ(Bytes(whole.begin(), whole.begin() + 5), Bytes(split.begin(), split.begin() + 5));
  for (int i = 5; i < 8; ++i) {
    EXPECT_EQ(whole[i], input[i] ^ stream[i]);
    EXPECT_EQ(split[i], input[i] ^ stream[8 + i - 5]);  // the start of block 2
  }
}

TEST(Ofb, DecryptionNeedsTheKeyStreamRestarted) {
  std::mt19937 rng(6);
  const Bytes key = RandomBytes(rng, 32);
  const Bytes plain = RandomBytes(rng, 29);
  auto gost = ciphers::NewGostCipher();
  gost->InitKey(key.data(), 256);
  Bytes cipher(plain.size()), back(plain.size());
  gost->EncryptOFB(plain.data(), cipher.data(), 29);

  gost->DecryptOFB(cipher.data(), back.data(), 29);  // the register has moved on
  EXPECT_NE(back, plain);

  gost->InitKey(key.data(), 256);
  gost->DecryptOFB(cipher.data(), back.data(), 29);
  EXPECT_EQ(back, plain);
}

TEST(Ofb, InPlaceEqualsSeparateBuffers) {
  std::mt19937 rng(7);
  const Bytes key = RandomBytes(rng, 32);
  auto gost = ciphers::NewGostCipher();
  for (std::uint32_t length = 0; length <= 40; ++length) {
    const Bytes input = RandomBytes(rng, length);
    Bytes separate(length), inPlace = input;
    gost->InitKey(key.data(), 256);
    gost->EncryptOFB(input.data(), separate.data(), length);
    gost->InitKey(key.data(), 256);
    gost->DecryptOFB(inPlace.data(), inPlace.data(), length);
    ASSERT_EQ(inPlace, separate) << length;
  }
}

TEST(Ofb, MatchesLibgcryptOverRandomKeysLengthsAndSplits) {
  std::mt19937 rng(8);
  auto gost = ciphers::NewGostCipher();
  for (int n = 0; n < 300; ++n) {
    const Bytes key = RandomBytes(rng, 32);
    const std::size_t length = n == 0 ? (1u << 20) + 5 : rng() % 2100;
    const Bytes input = RandomBytes(rng, length);
    SCOPED_TRACE(length);

    // One call over everything.
    Bytes theirs = input;
    oracle::GostOfb(key.data()).Encrypt(theirs.data(), length);
    Bytes ours(length);
    gost->InitKey(key.data(), 256);
    gost->EncryptOFB(input.data(), ours.data(), static_cast<std::uint32_t>(length));
    ASSERT_EQ(ours, theirs);

    // Random splits. libgcrypt goes on inside a block where a call ends; ours
    // starts a new block, so the oracle skips the rest of each partial block.
    auto ofb = oracle::GostOfb(key.data());
    gost->InitKey(key.data(), 256);
    Bytes split = input;
    std::size_t pos = 0;
    while (pos < length) {
      const std::size_t part = std::min<std::size_t>(length - pos, rng() % 40);
      Bytes expected(input.begin() + pos, input.begin() + pos + part);
      ofb.Encrypt(expected.data(), part);
      if (part % 8 != 0) {
        Bytes skip(8 - part % 8);
        ofb.Encrypt(skip.data(), skip.size());
      }
      gost->EncryptOFB(split.data() + pos, split.data() + pos, static_cast<std::uint32_t>(part));
      ASSERT_EQ(Bytes(split.begin() + pos, split.begin() + pos + part), expected) << pos;
      pos += part;
    }
  }
}

TEST(Ofb, XorBytes) {
  Bytes data = {0x00, 0xFF, 0x0F, 0xAA, 0x55};
  const Bytes stream = {0xFF, 0xFF, 0xF0, 0x0F, 0x99};
  ciphers::XorBytes(data.data(), stream.data(), 4);
  EXPECT_EQ(data, (Bytes{0xFF, 0x00, 0xFF, 0xA5, 0x55}));
  ciphers::XorBytes(data.data(), nullptr, 0);
  EXPECT_EQ(data, (Bytes{0xFF, 0x00, 0xFF, 0xA5, 0x55}));
}

// ---------------------------------------------------------------------------
// RC4.

struct Rc4Vector {
  Bytes key;
  std::size_t offset;
  Bytes stream;
};

std::vector<Rc4Vector> LoadRc4Vectors() {
  std::ifstream in(DIGESTPAD_TEST_DATA "/ciphers/rc4-rfc6229.vec");
  EXPECT_TRUE(in) << "rc4-rfc6229.vec";
  std::vector<Rc4Vector> vectors;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string key, stream;
    std::size_t offset;
    fields >> key >> offset >> stream;
    vectors.push_back({FromHex(key), offset, FromHex(stream)});
  }
  return vectors;
}

TEST(Rc4, Rfc6229KeyStreams) {
  const auto vectors = LoadRc4Vectors();
  ASSERT_EQ(vectors.size(), 6u * 18);
  std::mt19937 rng(9);
  auto rc4 = ciphers::NewRc4Cipher();
  Bytes key;
  Bytes input, output;
  for (const auto& v : vectors) {
    if (v.key != key) {  // one call over the first 4112 bytes of each key's stream
      key = v.key;
      input = RandomBytes(rng, 4112);
      output.assign(input.size(), 0);
      ASSERT_FALSE(rc4->InitKey(key.data(), static_cast<std::uint32_t>(key.size() * 8)));
      rc4->Encrypt(input.data(), output.data(), static_cast<std::uint32_t>(input.size()));
    }
    for (std::size_t i = 0; i < 16; ++i) {
      ASSERT_EQ(output[v.offset + i] ^ input[v.offset + i], v.stream[i])
          << ToHex(key) << " at " << v.offset + i;
    }
  }
}

TEST(Rc4, MatchesLibgcryptOverRandomKeysAndLengths) {
  std::mt19937 rng(10);
  auto rc4 = ciphers::NewRc4Cipher();
  for (int n = 0; n < 300; ++n) {
    // libgcrypt takes keys of 5 bytes and more.
    const std::size_t keySize = 5 + rng() % 252;
    const Bytes key = RandomBytes(rng, keySize);
    const std::size_t length = n == 0 ? (1u << 20) + 3 : rng() % 5000;
    const Bytes input = RandomBytes(rng, length);

    Bytes theirs = input;
    oracle::Cipher(GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, key.data(), keySize)
        .Encrypt(theirs.data(), length);
    // Bits beyond whole bytes do not count.
    const auto bits = static_cast<std::uint32_t>(keySize * 8 + rng() % 8);
    ASSERT_FALSE(rc4->InitKey(key.data(), bits));
    Bytes ours(length);
    rc4->Encrypt(input.data(), ours.data(), static_cast<std::uint32_t>(length));
    ASSERT_EQ(ours, theirs) << keySize << " " << length;
  }
}

Bytes KeyedPerm(ciphers::Rc4Cipher& rc4, const std::uint8_t* key, std::uint32_t bits) {
  EXPECT_FALSE(rc4.InitKey(key, bits));
  return Bytes(rc4.perm, rc4.perm + 256);
}

TEST(Rc4, KeySizes) {
  std::mt19937 rng(11);
  auto rc4 = ciphers::NewRc4Cipher();
  const Bytes key = RandomBytes(rng, 300);
  auto repeated = [&](std::size_t n) {
    Bytes k(256);
    for (std::size_t i = 0; i < 256; ++i) k[i] = key[i % n];
    return k;
  };
  // The key bytes are repeated over 256 positions: a key of n bytes schedules
  // like the 256-byte key of its repetitions.
  EXPECT_EQ(KeyedPerm(*rc4, key.data(), 12), KeyedPerm(*rc4, repeated(1).data(), 2048));
  EXPECT_EQ(KeyedPerm(*rc4, key.data(), 12), KeyedPerm(*rc4, key.data(), 8));
  EXPECT_EQ(KeyedPerm(*rc4, key.data(), 256), KeyedPerm(*rc4, repeated(32).data(), 2048));
  // Of a longer key only the first 256 bytes count.
  EXPECT_EQ(KeyedPerm(*rc4, key.data(), 300 * 8), KeyedPerm(*rc4, key.data(), 2048));
  EXPECT_NE(KeyedPerm(*rc4, key.data(), 256), KeyedPerm(*rc4, key.data(), 248));

  // A one-byte key, against libgcrypt given the repeated form.
  const Bytes k1 = repeated(1);
  Bytes theirs(64, 0);
  oracle::Cipher(GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, k1.data(), 256)
      .Encrypt(theirs.data(), 64);
  Bytes ours(64, 0);
  ASSERT_FALSE(rc4->InitKey(key.data(), 12));
  rc4->Encrypt(ours.data(), ours.data(), 64);
  EXPECT_EQ(ours, theirs);
}

TEST(Rc4, KeyOfNoWholeByteIsRejected) {
  auto rc4 = ciphers::NewRc4Cipher();
  const std::uint8_t key[1] = {0x42};
  for (std::uint32_t bits : {0u, 1u, 7u}) {
    ASSERT_FALSE(rc4->InitKey(key, 8));
    EXPECT_EQ(rc4->InitKey(key, bits), std::errc::invalid_argument) << bits;
    EXPECT_EQ(Bytes(rc4->perm, rc4->perm + 256), Bytes(256, 0xFF));  // burnt, not half keyed
  }
}

TEST(Rc4, NewBurnAndLengthZero) {
  auto rc4 = ciphers::NewRc4Cipher();
  EXPECT_EQ(Bytes(rc4->perm, rc4->perm + 256), Bytes(256, 0));
  const Bytes key(32, 7);
  ASSERT_FALSE(rc4->InitKey(key.data(), 256));
  const Bytes keyed(rc4->perm, rc4->perm + 256);
  std::uint8_t out[1] = {0xAA};
  rc4->Encrypt(key.data(), out, 0);
  EXPECT_EQ(out[0], 0xAA);
  EXPECT_EQ(Bytes(rc4->perm, rc4->perm + 256), keyed);
  rc4->Burn();
  EXPECT_EQ(Bytes(rc4->perm, rc4->perm + 256), Bytes(256, 0xFF));
}

TEST(Rc4, IndicesRestartAtEveryCall) {
  std::mt19937 rng(12);
  const Bytes key = RandomBytes(rng, 32);
  const Bytes plain = RandomBytes(rng, 100);
  auto rc4 = ciphers::NewRc4Cipher();

  ASSERT_FALSE(rc4->InitKey(key.data(), 256));
  Bytes cipher(100), back(100);
  rc4->Encrypt(plain.data(), cipher.data(), 100);
  rc4->Decrypt(cipher.data(), back.data(), 100);  // on the permutation the first call left
  EXPECT_NE(back, plain);
  ASSERT_FALSE(rc4->InitKey(key.data(), 256));
  rc4->Decrypt(cipher.data(), back.data(), 100);
  EXPECT_EQ(back, plain);

  // Two calls of 60 and 40 bytes: the first is the stream's start, the second
  // is not its continuation.
  ASSERT_FALSE(rc4->InitKey(key.data(), 256));
  Bytes split(100);
  rc4->Encrypt(plain.data(), split.data(), 60);
  rc4->Encrypt(plain.data() + 60, split.data() + 60, 40);
  EXPECT_EQ(Bytes(split.begin(), split.begin() + 60), Bytes(cipher.begin(), cipher.begin() + 60));
  EXPECT_NE(Bytes(split.begin() + 60, split.end()), Bytes(cipher.begin() + 60, cipher.end()));
}

TEST(Rc4, InPlaceEqualsSeparateBuffers) {
  std::mt19937 rng(13);
  const Bytes key = RandomBytes(rng, 16);
  const Bytes input = RandomBytes(rng, 777);
  auto rc4 = ciphers::NewRc4Cipher();
  Bytes separate(input.size()), inPlace = input;
  ASSERT_FALSE(rc4->InitKey(key.data(), 128));
  rc4->Encrypt(input.data(), separate.data(), 777);
  ASSERT_FALSE(rc4->InitKey(key.data(), 128));
  rc4->Encrypt(inPlace.data(), inPlace.data(), 777);
  EXPECT_EQ(inPlace, separate);
}

// The streaming form: pieces of any sizes give libgcrypt's one continuous
// stream, which is also what one Rc4Cipher call gives.
TEST(Rc4Stream, RandomSplitsGiveTheOneCallStream) {
  std::mt19937 rng(14);
  auto stream = ciphers::NewRc4StreamCipher();
  auto once = ciphers::NewRc4Cipher();
  for (int round = 0; round < 40; ++round) {
    const std::size_t keySize = 5 + rng() % 60;  // libgcrypt takes no RC4 key below 40 bits
    const Bytes key = RandomBytes(rng, keySize);
    const std::size_t length = rng() % 5000;
    const Bytes plain = RandomBytes(rng, length);
    SCOPED_TRACE(std::to_string(keySize) + " " + std::to_string(length));

    Bytes theirs = plain;
    oracle::Cipher(GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, key.data(), keySize)
        .Encrypt(theirs.data(), theirs.size());
    Bytes whole(length);
    ASSERT_FALSE(once->InitKey(key.data(), static_cast<std::uint32_t>(8 * keySize)));
    once->Encrypt(plain.data(), whole.data(), static_cast<std::uint32_t>(length));
    EXPECT_EQ(whole, theirs);

    ASSERT_FALSE(stream->InitKey(key.data(), static_cast<std::uint32_t>(8 * keySize)));
    Bytes pieces(length);
    for (std::size_t p = 0; p < length;) {
      const std::size_t n = std::min<std::size_t>(length - p, rng() % 3 == 0 ? 0 : rng() % 300);
      stream->Encrypt(plain.data() + p, pieces.data() + p, static_cast<std::uint32_t>(n));
      p += n;
    }
    EXPECT_EQ(pieces, theirs);
  }
  stream->Burn();
  EXPECT_EQ(Bytes(stream->perm, stream->perm + 256), Bytes(256, 0xFF));
  EXPECT_EQ(stream->i, 0);
  EXPECT_EQ(stream->j, 0);
  EXPECT_EQ(stream->InitKey(nullptr, 7), std::errc::invalid_argument);
}

}  // namespace
