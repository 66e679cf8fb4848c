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
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "GcryptOracle.h"
#include "ciphers/BlockCipher.h"
#include "platform/Endian.h"
#include "platform/Hex.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ciphers::kGostRoundTables;
using ciphers::kGostSBox;
using platform::ToHex;

Bytes FromHex(std::string_view hex) {
  Bytes out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out.push_back(
        static_cast<std::uint8_t>(std::stoul(std::string(hex.substr(i, 2)), nullptr, 16)));
  }
  return out;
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
// section 7, and the list of test vectors that goes with the standard), here
// in uppercase.
const Gost94Case kGost94Cases[] = {
    {"", "CE85B99CC46752FFFEE35CAB9A7B0278ABB4C2D2055CFF685AF4912C49490F8D"},
    {"a", "D42C539E367C66E9C88A801F6649349C21871B4344C6A573F849FDCE62F314DD"},
    {"abc", "F3134348C44FB1B2A277729E2285EBB5CB5E0F29C975BC753B70497C06A4D51D"},
    {"message digest", "AD4434ECB18F2C99B60CBE59EC3D2469582B65273F48DE72DB2FDE16A4889A4D"},
    {"This is message, length=32 bytes",
     "B1C466D37519B82E8319819FF32595E047A28CB6F83EFF1C6916A815A637FFFA"},
    {std::string(128, 'U'), "53A3A3ED25180CEF0C1D85A074273E551C25660A87062A52D926A9E8FE5733A4"},
    {std::string(1000000, 'a'), "5C00CCC2734CDD3332D3D4749576E3C1A7DBAF0E7EA74E9FA602413C90A129FA"},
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
  const std::uint8_t key[1] = {0x42};
  const auto check = [&](auto& rc4) {
    for (std::uint32_t bits : {0u, 1u, 7u}) {
      ASSERT_FALSE(rc4.InitKey(key, 8));
      EXPECT_EQ(rc4.InitKey(key, bits), std::errc::invalid_argument) << bits;
      EXPECT_EQ(Bytes(rc4.perm, rc4.perm + 256), Bytes(256, 0xFF));  // burnt, not half keyed
    }
  };
  check(*ciphers::NewRc4Cipher());
  check(*ciphers::NewRc4StreamCipher());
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

// ---------------------------------------------------------------------------
// One battery over the three ciphers, for what they promise alike: libgcrypt's
// results over random keys, lengths and splits, work in place, and a Burn that
// leaves no key-derived byte behind. What each does only in its own way is
// tested above.

// For each cipher: how it is made and keyed, the bytes it holds of a key, and
// libgcrypt's result for a message that reaches it in pieces.
template <class Cipher>
struct CipherTraits;

// libgcrypt's RC4, one continuous stream: what a message gives when it comes in
// pieces to Rc4StreamCipher, or in one call to Rc4Cipher.
class Rc4Oracle {
 public:
  explicit Rc4Oracle(const Bytes& key)
      : rc4_(GCRY_CIPHER_ARCFOUR, GCRY_CIPHER_MODE_STREAM, key.data(), key.size()) {}
  void Next(std::uint8_t* piece, std::size_t size) { rc4_.Encrypt(piece, size); }

 private:
  oracle::Cipher rc4_;
};

struct Rc4TraitsBase {
  // libgcrypt takes no RC4 key below 40 bits.
  static std::size_t KeySize(std::mt19937& rng) { return 5 + rng() % 252; }
  // Bits beyond whole bytes do not count.
  static std::uint32_t KeyBits(std::mt19937& rng, std::size_t keySize) {
    return static_cast<std::uint32_t>(keySize * 8 + rng() % 8);
  }
  using Oracle = Rc4Oracle;
};

template <>
struct CipherTraits<ciphers::Rc4Cipher> : Rc4TraitsBase {
  static constexpr const char* kName = "Rc4Cipher";
  // Every call restarts the indices (Rc4.IndicesRestartAtEveryCall): a message
  // is one call.
  static constexpr bool kPieces = false;
  static auto New() { return ciphers::NewRc4Cipher(); }
  static Bytes State(const ciphers::Rc4Cipher& c) { return Bytes(c.perm, c.perm + 256); }
  static Bytes Burnt() { return Bytes(256, 0xFF); }
};

template <>
struct CipherTraits<ciphers::Rc4StreamCipher> : Rc4TraitsBase {
  static constexpr const char* kName = "Rc4StreamCipher";
  static constexpr bool kPieces = true;
  static auto New() { return ciphers::NewRc4StreamCipher(); }
  static Bytes State(const ciphers::Rc4StreamCipher& c) {
    Bytes state(258);
    std::memcpy(state.data(), c.perm, 256);
    state[256] = c.i;
    state[257] = c.j;
    return state;
  }
  static Bytes Burnt() {
    Bytes burnt(258, 0xFF);
    burnt[256] = burnt[257] = 0;  // the indices
    return burnt;
  }
};

// libgcrypt's OFB goes on inside a block where a call ends; ours starts a new
// block, so the oracle skips the rest of each partial block.
class GostOracle {
 public:
  explicit GostOracle(const Bytes& key) : ofb_(oracle::GostOfb(key.data())) {}
  void Next(std::uint8_t* piece, std::size_t size) {
    ofb_.Encrypt(piece, size);
    if (size % 8 != 0) {
      std::uint8_t skip[8] = {};
      ofb_.Encrypt(skip, 8 - size % 8);
    }
  }

 private:
  oracle::Cipher ofb_;
};

template <>
struct CipherTraits<ciphers::GostCipher> {
  static constexpr const char* kName = "GostCipher";
  static constexpr bool kPieces = true;
  static auto New() { return ciphers::NewGostCipher(); }
  static std::size_t KeySize(std::mt19937&) { return 32; }
  static std::uint32_t KeyBits(std::mt19937&, std::size_t) { return 256; }
  using Oracle = GostOracle;
  // The subkeys (little-endian), then the register.
  static Bytes State(const ciphers::GostCipher& c) {
    Bytes state(40);
    for (int i = 0; i < 8; ++i) platform::StoreLe32(state.data() + 4 * i, c.subkeys[i]);
    std::memcpy(state.data() + 32, c.cv, 8);
    return state;
  }
  static Bytes Burnt() {
    Bytes burnt(32, 0);
    burnt.insert(burnt.end(), kFF8.begin(), kFF8.end());
    return burnt;
  }
};

// Keying, running and burning, by each cipher's own operations; GOST's Burn
// through the virtual table, so that a concrete cipher's key material is seen
// to go too.
std::error_code Key(ciphers::Rc4Cipher& c, const Bytes& key, std::uint32_t bits) {
  return c.InitKey(key.data(), bits);
}
std::error_code Key(ciphers::Rc4StreamCipher& c, const Bytes& key, std::uint32_t bits) {
  return c.InitKey(key.data(), bits);
}
std::error_code Key(ciphers::GostCipher& c, const Bytes& key, std::uint32_t bits) {
  c.InitKey(key.data(), bits);
  return {};
}
template <class Rc4>
void Encrypt(Rc4& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  c.Encrypt(in, out, static_cast<std::uint32_t>(n));
}
template <class Rc4>
void Decrypt(Rc4& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  c.Decrypt(in, out, static_cast<std::uint32_t>(n));
}
void Encrypt(ciphers::GostCipher& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  c.EncryptOFB(in, out, static_cast<std::uint32_t>(n));
}
void Decrypt(ciphers::GostCipher& c, const std::uint8_t* in, std::uint8_t* out, std::size_t n) {
  c.DecryptOFB(in, out, static_cast<std::uint32_t>(n));
}
template <class Rc4>
void Burn(Rc4& c) {
  c.Burn();
}
void Burn(ciphers::GostCipher& c) {
  static_cast<ciphers::Block64Cipher&>(c).Burn();
}

template <class Cipher>
class CipherBattery : public ::testing::Test {};

struct CipherName {
  template <class Cipher>
  static std::string GetName(int) {
    return CipherTraits<Cipher>::kName;
  }
};

using Ciphers = ::testing::Types<ciphers::Rc4Cipher, ciphers::Rc4StreamCipher, ciphers::GostCipher>;
TYPED_TEST_SUITE(CipherBattery, Ciphers, CipherName);

TYPED_TEST(CipherBattery, MatchesLibgcryptOverRandomKeysLengthsAndSplits) {
  using Traits = CipherTraits<TypeParam>;
  std::mt19937 rng(8);
  auto cipher = Traits::New();
  for (int n = 0; n < 300; ++n) {
    const Bytes key = RandomBytes(rng, Traits::KeySize(rng));
    const std::uint32_t bits = Traits::KeyBits(rng, key.size());
    const std::size_t length = n == 0 ? (1u << 20) + 5 : rng() % 5000;
    const Bytes input = RandomBytes(rng, length);
    SCOPED_TRACE(std::to_string(key.size()) + " " + std::to_string(length));

    // One call over everything.
    Bytes theirs = input;
    typename Traits::Oracle(key).Next(theirs.data(), length);
    Bytes ours(length);
    ASSERT_FALSE(Key(*cipher, key, bits));
    Encrypt(*cipher, input.data(), ours.data(), length);
    ASSERT_EQ(ours, theirs);
    if (!Traits::kPieces) continue;

    // Random pieces, in place, empty ones among them.
    typename Traits::Oracle oracle(key);
    ASSERT_FALSE(Key(*cipher, key, bits));
    Bytes split = input;
    for (std::size_t pos = 0; pos < length;) {
      const std::size_t part =
          std::min<std::size_t>(length - pos, rng() % 4 == 0 ? rng() % 17 : rng() % 300);
      Bytes expected(input.begin() + pos, input.begin() + pos + part);
      oracle.Next(expected.data(), part);
      Encrypt(*cipher, split.data() + pos, split.data() + pos, part);
      ASSERT_EQ(Bytes(split.begin() + pos, split.begin() + pos + part), expected) << pos;
      pos += part;
    }
  }
}

TYPED_TEST(CipherBattery, InPlaceEqualsSeparateBuffers) {
  using Traits = CipherTraits<TypeParam>;
  std::mt19937 rng(7);
  auto cipher = Traits::New();
  const Bytes key = RandomBytes(rng, Traits::KeySize(rng));
  std::vector<std::size_t> lengths(41);
  for (std::size_t i = 0; i < lengths.size(); ++i) lengths[i] = i;
  lengths.push_back(777);
  for (const std::size_t length : lengths) {
    const Bytes input = RandomBytes(rng, length);
    Bytes separate(length), inPlace = input;
    ASSERT_FALSE(Key(*cipher, key, static_cast<std::uint32_t>(8 * key.size())));
    Encrypt(*cipher, input.data(), separate.data(), length);
    ASSERT_FALSE(Key(*cipher, key, static_cast<std::uint32_t>(8 * key.size())));
    Decrypt(*cipher, inPlace.data(), inPlace.data(), length);
    ASSERT_EQ(inPlace, separate) << length;
  }
}

TYPED_TEST(CipherBattery, NewIsZeroAndBurnLeavesNoKeyByte) {
  using Traits = CipherTraits<TypeParam>;
  std::mt19937 rng(15);
  auto cipher = Traits::New();
  EXPECT_EQ(Traits::State(*cipher), Bytes(Traits::Burnt().size(), 0));

  const Bytes key = RandomBytes(rng, Traits::KeySize(rng));
  const auto bits = static_cast<std::uint32_t>(8 * key.size());
  const Bytes input = RandomBytes(rng, 20);
  Bytes first(20), again(20);
  ASSERT_FALSE(Key(*cipher, key, bits));
  Encrypt(*cipher, input.data(), first.data(), 20);
  Burn(*cipher);
  EXPECT_EQ(Traits::State(*cipher), Traits::Burnt());

  // A burnt cipher is keyed again as a new one is.
  ASSERT_FALSE(Key(*cipher, key, bits));
  Encrypt(*cipher, input.data(), again.data(), 20);
  EXPECT_EQ(again, first);
}

TYPED_TEST(CipherBattery, LengthZeroTouchesNothing) {
  using Traits = CipherTraits<TypeParam>;
  std::mt19937 rng(16);
  auto cipher = Traits::New();
  const Bytes key = RandomBytes(rng, Traits::KeySize(rng));
  ASSERT_FALSE(Key(*cipher, key, static_cast<std::uint32_t>(8 * key.size())));
  for (const std::size_t before : {0u, 13u}) {
    Bytes data = RandomBytes(rng, before);
    Encrypt(*cipher, data.data(), data.data(), before);
    const Bytes state = Traits::State(*cipher);
    std::uint8_t out[1] = {0xAA};
    Encrypt(*cipher, key.data(), out, 0);
    Decrypt(*cipher, key.data(), out, 0);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(Traits::State(*cipher), state) << before;
  }
}

}  // namespace
