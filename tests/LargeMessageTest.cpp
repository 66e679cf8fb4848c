// A message of more than 2^32 bits (512 MiB and 777 bytes), made in pieces and
// never held whole, given in one pass to every digest that a streaming oracle
// also has (OpenSSL; libgcrypt for Tiger, mhash for RIPEMD-128) and compared
// with the oracle's digest, once on the portable compressions and once more for
// each further compression the CPU runs. The length field of each digest then
// carries a bit count past 32 bits: in the 32-bit halves its low half has wrapped
// into the high half.
#include <gcrypt.h>
#include <mhash.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CompressionPathCases.h"
#include "OpenSslProviders.h"
#include "hashes/DigestSet.h"
#include "platform/Endian.h"

namespace {

// OpenSSL 3's names of the digests it shares with us.
const std::map<std::string, const char*> kOpenSslNames = {
    {"md4", "MD4"},         {"md5", "MD5"},         {"ripemd160", "RIPEMD160"}, {"sha1", "SHA1"},
    {"sha256", "SHA2-256"}, {"sha384", "SHA2-384"}, {"sha512", "SHA2-512"},
};

// A cheap pseudo-random pattern (xorshift64), written little-endian so that the
// bytes are the same on any host.
class Pattern {
 public:
  void Fill(std::vector<std::uint8_t>& bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      platform::StoreLe64(bytes.data() + i, state_);
    }
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15;
};

// An independent implementation fed piece by piece.
struct Oracle {
  std::function<void(const std::uint8_t*, std::size_t)> update;
  std::function<hashes::Digest()> final;
};

Oracle OpenSsl(const char* name) {
  std::shared_ptr<EVP_MD_CTX> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
  EXPECT_NE(md, nullptr) << name;
  EXPECT_TRUE(EVP_DigestInit_ex(ctx.get(), md, nullptr));
  EVP_MD_free(md);
  return {[ctx](const std::uint8_t* d, std::size_t n) { EVP_DigestUpdate(ctx.get(), d, n); },
          [ctx] {
            hashes::Digest digest(static_cast<std::size_t>(EVP_MD_CTX_get_size(ctx.get())));
            EVP_DigestFinal_ex(ctx.get(), digest.data(), nullptr);
            return digest;
          }};
}

// Tiger in the byte order of the published vectors (GCRY_MD_TIGER1).
Oracle GcryptTiger() {
  gcry_check_version(nullptr);
  gcry_md_hd_t raw = nullptr;
  EXPECT_EQ(gcry_md_open(&raw, GCRY_MD_TIGER1, 0), 0u);
  std::shared_ptr<gcry_md_handle> h(raw, &gcry_md_close);
  return {[h](const std::uint8_t* d, std::size_t n) { gcry_md_write(h.get(), d, n); },
          [h] {
            const unsigned char* out = gcry_md_read(h.get(), GCRY_MD_TIGER1);
            return hashes::Digest(out, out + 24);
          }};
}

Oracle MhashRipemd128() {
  MHASH td = mhash_init(MHASH_RIPEMD128);
  EXPECT_NE(td, MHASH_FAILED);
  return {
      [td](const std::uint8_t* d, std::size_t n) { mhash(td, d, static_cast<mutils_word32>(n)); },
      [td] {
        hashes::Digest digest(16);
        mhash_deinit(td, digest.data());
        return digest;
      }};
}

struct Pair {
  const hashes::DigestAlgorithm* algorithm;
  hashes::OwnedHash ours;
  Oracle oracle;
};

// The highest number of compressions any digest has.
std::size_t MostPaths() {
  std::size_t most = 0;
  for (const auto& entry : hashes::DisplayOrder())
    most = std::max(most, entry.choice->Count());
  return most;
}

// Parameter i: every digest whose list has an i-th compression that this CPU
// runs goes through that one (i = 0: all of them, on the portable code).
class LargeMessage : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LargeMessage, MoreThanTwoToThe32BitsMatchesTheOracles) {
  ASSERT_TRUE(testing_hashes::LoadOpenSslProviders());

  std::vector<Pair> pairs;
  std::vector<std::unique_ptr<testing_hashes::ForcedPath>> forced;
  std::string skipped;
  for (const auto& algorithm : hashes::DisplayOrder()) {
    const std::string name(algorithm.name);
    forced.push_back(std::make_unique<testing_hashes::ForcedPath>(name, GetParam()));
    if (!forced.back()->Used()) continue;
    const auto openssl = kOpenSslNames.find(name);
    Oracle oracle;
    if (openssl != kOpenSslNames.end())
      oracle = OpenSsl(openssl->second);
    else if (name == "tiger")
      oracle = GcryptTiger();
    else if (name == "ripemd128")
      oracle = MhashRipemd128();
    else {
      skipped.append(" ").append(name);
      continue;
    }
    pairs.push_back(Pair{&algorithm, algorithm.create(), std::move(oracle)});
    pairs.back().ours.ref.Init();
  }
  if (pairs.empty()) GTEST_SKIP() << "no digest has a compression " << GetParam() << " here";
  if (!skipped.empty()) std::cout << "no streaming oracle for:" << skipped << "\n";

  // 777 bytes first, so that every later piece starts in a part-filled buffer.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  constexpr std::size_t kPieces = 512;
  constexpr std::uint64_t kTotal = kPieces * kPiece + 777;
  static_assert(kTotal * 8 > (std::uint64_t{1} << 32));
  Pattern pattern;
  std::vector<std::uint8_t> piece(kPiece);
  for (std::size_t i = 0; i <= kPieces; ++i) {
    pattern.Fill(piece);
    const std::size_t size = i == 0 ? 777 : kPiece;
    for (auto& pair : pairs) {
      pair.ours.ref.Update(piece.data(), static_cast<std::uint32_t>(size));
      pair.oracle.update(piece.data(), size);
    }
  }

  for (auto& pair : pairs) {
    hashes::Digest ours(pair.algorithm->digestSize);
    pair.ours.ref.Final(ours.data());
    EXPECT_EQ(hashes::DigestToHex(ours), hashes::DigestToHex(pair.oracle.final()))
        << pair.algorithm->name;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, LargeMessage, ::testing::Range(std::size_t{0}, MostPaths()),
                         [](const auto& p) { return "path" + std::to_string(p.param); });

}  // namespace
