// Streebog's compression g_N(h, m) = E(LPS(h ⊕ N), m) ⊕ h ⊕ m (RFC 6986 8),
// E being twelve rounds of X, S, P, L with the keys K(i+1) = LPS(K(i) ⊕ C(i)).
// LPS is computed as eight tables of 256 words, one per byte position q of a
// 64-bit word: T[q][v] = l(π'(v) at byte q), so that word j of LPS(x) is the
// XOR of T[q][byte j of word q of x] over q (P is the transpose of the 8 × 8
// bytes: τ(k) = 8 (k mod 8) + ⌊k / 8⌋). The compiler builds the tables from
// the standard's π' and A.
#include "hashes/STREEBOG.h"

#include <array>
#include <string_view>

#include "platform/Endian.h"
#include "platform/SecureWipe.h"

namespace hashes {
namespace {

using Block = std::uint64_t[8];

// clang-format off
// pi' (RFC 6986 6.2): pi'(0) .. pi'(255).
constexpr std::uint8_t kPi[256] = {
    0xFC, 0xEE, 0xDD, 0x11, 0xCF, 0x6E, 0x31, 0x16, 0xFB, 0xC4, 0xFA, 0xDA, 0x23, 0xC5, 0x04, 0x4D,
    0xE9, 0x77, 0xF0, 0xDB, 0x93, 0x2E, 0x99, 0xBA, 0x17, 0x36, 0xF1, 0xBB, 0x14, 0xCD, 0x5F, 0xC1,
    0xF9, 0x18, 0x65, 0x5A, 0xE2, 0x5C, 0xEF, 0x21, 0x81, 0x1C, 0x3C, 0x42, 0x8B, 0x01, 0x8E, 0x4F,
    0x05, 0x84, 0x02, 0xAE, 0xE3, 0x6A, 0x8F, 0xA0, 0x06, 0x0B, 0xED, 0x98, 0x7F, 0xD4, 0xD3, 0x1F,
    0xEB, 0x34, 0x2C, 0x51, 0xEA, 0xC8, 0x48, 0xAB, 0xF2, 0x2A, 0x68, 0xA2, 0xFD, 0x3A, 0xCE, 0xCC,
    0xB5, 0x70, 0x0E, 0x56, 0x08, 0x0C, 0x76, 0x12, 0xBF, 0x72, 0x13, 0x47, 0x9C, 0xB7, 0x5D, 0x87,
    0x15, 0xA1, 0x96, 0x29, 0x10, 0x7B, 0x9A, 0xC7, 0xF3, 0x91, 0x78, 0x6F, 0x9D, 0x9E, 0xB2, 0xB1,
    0x32, 0x75, 0x19, 0x3D, 0xFF, 0x35, 0x8A, 0x7E, 0x6D, 0x54, 0xC6, 0x80, 0xC3, 0xBD, 0x0D, 0x57,
    0xDF, 0xF5, 0x24, 0xA9, 0x3E, 0xA8, 0x43, 0xC9, 0xD7, 0x79, 0xD6, 0xF6, 0x7C, 0x22, 0xB9, 0x03,
    0xE0, 0x0F, 0xEC, 0xDE, 0x7A, 0x94, 0xB0, 0xBC, 0xDC, 0xE8, 0x28, 0x50, 0x4E, 0x33, 0x0A, 0x4A,
    0xA7, 0x97, 0x60, 0x73, 0x1E, 0x00, 0x62, 0x44, 0x1A, 0xB8, 0x38, 0x82, 0x64, 0x9F, 0x26, 0x41,
    0xAD, 0x45, 0x46, 0x92, 0x27, 0x5E, 0x55, 0x2F, 0x8C, 0xA3, 0xA5, 0x7D, 0x69, 0xD5, 0x95, 0x3B,
    0x07, 0x58, 0xB3, 0x40, 0x86, 0xAC, 0x1D, 0xF7, 0x30, 0x37, 0x6B, 0xE4, 0x88, 0xD9, 0xE7, 0x89,
    0xE1, 0x1B, 0x83, 0x49, 0x4C, 0x3F, 0xF8, 0xFE, 0x8D, 0x53, 0xAA, 0x90, 0xCA, 0xD8, 0x85, 0x61,
    0x20, 0x71, 0x67, 0xA4, 0x2D, 0x2B, 0x09, 0x5B, 0xCB, 0x9B, 0x25, 0xD0, 0xBE, 0xE5, 0x6C, 0x52,
    0x59, 0xA6, 0x74, 0xD2, 0xE6, 0xF4, 0xB4, 0xC0, 0xD1, 0x66, 0xAF, 0xC2, 0x39, 0x4B, 0x63, 0xB6,
};
// The rows of A (RFC 6986 6.4), A[0] first: l(b63 .. b0) is the XOR of A[63 - i] over the bits b_i set.
constexpr std::uint64_t kA[64] = {
    0x8E20FAA72BA0B470, 0x47107DDD9B505A38, 0xAD08B0E0C3282D1C, 0xD8045870EF14980E,
    0x6C022C38F90A4C07, 0x3601161CF205268D, 0x1B8E0B0E798C13C8, 0x83478B07B2468764,
    0xA011D380818E8F40, 0x5086E740CE47C920, 0x2843FD2067ADEA10, 0x14AFF010BDD87508,
    0x0AD97808D06CB404, 0x05E23C0468365A02, 0x8C711E02341B2D01, 0x46B60F011A83988E,
    0x90DAB52A387AE76F, 0x486DD4151C3DFDB9, 0x24B86A840E90F0D2, 0x125C354207487869,
    0x092E94218D243CBA, 0x8A174A9EC8121E5D, 0x4585254F64090FA0, 0xACCC9CA9328A8950,
    0x9D4DF05D5F661451, 0xC0A878A0A1330AA6, 0x60543C50DE970553, 0x302A1E286FC58CA7,
    0x18150F14B9EC46DD, 0x0C84890AD27623E0, 0x0642CA05693B9F70, 0x0321658CBA93C138,
    0x86275DF09CE8AAA8, 0x439DA0784E745554, 0xAFC0503C273AA42A, 0xD960281E9D1D5215,
    0xE230140FC0802984, 0x71180A8960409A42, 0xB60C05CA30204D21, 0x5B068C651810A89E,
    0x456C34887A3805B9, 0xAC361A443D1C8CD2, 0x561B0D22900E4669, 0x2B838811480723BA,
    0x9BCF4486248D9F5D, 0xC3E9224312C8C1A0, 0xEFFA11AF0964EE50, 0xF97D86D98A327728,
    0xE4FA2054A80B329C, 0x727D102A548B194E, 0x39B008152ACB8227, 0x9258048415EB419D,
    0x492C024284FBAEC0, 0xAA16012142F35760, 0x550B8E9E21F7A530, 0xA48B474F9EF5DC18,
    0x70A6A56E2440598E, 0x3853DC371220A247, 0x1CA76E95091051AD, 0x0EDD37C48A08A6D8,
    0x07E095624504536C, 0x8D70C431AC02A736, 0xC83862965601DD1B, 0x641C314B2B8EE083,
};
// C1 .. C12 (RFC 6986 6.5), as the standard prints them, most significant digit first.
constexpr std::string_view kPrintedC[12] = {
    "b1085bda1ecadae9ebcb2f81c0657c1f2f6a76432e45d016714eb88d7585c4fc"
    "4b7ce09192676901a2422a08a460d31505767436cc744d23dd806559f2a64507",
    "6fa3b58aa99d2f1a4fe39d460f70b5d7f3feea720a232b9861d55e0f16b50131"
    "9ab5176b12d699585cb561c2db0aa7ca55dda21bd7cbcd56e679047021b19bb7",
    "f574dcac2bce2fc70a39fc286a3d843506f15e5f529c1f8bf2ea7514b1297b7b"
    "d3e20fe490359eb1c1c93a376062db09c2b6f443867adb31991e96f50aba0ab2",
    "ef1fdfb3e81566d2f948e1a05d71e4dd488e857e335c3c7d9d721cad685e353f"
    "a9d72c82ed03d675d8b71333935203be3453eaa193e837f1220cbebc84e3d12e",
    "4bea6bacad4747999a3f410c6ca923637f151c1f1686104a359e35d7800fffbd"
    "bfcd1747253af5a3dfff00b723271a167a56a27ea9ea63f5601758fd7c6cfe57",
    "ae4faeae1d3ad3d96fa4c33b7a3039c02d66c4f95142a46c187f9ab49af08ec6"
    "cffaa6b71c9ab7b40af21f66c2bec6b6bf71c57236904f35fa68407a46647d6e",
    "f4c70e16eeaac5ec51ac86febf240954399ec6c7e6bf87c9d3473e33197a93c9"
    "0992abc52d822c3706476983284a05043517454ca23c4af38886564d3a14d493",
    "9b1f5b424d93c9a703e7aa020c6e41414eb7f8719c36de1e89b4443b4ddbc49a"
    "f4892bcb929b069069d18d2bd1a5c42f36acc2355951a8d9a47f0dd4bf02e71e",
    "378f5a541631229b944c9ad8ec165fde3a7d3a1b258942243cd955b7e00d0984"
    "800a440bdbb2ceb17b2b8a9aa6079c540e38dc92cb1f2a607261445183235adb",
    "abbedea680056f52382ae548b2e4f3f38941e71cff8a78db1fffe18a1b336103"
    "9fe76702af69334b7a1e6c303b7652f43698fad1153bb6c374b4c7fb98459ced",
    "7bcd9ed0efc889fb3002c6cd635afe94d8fa6bbbebab07612001802114846679"
    "8a1d71efea48b9caefbacd1d7d476e98dea2594ac06fd85d6bcaa4cd81f32d1b",
    "378ee767f11631bad21380b00449b17acda43c32bcdf1d77f82012d430219f9b"
    "5d80ef9d1891cc86e71da4aa88e12852faf417d5d9b21b9948bc924af11bd720",
};
// clang-format on

constexpr std::uint64_t HexDigit(char c) {
  return c <= '9' ? c - '0' : c - 'a' + 10;
}

// A value printed most significant digit first, as eight words, least
// significant first.
constexpr std::array<std::uint64_t, 8> FromPrinted(std::string_view hex) {
  std::array<std::uint64_t, 8> words{};
  for (std::size_t i = 0; i < 128; ++i) {
    const std::size_t fromEnd = 127 - i;  // digit fromEnd / 16 of word fromEnd / 16
    words[fromEnd / 16] |= HexDigit(hex[i]) << (4 * (fromEnd % 16));
  }
  return words;
}

constexpr std::array<std::array<std::uint64_t, 8>, 12> MakeC() {
  std::array<std::array<std::uint64_t, 8>, 12> c{};
  for (int i = 0; i < 12; ++i) c[i] = FromPrinted(kPrintedC[i]);
  return c;
}
constexpr auto kC = MakeC();
static_assert(kC[0][7] == 0xB1085BDA1ECADAE9 && kC[0][0] == 0xDD806559F2A64507 &&
              kC[11][0] == 0x48BC924AF11BD720);

constexpr std::uint64_t L(std::uint64_t x) {
  std::uint64_t y = 0;
  for (int i = 0; i < 64; ++i) {
    if (x >> i & 1) y ^= kA[63 - i];
  }
  return y;
}

using LpsTables = std::array<std::array<std::uint64_t, 256>, 8>;
constexpr LpsTables MakeLpsTables() {
  LpsTables t{};
  for (int q = 0; q < 8; ++q) {
    for (int v = 0; v < 256; ++v) t[q][v] = L(std::uint64_t{kPi[v]} << (8 * q));
  }
  return t;
}
alignas(64) constexpr LpsTables kLps = MakeLpsTables();

// out := LPS(x ⊕ y); out may be x or y. The table indices are read back as
// bytes from x ⊕ y stored little-endian in `b`: a byte load costs no ALU work,
// where a shift and a mask per index left the ALUs the bottleneck (a tenth
// faster on the EPYC so; byte k of the store is byte k of the value on any host).
inline void XLps(const std::uint64_t* x, const std::uint64_t* y, std::uint64_t* out,
                 std::uint8_t* b) {
  for (int q = 0; q < 8; ++q) platform::StoreLe64(b + 8 * q, x[q] ^ y[q]);
  for (int j = 0; j < 8; ++j) {
    out[j] = (kLps[0][b[j]] ^ kLps[1][b[8 + j]]) ^ (kLps[2][b[16 + j]] ^ kLps[3][b[24 + j]]) ^
             (kLps[4][b[32 + j]] ^ kLps[5][b[40 + j]]) ^ (kLps[6][b[48 + j]] ^ kLps[7][b[56 + j]]);
  }
}

// h := g_N(h, m).
void G(std::uint64_t* h, const std::uint64_t* n, const Block& m) {
  Block k, e;
  alignas(64) std::uint8_t b[64];
  XLps(h, n, k, b);
  XLps(m, k, e, b);
  for (int i = 0; i < 11; ++i) {
    XLps(k, kC[i].data(), k, b);
    XLps(e, k, e, b);
  }
  XLps(k, kC[11].data(), k, b);
  for (int i = 0; i < 8; ++i) h[i] ^= e[i] ^ k[i] ^ m[i];
  platform::SecureWipe(k, sizeof k);
  platform::SecureWipe(e, sizeof e);
  platform::SecureWipe(b, sizeof b);
}

// a := a + b modulo 2^512, b given as eight words.
inline void Add(std::uint64_t* a, const std::uint64_t* b) {
  unsigned carry = 0;
  for (int i = 0; i < 8; ++i) {
    const std::uint64_t s = a[i] + b[i];
    const unsigned c = s < b[i];
    a[i] = s + carry;
    carry = c | (a[i] < s);
  }
}

// a := a + b modulo 2^512, b below 2^64.
inline void AddSmall(std::uint64_t* a, std::uint64_t b) {
  a[0] += b;
  for (int i = 1; i < 8 && a[i - 1] < b; ++i) {
    b = 1;
    a[i] += 1;
  }
}

inline void LoadBlock(const std::uint8_t* block, Block& m) {
  for (int i = 0; i < 8; ++i) m[i] = platform::LoadLe64(block + 8 * i);
}

}  // namespace

template <std::size_t kBytes>
void StreebogTraitsOf<kBytes>::Compress(std::uint64_t* state, const std::uint8_t* block) {
  Block m;
  LoadBlock(block, m);
  G(state, state + 8, m);
  AddSmall(state + 8, 512);
  Add(state + 16, m);
  platform::SecureWipe(m, sizeof m);
}

template <std::size_t kBytes>
void StreebogTraitsOf<kBytes>::Finish(std::uint64_t* state, std::uint8_t* buffer,
                                      std::uint32_t used, std::uint64_t /*bits*/,
                                      std::uint8_t* digest) {
  // The bytes behind `used` are zero already (the engine's buffer invariant).
  buffer[used] = 0x01;
  Block m;
  LoadBlock(buffer, m);
  G(state, state + 8, m);
  AddSmall(state + 8, std::uint64_t{used} * 8);
  Add(state + 16, m);
  static constexpr std::uint64_t kZero[8] = {};
  Block n, sum;
  for (int i = 0; i < 8; ++i) {
    n[i] = state[8 + i];
    sum[i] = state[16 + i];
  }
  G(state, kZero, n);
  G(state, kZero, sum);
  constexpr std::size_t first = 8 - kBytes / 8;  // the 256-bit digest: h's upper half
  for (std::size_t i = 0; i < kBytes / 8; ++i)
    platform::StoreLe64(digest + 8 * i, state[first + i]);
  platform::SecureWipe(m, sizeof m);
  platform::SecureWipe(n, sizeof n);
  platform::SecureWipe(sum, sizeof sum);
}

template struct StreebogTraitsOf<32>;
template struct StreebogTraitsOf<64>;

}  // namespace hashes
